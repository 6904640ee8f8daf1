#pragma once

#include <QObject>
#include <QTimeZone>

// The time zone the user has set for the computer, followed while the app runs: a trip or a
// change in the desktop's settings moves the app's calendar with it.
class ZoneSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The zone now; the machine's own when nothing better is known.
    virtual QTimeZone zone() const = 0;
    // Looks again, as after waking, when a change made meanwhile may have gone unnoticed.
    virtual void recheck() = 0;

Q_SIGNALS:
    // `zone()` answers another zone than before.
    void zoneChanged();
};
