/*
 * Covers the evening sweep, the weekly reset and the button that moves overdue reminders to
 * tomorrow. A sweep does not archive at once: it schedules a peel for each finished list, the desk
 * animates it, and only when the peel ends does the list go into the archive as its own undo step.
 * The fixture catches the scheduled peels in a list, so tests decide when they run and can look at
 * the state in between. Automatic runs go through maintenance, which receives the current time, so
 * tests set the clock to match.
 */
#include "FakeModelServices.h"
#include "Model/RoutineOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Store/ArchivedItem.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "Store/UndoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// London in March is on UTC. Monday 9 March 2026 starts the week of the worked examples.
QDateTime routineAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

// An item with a fresh id, no indent and its three optional fields empty; only text and tick
// matter to the sweep.
CheckItem row(const QString& text, bool done)
{
    return CheckItem{QUuid::createUuid(), text, done, 0, std::nullopt, std::nullopt, std::nullopt};
}

class RoutinesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{routineAt(11, 14)};
    ModelHarness harness{folder.path(), TestTime::calendar("Europe/London")};
    AppModel& model = harness.model;
    // Peels wait here with their delays until the test runs them.
    QList<std::pair<int, std::function<void()>>> peels;
    int made = 0;

    void SetUp() override
    {
        // Replaces the real delay: the sweep hands over its waiting time and callback, and nothing
        // runs until a test asks for it.
        model.routineOps().setSweepScheduler([this](int msecs, std::function<void()> peel) { peels.append({msecs, std::move(peel)}); });
    }

    void runPeels()
    {
        // The list is emptied before the first callback runs. A peel that schedules another would
        // otherwise append to the list being walked; this way the new one waits for the next call.
        const auto due = std::exchange(peels, {});
        for (const auto& peel : due)
            peel.second();
    }
    QList<int> peelDelays() const
    {
        QList<int> delays;
        for (const auto& peel : peels)
            delays << peel.first;
        return delays;
    }

    // Stored outside the history, in creation order.
    Sticky* sticky(StickyKind kind, const std::function<void(Sticky&)>& fill = {})
    {
        Sticky* s = nullptr;
        model.withoutUndo([&] {
            s = model.context().insert(std::make_unique<Sticky>(kind, PaperColor::lemon));
            // The clock stands still during setup, so creation times are set by hand, one second
            // apart from 1 March on. That fixes the order in which sweeps pick up the lists.
            s->setCreated(routineAt(1, 0).addSecs(++made));
            if (fill)
                fill(*s);
        });
        model.reload();
        return s;
    }
    Sticky* list(const QString& title, const QList<CheckItem>& rows, const std::optional<QUuid>& pad = std::nullopt,
                 qint64 order = 0)
    {
        return sticky(StickyKind::list, [&](Sticky& s) {
            s.setListTitle(title);
            s.setItems(rows);
            s.setPadUUID(pad);
            s.setPadOrder(order);
        });
    }
    Sticky* finished(const QString& title) { return list(title, {row(QStringLiteral("a"), true), row(QStringLiteral("b"), true)}); }
    // Builds a reminder that has already rung, even when its date lies in the future. A default
    // rule is enough to count as repeating.
    Sticky* reminder(const QDateTime& due, bool repeats = false)
    {
        return sticky(StickyKind::text, [&](Sticky& s) {
            s.setDue(due);
            s.setStageRaw(2);
            s.setLastRing(due);
            if (repeats)
                s.setRepeatRule(Repeat{});
        });
    }
    Pad* pad()
    {
        Pad* p = nullptr;
        // The pad starts without sheets and bypasses the operations. Tests attach lists to it by
        // id and order.
        model.withoutUndo([&] { p = model.context().insert(std::make_unique<Pad>(QStringLiteral("Pad"))); });
        model.reload();
        return p;
    }

    // Reads from the context, so an entry taken back by undo is no longer counted.
    QList<ArchivedItem*> archive() const { return model.context().fetch<ArchivedItem>(); }
    // Empty means that no sweep has ever been recorded, which is not the same as an old date.
    std::optional<QDateTime> lastSweep() const
    {
        const QVariant value = model.prefs().value(QStringLiteral("lastSweep"));
        return value.isValid() ? std::optional<QDateTime>(value.toDateTime()) : std::nullopt;
    }
    QString lastToast() const { return harness.toasts.shown.isEmpty() ? QString() : harness.toasts.shown.last().text; }
    UndoManager& undo() { return *model.undoManager(); }
};

