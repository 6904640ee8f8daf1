#pragma once

#include "SessionWatch.h"

#include <QDBusConnection>

// logind's PrepareForSleep(true) and its session's Lock on the system bus; the screen saver's
// ActiveChanged(true) on the session bus (the freedesktop name and GNOME's). Only the named
// services' own signals count.
class DBusSessionWatch : public SessionWatch {
    Q_OBJECT
public:
    // The user's system and session buses.
    explicit DBusSessionWatch(QObject* parent = nullptr);
    // Given buses (a test's private bus may play both).
    DBusSessionWatch(QDBusConnection system, QDBusConnection session, QObject* parent = nullptr);

    bool available() const override { return m_available; }

private Q_SLOTS:
    void prepareForSleep(bool sleeping);
    void screenSaverActive(bool active);
    void sessionLock();

private:
    bool m_available = false;
};
