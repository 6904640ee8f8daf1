#pragma once

#include "StatusItem.h"

#include <QDBusConnection>

class QSystemTrayIcon;

// A tray item in the older X11 system tray, through Qt's tray icon. That tray shows no text
// beside the icon and reports no click point: the label lives in the tool tip only, and clicks
// come at the pointer.
class QtTrayStatusItem : public StatusItem {
    Q_OBJECT
public:
    explicit QtTrayStatusItem(QObject* parent = nullptr);
    ~QtTrayStatusItem() override;

    Host host() const override { return Host::legacy; }
    // Templates are drawn in full colour (see `fullColour`); a hidden item is shown only once it has an icon.
    void setIcon(const QImage& image, bool isTemplate) override;
    void setLabel(const QString&) override {}
    void setToolTip(const QString& text) override;
    void setAccessibleName(const QString&) override {}
    void setVisible(bool visible) override;
    bool isVisible() const override;

    // A one-colour shape as this tray shows it: on a tile that reads on any panel.
    static QImage fullColour(const QImage& shape);

private:
    QSystemTrayIcon* m_icon;
    bool m_wantsVisible = false;
};

// The desktop's tray items: a StatusNotifierItem when a watcher runs on the session bus, else
// the X11 system tray when one is there, else a StatusNotifierItem that waits for a watcher to
// appear (and says `Host::none` until then). Each item gets its own bus connection, made when the
// item is first shown or asked for its host.
namespace DesktopStatusItems {

std::unique_ptr<StatusItem> make(const QString& autosaveName);

} // namespace DesktopStatusItems