// Each step runs at its time: a pass of the maintenance timer, or the sweep command.
struct SweepStep {
    int day;
    int hour;
    int minute;
    bool manual;
    bool sweeps;
};

// The name becomes part of the test's name, so it may hold only letters and digits. An empty
// lastSweep leaves the preference unset.
struct SweepScenario {
    const char* name;
    std::optional<QDateTime> lastSweep;
    bool autoSweep;
    QList<SweepStep> steps;
};

// A manual sweep counts for its whole day, even before six, so after 17:30 on the 11th the next
// automatic one comes on the 12th at 18:00. A sweep on the evening before does not block today's.
// The switch governs only automatic runs: a manual sweep works while it is off.
const SweepScenario kSweepScenarios[] = {
    {"aManualSweepAtHalfPastFiveBlocksTheEvening", std::nullopt, true,
     {{11, 17, 30, true, true}, {11, 18, 0, false, false}, {11, 23, 59, false, false}, {12, 17, 59, false, false},
      {12, 18, 0, false, true}, {12, 18, 1, false, false}}},
    {"aLaunchAtNineSweepsOnceThatEvening", routineAt(10, 20), true,
     {{11, 21, 0, false, true}, {11, 21, 1, false, false}, {11, 22, 0, false, false}}},
    {"nothingRunsBeforeSixOrWhileSwitchedOff", std::nullopt, false,
     {{11, 21, 0, false, false}, {11, 17, 0, true, true}}},
};

class SweepTiming : public RoutinesTest, public ::testing::WithParamInterface<SweepScenario> {};

TEST_P(SweepTiming, sweepsOncePerEveningFromSix)
{
    const SweepScenario& scenario = GetParam();
    model.prefs().setValue(QStringLiteral("autoSweep"), scenario.autoSweep);
    if (scenario.lastSweep)
        model.prefs().setValue(QStringLiteral("lastSweep"), *scenario.lastSweep);
    for (const SweepStep& step : scenario.steps) {
        const QDateTime now = routineAt(step.day, step.hour, step.minute);
        clock.set(now);
        // A sweep is recognised by its time stamp, since there are no lists to archive here. It
        // must equal the present time and also differ from the value before, so that a stamp
        // already there does not count as a new sweep.
        const std::optional<QDateTime> before = lastSweep();
        if (step.manual)
            model.routineOps().eveningSweep(false);
        else
            model.routineOps().runMaintenance(now);
        EXPECT_EQ(lastSweep() == now && before != now, step.sweeps) << now.toString(Qt::ISODate).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, SweepTiming, ::testing::ValuesIn(kSweepScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutinesTest, aStoredValueThatIsNoDateCountsAsNever)
{
    model.prefs().setValue(QStringLiteral("autoSweep"), true);
    // The value is text, not a date. Had it been read as 19:00 that evening, the pass at 20:00
    // would have been blocked; instead the sweep runs and replaces it with a real date.
    model.prefs().setValue(QStringLiteral("lastSweep"), QStringLiteral("2026-03-11T19:00:00Z"));
    clock.set(routineAt(11, 20));
    model.routineOps().runMaintenance(routineAt(11, 20));
    EXPECT_EQ(lastSweep(), routineAt(11, 20));
}

TEST_F(RoutinesTest, theWeeklyResetRunsOnMondaysOnlyOnceAWeekAndAlwaysSaysSo)
{
    model.prefs().setValue(QStringLiteral("weeklyReset"), true);
    TodayItem* item = nullptr;
    model.withoutUndo([&] { item = model.context().insert(std::make_unique<TodayItem>(QStringLiteral("Ship"), true, 1)); });
    model.reload();

    struct Pass {
        QDateTime now;
        bool resets;
    };
    // Sunday, Monday before six, Monday from six, again that Monday, Tuesday, next Monday.
    const Pass passes[] = {{routineAt(8, 9), false}, {routineAt(9, 5, 59), false}, {routineAt(9, 6), true}, {routineAt(9, 7), false},
                           {routineAt(10, 9), false}, {routineAt(16, 6, 30), true}};
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.now.toString(Qt::ISODate).toStdString());
        clock.set(pass.now);
        // The item is ticked again before each pass, so an unticked item afterwards can only come
        // from that pass. The toasts are cleared for the same reason.
        model.withoutUndo([&] { item->setDone(true); });
        harness.toasts.shown.clear();
        model.routineOps().runMaintenance(pass.now);
        EXPECT_EQ(!item->done(), pass.resets);
        // Nothing to sweep and automatic: only the reset speaks.
        EXPECT_EQ(lastToast(), pass.resets ? QStringLiteral("New week · Today list reset and finished lists swept") : QString());
        EXPECT_EQ(harness.toasts.shown.size(), pass.resets ? 1 : 0);
        if (pass.resets) {
            // The reset sweeps too, so both stamps receive the same time. The stored reset time is
            // what stops the pass at 7:00 on the same Monday.
            EXPECT_EQ(model.prefs().value(QStringLiteral("lastWeeklyReset")).toDateTime(), pass.now);
            EXPECT_EQ(lastSweep(), pass.now);
        }
    }
    // The reset is bookkeeping, not a step the user takes back.
    EXPECT_FALSE(undo().canUndo());
}

