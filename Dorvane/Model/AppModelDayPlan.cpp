/*
 * Keeps day plans, which are list stickies carrying a planDay. Opening a day reuses its plan or
 * creates one, and edits follow one path: copy the rows, change the copy, sort it, write it back
 * with an undo name, then reschedule the alerts if times may have changed. Rows are found by id,
 * since sorting moves them. A plan without items keeps one blank row for typing, which is dropped
 * as soon as real rows are added.
 */
#include "Model/AppModel.h"

#include "Checklist.h"
#include "DateText.h"
#include "DayPlan.h"
#include "Identifier.h"
#include "Model/CalendarFeed.h"
#include "Model/ReminderOps.h"
#include "Store/Clock.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QPointer>

namespace {

const QString kPlanPrefix = QStringLiteral("Plan · ");

CheckItem blankRow()
{
    CheckItem row;
    row.id = newIdentifier();
    return row;
}

// A row with a time but no text counts as filled and survives the clean-up.
bool isBlank(const CheckItem& row)
{
    return row.text.isEmpty() && !row.at;
}

QList<CheckItem> withoutBlanks(const QList<CheckItem>& rows)
{
    QList<CheckItem> kept;
    for (const CheckItem& row : rows) {
        if (!isBlank(row))
            kept << row;
    }
    return kept;
}

qsizetype indexOf(const QList<CheckItem>& rows, const QUuid& id)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id == id)
            return i;
    }
    return -1;
}

// Counts entries without their subtasks, for the toasts: one task with three subtasks is 1.
qsizetype topLevelCount(const QList<CheckItem>& rows)
{
    return std::count_if(rows.begin(), rows.end(), [](const CheckItem& row) { return row.indent == 0; });
}

} // namespace

// Compares calendar dates, so any time of the day finds the same plan. Deleted stickies are passed
// over, otherwise a plan just removed could be opened again.
Sticky* AppModel::planSticky(const QDateTime& day) const
{
    const QDate wanted = m_calendar.dateOf(day);
    for (Sticky* sticky : m_stickies) {
        if (sticky->isDeleted())
            continue;
        const std::optional<QDateTime> planDay = sticky->planDay();
        if (planDay && m_calendar.dateOf(*planDay) == wanted)
            return sticky;
    }
    return nullptr;
}

QString AppModel::planTitle(const QDateTime& day) const
{
    return kPlanPrefix + DateText::format(day, QStringLiteral("EEEdMMM"), m_calendar);
}

// A zero timer runs on a later pass of the event loop, after the current call has finished. With
// `this` as its context the call is dropped if the model is destroyed first.
void AppModel::askForNotificationsLater()
{
    QTimer::singleShot(0, this, [this] {
        if (m_alerts)
            m_alerts->ensureAuthorization();
    });
}

// An existing plan gets the items merged in and is brought forward; otherwise a new one is made.
// `quiet` leaves out only the toast for a new plan, as capturePlan shows its own.
Sticky* AppModel::openDayPlan(const QDateTime& day, const QList<CheckItem>& items, bool quiet)
{
    const QDateTime day0 = m_calendar.startOfDay(day);
    if (Sticky* plan = planSticky(day0)) {
        if (!items.isEmpty())
            addToPlan(*plan, items);
        if (m_alerts)
            m_alerts->revealSticky(plan->uuid());
        if (m_desk)
            m_desk->focus(plan->uuid());
        return plan;
    }

    QList<CheckItem> rows = items;
    DayPlan::settleNew(rows, Clock::now());
    NewSticky request;
    request.kind = StickyKind::list;
    request.color = PaperColor::lemon;
    request.title = planTitle(day0);
    // The blank row goes into the request only. `rows` stays empty, because the checks below use
    // it to tell whether any items were given.
    request.items = rows.isEmpty() ? QList<CheckItem>{blankRow()} : rows;
    request.size = QSizeF(296, 380);
    request.planDay = day0;
    request.quiet = true;
    if (m_screens) {
        if (const std::optional<Screens::Screen> main = m_screens->mainScreen()) {
            request.screen = main;
            request.at = QPointF(40, 40);
        }
    }
    Sticky* plan = addSticky(request);
    const QUuid id = plan->uuid();
    // An empty plan takes the focus so that typing can start at once; one with items does not.
    if (rows.isEmpty() && m_desk)
        m_desk->focus(id);
    if (!quiet) {
        const QString text = rows.isEmpty()
            ? QStringLiteral("Type “9:30 deep work 2h” — times and durations become chips")
            : QStringLiteral("Plan ready · %1 items").arg(topLevelCount(rows));
        // The toast can outlast both objects: QPointer turns null when the model is destroyed, and
        // the id finds nothing when the sticky is gone.
        showToast(text, QStringLiteral("Undo"), [model = QPointer<AppModel>(this), id] {
            if (!model)
                return;
            if (Sticky* made = model->liveSticky(id))
                model->deleteSticky(*made, false);
        });
    }
    requestCalendarAccessTask();
    // Rows without a time never ring, so a plan of plain tasks does not ask for permission.
    if (std::any_of(rows.begin(), rows.end(), [](const CheckItem& row) { return row.at.has_value(); }))
        askForNotificationsLater();
    return plan;
}

