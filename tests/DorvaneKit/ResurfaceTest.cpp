/*
 * Checks how a date is moved to a later day and how its age is worded, mostly around Berlin's two
 * clock changes of 2026. Each test builds a calendar for one zone, makes wall-clock instants with
 * it and passes both in, along with the current time where it matters, so results don't depend on
 * the day of the run. Results are compared as local text or as UTC, which exposes a wrong offset
 * as well as a wrong hour.
 */
#include "Calendar.h"
#include "Resurface.h"
#include "Sweep.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

// Gives one string to compare whether or not there is a result: an empty optional becomes "none".
// The trailing t in the format prints the zone abbreviation, so 10:00 CET and 10:00 CEST count as
// different.
QString resurfaceWall(const Calendar& cal, const std::optional<QDateTime>& instant)
{
    if (!instant)
        return QStringLiteral("none");
    return cal.local(*instant).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t"));
}

TEST(Resurface, nextStepsThroughTheIntervalsKeepingTheWallClock)
{
    // Berlin springs forward on 29 March 2026.
    const Calendar berlin = TestTime::calendar("Europe/Berlin", "de_DE");
    const QDateTime march1 = berlin.make(2026, 3, 1, 10, 0);
    // Steps 0 to 3 add 1, 3, 7 and 30 days to 1 March. The last lands on 31 March, after the clock
    // change, and must still read 10:00. Steps 4 and -1 fall outside the intervals and give no
    // date, as does an invalid start.
    EXPECT_EQ(resurfaceWall(berlin, Resurface::next(march1, 0, berlin)), "2026-03-02 10:00:00 CET");
    EXPECT_EQ(resurfaceWall(berlin, Resurface::next(march1, 1, berlin)), "2026-03-04 10:00:00 CET");
    EXPECT_EQ(resurfaceWall(berlin, Resurface::next(march1, 2, berlin)), "2026-03-08 10:00:00 CET");
    EXPECT_EQ(resurfaceWall(berlin, Resurface::next(march1, 3, berlin)), "2026-03-31 10:00:00 CEST");
    EXPECT_EQ(resurfaceWall(berlin, Resurface::next(march1, 4, berlin)), "none");
    EXPECT_EQ(resurfaceWall(berlin, Resurface::next(march1, -1, berlin)), "none");
    EXPECT_EQ(resurfaceWall(berlin, Resurface::next(QDateTime(), 0, berlin)), "none");
    // A time the target day lacks moves to the next valid time.
    EXPECT_EQ(resurfaceWall(berlin, Resurface::next(berlin.make(2026, 3, 28, 2, 30), 0, berlin)), "2026-03-29 03:00:00 CEST");

    // Here the move is a fixed 14 days, from 20 March to 3 April, again with the wall clock kept.
    EXPECT_EQ(resurfaceWall(berlin, Resurface::later(berlin.make(2026, 3, 20, 10, 0), berlin)), "2026-04-03 10:00:00 CEST");
}

struct AgoCase {
    // Becomes the test's name suffix, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    int days;  // calendar days before now
    int hours; // and then this many hours further back
    const char* label;
};

class ResurfaceAgo : public ::testing::TestWithParam<AgoCase> {};

TEST_P(ResurfaceAgo, matchesTable)
{
    const AgoCase& c = GetParam();
    const Calendar cal = TestTime::calendar("Europe/London", "en_GB");
    const QDateTime now = TestTime::worked(cal);
    // Days are stepped on the calendar first, then hours are taken off as elapsed seconds. A
    // negative day count puts the date ahead of now.
    const QDateTime date = cal.addDays(now, -c.days).addSecs(-3600 * c.hours);
    EXPECT_EQ(Resurface::ago(date, now, cal), c.label);
}

