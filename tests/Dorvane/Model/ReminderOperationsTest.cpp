/*
 * Checks reminders, snoozing, timers and shorthand on one sticky, and how alert state is read from
 * it and written back. Each test sets the stored fields outside the undo history, runs an
 * operation and then compares the fields, the undo step, the toast and what the recording fakes
 * received. The fakes count reschedules and list removed cards, so a test can also prove that an
 * operation left the alerts alone. Expected times follow from a clock that moves only when a test
 * sets it.
 */
#include "FakeAlertServices.h"
#include "FakeModelServices.h"
#include "FakeZoneSource.h"
#include "Model/CaptureOps.h"
#include "Model/ReminderOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/HintBox.h"
#include "Model/OnboardingService.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "When.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the steps in order and with repeats, so tests can also check how often a step was ticked.
class RecordingOnboarding : public OnboardingService {
public:
    QList<int> steps;
    void tick(int step) override { steps << step; }
};

// London in March is on UTC, so the wall-clock times below are also the UTC ones.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

class ReminderOperationsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // It is 14:03, three minutes after the 14:00 reminders below. The gap makes it visible whether
    // a time is counted from now or from the old due time.
    Clock::Fixed clock{at(11, 14, 3)};
    ModelHarness harness{folder.path(), TestTime::calendar("Europe/London")};
    AppModel& model = harness.model;
    RecordingNotificationPanel panel;
    RecordingOnboarding onboarding;
    Sticky* sticky = nullptr;
    QString key;

    void SetUp() override
    {
        // Both fakes are declared after the harness and so are destroyed before it. TearDown takes
        // them out of the model again, or the model would hold pointers to objects that are gone.
        model.setNotificationPanel(&panel);
        model.setOnboarding(&onboarding);
        model.withoutUndo([&] {
            sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sticky->setPlainText(QStringLiteral("Call dentist"));
        });
        model.reload();
        // Cards in the notification panel are named by this text plus a suffix: ":r" for the
        // reminder and ":t" for the timer.
        key = NotificationPanelService::uuidText(sticky->uuid());
    }
    void TearDown() override
    {
        model.setNotificationPanel(nullptr);
        model.setOnboarding(nullptr);
    }

    // Changes made by the test itself, outside the history.
    void prepare(const std::function<void()>& change) { model.withoutUndo(change); }
    UndoManager& undo() { return *model.undoManager(); }
    QString lastToast() const { return harness.toasts.shown.isEmpty() ? QString() : harness.toasts.shown.last().text; }
};

// A level passed in wins, otherwise the one already stored stays, and a sticky with neither gets
// 1. The raw numbers are 1 for banner, 2 for stays and 3 for alarm. So an alarm set again without
// a level is stored as 3, but as 1 when banner is asked for.
TEST_F(ReminderOperationsTest, setReminderLevelRule)
{
    const struct {
        std::optional<AlertLevel> before;
        std::optional<AlertLevel> given;
        qint64 stored;
    } table[] = {
        {std::nullopt, std::nullopt, 1},
        {AlertLevel::alarm, std::nullopt, 3},
        {AlertLevel::stays, std::nullopt, 2},
        {AlertLevel::alarm, AlertLevel::banner, 1},
        {std::nullopt, AlertLevel::stays, 2},
    };
    for (const auto& row : table) {
        prepare([&] {
            sticky->setLevelRaw(row.before ? std::optional<qint64>(rawValue(*row.before)) : std::nullopt);
            // Each row starts as a reminder that has already rung, so the checks below show that a
            // new date wipes the stage and the last ring. Without that the new date would look as
            // if it had been dealt with.
            sticky->setStageRaw(2);
            sticky->setLastRing(at(11, 14));
        });
        panel.calls.clear();
        // The counter runs on through the whole table, so each row compares against its own
        // starting value.
        const int reschedules = harness.alerts.reschedules;
        model.reminderOps().setReminder(*sticky, at(11, 15), row.given);
        EXPECT_EQ(sticky->levelRaw(), row.stored);
        EXPECT_EQ(sticky->due(), at(11, 15));
        EXPECT_EQ(sticky->stageRaw(), 0);
        EXPECT_EQ(sticky->lastRing(), std::nullopt);
        EXPECT_EQ(undo().undoActionName(), QStringLiteral("Set Reminder"));
        // Only the reminder's card is withdrawn; a timer card on the same sticky is not touched.
        EXPECT_EQ(panel.calls, QStringList{QStringLiteral("remove:") + key + QStringLiteral(":r")});
        EXPECT_EQ(harness.alerts.reschedules, reschedules + 1);
        EXPECT_TRUE(model.savePending());
    }
    // The list constructor takes a count and a value: step 3, once for each of the five rows.
    EXPECT_EQ(onboarding.steps, QList<int>(std::size(table), 3));
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
}