// Only the new rows are settled; rows already in the plan keep their state. The blank starter row
// is removed before the lists are joined.
void AppModel::addToPlan(Sticky& sticky, const QList<CheckItem>& items)
{
    QList<CheckItem> added = items;
    DayPlan::settleNew(added, Clock::now());
    setItems(sticky, DayPlan::sorted(withoutBlanks(sticky.items()) + added), QStringLiteral("Add to Plan"));
    if (m_alerts)
        m_alerts->scheduleReschedule();
}

void AppModel::capturePlan(const QDateTime& day, const QList<CheckItem>& items)
{
    // Has to be asked before openDayPlan, which creates the plan and would make the answer true
    // each time.
    const bool existed = planSticky(day) != nullptr;
    UndoManager* manager = undoManager();
    // The serial is compared before and after to see whether a step was added. Opening an existing
    // plan with no items adds none, and then 0 is passed on, so that Undo is not tied to an
    // earlier, unrelated edit.
    const quint64 before = manager ? manager->undoSerial() : 0;
    Sticky* plan = openDayPlan(day, items, true);
    const quint64 after = manager ? manager->undoSerial() : 0;
    const auto timed = std::count_if(items.begin(), items.end(), [](const CheckItem& row) { return row.at.has_value(); });
    const QString dayText = m_calendar.dateOf(day) == m_calendar.dateOf(Clock::now())
        ? QStringLiteral("today")
        : planTitle(day).remove(kPlanPrefix);
    QString text = (existed ? QStringLiteral("Added to ") : QStringLiteral("Planned ")) + dayText;
    if (timed > 0)
        text += QStringLiteral(" · %1 timed").arg(timed);
    if (existed) {
        // Undoes the rows just added, and only while that is still the newest step.
        showToast(text, QStringLiteral("Undo"), undoStepAction(after != before ? after : 0));
        return;
    }
    const QUuid id = plan->uuid();
    showToast(text, QStringLiteral("Undo"), [model = QPointer<AppModel>(this), id] {
        if (!model)
            return;
        if (Sticky* made = model->liveSticky(id))
            model->deleteSticky(*made, false);
    });
}

// The typed text is the source for text, minutes and time together, so deleting "9:30" from it
// also clears the row's time. Unknown ids and stickies without a plan day are ignored.
void AppModel::editPlanItem(Sticky& sticky, const QUuid& id, const QString& text)
{
    QList<CheckItem> rows = sticky.items();
    const qsizetype index = indexOf(rows, id);
    const std::optional<QDateTime> planDay = sticky.planDay();
    if (index < 0 || !planDay)
        return;
    const DayPlan::Parsed parsed = DayPlan::parseItem(text, *planDay, m_calendar);
    const CheckItem old = rows.at(index);
    const bool timeChanged = old.at != parsed.start;
    CheckItem row = old;
    row.text = parsed.text;
    row.minutes = parsed.minutes;
    row.at = parsed.start;
    // Only a new time rearms the row. Correcting the wording or the duration leaves its ring state
    // and the schedule alone.
    if (timeChanged)
        DayPlan::rearm(row, Clock::now());
    // An edit that parses to the same row ends here and leaves no undo step.
    if (row == old)
        return;
    rows[index] = row;
    setItems(sticky, DayPlan::sorted(rows), QStringLiteral("Edit Plan"));
    if (timeChanged) {
        if (m_alerts)
            m_alerts->scheduleReschedule();
        if (row.at)
            askForNotificationsLater();
    }
}

// Counts from the later of now and the row's time, so an overdue row lands in the future. At
// 10:20, a 9:00 row moved by 15 minutes goes to 10:35, a shift of 95 minutes; an 11:00 row goes to
// 11:15.
void AppModel::movePlanItemLater(Sticky& sticky, const QUuid& id, int minutes)
{
    QList<CheckItem> rows = sticky.items();
    const qsizetype index = indexOf(rows, id);
    if (rows.isEmpty() || index < 0 || !rows.at(index).at)
        return;
    const QDateTime now = Clock::now();
    const QDateTime old = *rows.at(index).at;
    const QDateTime base = std::max(now, old);
    const qint64 delta = old.secsTo(base.addSecs(qint64(minutes) * 60));
    // Subtasks shift by the same amount as their parent, which keeps the gaps between them. Those
    // without a time stay as they are.
    QList<int> moving{int(index)};
    moving += Checklist::descendants(rows, int(index));
    for (int j : std::as_const(moving)) {
        CheckItem& row = rows[j];
        if (!row.at)
            continue;
        row.at = row.at->addSecs(delta);
        // Worked out anew for each row, because a subtask earlier than its parent can still be in
        // the past. With the 95 minutes above, 8:00 becomes 9:35, which at 10:20 counts as rung.
        row.rang = *row.at <= now;
    }
    setItems(sticky, DayPlan::sorted(rows), QStringLiteral("Move Later"));
    if (m_alerts)
        m_alerts->scheduleReschedule();
}

