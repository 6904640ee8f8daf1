/*
 * Checks the commands behind a day's plan, which is a list sticky tied to a day. Rows go in
 * through opening, capturing or adding, and are then edited, pushed later, ticked, timed or
 * carried to the next day. Along the way the commands keep rows in time order and track whether
 * each row's alert has rung, measured against a fixed clock at 14:00. Most tests seed a plan
 * outside the undo history, run one command, then compare rows, undo names and toasts. Screens and
 * the calendar feed are fakes that must be connected before a test and disconnected after it.
 */
#include "FakeCalendarStore.h"
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "Model/PlanOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/CalendarFeed.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// London in March is on UTC: the wall-clock times below are the UTC ones.
QDateTime at(int day, int hour, int minute = 0)
{
    // The day has to stay before the 29th, when London's clocks go forward in 2026; the tests use
    // days 11 to 15.
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

// An indent of 1 makes the row a sub-item of the nearest top-level row above it. The last argument
// has three states: no value, not yet rung, and rung. Each call makes a new id, so a test keeps
// the row it wants to find again.
CheckItem row(const QString& text, std::optional<QDateTime> start = std::nullopt, std::optional<int> minutes = std::nullopt,
              int indent = 0, bool done = false, std::optional<bool> rang = std::nullopt)
{
    return CheckItem{QUuid::createUuid(), text, done, indent, start, minutes, rang};
}

class DayPlanOperationsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{at(11, 14)}; // Wednesday 11 March 2026, 14:00
    ModelHarness harness{folder.path(), TestTime::calendar("Europe/London")};
    AppModel& model = harness.model;
    // The visible area is 875 high out of 900. New plans are placed within it: 40 from the top
    // with a height of 380 gives a stored y of 875 - 40 - 380 = 455.
    FakeScreens screens{{Screens::Screen{QStringLiteral("MAIN"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}}};
    FakeCalendarStore store;
    // Takes the time from the same fixed clock as the model and reads from the fake store, whose
    // request count shows when access is asked for.
    CalendarFeed feed{CalendarFeed::Services{&store, {}, [] { return Clock::now(); }, {}, {}, false}};

    void SetUp() override
    {
        model.setScreens(&screens);
        // The shared feed is a global pointer to a fixture member, so it is valid only until the
        // fixture goes.
        CalendarFeed::setShared(&feed);
    }
    void TearDown() override
    {
        // Both pointers are cleared here, before the members they point to are destroyed;
        // otherwise the next test would start with a dangling shared feed.
        CalendarFeed::setShared(nullptr);
        model.setScreens(nullptr);
    }

    UndoManager& undo() { return *model.undoManager(); }
    // Texts of all toasts so far, oldest first. A test that compares the whole list also proves
    // that nothing else was shown.
    QStringList toasts() const
    {
        QStringList texts;
        for (const ToastMessage& toast : harness.toasts.shown)
            texts << toast.text;
        return texts;
    }
    // A failed assertion here leaves only this helper, not the calling test, which then goes on to
    // its own checks.
    void pressToast()
    {
        ASSERT_FALSE(harness.toasts.shown.isEmpty());
        // Copied, since running the action could add to the list it came from.
        const ToastMessage toast = harness.toasts.shown.last();
        ASSERT_TRUE(toast.hasButton());
        EXPECT_EQ(toast.actionTitle, QStringLiteral("Undo"));
        toast.action();
    }
    // A plan for the day with these rows, made outside the history.
    Sticky* plan(int day, const QList<CheckItem>& rows, PaperColor color = PaperColor::lemon)
    {
        Sticky* made = nullptr;
        // Kept out of the history so that undo names and serials in a test belong to the command
        // under test.
        model.withoutUndo([&] {
            made = model.context().insert(std::make_unique<Sticky>(StickyKind::list, color));
            made->setItems(rows);
            made->setPlanDay(at(day, 0));
            // Unlike the 296 by 380 of a plan made by the command, so a size carried over to
            // another plan can be told from a default one.
            made->setSize(QSizeF(250, 300));
        });
        // Makes the inserted sticky visible to the model, which the lookup by day needs.
        model.reload();
        return made;
    }
    QStringList texts(const Sticky& sticky) const
    {
        QStringList found;
        for (const CheckItem& item : sticky.items())
            found << item.text;
        return found;
    }
    QList<Sticky*> plans() const { return model.planOps().planStickies(); }
};

TEST_F(DayPlanOperationsTest, openingTodaysPlanMakesItOnceWithTheChipHintAndItsUndoRemovesIt)
{
    // No rows are passed, which is the case that gets one blank row and the typing hint instead of
    // a count.
    Sticky* made = model.planOps().openDayPlan(at(11, 14), {}, false);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), StickyKind::list);
    EXPECT_EQ(made->color(), PaperColor::lemon);
    EXPECT_EQ(made->size(), QSizeF(296, 380));
    EXPECT_EQ(made->listTitle(), QStringLiteral("Plan · Wed, Mar 11"));
    EXPECT_EQ(made->planDay(), at(11, 0));
    ASSERT_EQ(made->items().size(), 1);
    const CheckItem blank = made->items().first();
    // Apart from its id the row has to be entirely empty: no text, tick, indent, time, length or
    // alert state.
    EXPECT_EQ(blank, (CheckItem{blank.id, QString(), false, 0, std::nullopt, std::nullopt, std::nullopt}));
    // 40 points in from the left and down from the top of the visible frame (stored y grows upward).
    EXPECT_EQ(model.device().frames.value(made->uuid()), StoredFrame::from(QRectF(40, 875 - 40 - 380, 296, 380), QStringLiteral("MAIN")));
    EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("focus:") + made->uuid().toString()));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("New Sticky"));
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Type “9:30 deep work 2h” — times and durations become chips")});
    // Calendar access is asked for on the next turn, never waited for.
    EXPECT_EQ(store.requests, 0);
    // Runs the queued work. The request count is still 0 before this and 1 after it, so opening
    // the plan returned without waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.requests, 1);

    // Opening it again makes nothing and says nothing: the plan is revealed and focused.
    harness.desk.calls.clear();
    // Another hour of the same day finds the same sticky, because plans are matched by day and not
    // by moment.
    EXPECT_EQ(model.planOps().openDayPlan(at(11, 9), {}, false), made);
    EXPECT_EQ(plans().size(), 1);
    EXPECT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.alerts.revealed, QList<QUuid>{made->uuid()});
    EXPECT_EQ(harness.desk.calls, QStringList{QStringLiteral("focus:") + made->uuid().toString()});

    // Reopening showed no toast, so the last one is still that of the creation, and its Undo
    // removes the plan.
    pressToast();
    EXPECT_TRUE(plans().isEmpty());
    // The button removed the plan with a deletion step of its own, which can in turn be undone.
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Delete Sticky"));
    EXPECT_EQ(harness.toasts.shown.size(), 1);
}