// Only full days count, so 23 hours is still TODAY and 1 day 23 hours is YESTERDAY. Larger units
// round down: 13 days is 1 week, 59 / 7 gives 8 weeks, and from 60 days on months of 30 days are
// used, so 365 / 30 gives 12. Future dates read TODAY.
INSTANTIATE_TEST_SUITE_P(Cases, ResurfaceAgo,
                         ::testing::Values(AgoCase{"hours23", 0, 23, "TODAY"}, AgoCase{"day1", 1, 0, "YESTERDAY"},
                                           AgoCase{"day1AndHours", 1, 23, "YESTERDAY"},
                                           AgoCase{"day2", 2, 0, "2 DAYS AGO"}, AgoCase{"day6", 6, 0, "6 DAYS AGO"},
                                           AgoCase{"day7", 7, 0, "1 WEEK AGO"}, AgoCase{"day13", 13, 0, "1 WEEK AGO"},
                                           AgoCase{"day14", 14, 0, "2 WEEKS AGO"}, AgoCase{"day59", 59, 0, "8 WEEKS AGO"},
                                           AgoCase{"day60", 60, 0, "2 MONTHS AGO"},
                                           AgoCase{"day365", 365, 0, "12 MONTHS AGO"},
                                           AgoCase{"future", -3, 0, "TODAY"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resurface, agoCountsWallClockDaysAcrossDaylightSaving)
{
    const Calendar berlin = TestTime::calendar("Europe/Berlin", "de_DE");
    // Spring: 23 real hours from Saturday 10:00 to Sunday 10:00 is a whole day.
    const QDateTime saturday = berlin.make(2026, 3, 28, 10, 0);
    EXPECT_EQ(Resurface::ago(saturday, berlin.make(2026, 3, 29, 10, 0), berlin), "YESTERDAY");
    // One minute short of the same wall-clock time, so the day is not yet complete.
    EXPECT_EQ(Resurface::ago(saturday, berlin.make(2026, 3, 29, 9, 59), berlin), "TODAY");
    // Autumn: 24.5 real hours to Sunday 09:30 is not yet a day.
    const QDateTime october = berlin.make(2026, 10, 24, 10, 0);
    EXPECT_EQ(Resurface::ago(october, berlin.make(2026, 10, 25, 9, 30), berlin), "TODAY");
    EXPECT_EQ(Resurface::ago(october, berlin.make(2026, 10, 25, 10, 0), berlin), "YESTERDAY");

    // An invalid date reads as TODAY instead of failing.
    EXPECT_EQ(Resurface::ago(QDateTime(), berlin.make(2026, 10, 25, 10, 0), berlin), "TODAY");
}

TEST(Sweep, tomorrowSameTimeTakesOnlyTheTimeOfDay)
{
    const Calendar berlin = TestTime::calendar("Europe/Berlin", "de_DE");
    const QDateTime now = berlin.make(2026, 3, 11, 21, 10);
    // The date part, 9 March, is ignored and the day after now is used. Seconds are dropped:
    // 17:45:30 becomes 17:45:00.
    EXPECT_EQ(resurfaceWall(berlin, Sweep::tomorrowSameTime(berlin.make(2026, 3, 9, 17, 45, 30), now, berlin)),
              "2026-03-12 17:45:00 CET");
    // The hour is read in the calendar's zone, not the date's own.
    const QDateTime utcTagged = berlin.make(2026, 3, 9, 17, 45).toUTC();
    // The same instant is 16:45 in UTC, so reading the hour without converting would give 16:45
    // here.
    EXPECT_EQ(resurfaceWall(berlin, Sweep::tomorrowSameTime(utcTagged, now, berlin)), "2026-03-12 17:45:00 CET");
    // With no valid date to take a time from, the result falls back to 09:00.
    EXPECT_EQ(resurfaceWall(berlin, Sweep::tomorrowSameTime(QDateTime(), now, berlin)), "2026-03-12 09:00:00 CET");
    // Just after midnight, tomorrow is the day after today's date.
    EXPECT_EQ(resurfaceWall(berlin, Sweep::tomorrowSameTime(now, berlin.make(2026, 3, 12, 0, 30), berlin)),
              "2026-03-13 21:10:00 CET");
}

TEST(Sweep, tomorrowSameTimeAcrossDaylightSaving)
{
    // Berlin has no 02:30 on 29 March 2026: the next valid time is 03:00.
    const Calendar berlin = TestTime::calendar("Europe/Berlin", "de_DE");
    const QDateTime due = berlin.make(2026, 3, 20, 2, 30);
    EXPECT_EQ(resurfaceWall(berlin, Sweep::tomorrowSameTime(due, berlin.make(2026, 3, 28, 21, 10), berlin)),
              "2026-03-29 03:00:00 CEST");
    // One day on, 30 March has a 02:30 again, so the time comes back unchanged.
    EXPECT_EQ(resurfaceWall(berlin, Sweep::tomorrowSameTime(due, berlin.make(2026, 3, 29, 21, 10), berlin)),
              "2026-03-30 02:30:00 CEST");

    // New York has 01:30 twice on 1 November 2026: the first, still daylight time.
    const Calendar newYork = TestTime::calendar("America/New_York", "en_US");
    // Compared in UTC because both instants read 01:30 locally: the first is 05:30Z, the second
    // would be 06:30Z.
    const QDateTime early = newYork.make(2026, 10, 20, 1, 30);
    EXPECT_EQ(Sweep::tomorrowSameTime(early, newYork.make(2026, 10, 31, 22, 0), newYork).toUTC().toString(Qt::ISODate),
              "2026-11-01T05:30:00Z");
}

} // namespace
