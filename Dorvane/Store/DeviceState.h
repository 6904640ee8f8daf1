#pragma once

#include <QByteArray>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QUuid>

#include "UuidKey.h"

#include <optional>

// A window's frame in stored coordinates (global desktop points, origin at the bottom left,
// y growing upward) and the display it was on.
struct StoredFrame {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::optional<QString> display;

    QRectF rect() const { return QRectF(x, y, w, h); }
    static StoredFrame from(const QRectF& rect, const std::optional<QString>& display)
    {
        return StoredFrame{rect.x(), rect.y(), rect.width(), rect.height(), display};
    }
    bool operator==(const StoredFrame&) const = default;
};

size_t qHash(const StoredFrame& frame, size_t seed = 0) noexcept;

// The desk layout and flags that belong to this computer rather than to the content,
// kept in "device.json" in the data folder.
struct DeviceState {
    UuidHash<StoredFrame> frames; // by sticky or pad uuid
    UuidHash<qint64> z;           // stacking rank; higher is further in front
    qint64 zCounter = 10;             // the highest rank handed out so far
    std::optional<QUuid> activeSet;
    bool hidden = false;
    bool presentation = false;
    QHash<QString, StoredFrame> widgets; // by widget name
    bool seeded = false;
    bool hintsDismissed = false;
    qint64 newCount = 0;

    bool operator==(const DeviceState&) const = default;

    static inline const QString fileName = QStringLiteral("device.json");
    static QString filePath(const QString& dataFolder);

    // Compact JSON; none when a frame holds a number JSON cannot carry.
    std::optional<QByteArray> encode() const;
    // Each missing or mistyped key reads as its default and the rest is kept; text that is not
    // a JSON object reads as the default state.
    static DeviceState decode(const QByteArray& json);

    // Writes the file atomically, creating the folder when needed; a failure is logged and
    // leaves the old file as it was.
    void save(const QString& dataFolder) const;
    // The default state when the file is missing or unreadable; only a failed read is logged.
    static DeviceState load(const QString& dataFolder);
};
