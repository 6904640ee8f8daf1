#pragma once

#include "UuidKey.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <functional>
#include <utility>

class AppModel;
class Sticky;

// The routines that run on the clock or by hand: the evening sweep of finished lists, the
// Monday reset of the Today list, and moving overdue reminders to tomorrow. Reached through
// `AppModel::routineOps`.
class RoutineOps {
public:
    explicit RoutineOps(AppModel& model);
    RoutineOps(const RoutineOps&) = delete;
    RoutineOps& operator=(const RoutineOps&) = delete;

    // The evening sweep from 18:00 and the Monday reset from 06:00, each when switched on and not
    // yet run; opens no undo step of its own.
    void runMaintenance(const QDateTime& now);
    // Takes the finished checklists off the desk one after another and reports the overdue reminders.
    void eveningSweep(bool automatic);
    // One swept list into the archive, as its own "Evening Sweep" step; a list already archived is left.
    void archiveSweptSticky(Sticky& sticky);
    // The archive entry and the flag, inside the caller's step.
    void archiveList(Sticky& sticky);
    // Those still due move to tomorrow at the same time and ring again; the others are left alone.
    void moveOverdueToTomorrow(const QList<QUuid>& stickyIDs);
    // Runs the sweep's peel of one list after that many milliseconds; tests hold the peels.
    using SweepScheduler = std::function<void(int msecs, std::function<void()> peel)>;
    void setSweepScheduler(SweepScheduler scheduler) { m_sweepScheduler = std::move(scheduler); }

private:
    // The sweep's peel of one list, and what stays true while it runs: the list is not handed over again.
    void peelSweptList(const QUuid& id);

    AppModel& m_model;
    SweepScheduler m_sweepScheduler;
    UuidSet m_sweeping;
};
