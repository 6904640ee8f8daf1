#pragma once

#include "StoreJson.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>

#include <optional>

// One line of ink in a sketch sticky or a note's drawing block.
struct Stroke {
    quint32 color = 0; // 24-bit sRGB: red in bits 16-23, green 8-15, blue 0-7
    QList<QPointF> points{};
    std::optional<double> width{};
    std::optional<bool> highlight{};

    // Exact comparison: QPointF's own == is fuzzy, and equal strokes must hash alike.
    bool operator==(const Stroke& other) const;

    // {"color", "points": [[x, y], ...], "width"?, "highlight"?}
    QJsonObject toJson() const;
    // None when "color" or "points" is missing or any known key has the wrong type;
    // other keys are ignored, a null optional key reads as absent.
    static std::optional<Stroke> fromJson(const QJsonValue& value);
};

size_t qHash(const Stroke& stroke, size_t seed = 0) noexcept;

inline QJsonArray strokesToJson(const QList<Stroke>& strokes) { return StoreJson::listToJson(strokes); }
// One unreadable stroke fails the whole list.
inline std::optional<QList<Stroke>> strokesFromJson(const QJsonValue& value) { return StoreJson::listFromJson<Stroke>(value); }
