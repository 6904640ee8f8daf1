/*
 * Builds the entries and timelines the widgets draw. load reads the snapshot and lays the waiting
 * ticks over it; entry and the container form of timeline fall back to the empty snapshot when
 * load gives none.
 */
#include "SnapshotProvider.h"

#include "Identifier.h"

#include <QUuid>

#include <algorithm>

namespace SnapshotProvider {

std::optional<WidgetSnapshot> load(const std::optional<QString>& container)
{
    const std::optional<WidgetSnapshot> snapshot = WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, container);
    if (!snapshot)
        return std::nullopt;
    QList<WidgetAction> actions;
    // Waiting actions may be laid over again on the next load; that is harmless because each
    // carries a state, not a toggle.
    for (const WidgetShared::Pending& pending : WidgetShared::pending(container))
        actions.append(pending.action);
    return snapshot->applying(actions);
}

WidgetSnapshot sample(const QDateTime& now)
{
    using Kind = WidgetSnapshot::UpNext::Kind;
    WidgetSnapshot snapshot;
    snapshot.generated = now;
    snapshot.today = {
        {newIdentifier(), QStringLiteral("Water the plants"), true},
        {newIdentifier(), QStringLiteral("Draft launch post"), false},
        {newIdentifier(), QStringLiteral("Pick up the cake"), false},
    };
    // Both times lie after `now`, so upcoming(now) counts them as current.
    snapshot.upNext = {
        {newIdentifier(), QStringLiteral("Design review"), now.addSecs(1800), Kind::plan, newIdentifier()},
        {newIdentifier(), QStringLiteral("Pay rent"), now.addSecs(7200), Kind::reminder, newIdentifier()},
    };
    return snapshot;
}

SnapshotEntry placeholder(const QDateTime& now)
{
    return {now, sample(now)};
}

SnapshotEntry entry(const std::optional<QString>& container, const QDateTime& now, bool preview)
{
    const std::optional<WidgetSnapshot> loaded = load(container);
    // A snapshot that reads but has an empty Today list is also replaced by the sample, its
    // up-next entries included.
    if (preview && (!loaded || loaded->today.isEmpty()))
        return {now, sample(now)};
    return {now, loaded.value_or(WidgetSnapshot::empty())};
}

SnapshotTimeline timeline(const WidgetSnapshot& snapshot, const QDateTime& now, const Calendar& calendar)
{
    SnapshotTimeline result;
    const QList<QDateTime> dates = snapshot.refreshDates(now, calendar, timelineLimit);
    // Every entry holds the same snapshot; only the date differs.
    for (const QDateTime& date : dates)
        result.entries.append({date, snapshot});
    // The last date is midnight: at 23:50 the reload is at 00:00, at 10:00 it is at 10:30.
    result.reloadAt = std::min(now.addSecs(reloadAfterSecs), dates.last());
    return result;
}

SnapshotTimeline timeline(const std::optional<QString>& container, const QDateTime& now, const Calendar& calendar)
{
    return timeline(load(container).value_or(WidgetSnapshot::empty()), now, calendar);
}

} // namespace SnapshotProvider
