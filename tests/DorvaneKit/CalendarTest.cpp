/*
 * Checks date arithmetic in fixed time zones, where clock changes and month ends make simple
 * addition of seconds wrong, and then checks locale-dependent date text. Each calendar is built
 * with an explicit zone, and with a locale where the text depends on it. Most results are compared
 * as wall-clock strings; UTC is used where a wall time would be ambiguous.
 */
#include "Calendar.h"
#include "DateText.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

// Shows no offset, so the two passes of a repeated hour would look alike.
QString wall(const Calendar& cal, const QDateTime& instant)
{
    return cal.local(instant).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TEST(Calendar, springForwardGapMovesToNextValidTime)
{
    const Calendar berlin = TestTime::calendar("Europe/Berlin");
    // Berlin jumps from 02:00 to 03:00 that night, so 02:30 does not exist. The result is the
    // first valid time, 03:00, not 03:30.
    EXPECT_EQ(wall(berlin, berlin.make(2026, 3, 29, 2, 30)), "2026-03-29 03:00:00");
    // Adding a day onto the gap lands there too; the day after keeps 02:30.
    const QDateTime before = berlin.make(2026, 3, 28, 2, 30);
    EXPECT_EQ(wall(berlin, berlin.addDays(before, 1)), "2026-03-29 03:00:00");
    // Days are added to the original wall time in one step; going through the 29th would have
    // carried 03:00 along.
    EXPECT_EQ(wall(berlin, berlin.addDays(before, 2)), "2026-03-30 02:30:00");
}

TEST(Calendar, fallBackHourTakesTheFirstOfTwo)
{
    const Calendar newYork = TestTime::calendar("America/New_York");
    const QDateTime first = newYork.make(2026, 11, 1, 1, 30);
    // 01:30 happens twice that night, first at UTC-4 and then at UTC-5. The first is 05:30Z; the
    // second would be 06:30Z. Midnight is still at UTC-4, hence 04:00Z.
    EXPECT_EQ(first.toUTC().toString(Qt::ISODate), "2026-11-01T05:30:00Z");
    EXPECT_EQ(newYork.startOfDay(first).toUTC().toString(Qt::ISODate), "2026-11-01T04:00:00Z");
}

TEST(Calendar, monthArithmeticClampsToTheMonthEnd)
{
    const Calendar cal = TestTime::calendar("UTC");
    const QDateTime jan31 = cal.make(2026, 1, 31, 9, 0);
    EXPECT_EQ(wall(cal, cal.addMonths(jan31, 1)), "2026-02-28 09:00:00");
    // 2028 is a leap year, so the same step ends on the 29th; a year after 29 February falls back
    // to the 28th.
    EXPECT_EQ(wall(cal, cal.addMonths(cal.make(2028, 1, 31, 9, 0), 1)), "2028-02-29 09:00:00");
    EXPECT_EQ(wall(cal, cal.addYears(cal.make(2028, 2, 29, 9, 0), 1)), "2029-02-28 09:00:00");
    EXPECT_EQ(cal.daysInMonth(cal.make(2026, 2, 10)), 28);
}

TEST(Calendar, dayArithmeticKeepsTheMilliseconds)
{
    // Across a daylight-saving change too: 21 days back from an instant with a fraction of a second.
    const Calendar berlin = TestTime::calendar("Europe/Berlin");
    const QDateTime now = berlin.make(2026, 4, 10, 9, 0, 0).addMSecs(750);
    // Berlin is at +02:00 in April and at +01:00 on 20 March. Subtracting 21 times 24 hours would
    // give 08:00, not 09:00.
    EXPECT_EQ(berlin.addDays(now, -21), berlin.make(2026, 3, 20, 9, 0, 0).addMSecs(750));
    EXPECT_EQ(berlin.addMonths(now, 1).time().msec(), 750);
    EXPECT_EQ(berlin.make(QDate(2026, 4, 10), QTime(9, 0, 0, 250)), berlin.make(2026, 4, 10, 9).addMSecs(250));
}

TEST(Calendar, weekdaysCountFromSunday)
{
    const Calendar cal = TestTime::calendar();
    // Sunday is 0 here, unlike QDate::dayOfWeek(), which runs from Monday as 1 to Sunday as 7.
    EXPECT_EQ(cal.weekday(TestTime::worked(cal)), 3); // Wednesday
    EXPECT_EQ(cal.weekday(cal.make(2026, 3, 15)), 0);  // Sunday
    // Counts changes of date, not spans of 24 hours: midnight on the 12th is already a day ahead
    // of the 11th, and 23:59 on the 10th is a day behind.
    EXPECT_EQ(cal.dayDifference(TestTime::worked(cal), cal.make(2026, 3, 12, 0, 0)), 1);
    EXPECT_EQ(cal.dayDifference(TestTime::worked(cal), cal.make(2026, 3, 10, 23, 59)), -1);
}

TEST(DateText, templatesFollowTheLocale)
{
    const Calendar us = TestTime::calendar("Europe/London", "en_US");
    const Calendar gb = TestTime::calendar("Europe/London", "en_GB");
    const QDateTime morning = us.make(2026, 3, 20, 9, 0);
    // Locale data may put a narrow no-break space before AM, so it is turned into a plain space
    // and either form passes.
    EXPECT_EQ(DateText::format(morning, QStringLiteral("jmm"), us).replace(QChar(0x202F), QLatin1Char(' ')), "9:00 AM");
    EXPECT_EQ(DateText::format(morning, QStringLiteral("jmm"), gb), "09:00");
    EXPECT_EQ(DateText::format(morning, QStringLiteral("EEE"), us), "Fri");
    EXPECT_EQ(DateText::format(morning, QStringLiteral("MMMd"), us), "Mar 20");
    EXPECT_EQ(DateText::format(morning, QStringLiteral("MMMd"), gb), "20 Mar");
}

TEST(DateText, usesTheCalendarsZone)
{
    const Calendar tokyo = TestTime::calendar("Asia/Tokyo", "en_GB");
    // The instant is given in UTC, so 09:00 appears only if the calendar's zone, nine hours ahead,
    // is applied.
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    EXPECT_EQ(DateText::format(instant, QStringLiteral("jmm"), tokyo), "09:00");
}

} // namespace
