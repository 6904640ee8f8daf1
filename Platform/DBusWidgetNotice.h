#pragma once

#include "WidgetNotice.h"

#include <QDBusConnection>

// The notice as a D-Bus signal on the session bus: path /com/brenvik/dorvane/Widgets,
// interface com.brenvik.dorvane.Widgets, member Notice, one string argument (the name).
// The session bus belongs to the user, so every sender is the user's own process.
class DBusWidgetNotice : public WidgetNotice {
    Q_OBJECT
public:
    static constexpr char path[] = "/com/brenvik/dorvane/Widgets";
    static constexpr char interface[] = "com.brenvik.dorvane.Widgets";
    static constexpr char member[] = "Notice";

    explicit DBusWidgetNotice(QString name, QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    ~DBusWidgetNotice() override;

    bool available() const override;
    // Queues the signal; it leaves while the event loop or the bus connection runs.
    void post() override;

private Q_SLOTS:
    void onNotice(const QString& name);

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};
