/*
 * Moves reminder and timer states forward in place against a now that the caller supplies. tick
 * reports each change as an event, while settleAtLaunch marks overdue reminders as fired without
 * one, so it has to run before the first tick to keep them quiet. Both compare epoch milliseconds
 * and leave the states alone when now is invalid.
 */
#include "AlertEngine.h"

#include "StoreJson.h"

namespace {

// Absolute milliseconds; an invalid date counts as absent. Reading the epoch time of a
// zone-tagged or UTC date is a field read, so the tick stays cheap per state.
std::optional<qint64> msecs(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return std::nullopt;
    return date->toMSecsSinceEpoch();
}

} // namespace

std::optional<AlertState::Stage> AlertState::stageFromJson(const QJsonValue& value)
{
    const std::optional<int> raw = StoreJson::readInt(value);
    return raw ? stageFromRaw(*raw) : std::nullopt;
}

namespace AlertEngine {

QList<AlertEvent> tick(QList<AlertState>& states, const QDateTime& now)
{
    QList<AlertEvent> events;
    if (!now.isValid())
        return events;
    const qint64 at = now.toMSecsSinceEpoch();
    using Stage = AlertState::Stage;

    for (AlertState& state : states) {
        if (const auto end = msecs(state.timerEnd); end && at >= *end) {
            // Clearing the end is what keeps a timer from firing twice.
            state.timerEnd.reset();
            state.timerLeft = 0.0;
            state.timerRang = true;
            events.append(AlertEvent::timerDone(state.id));
        }

        const auto due = msecs(state.due);
        if (!due)
            continue;

        if (state.stage == Stage::fired) {
            const auto lastRing = msecs(state.lastRing);
            // A gap of exactly 300000 ms stays quiet and 300001 ms rings. lastRing then moves to
            // now, so a long pause gives one event, not one per missed interval.
            if (state.level == AlertLevel::alarm && lastRing && at - *lastRing > qint64(reRingInterval) * 1000) {
                state.lastRing = now;
                events.append(AlertEvent::reRing(state.id));
            }
            continue;
        }

        if (state.stage == Stage::pending && state.early) {
            const qint64 warning = *due - qint64(*state.early) * 60 * 1000;
            // Due at 10:00 with 10 minutes of warning, this holds from 09:50 until just before
            // 10:00; a tick that comes later gives only the due event.
            if (at >= warning && at < *due) {
                state.stage = Stage::warned;
                events.append(AlertEvent::early(state.id));
            }
        }

        if (at >= *due) {
            state.stage = Stage::fired;
            state.lastRing = now;
            events.append(AlertEvent::due(state.id));
        }
    }
    return events;
}

void settleAtLaunch(QList<AlertState>& states, const QDateTime& now)
{
    if (!now.isValid())
        return;
    const qint64 at = now.toMSecsSinceEpoch();
    for (AlertState& state : states) {
        const auto due = msecs(state.due);
        // A reminder at most 60 seconds late stays unfired, so the next tick still rings it.
        if (due && state.stage != AlertState::Stage::fired && at - *due > 60 * 1000) {
            state.stage = AlertState::Stage::fired;
            // An alarm settled here counts its re-ring interval from launch.
            state.lastRing = now;
        }
    }
}

} // namespace AlertEngine