TEST_F(ReminderOperationsTest, snoozingAFiredAlarmKeepsItsLevelRuleAndHeadsUp)
{
    const Repeat daily = Shorthand::repeatRule(QStringLiteral("daily"));
    prepare([&] {
        sticky->setDue(at(11, 14));
        sticky->setLevelRaw(3);
        sticky->setRepeatRule(daily);
        sticky->setEarly(15);
        sticky->setStageRaw(2);
        sticky->setLastRing(at(11, 14));
    });
    model.reminderOps().snoozeSticky(*sticky, AlertEngine::Snooze::minutes(10));
    // Ten minutes count from now, 14:03, and not from the old due time, which would give 14:10.
    EXPECT_EQ(sticky->due(), at(11, 14, 13));
    EXPECT_EQ(sticky->stageRaw(), 0);
    EXPECT_EQ(sticky->lastRing(), std::nullopt);
    EXPECT_EQ(sticky->levelRaw(), 3);
    EXPECT_EQ(sticky->repeatRule(), daily);
    EXPECT_EQ(sticky->early(), 15);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Set Reminder"));
    EXPECT_TRUE(lastToast().startsWith(QStringLiteral("Snoozed · "))) << lastToast().toStdString();
    EXPECT_FALSE(harness.toasts.shown.last().actionTitle);
    // The alert is cleared for the sticky's plain key, without a card suffix.
    EXPECT_EQ(harness.alerts.cleared, QStringList{key});

    // At 19:00 this evening's 18:00 has passed, so the evening choice moves on to 18:00 the next
    // day. Tomorrow morning means 9:00 on the 12th.
    clock.set(at(11, 19));
    model.reminderOps().snoozeSticky(*sticky, AlertEngine::Snooze::evening());
    EXPECT_EQ(sticky->due(), at(12, 18));
    model.reminderOps().snoozeSticky(*sticky, AlertEngine::Snooze::tomorrowMorning());
    EXPECT_EQ(sticky->due(), at(12, 9));
}

// Clearing removes date, level, heads-up and rule together and resets the stage. The starting
// values are written outside the history, so after one press of Undo nothing may be left to take
// back; a second step would show up in canUndo.
TEST_F(ReminderOperationsTest, doneOnAOneOffClearsItAndItsUndoRestoresEverythingInOneStep)
{
    prepare([&] {
        sticky->setDue(at(11, 14));
        sticky->setLevelRaw(2);
        sticky->setEarly(10);
        sticky->setStageRaw(2);
        sticky->setLastRing(at(11, 14));
    });
    model.reminderOps().completeReminder(*sticky);
    EXPECT_EQ(sticky->due(), std::nullopt);
    EXPECT_EQ(sticky->levelRaw(), std::nullopt);
    EXPECT_EQ(sticky->early(), std::nullopt);
    EXPECT_EQ(sticky->repeatData(), std::nullopt);
    EXPECT_EQ(sticky->stageRaw(), 0);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Reminder"));
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("remove:") + key + QStringLiteral(":r")});
    ASSERT_EQ(lastToast(), QStringLiteral("Done · reminder cleared"));
    EXPECT_EQ(harness.toasts.shown.last().actionTitle, QStringLiteral("Undo"));

    harness.toasts.shown.last().action();
    EXPECT_EQ(sticky->due(), at(11, 14));
    EXPECT_EQ(sticky->levelRaw(), 2);
    EXPECT_EQ(sticky->early(), 10);
    EXPECT_EQ(sticky->stageRaw(), 2);
    EXPECT_EQ(sticky->lastRing(), at(11, 14));
    EXPECT_FALSE(undo().canUndo());
}

