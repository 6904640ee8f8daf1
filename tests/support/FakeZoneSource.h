#pragma once

#include "ZoneSource.h"

// The zone the test sets; `set` reports a change as the system would.
class FakeZoneSource : public ZoneSource {
public:
    explicit FakeZoneSource(const QTimeZone& zone) : m_zone(zone) {}

    QTimeZone zone() const override { return m_zone; }
    void recheck() override { ++rechecks; }
    void set(const QTimeZone& zone)
    {
        m_zone = zone;
        Q_EMIT zoneChanged();
    }

    int rechecks = 0;

private:
    QTimeZone m_zone;
};
