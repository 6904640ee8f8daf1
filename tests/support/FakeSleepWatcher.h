#pragma once

#include "SleepWatcher.h"

// Wakes when the test says so.
class FakeSleepWatcher : public SleepWatcher {
public:
    using SleepWatcher::SleepWatcher;
    bool available() const override { return true; }
    void wake() { Q_EMIT woke(); }
};