// The reminder was due on the 10th at 9:00 and it is now the 11th at 10:00. One day further, the
// 11th at 9:00, has already passed, so the rule is followed on to the 12th at 9:00. Level and rule
// stay, and the step is named as a set, not as a removal.
TEST_F(ReminderOperationsTest, doneOnADailyReminderMovesToTheNextOccurrenceAfterNow)
{
    const Repeat daily = Shorthand::repeatRule(QStringLiteral("daily"));
    clock.set(at(11, 10));
    prepare([&] {
        sticky->setDue(at(10, 9));
        sticky->setLevelRaw(3);
        sticky->setRepeatRule(daily);
        sticky->setStageRaw(2);
    });
    model.reminderOps().completeReminder(*sticky);
    EXPECT_EQ(sticky->due(), at(12, 9));
    EXPECT_EQ(sticky->levelRaw(), 3);
    EXPECT_EQ(sticky->repeatRule(), daily);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Set Reminder"));
    EXPECT_TRUE(lastToast().startsWith(QStringLiteral("Done · next one "))) << lastToast().toStdString();

    // A rule without a date is cleared like a one-off.
    prepare([&] { sticky->setDue(std::nullopt); });
    model.reminderOps().completeReminder(*sticky);
    EXPECT_EQ(sticky->repeatRule(), std::nullopt);
    EXPECT_EQ(lastToast(), QStringLiteral("Done · reminder cleared"));
}

// The level says how a reminder rings and not when, so nothing is rescheduled and no card is
// withdrawn. The counter is compared with 0 outright because nothing before it in this test
// reschedules either.
TEST_F(ReminderOperationsTest, alertLevelShowsItsToastAndTouchesNothingElse)
{
    const struct {
        AlertLevel level;
        const char* toast;
    } table[] = {{AlertLevel::banner, "Banner"}, {AlertLevel::stays, "Stays until clicked"},
        {AlertLevel::alarm, "Alarm · repeats every 5 min"}};
    for (const auto& row : table) {
        model.reminderOps().setAlertLevel(*sticky, row.level);
        EXPECT_EQ(sticky->level(), row.level);
        EXPECT_EQ(undo().undoActionName(), QStringLiteral("Alert Level"));
        EXPECT_EQ(lastToast(), QString::fromUtf8(row.toast));
    }
    EXPECT_EQ(harness.alerts.reschedules, 0);
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_TRUE(model.savePending());
}

