#pragma once

#include "SleepWatcher.h"

// Wake from logind's PrepareForSleep(false) on the system bus.
class LogindSleepWatcher : public SleepWatcher {
    Q_OBJECT
public:
    explicit LogindSleepWatcher(QObject* parent = nullptr);

    bool available() const override { return m_available; }

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    bool m_available = false;
};