// The date passed on the 10th, a day before this pass. Maintenance must not clear it.
TEST_F(RoutinesTest, maintenanceLeavesPassedResurfaceDatesForTheNoteToAnswer)
{
    Note* note = nullptr;
    model.withoutUndo([&] {
        note = model.context().insert(std::make_unique<Note>(QStringLiteral("Old"), QString(), QList<BlockData>{}));
        note->setResurfaceAt(routineAt(10, 9));
    });
    model.reload();
    model.routineOps().runMaintenance(routineAt(11, 14));
    EXPECT_EQ(note->resurfaceAt(), routineAt(10, 9));
}

struct ToastCase {
    int finished;
    int overdue;
    bool automatic;
    const char* text; // empty: no toast
    bool offersMove;
};

// The rows cover singular and plural, overdue reminders with and without finished lists, and the
// empty case. A manual sweep that finds nothing still answers, while an automatic one keeps quiet.
// The button appears only when something is overdue.
const ToastCase kToastCases[] = {
    {1, 0, true, "Evening sweep · 1 finished list archived", false},
    {3, 2, true, "Evening sweep · 3 finished lists archived · 2 overdue", true},
    {0, 1, false, "Evening sweep · 1 overdue", true},
    {0, 0, false, "Nothing to sweep — desk is tidy", false},
    {0, 0, true, "", false},
};

class SweepToast : public RoutinesTest, public ::testing::WithParamInterface<ToastCase> {};

TEST_P(SweepToast, countsFinishedListsAndOverdueReminders)
{
    const ToastCase& c = GetParam();
    // Never swept: an empty list, an open list, a text sticky, a repeating and a future reminder.
    list(QStringLiteral("empty"), {});
    list(QStringLiteral("open"), {row(QStringLiteral("a"), true), row(QStringLiteral("b"), false)});
    sticky(StickyKind::text);
    reminder(routineAt(10, 9), true);
    reminder(routineAt(12, 9));
    for (int i = 0; i < c.finished; ++i)
        finished(QStringLiteral("done %1").arg(i));
    for (int i = 0; i < c.overdue; ++i)
        reminder(routineAt(11, 13, i));

    model.routineOps().eveningSweep(c.automatic);
    // A missing toast reads as an empty string here, which matches the empty text of the last row.
    EXPECT_EQ(lastToast(), QString::fromUtf8(c.text));
    if (!harness.toasts.shown.isEmpty()) {
        const ToastMessage& toast = harness.toasts.shown.last();
        EXPECT_EQ(toast.hasButton(), c.offersMove);
        if (c.offersMove) {
            EXPECT_EQ(toast.actionTitle, QStringLiteral("Move to tomorrow"));
        }
    }
    // Peels start 140 milliseconds apart, so three lists wait 0, 140 and 280. Overdue reminders
    // stay on the desk and get no peel.
    QList<int> delays;
    for (int i = 0; i < c.finished; ++i)
        delays << i * 140;
    EXPECT_EQ(peelDelays(), delays);
}

