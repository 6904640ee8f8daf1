#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

// The screens the desk places windows on. Frames are in stored coordinates: global desktop
// points with the origin at the bottom left of the primary screen and y growing upward.
class Screens : public QObject {
    Q_OBJECT
public:
    struct Screen {
        // Stable across restarts and reconnections; absent when the screen tells nothing about itself.
        std::optional<QString> displayUUID;
        QRectF frame;
        QRectF visibleFrame; // without panels and docks
        bool operator==(const Screen&) const = default;
    };

    using QObject::QObject;

    // In the system's order.
    virtual QList<Screen> screens() const = 0;
    virtual std::optional<Screen> mainScreen() const = 0;
    // The main screen, else the first; none without screens.
    std::optional<Screen> mainOrFirstScreen() const;

    // The first screen carrying this identifier; an absent identifier matches only a screen without one.
    std::optional<Screen> forDisplayUUID(const std::optional<QString>& displayUUID) const;

    // The identifier of a screen from what it reports: a name-based UUID (upper-case text) of its
    // manufacturer, model and serial number, with its name standing in for an empty serial number.
    static std::optional<QString> displayIdentifier(const QString& manufacturer, const QString& model,
                                                    const QString& serialNumber, const QString& name);

Q_SIGNALS:
    // Screens were added or removed, or one changed its geometry.
    void changed();
};

// The one conversion between Qt's global coordinates (origin at the top left, y growing downward)
// and stored ones (origin at the bottom left of the primary screen, y growing upward). Both take the
// primary screen's geometry in Qt's coordinates; the conversion is its own inverse.
QRectF toStoredCoordinates(const QRectF& qtRect, const QRectF& primaryGeometry);
QRectF toQtCoordinates(const QRectF& storedRect, const QRectF& primaryGeometry);
