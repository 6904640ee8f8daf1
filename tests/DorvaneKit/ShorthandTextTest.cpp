/*
 * Checks the text shown for times, durations, due dates and whole parsed lines. Now, calendar and
 * locale are passed in, so each expected string is fixed: the calendar sets the zone and the day
 * boundaries, the locale sets the 12 or 24 hour clock and the order of day and month. The summary
 * tests run a typed line through parseWhen first, so they also depend on the parser's results.
 */
#include "Calendar.h"
#include "Shorthand.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

// Both are English, so expected strings differ only in clock style and date order, not in words.
const QLocale kUS(QStringLiteral("en_US"));
const QLocale kGB(QStringLiteral("en_GB"));

TEST(ShorthandText, timeOfDayFollowsTheLocaleGiven)
{
    // The calendar's own locale is not the one used.
    const Calendar cal = TestTime::calendar("Europe/London", "de_DE");
    EXPECT_EQ(Shorthand::time(cal.make(2026, 3, 11, 9, 0), cal, kUS), "9:00 AM");
    EXPECT_EQ(Shorthand::time(cal.make(2026, 3, 11, 14, 5), cal, kUS), "2:05 PM");
    EXPECT_EQ(Shorthand::time(cal.make(2026, 3, 11, 9, 0), cal, kGB), "09:00");
    EXPECT_EQ(Shorthand::time(cal.make(2026, 3, 11, 21, 0), cal, kGB), "21:00");
    // In the calendar's zone.
    const Calendar tokyo = TestTime::calendar("Asia/Tokyo");
    // 09:00 in London on 11 March is GMT, nine hours behind Tokyo.
    EXPECT_EQ(Shorthand::time(cal.make(2026, 3, 11, 9, 0), tokyo, kGB), "18:00");
    // A zone ICU has no name for (a fixed offset) still shows its own wall clock.
    const Calendar fixed(QTimeZone(3600), kGB);
    EXPECT_EQ(Shorthand::time(fixed.make(2026, 3, 11, 9, 0), fixed, kGB), "09:00");
}

