#pragma once

#include <QObject>

// Tells when the computer wakes from sleep, from logind's PrepareForSleep signal on the system
// bus. Where there is no system bus or no logind it stays silent.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(QObject* parent = nullptr);

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void prepareForSleep(bool sleeping);
};
