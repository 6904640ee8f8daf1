/*
 * Turns signals from logind and the screen savers into the single signal sessionLocking. The
 * constructor makes the subscriptions and settles availability; afterwards the slots only filter
 * and forward. The session's Lock signal is subscribed later, once logind has answered with the
 * session's object path.
 */
#include "DBusSessionWatch.h"

#include "Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace {
const QString kLogind = QStringLiteral("org.freedesktop.login1");

bool reachable(QDBusConnection& bus, const QString& name)
{
    // interface() is null without a connection, so the order of the tests matters. A failed query
    // yields false.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(name).value();
}
} // namespace

DBusSessionWatch::DBusSessionWatch(QObject* parent)
    : DBusSessionWatch(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), parent)
{
}

DBusSessionWatch::DBusSessionWatch(QDBusConnection system, QDBusConnection session, QObject* parent)
    : SessionWatch(parent)
{
    bool heard = false;
    if (system.isConnected()) {
        // Subscribed whether or not logind is reachable now; reachability decides only whether the
        // session is looked up and counted as heard.
        system.connect(kLogind, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
        if (reachable(system, kLogind)) {
            heard = true;
            // The session this process belongs to; its Lock comes from `loginctl lock-session`
            // and from lockers that go through logind. Asked without waiting for the answer.
            QDBusMessage call = QDBusMessage::createMethodCall(kLogind, QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
            call << quint32(getpid());
            auto* pending = new QDBusPendingCallWatcher(system.asyncCall(call), this);
            // The lambda keeps its own copy of the connection, as the constructor's parameter is
            // gone when the answer arrives. It is mutable because connect() is not const.
            connect(pending, &QDBusPendingCallWatcher::finished, this, [this, system, pending]() mutable {
                const QDBusPendingReply<QDBusObjectPath> reply = *pending;
                pending->deleteLater();
                // An error reply, as for a process outside any session, leaves Lock unsubscribed
                // while PrepareForSleep still works.
                if (reply.isValid()) {
                    system.connect(kLogind, reply.value().path(), QStringLiteral("org.freedesktop.login1.Session"),
                        QStringLiteral("Lock"), this, SLOT(sessionLock()));
                }
            });
        }
    }
    if (session.isConnected()) {
        // Each name serves as both service and interface. The empty path matches every object
        // path.
        for (const QString& name : {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")}) {
            // Desktops emit it on different paths; the sender's name is what is checked.
            session.connect(name, QString(), name, QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActive(bool)));
            heard = heard || reachable(session, name);
        }
    }
    // Fixed from here on: a service that appears later does not change available().
    m_available = heard;
    if (!heard)
        qCWarning(logApp, "note lock: no sleep or screen-lock signal can be heard (neither logind nor a screen saver "
                          "is reachable); opened locked notes stay open until the app quits");
}

void DBusSessionWatch::prepareForSleep(bool sleeping)
{
    // logind sends true before sleep and false after waking; waking needs no action here.
    if (sleeping)
        Q_EMIT sessionLocking();
}

void DBusSessionWatch::screenSaverActive(bool active)
{
    if (active)
        Q_EMIT sessionLocking();
}

void DBusSessionWatch::sessionLock()
{
    Q_EMIT sessionLocking();
}