TEST(ShorthandText, durationRoundsUp)
{
    // Part seconds round up before the split into fields, so 3599.5 becomes 3600 and gains an hour
    // field. Hours do not wrap into days: 90061 is 25 hours, 1 minute and 1 second. Negative and
    // NaN input show as zero.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},          {0.2, "0:01"},           {-5, "0:00"},       {245, "4:05"},
        {1500, "25:00"},      {3599, "59:59"},         {3599.5, "1:00:00"}, {5400, "1:30:00"},
        {90061, "25:01:01"},  {360000, "100:00:00"},   {std::nan(""), "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Shorthand::duration(seconds), QString::fromLatin1(text)) << seconds;
    // Infinity has no fixed text here; it must only return something that isn't empty.
    EXPECT_FALSE(Shorthand::duration(std::numeric_limits<double>::infinity()).isEmpty());
}

struct WhenCase {
    int day, hour, minute, second;
    const char* us;
    const char* gb;
};

TEST(ShorthandText, dueLabelRelativeToNow)
{
    const Calendar cal = TestTime::calendar();
    // Now is 14:00 on Wednesday 11 March. Less than an hour ahead shows minutes, rounded up:
    // 14:59:59 is 3599 seconds away, hence 60m, while 15:00 is a full hour away and reads Today.
    // Weekday names reach six days ahead, to the 17th; the 18th, another Wednesday, needs a date.
    const QDateTime now = TestTime::worked(cal);
    // March 2026 unless the day is above 31 (then April, day - 31).
    const WhenCase cases[] = {
        {11, 14, 0, 30, "in 1m · 2:00 PM", "in 1m · 14:00"},
        {11, 14, 59, 59, "in 60m · 2:59 PM", "in 60m · 14:59"},
        {11, 15, 0, 0, "Today 3:00 PM", "Today 15:00"},
        {11, 14, 0, 0, "Today 2:00 PM", "Today 14:00"},
        {11, 9, 0, 0, "Today 9:00 AM", "Today 09:00"},
        {10, 17, 0, 0, "Yesterday 5:00 PM", "Yesterday 17:00"},
        {12, 9, 0, 0, "Tomorrow 9:00 AM", "Tomorrow 09:00"},
        {14, 9, 0, 0, "Sat 9:00 AM", "Sat 09:00"},
        {17, 9, 0, 0, "Tue 9:00 AM", "Tue 09:00"},
        {18, 9, 0, 0, "Mar 18 9:00 AM", "18 Mar 09:00"},
        {9, 9, 0, 0, "Mar 9 9:00 AM", "9 Mar 09:00"},
        {20, 21, 0, 0, "Mar 20 9:00 PM", "20 Mar 21:00"},
    };
    for (const WhenCase& c : cases) {
        const QDateTime date = cal.make(2026, 3, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(Shorthand::when(date, now, cal, kUS), QString::fromUtf8(c.us));
        EXPECT_EQ(Shorthand::when(date, now, cal, kGB), QString::fromUtf8(c.gb));
    }
}

TEST(ShorthandText, dueLabelCountsCalendarDaysInTheZone)
{
    // 23:30 on Wednesday in New York: 00:30 on Thursday is "Tomorrow" though 1 hour away is "in 60m".
    const Calendar newYork = TestTime::calendar("America/New_York");
    const QDateTime now = newYork.make(2026, 3, 11, 23, 30);
    EXPECT_EQ(Shorthand::when(newYork.make(2026, 3, 12, 0, 30), now, newYork, kUS), "Tomorrow 12:30 AM");
    // Under an hour away, the countdown wins over "Tomorrow" even though midnight lies between.
    EXPECT_EQ(Shorthand::when(newYork.make(2026, 3, 12, 0, 15), now, newYork, kUS), QStringLiteral("in 45m · 12:15 AM"));
}

TEST(ShorthandText, summaryOfParsedLines)
{
    const Calendar cal = TestTime::calendar();
    const QDateTime now = TestTime::worked(cal);
    const auto summary = [&](const char* line, const QLocale& locale = kUS) {
        return Shorthand::summary(Shorthand::parseWhen(QString::fromUtf8(line), now, cal), now, cal, locale);
    };
    EXPECT_EQ(summary("call mom tomorrow 9am !! -15 ~25m"),
              QStringLiteral("🔔 Tomorrow 9:00 AM · Stays until clicked · 15m heads-up · ⏱ 25:00 timer"));
    EXPECT_EQ(summary("call mom tomorrow 9am !! -15 ~25m", kGB),
              QStringLiteral("🔔 Tomorrow 09:00 · Stays until clicked · 15m heads-up · ⏱ 25:00 timer"));
    // A level of 1 without a due date produces no text at all.
    EXPECT_EQ(summary("!"), "");
    EXPECT_EQ(summary("~90"), QStringLiteral("⏱ 1:30:00 timer"));
    EXPECT_EQ(summary("daily"), QStringLiteral("🔔 Tomorrow 9:00 AM · Daily"));
    // The heads-up is left out when there is no due date. The 5 in the text belongs to the alarm
    // wording, not to -5: the case below has it with a heads-up of 15.
    EXPECT_EQ(summary("x !!! -5"), QStringLiteral("Alarm · repeats every 5 min"));
    EXPECT_EQ(summary("plain words"), "");

    // Filled in by hand to fix the order of the parts when all but the timer are set: due date,
    // level, repeat rule, heads-up.
    When fields;
    fields.due = cal.make(2026, 3, 20, 21, 0);
    fields.level = AlertLevel::alarm;
    fields.repeatRule = Shorthand::repeatRule(QStringLiteral("every 20th"));
    fields.early = 15;
    EXPECT_EQ(Shorthand::summary(fields, now, cal, kUS),
              QStringLiteral("🔔 Mar 20 9:00 PM · Alarm · repeats every 5 min · Monthly on the 20th · 15m heads-up"));
}

} // namespace
