/*
 * Drives AlertEngine by hand: each test builds a list of AlertState values, passes it to tick with
 * a chosen instant, and compares the returned events with the expected ones. The engine takes its
 * time from that argument, so instants are written as offsets from kDue and no test waits. Since
 * tick updates the list in place, the calls in a test build on each other and their order matters.
 * settleAtLaunch has to run before the first tick, because it decides which old reminders stay
 * silent. The last test covers how a stage is stored and how a new state starts.
 */
#include "AlertEngine.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

using Stage = AlertState::Stage;

const Calendar kCal = TestTime::calendar();
// Has to stay below kCal: namespace-scope objects in one file are initialised in order of
// definition, and this one reads kCal.
const QDateTime kDue = TestTime::worked(kCal);
const QUuid kA = QUuid::fromString(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
const QUuid kB = QUuid::fromString(QStringLiteral("{22222222-2222-2222-2222-222222222222}"));
const QUuid kC = QUuid::fromString(QStringLiteral("{33333333-3333-3333-3333-333333333333}"));
const QUuid kD = QUuid::fromString(QStringLiteral("{44444444-4444-4444-4444-444444444444}"));
const QUuid kE = QUuid::fromString(QStringLiteral("{55555555-5555-5555-5555-555555555555}"));

// Leaves the stage at its initial pending and sets neither a heads-up nor a timer. Tests that need
// repeated ringing must pass alarm, because the default banner rings once.
AlertState reminder(QUuid id, QDateTime due, std::optional<AlertLevel> level = AlertLevel::banner)
{
    AlertState state(id, QStringLiteral("Call mom"));
    state.due = due;
    state.level = level;
    return state;
}

// Sets no due time or level, so only the timer part can produce events. The total stays 300
// whatever end is passed; it is there to show that tick preserves it.
AlertState timer(QUuid id, QDateTime end)
{
    AlertState state(id, QStringLiteral("Tea"));
    state.timerTotal = 300;
    state.timerEnd = end;
    return state;
}

TEST(AlertEngineTick, earlyWarningThenDue)
{
    QList<AlertState> states = {reminder(kA, kDue)};
    // The heads-up is in minutes: 15 opens the window 900 s before kDue. The tick at -20 min is
    // therefore too soon and the one at -10 min falls inside.
    states[0].early = 15;

    EXPECT_EQ(AlertEngine::tick(states, kDue.addSecs(-20 * 60)), QList<AlertEvent>{});
    EXPECT_EQ(AlertEngine::tick(states, kDue.addSecs(-10 * 60)), QList<AlertEvent>{AlertEvent::early(kA)});
    EXPECT_EQ(states[0].stage, Stage::warned);
    // Still inside the window, but the stage is already warned, and that is what stops a second
    // warning.
    EXPECT_EQ(AlertEngine::tick(states, kDue.addSecs(-10 * 60 + 1)), QList<AlertEvent>{});

    EXPECT_EQ(AlertEngine::tick(states, kDue), QList<AlertEvent>{AlertEvent::due(kA)});
    EXPECT_EQ(states[0].stage, Stage::fired);
    EXPECT_EQ(states[0].lastRing, kDue);
    // A banner that fell due never rings again.
    EXPECT_EQ(AlertEngine::tick(states, kDue.addSecs(3600)), QList<AlertEvent>{});
}

TEST(AlertEngineTick, warningWindowEdges)
{
    // The window is [due - early, due): its start warns, and a zero heads-up never does.
    QList<AlertState> states = {reminder(kA, kDue), reminder(kB, kDue)};
    states[0].early = 15;
    // Zero makes the window [due, due), which is empty, so kB stays silent in the first tick and
    // gets only its due event in the second.
    states[1].early = 0;
    EXPECT_EQ(AlertEngine::tick(states, kDue.addSecs(-15 * 60)), QList<AlertEvent>{AlertEvent::early(kA)});
    EXPECT_EQ(AlertEngine::tick(states, kDue), (QList<AlertEvent>{AlertEvent::due(kA), AlertEvent::due(kB)}));
}

TEST(AlertEngineTick, missedWarningWindowGivesOneDue)
{
    QList<AlertState> states = {reminder(kA, kDue)};
    states[0].early = 15;
    // With no tick during the window, the state goes from pending straight to fired. The stale
    // warning is dropped, and lastRing takes the time of the tick, not the due time 20 minutes
    // earlier.
    const QDateTime late = kDue.addSecs(20 * 60);
    EXPECT_EQ(AlertEngine::tick(states, late), QList<AlertEvent>{AlertEvent::due(kA)});
    EXPECT_EQ(states[0].stage, Stage::fired);
    EXPECT_EQ(states[0].lastRing, late);
}

TEST(AlertEngineTick, alarmRingsAgainOnlyAfterFiveMinutes)
{
    QList<AlertState> states = {reminder(kA, kDue, AlertLevel::alarm)};
    // An ASSERT, since every later step measures from the lastRing that this tick sets.
    ASSERT_EQ(AlertEngine::tick(states, kDue), QList<AlertEvent>{AlertEvent::due(kA)});

    // The comparison is strict: at exactly the interval nothing rings and lastRing stays put,
    // while 301 s is enough.
    EXPECT_EQ(AlertEngine::tick(states, kDue.addSecs(AlertEngine::reRingInterval)), QList<AlertEvent>{});
    EXPECT_EQ(states[0].lastRing, kDue);
    const QDateTime first = kDue.addSecs(301);
    EXPECT_EQ(AlertEngine::tick(states, first), QList<AlertEvent>{AlertEvent::reRing(kA)});
    EXPECT_EQ(states[0].lastRing, first);
    // Each ring starts the interval again.
    EXPECT_EQ(AlertEngine::tick(states, first.addSecs(300)), QList<AlertEvent>{});
    // One millisecond past 300 s already rings, so elapsed time must not be cut down to whole
    // seconds before it is compared.
    EXPECT_EQ(AlertEngine::tick(states, first.addMSecs(300001)), QList<AlertEvent>{AlertEvent::reRing(kA)});
    EXPECT_EQ(states[0].stage, Stage::fired);
}

TEST(AlertEngineTick, onlyAnAlarmWithALastRingRingsAgain)
{
    // The first three differ only in level and share an id, which does no harm here because no
    // event is expected from them.
    QList<AlertState> states = {
        reminder(kA, kDue, AlertLevel::stays),
        reminder(kA, kDue, AlertLevel::banner),
        reminder(kA, kDue, std::nullopt),
        reminder(kB, kDue, AlertLevel::alarm),
    };
    for (AlertState& state : states) {
        state.stage = Stage::fired;
        state.lastRing = kDue;
    }
    // Without a last ring there is nothing to measure the interval from, so even an alarm stays
    // silent an hour later.
    states[3].lastRing.reset();
    const QList<AlertState> before = states;
    EXPECT_EQ(AlertEngine::tick(states, kDue.addSecs(3600)), QList<AlertEvent>{});
    EXPECT_EQ(states, before);
}

TEST(AlertEngineTick, timerEndsBeforeTheReminderInOneTick)
{
    // One state can carry a reminder and a timer together. Here the timer ended 5 s ago and the
    // reminder is due right now, so a single tick has to report both.
    AlertState both = reminder(kA, kDue);
    both.timerTotal = 600;
    both.timerEnd = kDue.addSecs(-5);
    // A leftover value that makes the reset to zero visible below.
    both.timerLeft = 42;
    QList<AlertState> states = {both, timer(kB, kDue)};

    // Events come state by state in list order, with the timer first within a state; they are not
    // grouped by kind. The timer of kB ends exactly at the tick, which already counts as done.
    EXPECT_EQ(AlertEngine::tick(states, kDue),
              (QList<AlertEvent>{AlertEvent::timerDone(kA), AlertEvent::due(kA), AlertEvent::timerDone(kB)}));
    for (const AlertState& state : states) {
        EXPECT_EQ(state.timerEnd, std::nullopt);
        // This asks for a stored zero: an empty optional would not compare equal to 0.0. The total
        // is kept as well, 600 for kA and 300 for kB.
        EXPECT_EQ(state.timerLeft, 0.0);
        EXPECT_TRUE(state.timerRang);
        EXPECT_EQ(state.timerTotal, both.id == state.id ? 600.0 : 300.0);
    }
    // A timer fires once: its end is gone.
    EXPECT_EQ(AlertEngine::tick(states, kDue.addSecs(1)), QList<AlertEvent>{});
}

TEST(AlertEngineTick, runningTimerAndNothingElse)
{
    // The timer has one millisecond left, and the second state has neither a due time nor a timer.
    // Tick must leave both exactly as they were.
    QList<AlertState> states = {timer(kA, kDue), AlertState(kB, QString())};
    const QList<AlertState> before = states;
    EXPECT_EQ(AlertEngine::tick(states, kDue.addMSecs(-1)), QList<AlertEvent>{});
    EXPECT_EQ(states, before);
    QList<AlertState> none;
    EXPECT_EQ(AlertEngine::tick(none, kDue), QList<AlertEvent>{});
}

TEST(AlertEngineSettle, remindersOverdueByMoreThanAMinute)
{
    // Puts the two alarms on either side of the limit: the one due at kDue is 61 s late and gets
    // settled, the one due a second later is exactly 60 s late and is left to ring.
    const QDateTime launch = kDue.addSecs(61);
    AlertState overdue = reminder(kA, kDue, AlertLevel::alarm);
    overdue.timerEnd = kDue;
    AlertState justDue = reminder(kB, kDue.addSecs(1), AlertLevel::alarm);
    AlertState fired = reminder(kC, kDue.addSecs(-3600), AlertLevel::alarm);
    fired.stage = Stage::fired;
    fired.lastRing = kDue.addSecs(-3600);
    // Due 661 s before launch, so a reminder that has already warned is settled too. As a banner
    // it then stays silent in both ticks below.
    AlertState warned = reminder(kD, kDue.addSecs(-600));
    warned.stage = Stage::warned;
    QList<AlertState> states = {overdue, justDue, fired, warned, timer(kE, kDue)};

    AlertEngine::settleAtLaunch(states, launch);

    // Copying the input and changing two fields makes the comparison cover the rest of the state,
    // including the timer end that settling must not touch.
    AlertState settled = overdue;
    settled.stage = Stage::fired;
    settled.lastRing = launch;
    EXPECT_EQ(states[0], settled); // the timer part is left for the tick
    EXPECT_EQ(states[1], justDue);
    EXPECT_EQ(states[2], fired);
    EXPECT_EQ(states[3].stage, Stage::fired);
    EXPECT_EQ(states[4], timer(kE, kDue));

    // The one due 60 s before launch rings on the first tick; the settled alarm
    // starts its interval at launch.
    EXPECT_EQ(AlertEngine::tick(states, launch),
              (QList<AlertEvent>{AlertEvent::timerDone(kA), AlertEvent::due(kB), AlertEvent::reRing(kC),
                                 AlertEvent::timerDone(kE)}));
    // All three alarms count from launch by now: kA was settled then, kB rang then and kC rang
    // again then, so 301 s later each is past its 300 s.
    EXPECT_EQ(AlertEngine::tick(states, launch.addSecs(301)),
              (QList<AlertEvent>{AlertEvent::reRing(kA), AlertEvent::reRing(kB), AlertEvent::reRing(kC)}));
}

TEST(AlertStateStage, rawValuesAndJson)
{
    EXPECT_EQ(AlertState::stageFromRaw(0), Stage::pending);
    EXPECT_EQ(AlertState::stageFromRaw(1), Stage::warned);
    EXPECT_EQ(AlertState::stageFromRaw(2), Stage::fired);
    // Unknown numbers give no stage instead of being clamped to the nearest one.
    EXPECT_EQ(AlertState::stageFromRaw(3), std::nullopt);
    EXPECT_EQ(AlertState::stageFromRaw(-1), std::nullopt);

    EXPECT_EQ(AlertState::stageToJson(Stage::fired), QJsonValue(2));
    EXPECT_EQ(AlertState::stageFromJson(QJsonValue(1)), Stage::warned);
    EXPECT_EQ(AlertState::stageFromJson(QJsonValue(3)), std::nullopt);
    // A fraction is refused, not truncated to 1, and a numeric string is not converted.
    EXPECT_EQ(AlertState::stageFromJson(QJsonValue(1.5)), std::nullopt);
    EXPECT_EQ(AlertState::stageFromJson(QJsonValue(QStringLiteral("1"))), std::nullopt);

    const AlertState fresh(kA, QStringLiteral("x"));
    EXPECT_EQ(fresh.stage, Stage::pending);
    EXPECT_FALSE(fresh.due || fresh.level || fresh.repeatRule || fresh.early || fresh.lastRing);
    EXPECT_FALSE(fresh.timerTotal || fresh.timerEnd || fresh.timerLeft || fresh.timerRang);
}

} // namespace
