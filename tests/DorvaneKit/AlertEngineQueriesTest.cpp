/*
 * Checks what can be asked of a list of alerts: where a snooze lands, when a finished repeating
 * reminder comes due next, what the short next-up label says, and which fires still lie ahead.
 * Each test builds its AlertState values by hand and passes them with a fixed now and a calendar,
 * so the expected dates and labels can be written out as literals. Those literals rest on kNow
 * being 14:00 in London on Wednesday 11 March 2026; another moment there would break most of them.
 * The tests share constants only, so they can run in any order.
 */
#include "AlertEngine.h"
#include "Shorthand.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace AlertEngine {
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads have to sit in the
// namespace of the types they print. Outside it, a failed comparison would fall back to a dump of
// raw bytes.
void PrintTo(const NextUp& next, std::ostream* os)
{
    *os << "NextUp{" << int(next.kind) << ", " << next.id.toString().toStdString() << ", \""
        << next.label.toStdString() << "\"}";
}
// The ISO format used here drops milliseconds, so two fires less than a second apart can print the
// same and still compare unequal.
void PrintTo(const UpcomingFire& fire, std::ostream* os)
{
    *os << "{" << fire.id.toString().toStdString() << ", " << fire.date.toString(Qt::ISODate).toStdString() << ", "
        << int(fire.kind.kind) << "}";
}
} // namespace AlertEngine

