#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

// One item of the desktop's tray (the panel's notification area): an icon, a short text beside
// it where the tray shows one, a tool tip, and the user's clicks with the point on the screen
// where they happened, in Qt's global coordinates. Nothing here waits for the tray.
class StatusItem : public QObject {
    Q_OBJECT
public:
    // How the desktop shows tray items, if at all.
    enum class Host : int {
        none = 0,          // nothing on the desktop shows tray items
        statusNotifier = 1, // a StatusNotifierItem host over D-Bus
        legacy = 2,        // the older X11 system tray
    };

    using QObject::QObject;

    virtual Host host() const = 0;

    // `isTemplate`: a one-colour shape the item tints to suit the panel; otherwise shown as drawn.
    virtual void setIcon(const QImage& image, bool isTemplate) = 0;
    // An icon of the desktop's icon theme, found by `name` (also under `themePath`), that hosts
    // able to draw theme icons prefer to the image (a "-symbolic" name takes the panel's own
    // colour). Trays that cannot look icons up keep to the image.
    virtual void setIconName(const QString& name, const QString& themePath)
    {
        Q_UNUSED(name);
        Q_UNUSED(themePath);
    }
    // The text beside the icon; trays that show no text keep it in the tool tip only.
    virtual void setLabel(const QString& text) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // The name the desktop reads out for the item.
    virtual void setAccessibleName(const QString& text) = 0;
    // A hidden item leaves the tray; showing it again puts it back.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;

Q_SIGNALS:
    // A primary click on the item, at that point.
    void activated(const QPoint& at);
    // A request for the item's menu, at that point.
    void contextRequested(const QPoint& at);
    // A tray came or went: `host()` may answer otherwise now.
    void hostChanged();
};

// Makes the tray items of one process; the autosave name tells the desktop which item is which
// from run to run.
using StatusItemFactory = std::function<std::unique_ptr<StatusItem>(const QString& autosaveName)>;
