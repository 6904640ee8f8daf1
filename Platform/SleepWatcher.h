#pragma once

#include <QObject>

// Tells when the computer wakes from sleep, so reminders that came due meanwhile are handled at
// once and not a second later.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False where nothing reports sleep (no system bus, no logind); the watcher then stays silent.
    virtual bool available() const = 0;

Q_SIGNALS:
    void woke();
};