INSTANTIATE_TEST_SUITE_P(Routines, SweepToast, ::testing::ValuesIn(kToastCases));

TEST_F(RoutinesTest, sweptListsLeaveOneByOneIntoTheArchiveEachAsItsOwnStep)
{
    Sticky* first = list(QStringLiteral("Groceries"), {row(QStringLiteral("milk"), true), row(QStringLiteral("eggs"), true)});
    // A list without a title is archived with an empty one; nothing is made up from its rows.
    Sticky* second = list(QString(), {row(QStringLiteral("call"), true)});
    model.routineOps().eveningSweep(false);
    EXPECT_TRUE(archive().isEmpty()); // nothing leaves before its peel
    runPeels();

    EXPECT_EQ(harness.desk.calls.filter(QStringLiteral("peelOff:")),
              (QStringList{QStringLiteral("peelOff:") + first->uuid().toString(), QStringLiteral("peelOff:") + second->uuid().toString()}));
    EXPECT_TRUE(first->archived());
    EXPECT_TRUE(second->archived());
    EXPECT_TRUE(model.stickies().isEmpty());
    const QList<ArchivedItem*> items = archive();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->title(), QStringLiteral("Groceries"));
    // The rows are kept as Markdown checkboxes, one to a line.
    EXPECT_EQ(items.at(0)->body(), QStringLiteral("- [x] milk\n- [x] eggs"));
    EXPECT_EQ(items.at(1)->title(), QString());
    EXPECT_EQ(items.at(1)->body(), QStringLiteral("- [x] call"));

    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Evening Sweep"));
    // The lists were archived in separate steps, so one undo brings back only the last one and
    // removes only its archive entry.
    model.undo();
    EXPECT_FALSE(second->archived());
    EXPECT_TRUE(first->archived());
    EXPECT_EQ(archive().size(), 1);
}

TEST_F(RoutinesTest, aListOnItsWayOffTheDeskIsHandedOverOnceAndArchivedOnce)
{
    Sticky* done = finished(QStringLiteral("Done"));
    // A Monday evening: the reset's sweep and the evening's sweep in one pass.
    model.prefs().setValue(QStringLiteral("autoSweep"), true);
    model.prefs().setValue(QStringLiteral("weeklyReset"), true);
    clock.set(routineAt(9, 19));
    model.routineOps().runMaintenance(routineAt(9, 19));
    model.routineOps().eveningSweep(false);
    EXPECT_EQ(peels.size(), 1);

    // A second call for the same list, as a late peel would make, changes nothing.
    runPeels();
    // The serial would move even if an empty step were recorded, which the archive count alone
    // could not show.
    const quint64 serial = undo().undoSerial();
    model.routineOps().archiveSweptSticky(*done);
    EXPECT_EQ(archive().size(), 1);
    EXPECT_EQ(undo().undoSerial(), serial);
}

TEST_F(RoutinesTest, aPeelTheDeskDropsLetsTheNextSweepFindTheListAgain)
{
    Sticky* done = finished(QStringLiteral("Done"));
    // The desk now keeps the callback that reports the end of a peel instead of calling it. The
    // scheduled peel has run, but the list is not archived yet.
    harness.desk.holdPeels = true;
    model.routineOps().eveningSweep(false);
    runPeels();
    ASSERT_EQ(harness.desk.heldPeels.size(), 1);
    model.routineOps().eveningSweep(false);
    EXPECT_TRUE(peels.isEmpty()); // still on its way

    // Dropping the callback uncalled is the only signal the sweep gets. The mark on the list must
    // therefore end together with the callback, or the list could not be swept again.
    harness.desk.heldPeels.clear(); // the window went before the peel ended
    model.routineOps().eveningSweep(false);
    EXPECT_EQ(peels.size(), 1);
    runPeels();
    ASSERT_EQ(harness.desk.heldPeels.size(), 1);
    // The callback is taken out of the list before it is called.
    harness.desk.heldPeels.takeFirst()();
    EXPECT_TRUE(done->archived());
    EXPECT_EQ(archive().size(), 1);
}