TEST_F(DayPlanOperationsTest, aNewPlanCountsTopLevelRowsAndSettlesPastOnes)
{
    // One top-level row with two sub-items. Only the first counts in the toast, hence "1 items",
    // although all three are stored.
    Sticky* made = model.planOps().openDayPlan(at(12, 8), {row(QStringLiteral("launch"), at(12, 9)), row(QStringLiteral("slides"), {}, 30, 1),
                                                 row(QStringLiteral("demo"), {}, 20, 1)},
                                     false);
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Plan ready · 1 items")});
    EXPECT_EQ(made->listTitle(), QStringLiteral("Plan · Thu, Mar 12"));
    EXPECT_EQ(texts(*made), (QStringList{QStringLiteral("launch"), QStringLiteral("slides"), QStringLiteral("demo")}));
    // A timed row asks for notification permission, on the next turn.
    EXPECT_EQ(harness.alerts.authorizationChecks, 0);
    // The permission check is queued like the calendar request: none before this turn of the event
    // loop, one after it.
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.alerts.authorizationChecks, 1);
}

TEST_F(DayPlanOperationsTest, capturingAPlanLineOpensOrExtendsTheDaysPlan)
{
    // It is 14:00, so 9:30 has passed and 16:00 is ahead. Two of the three rows have a time, which
    // is the number the toast gives.
    model.planOps().capturePlan(at(11, 8), {row(QStringLiteral("standup"), at(11, 9, 30)), row(QStringLiteral("review"), at(11, 16)),
                                  row(QStringLiteral("groceries"))});
    ASSERT_EQ(plans().size(), 1);
    Sticky* today = plans().first();
    EXPECT_EQ(toasts().last(), QStringLiteral("Planned today · 2 timed"));
    // A time already past is stored rung and never rings; a later one is left to ring.
    EXPECT_EQ(today->items().at(0).rang, true);
    // Accepts both "not yet rung" and no value; what matters is that the later row is not marked
    // as rung.
    EXPECT_NE(today->items().at(1).rang, true);

    // The day already has a plan, so the row joins it, and the toast speaks of adding instead of
    // planning.
    model.planOps().capturePlan(at(11, 20), {row(QStringLiteral("call mum"))});
    EXPECT_EQ(toasts().last(), QStringLiteral("Added to today"));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add to Plan"));
    EXPECT_EQ(today->items().size(), 4);
    // Undoing an addition takes out only the added row and keeps the plan.
    pressToast();
    EXPECT_EQ(texts(*today), (QStringList{QStringLiteral("standup"), QStringLiteral("review"), QStringLiteral("groceries")}));
    EXPECT_EQ(plans().size(), 1);

    // No plan exists for the 13th, so one is made. Undoing this toast therefore removes that whole
    // plan and leaves today's alone.
    model.planOps().capturePlan(at(13, 0), {row(QStringLiteral("gym"), at(13, 7))});
    EXPECT_EQ(toasts().last(), QStringLiteral("Planned Fri, Mar 13 · 1 timed"));
    ASSERT_EQ(plans().size(), 2);
    pressToast();
    EXPECT_EQ(plans().size(), 1);
}

