#pragma once

#include <QObject>

// Tells when the system's wall clock is set (by hand or by time synchronisation stepping it) and
// when the system's time zone changes, so reminders can be checked at once against the new time.
class ClockWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False where neither change can be noticed; the watcher then stays silent.
    virtual bool available() const = 0;

Q_SIGNALS:
    // The wall clock jumped; the clock's steady running and gradual adjustment do not count.
    void clockChanged();
    void timeZoneChanged();
};