TEST_F(RoutinesTest, aSweptSheetLeavesItsPadInTheSameStepAndUndoPutsItBack)
{
    Pad* three = pad();
    Sticky* top = list(QStringLiteral("Top"), {row(QStringLiteral("a"), false)}, three->uuid(), 0);
    Sticky* swept = list(QStringLiteral("Swept"), {row(QStringLiteral("a"), true)}, three->uuid(), 1);
    Sticky* bottom = list(QStringLiteral("Bottom"), {row(QStringLiteral("a"), false)}, three->uuid(), 2);
    Pad* single = pad();
    Sticky* alone = list(QStringLiteral("Alone"), {row(QStringLiteral("a"), true)}, single->uuid(), 0);

    // Lists leave in creation order, "Swept" before "Alone", so the first undo below concerns
    // "Alone" and the second "Swept".
    model.routineOps().eveningSweep(true);
    runPeels();
    EXPECT_EQ(swept->padUUID(), std::nullopt);
    EXPECT_EQ(top->padOrder(), 0);
    // The sheet below moves up to close the gap, from 2 to 1. The second pad lost its only sheet
    // and is deleted in the same step, which is why one undo restores both.
    EXPECT_EQ(bottom->padOrder(), 1);
    EXPECT_TRUE(single->isDeleted());

    model.undo();
    EXPECT_FALSE(single->isDeleted());
    EXPECT_EQ(alone->padUUID(), single->uuid());
    EXPECT_FALSE(alone->archived());
    model.undo();
    EXPECT_EQ(swept->padUUID(), three->uuid());
    EXPECT_EQ(swept->padOrder(), 1);
    EXPECT_EQ(bottom->padOrder(), 2);
    EXPECT_FALSE(swept->archived());
    EXPECT_TRUE(archive().isEmpty());
}

TEST_F(RoutinesTest, moveToTomorrowMovesTheRemindersStillDueAndCountsOnlyThose)
{
    Sticky* yesterday = reminder(routineAt(10, 9, 15));
    Sticky* cleared = reminder(routineAt(11, 8));
    Sticky* deleted = reminder(routineAt(11, 10));
    model.routineOps().eveningSweep(false);
    ASSERT_EQ(lastToast(), QStringLiteral("Evening sweep · 3 overdue"));
    // The toast is copied because its action shows another one, which grows the list and could
    // leave a reference into it dangling.
    const ToastMessage toast = harness.toasts.shown.last();

    // The button was offered for three reminders, but by the time it is pressed one has no date
    // and one is deleted. The action has to look again at each and count only what it really
    // moves.
    model.withoutUndo([&] {
        cleared->setDue(std::nullopt);
        model.context().remove(deleted);
    });
    model.reload();
    toast.action();

    // Tomorrow is counted from today, the 11th, and not from the old date: the 10th at 9:15
    // becomes the 12th at 9:15. The time of day is kept.
    EXPECT_EQ(yesterday->due(), routineAt(12, 9, 15));
    // Stage and last ring are reset so that the reminder can ring again; undo brings the old stage
    // back with the date.
    EXPECT_EQ(yesterday->stageRaw(), 0);
    EXPECT_EQ(yesterday->lastRing(), std::nullopt);
    EXPECT_EQ(cleared->due(), std::nullopt);
    EXPECT_EQ(lastToast(), QStringLiteral("Moved 1 to tomorrow"));
    EXPECT_FALSE(harness.toasts.shown.last().hasButton());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move to Tomorrow"));
    model.undo();
    EXPECT_EQ(yesterday->due(), routineAt(10, 9, 15));
    EXPECT_EQ(yesterday->stageRaw(), 2);
}

} // namespace