namespace {

using AlertEngine::NextUp;
using AlertEngine::Snooze;
using AlertEngine::UpcomingFire;
using Stage = AlertState::Stage;

const QLocale kUS(QStringLiteral("en_US"));
const QLocale kGB(QStringLiteral("en_GB"));
// Has to stay above kNow: constants in one source file are initialised from top to bottom, and
// kNow is computed from this calendar.
const Calendar kQueriesCal = TestTime::calendar();
const QDateTime kNow = TestTime::worked(kQueriesCal);
const QUuid kFirstID = QUuid::fromString(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
const QUuid kSecondID = QUuid::fromString(QStringLiteral("{22222222-2222-2222-2222-222222222222}"));

// The defaults give a reminder that has not fired and shows as a banner. Passing std::nullopt as
// the level makes one without any level, which differs from leaving the argument out.
AlertState titledReminder(QUuid id, const QString& title, QDateTime due, Stage stage = Stage::pending,
                    std::optional<AlertLevel> level = AlertLevel::banner)
{
    AlertState state(id, title);
    state.due = due;
    state.stage = stage;
    state.level = level;
    return state;
}

// Sets no due date, so a test that wants a timer and a reminder in one state sets timerEnd on a
// reminder instead.
AlertState titledTimer(QUuid id, const QString& title, QDateTime end)
{
    AlertState state(id, title);
    state.timerEnd = end;
    return state;
}

struct SnoozeCase {
    Snooze snooze;
    QDateTime now;
    QDateTime expected;
};

// Evening means the next 18:00 strictly after now: 17:59 gives the same day, 18:00 exactly gives
// the day after. Tomorrow morning goes by calendar day, not by the nearest 09:00, so 00:01 on the
// 12th gives the 13th. A negative number of minutes is not clamped and lands in the past.
TEST(AlertEngineSnooze, choices)
{
    const auto at = [](int day, int hour, int minute) { return kQueriesCal.make(2026, 3, day, hour, minute); };
    const SnoozeCase cases[] = {
        {Snooze::evening(), at(11, 17, 59), at(11, 18, 0)},
        {Snooze::evening(), at(11, 18, 0), at(12, 18, 0)},
        {Snooze::evening(), at(11, 23, 0), at(12, 18, 0)},
        {Snooze::tomorrowMorning(), at(11, 23, 59), at(12, 9, 0)},
        {Snooze::tomorrowMorning(), at(12, 0, 1), at(13, 9, 0)},
        {Snooze::minutes(10), kNow, kNow.addSecs(600)},
        {Snooze::minutes(-5), kNow, kNow.addSecs(-300)},
    };
    for (const SnoozeCase& c : cases)
        EXPECT_EQ(AlertEngine::snoozeDate(c.snooze, c.now, kQueriesCal), c.expected) << c.now.toString(Qt::ISODate).toStdString();
}

TEST(AlertEngineSnooze, acrossDaylightSavingChanges)
{
    // London springs forward at 01:00 on Sunday 29 March 2026; New York falls back
    // at 02:00 on Sunday 1 November 2026.
    const Calendar london = TestTime::calendar("Europe/London");
    const QDateTime saturdayEvening = london.make(2026, 3, 28, 19, 0);
    // 19:00 is past Saturday's evening, so Sunday's is taken. The wall clock moves 23 hours, but
    // the skipped hour leaves 22 hours of real time.
    const QDateTime sundayEvening = AlertEngine::snoozeDate(Snooze::evening(), saturdayEvening, london);
    EXPECT_EQ(london.local(sundayEvening).toString(Qt::ISODate), "2026-03-29T18:00:00+01:00");
    EXPECT_EQ(saturdayEvening.secsTo(sundayEvening), 22 * 3600);

    // Tomorrow at this time does not exist (01:30); the morning is still that day's 09:00.
    const QDateTime morning = AlertEngine::snoozeDate(Snooze::tomorrowMorning(), london.make(2026, 3, 28, 1, 30), london);
    EXPECT_EQ(london.local(morning).toString(Qt::ISODate), "2026-03-29T09:00:00+01:00");

    // Minutes are absolute time, not wall clock.
    const QDateTime later = AlertEngine::snoozeDate(Snooze::minutes(60), london.make(2026, 3, 29, 0, 30), london);
    EXPECT_EQ(london.local(later).toString(Qt::ISODate), "2026-03-29T02:30:00+01:00");

    const Calendar newYork = TestTime::calendar("America/New_York");
    const QDateTime repeatedHour = newYork.make(2026, 10, 31, 1, 30);
    const QDateTime fallBackMorning = AlertEngine::snoozeDate(Snooze::tomorrowMorning(), repeatedHour, newYork);
    EXPECT_EQ(newYork.local(fallBackMorning).toString(Qt::ISODate), "2026-11-01T09:00:00-05:00");
    // From 01:30 to 09:00 the next day is 31.5 hours on the clock; the hour that New York repeats
    // that night makes it 32.5.
    EXPECT_EQ(repeatedHour.secsTo(fallBackMorning), 32 * 3600 + 30 * 60);
}

TEST(AlertEngineDoneDate, nextOccurrenceMovedPastNow)
{
    const Repeat daily = Shorthand::repeatRule(QStringLiteral("daily"));
    AlertState state = titledReminder(kFirstID, QString(), kQueriesCal.make(2026, 3, 10, 10, 0), Stage::fired);
    // Without a repeat rule there is no next occurrence, so finishing the reminder yields no date.
    EXPECT_EQ(AlertEngine::doneDate(state, kNow, kQueriesCal), std::nullopt);

    state.repeatRule = daily;
    // Today's 10:00 has passed, so tomorrow's.
    EXPECT_EQ(AlertEngine::doneDate(state, kNow, kQueriesCal), kQueriesCal.make(2026, 3, 12, 10, 0));
    // Finished early: the occurrence after the due date, even though that is still ahead.
    state.due = kQueriesCal.make(2026, 3, 11, 15, 0);
    EXPECT_EQ(AlertEngine::doneDate(state, kNow, kQueriesCal), kQueriesCal.make(2026, 3, 12, 15, 0));
    state.repeatRule = Shorthand::repeatRule(QStringLiteral("every 31st"));
    // The due date is 11 March, and the expected date lies in the following month, where the 31st
    // is cut to April's last day, the 30th. The time of day, 15:00, is kept.
    EXPECT_EQ(AlertEngine::doneDate(state, kNow, kQueriesCal), kQueriesCal.make(2026, 4, 30, 15, 0));

    state.due.reset();
    EXPECT_EQ(AlertEngine::doneDate(state, kNow, kQueriesCal), std::nullopt);
}

// The three kinds are ranked, not sorted by time: a ringing alert beats a running timer, and a
// timer beats an upcoming reminder. The lists put the winner last to show that position does not
// decide between kinds.
TEST(AlertEngineNextUp, ringingThenTimerThenUpcoming)
{
    const AlertState alarm = titledReminder(kFirstID, QStringLiteral("Standup"), kNow.addSecs(-60), Stage::fired, AlertLevel::alarm);
    const AlertState tea = titledTimer(kSecondID, QStringLiteral("Tea"), kNow.addSecs(245));
    const AlertState soon = titledReminder(kSecondID, QStringLiteral("Soon"), kNow.addSecs(60));
    const AlertState firedBanner = titledReminder(kFirstID, QStringLiteral("Old"), kNow.addSecs(-60), Stage::fired);

    EXPECT_EQ(AlertEngine::nextUp({tea, soon, alarm}, kNow, kQueriesCal, kUS), NextUp::ringing(kFirstID, QStringLiteral("Standup · now")));
    // A fired reminder rings at level alarm or stays. A fired banner, or one with no level, does
    // not ring, and with its due date past it is not upcoming either.
    AlertState stays = alarm;
    stays.level = AlertLevel::stays;
    EXPECT_EQ(AlertEngine::nextUp({stays}, kNow, kQueriesCal, kUS).kind, NextUp::Kind::ringing);

    // The reminder is due in 60 seconds and the timer ends in 245, yet the timer is shown. 245
    // seconds read as 4:05.
    EXPECT_EQ(AlertEngine::nextUp({soon, tea}, kNow, kQueriesCal, kUS), NextUp::timer(kSecondID, QStringLiteral("Tea 4:05")));
    EXPECT_EQ(AlertEngine::nextUp({soon, firedBanner}, kNow, kQueriesCal, kUS), NextUp::upcoming(kSecondID, QStringLiteral("Soon · in 1m")));
    AlertState silent = firedBanner;
    silent.level.reset();
    EXPECT_EQ(AlertEngine::nextUp({firedBanner, silent}, kNow, kQueriesCal, kUS), NextUp::none());
    EXPECT_EQ(AlertEngine::nextUp({}, kNow, kQueriesCal, kUS), NextUp::none());
}

// The timer that ends first wins, and of two ending together the one earlier in the list. Hours
// appear only when needed: 90 seconds read 1:30, 5400 read 1:30:00. An empty title is replaced by
// "Sticky".
TEST(AlertEngineNextUp, timerCountdownAndTies)
{
    const QList<AlertState> states = {
        titledTimer(kFirstID, QStringLiteral("Long"), kNow.addSecs(5400)),
        titledTimer(kSecondID, QStringLiteral("First"), kNow.addSecs(90)),
        titledTimer(kFirstID, QStringLiteral("Second"), kNow.addSecs(90)),
    };
    EXPECT_EQ(AlertEngine::nextUp(states, kNow, kQueriesCal, kUS), NextUp::timer(kSecondID, QStringLiteral("First 1:30")));
    EXPECT_EQ(AlertEngine::nextUp(states.mid(0, 1), kNow, kQueriesCal, kUS).label, "Long 1:30:00");
    // Not yet ticked past its end: it shows zero.
    EXPECT_EQ(AlertEngine::nextUp({titledTimer(kFirstID, QString(), kNow.addMSecs(-1500))}, kNow, kQueriesCal, kUS).label, "Sticky 0:00");
}

// One distance from now with the time part of the label in each locale. When us is null the row
// expects no next-up at all, and gb is not looked at.
struct UpcomingCase {
    qint64 secondsAhead;
    const char* us; // nullptr: not upcoming
    const char* gb;
};

// The window is open at both ends: due exactly now, or exactly twelve hours ahead, is not
// upcoming. Under an hour the label counts minutes rounded up, so 30 seconds read 1m and 59
// minutes and a second read 60m. From 3600 seconds on it gives the clock time, with seconds
// dropped: 1:59:59 reads 1:59.
TEST(AlertEngineNextUp, upcomingWithinTwelveHours)
{
    const UpcomingCase cases[] = {
        {0, nullptr, nullptr},
        {-1, nullptr, nullptr},
        {30, "in 1m", "in 1m"},
        {45 * 60, "in 45m", "in 45m"},
        {59 * 60 + 1, "in 60m", "in 60m"},
        {3600, "3:00 PM", "15:00"},
        {11 * 3600 + 59 * 60, "1:59 AM", "01:59"},
        {12 * 3600 - 1, "1:59 AM", "01:59"},
        {12 * 3600, nullptr, nullptr},
    };
    for (const UpcomingCase& c : cases) {
        // The stage plays no part.
        for (Stage stage : {Stage::pending, Stage::warned}) {
            const QList<AlertState> states = {titledReminder(kFirstID, QStringLiteral("Call"), kNow.addSecs(c.secondsAhead), stage)};
            const NextUp us = AlertEngine::nextUp(states, kNow, kQueriesCal, kUS);
            const NextUp gb = AlertEngine::nextUp(states, kNow, kQueriesCal, kGB);
            if (!c.us) {
                EXPECT_EQ(us, NextUp::none()) << c.secondsAhead;
                continue;
            }
            EXPECT_EQ(us, NextUp::upcoming(kFirstID, QStringLiteral("Call · ") + QString::fromUtf8(c.us))) << c.secondsAhead;
            EXPECT_EQ(gb.label, QStringLiteral("Call · ") + QString::fromUtf8(c.gb)) << c.secondsAhead;
        }
    }
}

// Two reminders are due in 600 seconds; the one listed first wins, although a later one, due in
// 900, stands before both.
TEST(AlertEngineNextUp, earliestDueWinsAndEqualTimesKeepListOrder)
{
    const QList<AlertState> states = {
        titledReminder(kFirstID, QStringLiteral("Later"), kNow.addSecs(900)),
        titledReminder(kSecondID, QStringLiteral("Sooner"), kNow.addSecs(600)),
        titledReminder(kFirstID, QStringLiteral("Same"), kNow.addSecs(600)),
    };
    EXPECT_EQ(AlertEngine::nextUp(states, kNow, kQueriesCal, kUS), NextUp::upcoming(kSecondID, QStringLiteral("Sooner · in 10m")));
}

TEST(AlertEngineNextUp, clockLabelInTheCalendarsZone)
{
    const Calendar tokyo = TestTime::calendar("Asia/Tokyo");
    const QList<AlertState> states = {titledReminder(kFirstID, QStringLiteral("Call"), kNow.addSecs(2 * 3600))};
    // 16:00 in London is 01:00 the next day in Tokyo.
    EXPECT_EQ(AlertEngine::nextUp(states, kNow, tokyo, kUS).label, "Call · 1:00 AM");
}

// The limit is 18 characters as a reader counts them. A longer title keeps 17 and gets an
// ellipsis, so the result is again 18 long. Counting QString units would fail here: the family
// emoji takes 11 of them, the flag 4 and the accented e 2, and a cut could fall inside one.
TEST(AlertEngineShortTitle, cutAtUserPerceivedCharacters)
{
    const QString family = QStringLiteral("👩‍👩‍👧‍👦");
    const QString flag = QStringLiteral("🇵🇹");
    const QString accented = QStringLiteral("e\u0301");
    const auto repeated = [](const QString& unit, int count) { return unit.repeated(count); };
    const QString ellipsis = QStringLiteral("…");

    EXPECT_EQ(AlertEngine::shortTitle(QString()), "Sticky");
    EXPECT_EQ(AlertEngine::shortTitle(QStringLiteral(" ")), " ");
    EXPECT_EQ(AlertEngine::shortTitle(QStringLiteral("abcdefghijklmnopqr")), "abcdefghijklmnopqr");
    EXPECT_EQ(AlertEngine::shortTitle(QStringLiteral("abcdefghijklmnopqrs")), QStringLiteral("abcdefghijklmnopq") + ellipsis);
    for (const QString& unit : {family, flag, accented}) {
        EXPECT_EQ(AlertEngine::shortTitle(repeated(unit, 18)), repeated(unit, 18));
        EXPECT_EQ(AlertEngine::shortTitle(repeated(unit, 19)), repeated(unit, 17) + ellipsis);
    }
    // The label shows the cut title.
    const QList<AlertState> states = {titledReminder(kFirstID, repeated(flag, 30), kNow.addSecs(60))};
    EXPECT_EQ(AlertEngine::nextUp(states, kNow, kQueriesCal, kUS).label, repeated(flag, 17) + ellipsis + QStringLiteral(" · in 1m"));
}

// A repeating reminder contributes its due date and the next three occurrences. The early warning,
// 15 minutes ahead, is listed for the due date only, not for the repeats.
TEST(AlertEngineUpcomingFires, everyKindSortedByDate)
{
    AlertState full = titledReminder(kFirstID, QStringLiteral("Full"), kNow.addSecs(30 * 60));
    full.early = 15;
    full.repeatRule = Shorthand::repeatRule(QStringLiteral("daily"));
    full.timerEnd = kNow.addSecs(20 * 60);
    const QDateTime due = *full.due;

    const QList<UpcomingFire> expected = {
        {kFirstID, kNow.addSecs(15 * 60), AlertEvent::early(kFirstID)},
        {kFirstID, kNow.addSecs(20 * 60), AlertEvent::timerDone(kFirstID)},
        {kFirstID, due, AlertEvent::due(kFirstID)},
        {kFirstID, kQueriesCal.addDays(due, 1), AlertEvent::due(kFirstID)},
        {kFirstID, kQueriesCal.addDays(due, 2), AlertEvent::due(kFirstID)},
        {kFirstID, kQueriesCal.addDays(due, 3), AlertEvent::due(kFirstID)},
    };
    EXPECT_EQ(AlertEngine::upcomingFires({full}, kNow, kQueriesCal, 60), expected);
    // The limit applies after sorting, so it keeps the soonest entries; a limit of 0 gives an
    // empty list.
    EXPECT_EQ(AlertEngine::upcomingFires({full}, kNow, kQueriesCal, 2), expected.mid(0, 2));
    EXPECT_EQ(AlertEngine::upcomingFires({full}, kNow, kQueriesCal, 0), QList<UpcomingFire>{});

    // Once warned (or fired) there is no early entry; the rest still stands.
    full.stage = Stage::fired;
    EXPECT_EQ(AlertEngine::upcomingFires({full}, kNow, kQueriesCal, 60), expected.mid(1));
}

TEST(AlertEngineUpcomingFires, onlyTheFutureAndSameMomentsInListOrder)
{
    const Repeat daily = Shorthand::repeatRule(QStringLiteral("daily"));
    const QDateTime at = kNow.addSecs(600);

    AlertState stale = titledReminder(kFirstID, QString(), kQueriesCal.addDays(kNow, -3));
    stale.repeatRule = daily;
    stale.early = 5;
    stale.timerEnd = kNow; // ends now: not in the future
    // Due three days ago at this very time, its third repeat falls exactly on now, which does not
    // count as ahead. No further repeat is tried, so the list is empty.
    EXPECT_EQ(AlertEngine::upcomingFires({stale}, kNow, kQueriesCal, 60), QList<UpcomingFire>{});

    // Two days stale: only the third occurrence lies ahead.
    AlertState twoDays = stale;
    // Due a minute earlier in the day, two days back: the repeats fall yesterday, a minute ago and
    // tomorrow, and the last is the one left.
    twoDays.due = kQueriesCal.addDays(kNow.addSecs(-60), -2);
    EXPECT_EQ(AlertEngine::upcomingFires({twoDays}, kNow, kQueriesCal, 60),
              (QList<UpcomingFire>{{kFirstID, kQueriesCal.addDays(kNow.addSecs(-60), 1), AlertEvent::due(kFirstID)}}));

    AlertState both = titledReminder(kSecondID, QString(), at);
    both.timerEnd = at;
    // Fires at the same moment follow the order of the states in the list, and within one state
    // the timer comes before the due date.
    const QList<UpcomingFire> expected = {
        {kFirstID, at, AlertEvent::due(kFirstID)},
        {kSecondID, at, AlertEvent::timerDone(kSecondID)},
        {kSecondID, at, AlertEvent::due(kSecondID)},
    };
    EXPECT_EQ(AlertEngine::upcomingFires({titledReminder(kFirstID, QString(), at), both}, kNow, kQueriesCal, 60), expected);

    // Enough entries that an unstable sort would show: two moments, alternating in the list.
    QList<AlertState> many;
    // Even entries are due a minute before the odd ones. Each gets its own id, derived from its
    // index, so a swap between equal dates can be seen.
    for (int i = 0; i < 40; ++i)
        many.append(titledReminder(QUuid::createUuidV5(kFirstID, QString::number(i)), QString(), i % 2 ? at : at.addSecs(-60)));
    const QList<UpcomingFire> sorted = AlertEngine::upcomingFires(many, kNow, kQueriesCal, 60);
    // Asserted rather than expected, because the loop below would index past the end of a shorter
    // list.
    ASSERT_EQ(sorted.size(), 40);
    // The first 20 results must be entries 0, 2, 4 up to 38, and the rest 1, 3, 5 up to 39. Result
    // 20, for example, is entry 2 * 0 + 1 = 1.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(sorted[i].id, many[i < 20 ? 2 * i : 2 * (i - 20) + 1].id) << i;
}

} // namespace