TEST_F(DayPlanOperationsTest, addingRowsDropsBlankRowsAndSortsByTime)
{
    // The blank row stands in for a plan nobody has typed in yet; adding real rows drops it.
    Sticky* today = plan(11, {row(QString()), row(QStringLiteral("late"), at(11, 17))});
    model.planOps().addToPlan(*today, {row(QStringLiteral("early"), at(11, 15)), row(QStringLiteral("someday"))});
    // 15:00 goes before 17:00 whatever the order of adding, and the row without a time goes last.
    EXPECT_EQ(texts(*today), (QStringList{QStringLiteral("early"), QStringLiteral("late"), QStringLiteral("someday")}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add to Plan"));
}

TEST_F(DayPlanOperationsTest, editingARowRereadsItsLineAndRearmsItsAlertOnlyWhenTheTimeChanges)
{
    // Each case types a new line over "deep work", planned at 15:00 for 120 minutes, with the
    // clock at 14:00. The line is read afresh, so a length left out, as in "16:30 deep work",
    // clears the old one.
    const struct {
        const char* name;
        const char* typed;
        // Chosen so that a wrong reset shows. Changing only the words keeps "rung", even though
        // 15:00 is still ahead. Moving to 16:30 turns rung into not rung, moving to 13:00 marks
        // the row rung at once, and removing the time leaves no state at all.
        std::optional<bool> rangBefore;
        bool step;
        QString text;
        std::optional<QDateTime> start;
        std::optional<int> minutes;
        std::optional<bool> rang;
    } table[] = {
        {"same line", "15:00 deep work 2h", true, false, QStringLiteral("deep work"), at(11, 15), 120, true},
        {"words only", "15:00 focus 2h", true, true, QStringLiteral("focus"), at(11, 15), 120, true},
        {"into the past", "13:00 deep work 2h", false, true, QStringLiteral("deep work"), at(11, 13), 120, true},
        {"later today", "16:30 deep work", true, true, QStringLiteral("deep work"), at(11, 16, 30), std::nullopt, false},
        {"time removed", "deep work 2h", false, true, QStringLiteral("deep work"), std::nullopt, 120, std::nullopt},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const CheckItem original = row(QStringLiteral("deep work"), at(11, 15), 120, 0, false, c.rangBefore);
        Sticky* today = plan(11, {original, row(QStringLiteral("lunch"), at(11, 14, 30))});
        // Sampled after the plan is seeded, so a difference comes from the edit alone.
        const quint64 serial = undo().undoSerial();
        const int reschedules = harness.alerts.reschedules;
        model.planOps().editPlanItem(*today, original.id, QString::fromUtf8(c.typed));
        EXPECT_EQ(undo().undoSerial() != serial, c.step);
        const QList<CheckItem> rows = today->items();
        // Found by id, because the edit may sort the row to another place: at 13:00 it moves ahead
        // of lunch.
        const auto edited = std::find_if(rows.begin(), rows.end(), [&](const CheckItem& item) { return item.id == original.id; });
        ASSERT_NE(edited, rows.end());
        EXPECT_EQ(edited->text, c.text);
        EXPECT_EQ(edited->at, c.start);
        EXPECT_EQ(edited->minutes, c.minutes);
        EXPECT_EQ(edited->rang, c.rang);
        // A line that reads back to the same row must leave the history untouched, so there is no
        // action name of its own to check.
        if (c.step) {
            EXPECT_EQ(undo().undoActionName(), QStringLiteral("Edit Plan"));
            EXPECT_GT(harness.alerts.reschedules, reschedules);
        }
        // Removed outside the history, so the next case starts with a single plan for the day and
        // no extra undo step.
        model.withoutUndo([&] { model.context().remove(today); });
        model.reload();
    }
    // Ordered by time after the edit: the row moved before lunch comes first.
    const CheckItem moving = row(QStringLiteral("deep work"), at(11, 15));
    Sticky* today = plan(11, {row(QStringLiteral("lunch"), at(11, 14, 30)), moving});
    model.planOps().editPlanItem(*today, moving.id, QStringLiteral("14:00 deep work"));
    EXPECT_EQ(texts(*today), (QStringList{QStringLiteral("deep work"), QStringLiteral("lunch")}));
}

TEST_F(DayPlanOperationsTest, movingARowLaterMovesItsTimedSubItemsByTheSameAmount)
{
    const CheckItem soon = row(QStringLiteral("write"), at(11, 15), 60, 0, false, false);
    // Its time passed 20 minutes ago and it has rung, so it is the row that has to be moved from
    // now instead of from its own time.
    const CheckItem past = row(QStringLiteral("call"), at(11, 13, 40), 30, 0, false, true);
    const CheckItem child = row(QStringLiteral("notes"), at(11, 13, 20), std::nullopt, 1, false, true);
    const CheckItem untimedChild = row(QStringLiteral("agenda"), std::nullopt, std::nullopt, 1);
    const CheckItem untimed = row(QStringLiteral("someday"));
    Sticky* today = plan(11, {past, child, untimedChild, soon, untimed});

    // Still ahead, so the ten minutes are added to its own time: 15:00 becomes 15:10, and its
    // alert stays armed.
    model.planOps().movePlanItemLater(*today, soon.id, 10);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Later"));
    // Rang 20 minutes ago: moved to 10 minutes from now, and its sub-item by the same 30 minutes.
    model.planOps().movePlanItemLater(*today, past.id, 10);
    // Looked up by id, so the checks don't depend on how the moves reorder the rows.
    QHash<QUuid, CheckItem> byID;
    for (const CheckItem& item : today->items())
        byID.insert(item.id, item);
    EXPECT_EQ(byID.value(soon.id).at, at(11, 15, 10));
    EXPECT_EQ(byID.value(soon.id).rang, false);
    EXPECT_EQ(byID.value(past.id).at, at(11, 14, 10));
    EXPECT_EQ(byID.value(past.id).rang, false);
    EXPECT_EQ(byID.value(child.id).at, at(11, 13, 50));
    // The sub-item went from 13:20 to 13:50, which is still before 14:00, so it stays rung while
    // its parent is armed again.
    EXPECT_EQ(byID.value(child.id).rang, true);
    EXPECT_EQ(byID.value(untimedChild.id).at, std::nullopt);
    // A group moves as a whole behind its top-level row: "call" at 14:10 leads its sub-items and
    // comes before "write" at 15:10.
    EXPECT_EQ(texts(*today), (QStringList{QStringLiteral("call"), QStringLiteral("notes"), QStringLiteral("agenda"),
                                          QStringLiteral("write"), QStringLiteral("someday")}));

    // A row without time, or an unknown row, changes nothing and makes no step.
    const quint64 serial = undo().undoSerial();
    model.planOps().movePlanItemLater(*today, untimed.id, 10);
    model.planOps().movePlanItemLater(*today, QUuid::createUuid(), 10);
    EXPECT_EQ(undo().undoSerial(), serial);
}

TEST_F(DayPlanOperationsTest, markingDoneTicksButNeverUnticks)
{
    const CheckItem open = row(QStringLiteral("write"), at(11, 15));
    const CheckItem finished = row(QStringLiteral("read"), {}, {}, 0, true);
    Sticky* today = plan(11, {open, finished, row(QStringLiteral("rest"))});
    model.planOps().markPlanItemDone(*today, open.id);
    EXPECT_TRUE(today->items().at(0).done);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Tick"));
    // Taken after the one real tick. The two calls below name rows that are already done, so no
    // further step may appear and neither row may be unticked.
    const quint64 serial = undo().undoSerial();
    model.planOps().markPlanItemDone(*today, finished.id);
    model.planOps().markPlanItemDone(*today, open.id);
    EXPECT_EQ(undo().undoSerial(), serial);
    EXPECT_TRUE(today->items().at(1).done);
}

TEST_F(DayPlanOperationsTest, startingARowsTimerUsesItsLengthElseItsSubItemsElse25Minutes)
{
    // The row's own length comes first, as with 120 minutes or 7200 seconds. Failing that, the
    // sub-items are added up: 20 + 15 = 35 minutes. With no length anywhere it is 25 minutes. A
    // row without text is called "Timer" in the toast.
    const struct {
        QList<CheckItem> rows;
        int seconds;
        const char* toast;
    } table[] = {
        {{row(QStringLiteral("deep work"), at(11, 15), 120)}, 7200, "⏱ deep work · 2h"},
        {{row(QStringLiteral("errands")), row(QStringLiteral("post"), {}, 20, 1), row(QStringLiteral("shop"), {}, 15, 1)},
         35 * 60, "⏱ errands · 35m"},
        {{row(QStringLiteral("think")), row(QStringLiteral("walk"), {}, {}, 1)}, 25 * 60, "⏱ think · 25m"},
        {{row(QString(), at(11, 16), 90)}, 90 * 60, "⏱ Timer · 1h 30m"},
    };
    for (const auto& c : table) {
        Sticky* today = plan(11, c.rows);
        model.planOps().startPlanTimer(*today, c.rows.first().id);
        EXPECT_EQ(today->timerTotal(), double(c.seconds));
        EXPECT_EQ(undo().undoActionName(), QStringLiteral("Start Timer"));
        EXPECT_EQ(harness.toasts.shown.last().text, QString::fromUtf8(c.toast));
        // Starting a timer is an undo step, but its toast offers no button.
        EXPECT_FALSE(harness.toasts.shown.last().hasButton());
    }
}

TEST_F(DayPlanOperationsTest, movingToTomorrowCarriesUnfinishedGroupsInOneUndoableStep)
{
    const CheckItem done = row(QStringLiteral("shipped"), at(11, 9), 60, 0, true, true);
    // An open sub-item under a finished row, and below it a finished sub-item under an open row.
    // The top-level row's tick decides for the whole group, so the first pair stays and the second
    // pair goes.
    const CheckItem doneChild = row(QStringLiteral("tests"), {}, {}, 1, false);
    const CheckItem open = row(QStringLiteral("review"), at(11, 10, 15), 45, 0, false, true);
    const CheckItem openChild = row(QStringLiteral("read diff"), {}, {}, 1, true);
    Sticky* today = plan(11, {done, doneChild, open, openChild, row(QString())}, PaperColor::sky);
    // Includes the blank row, which the move drops from today, so that Undo is checked for
    // bringing it back too.
    const QList<CheckItem> before = today->items();

    model.planOps().movePlanToTomorrow(*today);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move to Tomorrow"));
    // Counts groups by their top-level row; the sub-item that went along is not counted.
    EXPECT_EQ(toasts().last(), QStringLiteral("Moved 1 to tomorrow"));
    EXPECT_EQ(today->items(), (QList<CheckItem>{done, doneChild}));
    Sticky* tomorrow = model.planOps().planSticky(at(12, 15));
    ASSERT_TRUE(tomorrow);
    // A newly made plan for tomorrow takes its colour and size from the plan it continues, not
    // from the defaults.
    EXPECT_EQ(tomorrow->color(), PaperColor::sky);
    EXPECT_EQ(tomorrow->size(), QSizeF(250, 300));
    EXPECT_EQ(tomorrow->listTitle(), QStringLiteral("Plan · Thu, Mar 12"));
    EXPECT_EQ(texts(*tomorrow), (QStringList{QStringLiteral("review"), QStringLiteral("read diff")}));
    const CheckItem carried = tomorrow->items().first();
    // Carried rows are new rows with new ids. The time keeps its hour and moves one day, 10:15 on
    // the 11th to 10:15 on the 12th, the length is kept, and the rung state is cleared so the
    // alert can ring again.
    EXPECT_NE(carried.id, open.id);
    EXPECT_EQ(carried.at, at(12, 10, 15));
    EXPECT_EQ(carried.rang, std::nullopt);
    EXPECT_EQ(carried.minutes, 45);

    // One Undo restores both stickies.
    pressToast();
    model.reload();
    EXPECT_EQ(today->items(), before);
    // The plan for tomorrow was created by the same step, so undoing that step removes it as well.
    EXPECT_FALSE(model.planOps().planSticky(at(12, 15)));

    // Into an existing plan for tomorrow, whose blank row goes; a source left empty keeps one blank row.
    Sticky* next = plan(12, {row(QString()), row(QStringLiteral("gym"), at(12, 7))});
    // Today now has two plans. The command works on the one it is handed, so the other doesn't
    // matter.
    Sticky* busy = plan(11, {open});
    model.planOps().movePlanToTomorrow(*busy);
    // The carried row is sorted in among those already there: 7:00, then 10:15.
    EXPECT_EQ(texts(*next), (QStringList{QStringLiteral("gym"), QStringLiteral("review")}));
    ASSERT_EQ(busy->items().size(), 1);
    EXPECT_TRUE(busy->items().first().text.isEmpty());
    EXPECT_FALSE(busy->items().first().at);

    // Nothing unfinished: said so, nothing changed, no step.
    const quint64 serial = undo().undoSerial();
    // The open sub-item belongs to a finished row, so it doesn't count as unfinished. The 14th
    // keeps this apart from the earlier plans, and no plan may appear on the 15th.
    Sticky* finished = plan(14, {done, doneChild});
    model.planOps().movePlanToTomorrow(*finished);
    EXPECT_EQ(toasts().last(), QStringLiteral("Nothing left to move — all done"));
    EXPECT_FALSE(harness.toasts.shown.last().hasButton());
    EXPECT_EQ(undo().undoSerial(), serial);
    EXPECT_FALSE(model.planOps().planSticky(at(15, 0)));
}

TEST_F(DayPlanOperationsTest, settlingAfterUndoMarksPassedRowsRungWithoutAStep)
{
    // Ahead of the clock and not yet rung, which is the state that undo will bring back later.
    const CheckItem open = row(QStringLiteral("review"), at(11, 15), 45, 0, false, false);
    Sticky* today = plan(11, {open});
    model.planOps().movePlanToTomorrow(*today);
    // Hours later the move is undone: the row is back at 15:00, which has passed.
    clock.set(at(11, 18));
    // Undo restores the rows as they were stored, so the row returns as not rung although its time
    // has gone by.
    model.undo();
    model.reload(); // as the app's undo observer refreshes before it settles
    ASSERT_EQ(today->items().size(), 1);
    EXPECT_EQ(today->items().first().rang, false);
    // Recording a new step would discard what can be redone. An unchanged redo name therefore
    // shows that settling stayed out of the history and the move can still be redone.
    const QString redoName = undo().redoActionName();
    model.planOps().settlePlanItems();
    EXPECT_EQ(today->items().first().rang, true);
    EXPECT_EQ(undo().redoActionName(), redoName);
    EXPECT_FALSE(undo().canUndo() && undo().undoActionName() == QLatin1String("Move to Tomorrow"));
}

TEST_F(DayPlanOperationsTest, theWorkdayEndsAtTheSetHourElseAt18)
{
    // Of the stored values here only 17 is accepted. 0, 24 and -3, a missing value and text that
    // isn't a number give 18.
    const struct {
        QVariant stored;
        int hour;
    } table[] = {{0, 18}, {24, 18}, {-3, 18}, {17, 17}, {QVariant(), 18}, {QStringLiteral("late"), 18}};
    for (const auto& c : table) {
        // An invalid value stands for a preference that isn't set. It has to be removed, or the 17
        // from the case before would still be read.
        if (c.stored.isValid())
            model.prefs().setValue(QStringLiteral("workdayEnd"), c.stored);
        else
            model.prefs().remove(QStringLiteral("workdayEnd"));
        // Only the day is taken from the argument: 9:00 on the 11th gives the closing hour on the
        // 11th.
        EXPECT_EQ(model.planOps().workdayEnd(at(11, 9)), at(11, c.hour)) << c.stored.toString().toStdString();
    }
}

} // namespace
