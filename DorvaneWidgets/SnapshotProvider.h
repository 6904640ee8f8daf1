#pragma once

#include "Calendar.h"
#include "WidgetSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One moment of a widget's timeline: the snapshot drawn as it stands at `date`.
struct SnapshotEntry {
    QDateTime date;
    WidgetSnapshot snapshot;
    bool operator==(const SnapshotEntry&) const = default;
};

struct SnapshotTimeline {
    QList<SnapshotEntry> entries; // earliest first
    QDateTime reloadAt;           // when a new timeline is asked for at the latest
    bool operator==(const SnapshotTimeline&) const = default;
};

// Feeds both widgets from the snapshot the app writes into the shared container, with the
// ticks made in the widgets and not yet applied by the app laid over it. Keeps nothing between
// calls: every call reads the container anew.
namespace SnapshotProvider {

// Up-next times a timeline follows beyond now and before midnight.
inline constexpr int timelineLimit = 12;
// The longest a timeline lives before the widgets ask again.
inline constexpr qint64 reloadAfterSecs = 1800;

// The snapshot with the pending actions applied (their files are left for the app); none when
// there is no container or no snapshot that reads.
std::optional<WidgetSnapshot> load(const std::optional<QString>& container);
// A made-up snapshot for previews, with fresh ids at every call.
WidgetSnapshot sample(const QDateTime& now);
SnapshotEntry placeholder(const QDateTime& now);
// One entry at now; a preview shows the sample while there is no Today list to show.
SnapshotEntry entry(const std::optional<QString>& container, const QDateTime& now, bool preview);
// An entry at now, at each distinct up-next time later today (at most timelineLimit) and at
// midnight; a reload at midnight or half an hour on, whichever is sooner.
SnapshotTimeline timeline(const WidgetSnapshot& snapshot, const QDateTime& now, const Calendar& calendar);
SnapshotTimeline timeline(const std::optional<QString>& container, const QDateTime& now, const Calendar& calendar);

} // namespace SnapshotProvider