TEST_F(ReminderOperationsTest, timers)
{
    model.reminderOps().startTimer(*sticky, 25);
    // Timer lengths are stored in seconds: 25 minutes are 1500, and 14:03 plus 25 minutes is
    // 14:28.
    EXPECT_EQ(sticky->timerTotal(), 1500.0);
    EXPECT_EQ(sticky->timerEnd(), at(11, 14, 28));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Start Timer"));
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("remove:") + key + QStringLiteral(":t")});
    EXPECT_TRUE(harness.alerts.cleared.isEmpty());

    // Plus minutes on a finished timer: runs that long from now, not undoable, the length stays.
    prepare([&] {
        // This is how a finished timer is stored: no end, nothing left and the rang flag set.
        sticky->setTimerEnd(std::nullopt);
        sticky->setTimerLeft(0.0);
        sticky->setTimerRang(true);
    });
    undo().removeAllActions();
    // The clock goes back to 10:00, so the new end can only come from the present time: 10:00 plus
    // 5 minutes.
    clock.set(at(11, 10));
    model.reminderOps().addTimerMinutes(*sticky, 5);
    EXPECT_EQ(sticky->timerEnd(), at(11, 10, 5));
    EXPECT_EQ(sticky->timerLeft(), std::nullopt);
    EXPECT_FALSE(sticky->timerRang());
    EXPECT_EQ(sticky->timerTotal(), 1500.0);
    EXPECT_FALSE(undo().canUndo());

    // Pause with the end already passed stores nothing left; resume runs for what was left.
    clock.set(at(11, 10, 6));
    // It is 10:06 and the end was 10:05. The remainder is held at 0 instead of becoming minus 60.
    model.reminderOps().toggleTimer(*sticky);
    EXPECT_EQ(sticky->timerLeft(), 0.0);
    EXPECT_EQ(sticky->timerEnd(), std::nullopt);
    // With no remainder stored at all, resuming falls back on the full length: 10:06 plus 1500
    // seconds is 10:31. Pausing at 10:30 then leaves 60 seconds.
    prepare([&] { sticky->setTimerLeft(std::nullopt); });
    model.reminderOps().toggleTimer(*sticky);
    EXPECT_EQ(sticky->timerEnd(), at(11, 10, 31));
    clock.set(at(11, 10, 30));
    model.reminderOps().toggleTimer(*sticky);
    EXPECT_EQ(sticky->timerLeft(), 60.0);
    // Neither adding minutes nor pausing and resuming may enter the history, which was emptied
    // before them. Starting and removing a timer do.
    EXPECT_FALSE(undo().canUndo());

    panel.calls.clear();
    model.reminderOps().removeTimer(*sticky);
    EXPECT_EQ(sticky->timerTotal(), std::nullopt);
    EXPECT_EQ(sticky->timerLeft(), std::nullopt);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Timer"));
    // Removing clears the sticky's alerts as well as its timer card, while starting a timer
    // withdrew the card only.
    EXPECT_EQ(harness.alerts.cleared, QStringList{key});
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("remove:") + key + QStringLiteral(":t")});
}

TEST_F(ReminderOperationsTest, toggleRestartsAFinishedTimerInWholeMinutesAndIgnoresNoTimer)
{
    // Saving first makes the pending flag meaningful: a toggle on a sticky without a timer must
    // not write or reschedule anything.
    model.saveNow();
    const int reschedules = harness.alerts.reschedules;
    model.reminderOps().toggleTimer(*sticky);
    EXPECT_EQ(harness.alerts.reschedules, reschedules);
    EXPECT_FALSE(model.savePending());

    // The length is cut to whole minutes with one minute as the least: 90 seconds become 60, 150
    // become 120, and 30 are raised to 60.
    const struct {
        double total;
        double restarted;
    } table[] = {{90, 60}, {150, 120}, {30, 60}};
    for (const auto& row : table) {
        prepare([&] {
            sticky->setTimerTotal(row.total);
            // The rang flag marks the timer as finished, which makes the toggle start it afresh as
            // an undoable step instead of pausing or resuming.
            sticky->setTimerRang(true);
        });
        model.reminderOps().toggleTimer(*sticky);
        EXPECT_EQ(sticky->timerTotal(), row.restarted) << row.total;
        EXPECT_FALSE(sticky->timerRang());
        EXPECT_EQ(undo().undoActionName(), QStringLiteral("Start Timer"));
    }
}