void AppModel::markPlanItemDone(Sticky& sticky, const QUuid& id)
{
    const QList<CheckItem> rows = sticky.items();
    const qsizetype index = indexOf(rows, id);
    // toggleItem would reopen a finished row, so a second call must not reach it.
    if (index >= 0 && !rows.at(index).done)
        toggleItem(sticky, index);
}

void AppModel::startPlanTimer(Sticky& sticky, const QUuid& id)
{
    const QList<CheckItem> rows = sticky.items();
    const qsizetype index = indexOf(rows, id);
    if (index < 0)
        return;
    // Refers into the local copy of the rows, so it stays valid whatever startTimer does to the
    // sticky.
    const CheckItem& row = rows.at(index);
    // The row's own minutes come first, then the sum of its subtasks, then 25.
    int minutes = 25;
    if (row.minutes)
        minutes = *row.minutes;
    else if (const std::optional<int> sum = DayPlan::subtaskMinutes(rows, int(index)))
        minutes = *sum;
    const QString name = row.text.isEmpty() ? QStringLiteral("Timer") : row.text;
    reminderOps().startTimer(sticky, minutes);
    showToast(QStringLiteral("⏱ ") + name + QStringLiteral(" · ") + DayPlan::duration(minutes));
}

void AppModel::movePlanToTomorrow(Sticky& sticky)
{
    const std::optional<QDateTime> planDay = sticky.planDay();
    if (!planDay)
        return;
    // Tomorrow is counted from the plan's day, not from today: a plan for the 3rd moves to the 4th
    // even if this is done on the 6th.
    const QDateTime next = m_calendar.addDays(*planDay, 1);
    if (!next.isValid())
        return;
    const DayPlan::Rolled rolled = DayPlan::rollover(sticky.items(), next, m_calendar);
    QList<CheckItem> moved = withoutBlanks(rolled.moved);
    DayPlan::settleNew(moved, Clock::now());
    // Checked after the blanks are gone and before the undo step opens, so a plan with only an
    // empty row to move leaves no step.
    if (moved.isEmpty()) {
        showToast(QStringLiteral("Nothing left to move — all done"));
        return;
    }
    // Both plans change inside one step, so a single Undo returns the items to the old day and
    // takes them off the new one.
    const quint64 step = undoStep(QStringLiteral("Move to Tomorrow"),
                                  [&] { carryPlanItems(sticky, rolled.kept, next, moved); });
    deskChanged();
    if (m_alerts)
        m_alerts->scheduleReschedule();
    showToast(QStringLiteral("Moved %1 to tomorrow").arg(topLevelCount(moved)), QStringLiteral("Undo"),
              undoStepAction(step));
}

void AppModel::carryPlanItems(Sticky& sticky, const QList<CheckItem>& kept, const QDateTime& next,
                              const QList<CheckItem>& moved)
{
    // If all rows move away, the old plan keeps a blank one to type into.
    sticky.setItems(kept.isEmpty() ? QList<CheckItem>{blankRow()} : kept);
    // Rows join the next day's plan if there is one. Otherwise a new plan takes over the colour
    // and size of the old.
    if (Sticky* target = planSticky(next)) {
        target->setItems(DayPlan::sorted(withoutBlanks(target->items()) + moved));
        return;
    }
    NewSticky request;
    request.kind = StickyKind::list;
    request.color = sticky.color();
    request.title = planTitle(next);
    request.items = moved;
    request.size = sticky.size();
    request.planDay = next;
    request.quiet = true;
    addSticky(request);
}

void AppModel::settlePlanItems()
{
    for (Sticky* sticky : planStickies()) {
        // Needed here because planStickies does not filter out deleted stickies.
        if (sticky->isDeleted())
            continue;
        const QDateTime now = Clock::now();
        const QList<CheckItem> rows = sticky->items();
        QList<CheckItem> settled = rows;
        DayPlan::settleNew(settled, now);
        // Writes only when settling changed something, so repeated calls do not touch plans that
        // are already settled.
        if (settled != rows)
            quietChange([&] { sticky->setItems(settled); });
    }
}

// Hours outside 1 to 23 fall back to 18, so an unset value of 0 means 18:00. If the calendar
// cannot form that time, the given day is returned unchanged.
QDateTime AppModel::workdayEnd(const QDateTime& day) const
{
    int hour = prefs().intValue(QStringLiteral("workdayEnd"));
    if (hour < 1 || hour > 23)
        hour = 18;
    const QDateTime end = m_calendar.settingTime(day, hour, 0, 0);
    return end.isValid() ? end : day;
}

QList<Sticky*> AppModel::planStickies() const
{
    QList<Sticky*> plans;
    for (Sticky* sticky : m_stickies) {
        // Looks only at whether the attribute is set and does not read the date.
        if (sticky->value(Sticky::Attr::planDay).isValid())
            plans << sticky;
    }
    return plans;
}
