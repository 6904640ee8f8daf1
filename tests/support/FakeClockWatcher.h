#pragma once

#include "ClockWatcher.h"

// Reports clock and zone changes when the test says so.
class FakeClockWatcher : public ClockWatcher {
public:
    using ClockWatcher::ClockWatcher;
    bool available() const override { return true; }
    void setClock() { Q_EMIT clockChanged(); }
    void setZone() { Q_EMIT timeZoneChanged(); }
};