TEST_F(ReminderOperationsTest, shorthandTable)
{
    const Repeat weekly = Shorthand::repeatRule(QStringLiteral("every week"));
    // Only a level: the date, rule and heads-up stay.
    prepare([&] {
        sticky->setDue(at(12, 9));
        sticky->setLevelRaw(1);
        sticky->setRepeatRule(weekly);
        sticky->setEarly(10);
    });
    // The third value is the level and the second the date. With no date given, the reminder keeps
    // its card, since the panel receives no call.
    model.reminderOps().applyShorthandReminder(*sticky, When{QString(), std::nullopt, AlertLevel::alarm, {}, {}, {}}, {});
    EXPECT_EQ(sticky->levelRaw(), 3);
    EXPECT_EQ(sticky->due(), at(12, 9));
    EXPECT_EQ(sticky->repeatRule(), weekly);
    EXPECT_EQ(sticky->early(), 10);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Shorthand"));
    EXPECT_TRUE(panel.calls.isEmpty());

    // A date without a level: banner, even from alarm; the rule and heads-up follow the text.
    model.reminderOps().applyShorthandReminder(*sticky, When{QString(), at(13, 9), std::nullopt, {}, {}, {}}, {});
    EXPECT_EQ(sticky->levelRaw(), 1);
    EXPECT_EQ(sticky->repeatRule(), std::nullopt);
    EXPECT_EQ(sticky->early(), std::nullopt);
    EXPECT_EQ(sticky->stageRaw(), 0);

    // A tag recolours only a sticky without one.
    model.reminderOps().applyShorthandReminder(*sticky, When{}, {QStringLiteral("work"), QStringLiteral("home")});
    EXPECT_EQ(sticky->tag(), QStringLiteral("work"));
    EXPECT_EQ(sticky->color(), PaperColor::sky);
    model.reminderOps().applyShorthandReminder(*sticky, When{}, {QStringLiteral("family")});
    EXPECT_EQ(sticky->tag(), QStringLiteral("work"));
    EXPECT_EQ(sticky->color(), PaperColor::sky);
    // Step 4 is ticked once for each of the four calls, even for the last one, which changed
    // nothing.
    EXPECT_EQ(onboarding.steps, QList<int>(4, 4));
}

TEST_F(ReminderOperationsTest, shorthandLeavesNoStaleCardOrNotificationAndUndoesAsOneStep)
{
    // The sticky starts with a reminder that has rung and a paused timer with 42 seconds left, so
    // both have old state that the shorthand must clear away.
    prepare([&] {
        sticky->setDue(at(11, 14));
        sticky->setStageRaw(2);
        sticky->setTimerTotal(300);
        sticky->setTimerLeft(42);
    });
    // The hint belongs to the text being typed, so it has to be gone once that text has been
    // applied.
    model.hintBox(sticky->uuid())->setText(QStringLiteral("in 5m"));
    undo().removeAllActions();
    const int reschedules = harness.alerts.reschedules;

    // The last value is a timer in minutes. Ten minutes give 600 seconds and an end at 14:13, next
    // to the reminder for 15:00.
    model.reminderOps().applyShorthandReminder(*sticky, When{QString(), at(11, 15), std::nullopt, {}, {}, 10}, {});
    EXPECT_EQ(sticky->due(), at(11, 15));
    EXPECT_EQ(sticky->timerTotal(), 600.0);
    EXPECT_EQ(sticky->timerEnd(), at(11, 14, 13));
    EXPECT_EQ(sticky->timerLeft(), std::nullopt);
    // Both cards are withdrawn, the reminder's first, yet alerts are cleared and rescheduled only
    // once for the two changes together.
    EXPECT_EQ(panel.calls,
        (QStringList{QStringLiteral("remove:") + key + QStringLiteral(":r"), QStringLiteral("remove:") + key + QStringLiteral(":t")}));
    EXPECT_EQ(harness.alerts.cleared, QStringList{key});
    EXPECT_EQ(harness.alerts.reschedules, reschedules + 1);
    EXPECT_EQ(model.hintBox(sticky->uuid())->text(), std::nullopt);
    EXPECT_TRUE(lastToast().startsWith(QStringLiteral("Set · "))) << lastToast().toStdString();
    ASSERT_EQ(harness.toasts.shown.last().actionTitle, QStringLiteral("Undo"));

    // One press restores reminder and timer alike, down to the 42 seconds, and leaves the history
    // empty.
    harness.toasts.shown.last().action();
    EXPECT_EQ(sticky->due(), at(11, 14));
    EXPECT_EQ(sticky->stageRaw(), 2);
    EXPECT_EQ(sticky->timerTotal(), 300.0);
    EXPECT_EQ(sticky->timerLeft(), 42.0);
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(ReminderOperationsTest, alertStateRoundTripAndWriteBack)
{
    const Repeat daily = Shorthand::repeatRule(QStringLiteral("daily"));
    prepare([&] {
        sticky->setDue(at(11, 15));
        // Level 0, a rule that cannot be parsed and stage 7 are values the model does not know.
        // Reading them must not fail: level and rule come out as absent and the stage as pending.
        sticky->setLevelRaw(0);
        sticky->setRepeatData(QByteArray("not json"));
        sticky->setEarly(5);
        sticky->setStageRaw(7);
    });
    AlertState state = model.reminderOps().alertState(*sticky);
    EXPECT_EQ(state.id, sticky->uuid());
    EXPECT_EQ(state.title, QStringLiteral("Call dentist"));
    EXPECT_EQ(state.level, std::nullopt);
    EXPECT_EQ(state.repeatRule, std::nullopt);
    EXPECT_EQ(state.early, 5);
    EXPECT_EQ(state.stage, AlertState::Stage::pending);

    // Only a new stage or timer flag asks the widgets to show it.
    const int publishes = harness.publisher.publishes;
    // A last ring and a timer end are written to the sticky but publish nothing.
    state.lastRing = at(11, 14);
    state.timerEnd = at(11, 20);
    model.reminderOps().applyAlertState(state, *sticky);
    EXPECT_EQ(harness.publisher.publishes, publishes);
    EXPECT_EQ(sticky->lastRing(), at(11, 14));
    state.stage = AlertState::Stage::fired;
    // The alert state may not change what the user set. Date and rule are altered here only to
    // show that they are ignored on the way back: the due time stays 15:00 and the unreadable rule
    // keeps its exact bytes.
    state.due = at(1, 1);
    state.repeatRule = daily;
    model.reminderOps().applyAlertState(state, *sticky);
    EXPECT_EQ(harness.publisher.publishes, publishes + 1);
    EXPECT_EQ(sticky->stageRaw(), 2);
    EXPECT_EQ(sticky->due(), at(11, 15));
    EXPECT_EQ(sticky->repeatData(), QByteArray("not json"));
    // Writing back is bookkeeping, so it leaves neither an undo step nor a pending save.
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(model.savePending());
}

} // namespace

