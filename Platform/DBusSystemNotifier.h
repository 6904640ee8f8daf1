#pragma once

#include "SystemNotifier.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QTimer>

class QDBusMessage;
class QDBusServiceWatcher;

// The freedesktop notification service (org.freedesktop.Notifications) on the session bus.
// The service has no permission model: notifications are authorised while a server runs or the bus
// can start one on demand, and not determined otherwise; once the user has been told there is none
// (a refused request) they are denied until a server appears. Calls let the bus start a server, as
// desktop apps do; it follows one that starts, stops or restarts. It has no scheduled notifications
// either: requests wait
// here and are shown by a timer at their time while the app runs; one more than a minute late
// (after sleep) is dropped, as the rebuild after waking replaces them. Answers count only from
// the connection that showed the notification and only for ids it gave this app. Bodies are
// escaped where the service reads markup. Every call is asynchronous; nothing waits for the bus.
class DBusSystemNotifier : public SystemNotifier, protected QDBusContext {
    Q_OBJECT
public:
    static constexpr char service[] = "org.freedesktop.Notifications";
    static constexpr char path[] = "/org/freedesktop/Notifications";
    static constexpr char interface[] = "org.freedesktop.Notifications";
    // Shown as the notification's application and icon, and named as its desktop entry.
    static constexpr char appName[] = "Dorvane";
    static constexpr char desktopEntry[] = "dorvane";
    // A service call without an answer by then counts as failed.
    static constexpr int callTimeoutMs = 5000;
    // A request this late is not shown any more.
    static constexpr int lateLimitMs = 60000;

    explicit DBusSystemNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DBusSystemNotifier() override;

    // Whether one of the app's windows is active; notifications then go to the list only (low
    // urgency, no sound) where the service honours it. Defaults to the application's state.
    void setInFront(std::function<bool()> inFront) { m_inFront = std::move(inFront); }
    // Test runs pass false so that no notification server of the user's desktop is started for them.
    void setStartsServer(bool starts) { m_startsServer = starts; }

    void authorizationStatus(std::function<void(Authorization)> done) override;
    void requestAuthorization(std::function<void(bool granted)> done) override;
    void setCategories(const QList<Category>& categories) override;
    void add(const Request& request, std::function<void(bool added)> done) override;
    void removeAllPending() override;
    void deliveredNotifications(std::function<void(QList<Delivered>)> done) override;
    void removeDelivered(const QStringList& identifiers) override;

    // The identifiers of the requests still waiting for their time, soonest first.
    QStringList pendingIdentifiers() const;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // A notification the service showed for this app.
    struct Shown {
        QString identifier;
        QString thread;
        QString server; // the unique bus name that answered Notify
        QVariantMap userInfo;
    };

    void call(const QString& method, const QVariantList& arguments, std::function<void(const QDBusMessage&)> done);
    // A call to the bus itself.
    void busCall(const QString& method, const QVariantList& arguments, std::function<void(const QDBusMessage&)> done);
    void arm();
    void deliverDue();
    void show(const Request& request);
    void notify(const Request& request, const QStringList& capabilities);
    bool inFront() const;

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::function<bool()> m_inFront;
    bool m_startsServer = true;
    // A request found no server: denied until one appears.
    bool m_refused = false;
    QList<Category> m_categories;
    QList<Request> m_pending; // by time; equal times keep the order they came in
    QTimer m_timer;
    QHash<uint, Shown> m_shown;
};
