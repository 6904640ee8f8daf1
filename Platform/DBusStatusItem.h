#pragma once

#include "StatusItem.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QImage>

class QDBusServiceWatcher;

// A tray item as a StatusNotifierItem (org.kde.StatusNotifierItem) on the session bus, shown by
// whatever host the StatusNotifierWatcher knows. Each item needs a connection of its own: the
// object path is fixed by the protocol, and leaving the tray means giving up the item's bus name.
// The item follows a watcher that starts, stops or restarts. The host's calls are outside input:
// only the methods and signatures below are answered, their points are handed on as they are and
// the receiver keeps them on the screen. Texts reach the host as plain strings.
class DBusStatusItem : public StatusItem {
    Q_OBJECT
public:
    static constexpr char watcherService[] = "org.kde.StatusNotifierWatcher";
    static constexpr char watcherPath[] = "/StatusNotifierWatcher";
    static constexpr char watcherInterface[] = "org.kde.StatusNotifierWatcher";
    static constexpr char itemPath[] = "/StatusNotifierItem";
    static constexpr char itemInterface[] = "org.kde.StatusNotifierItem";
    static constexpr int callTimeoutMs = 5000;
    // The sizes of the icon handed to the host, in pixels.
    static constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64};

    // `bus` must be this item's own connection. `serial` tells the process's items apart in their
    // bus names ("org.kde.StatusNotifierItem-<pid>-<serial>").
    DBusStatusItem(QDBusConnection bus, const QString& autosaveName, int serial, QObject* parent = nullptr);
    ~DBusStatusItem() override;

    // Whether a watcher runs on the bus now.
    static bool watcherRunning(const QDBusConnection& bus);

    const QString& serviceName() const { return m_service; }
    // The colour template icons are drawn in.
    static QColor templateColor();
    // The icon as the protocol carries it: ARGB32 pixels in network byte order, one entry per size.
    struct Pixmap {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        bool operator==(const Pixmap&) const = default;
    };
    static QList<Pixmap> pixmaps(const QImage& image);

    Host host() const override { return m_host; }
    // A template image is tinted in the app's text colour and tinted again when the app's
    // appearance changes.
    void setIcon(const QImage& image, bool isTemplate) override;
    void setIconName(const QString& name, const QString& themePath) override;
    void setLabel(const QString& text) override;
    void setToolTip(const QString& text) override;
    void setAccessibleName(const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return m_visible; }

private:
    class Object;
    friend class Object;

    bool handle(const QDBusMessage& message, const QDBusConnection& connection);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintIcon();
    QVariant property(const QString& name) const;
    QVariantMap allProperties() const;
    void announce(const char* signal, const QVariantList& arguments = {});
    void registerWithWatcher();
    void setHost(Host host);

    QDBusConnection m_bus;
    QString m_id;
    QString m_service;
    Object* m_object = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    Host m_host = Host::none;
    bool m_visible = false;
    bool m_ownsName = false;
    QList<Pixmap> m_icon;
    QImage m_source;
    bool m_template = false;
    QString m_iconName;
    QString m_iconThemePath;
    QString m_label;
    QString m_toolTip;
    QString m_title = QStringLiteral("Dorvane");
};

Q_DECLARE_METATYPE(DBusStatusItem::Pixmap)

// The protocol's (iiay): width, height, pixels.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusStatusItem::Pixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusStatusItem::Pixmap& pixmap);