namespace {

// A stored due date is a moment in time and must not shift with the zone. What changes is how new
// text is read, and the alerts are rescheduled once for it.
TEST_F(ReminderOperationsTest, aZoneChangeMovesTheCalendarAndKeepsStoredInstants)
{
    const QDateTime stored = at(12, 9);
    model.withoutUndo([&] { sticky->setDue(stored); });
    FakeZoneSource zone(QTimeZone("Europe/London"));
    model.followZone(zone);
    const int reschedules = harness.alerts.reschedules;

    zone.set(QTimeZone("America/New_York"));
    EXPECT_EQ(model.calendar().timeZone().id(), QByteArray("America/New_York"));
    EXPECT_EQ(harness.alerts.reschedules, reschedules + 1);
    EXPECT_EQ(sticky->due(), stored);

    // "tomorrow 9am" is 9:00 in New York now, not 9:00 in London (04:00 New York).
    model.captureOps().addPastedSticky(QStringLiteral("Call mum tomorrow 9am"));
    const Sticky* captured = model.stickies().last();
    ASSERT_TRUE(captured->due());
    EXPECT_EQ(*captured->due(), model.calendar().make(2026, 3, 12, 9, 0));
    // New York is already on summer time on 12 March 2026, four hours behind UTC, so 9:00 there is
    // 13:00 UTC.
    EXPECT_EQ(captured->due()->toUTC().time(), QTime(13, 0));

    // The same zone again changes nothing.
    const int later = harness.alerts.reschedules;
    zone.set(QTimeZone("America/New_York"));
    EXPECT_EQ(harness.alerts.reschedules, later);
}

} // namespace
