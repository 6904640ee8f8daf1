#include "Calendar.h"
#include "Shorthand.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

QString wall(const Calendar& cal, const std::optional<QDateTime>& instant)
{
    return instant ? cal.local(*instant).toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("none");
}

QDateTime nowFor(const Calendar& cal, const char* text)
{
    if (!text)
        return TestTime::worked(cal);
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    return cal.make(local.date(), local.time());
}

struct ShorthandCase {
    const char* text;
    const char* rest;
    const char* due;  // local wall clock, or nullptr for none
    int level;        // raw value, 0 for none
    const char* rule; // label, or nullptr for none
    std::optional<int> early;
    std::optional<int> timer;
    const char* now = nullptr; // local wall clock; the worked Wednesday by default
};

std::ostream& operator<<(std::ostream& out, const ShorthandCase& c)
{
    return out << '"' << c.text << '"';
}

class ParseWhen : public ::testing::TestWithParam<ShorthandCase> {};

TEST_P(ParseWhen, readsTokens)
{
    const ShorthandCase& c = GetParam();
    const Calendar cal = TestTime::calendar();
    const When when = Shorthand::parseWhen(QString::fromUtf8(c.text), nowFor(cal, c.now), cal);
    EXPECT_EQ(when.rest, QString::fromUtf8(c.rest));
    EXPECT_EQ(wall(cal, when.due), c.due ? QString::fromLatin1(c.due) : QStringLiteral("none"));
    EXPECT_EQ(when.level, alertLevelFromRaw(c.level));
    EXPECT_EQ(when.repeatRule ? when.repeatRule->label : QStringLiteral("none"),
              c.rule ? QString::fromUtf8(c.rule) : QStringLiteral("none"));
    EXPECT_EQ(when.early, c.early);
    EXPECT_EQ(when.timer, c.timer);
}

// now = Wednesday 11 March 2026 14:00 unless a case says otherwise.
const ShorthandCase kWorked[] = {
    {"call mom tomorrow 9am !! -15 ~25m", "call mom", "2026-03-12 09:00", 2, nullptr, 15, 25},
    {"standup daily 9:30", "standup", "2026-03-12 09:30", 1, "Daily", {}, {}},
    {"gym mon", "gym", "2026-03-16 09:00", 1, nullptr, {}, {}},
    {"gym next mon", "gym", "2026-03-23 09:00", 1, nullptr, {}, {}},
    {"dentist wed 10am", "dentist", "2026-03-18 10:00", 1, nullptr, {}, {}},
    {"report today", "report", "2026-03-11 09:00", 1, nullptr, {}, {}},
    {"report tonight", "report", "2026-03-11 20:00", 1, nullptr, {}, {}},
    {"tea in 20m tomorrow", "tea", "2026-03-11 14:20", 1, nullptr, {}, {}},
    {"lunch at noon", "lunch at", "2026-03-12 12:00", 1, nullptr, {}, {}},
    {"party jan 5", "party", "2027-01-05 09:00", 1, nullptr, {}, {}},
    {"x 3/20 9pm", "x", "2026-03-20 21:00", 1, nullptr, {}, {}},
    {"x 13/20", "x", nullptr, 0, nullptr, {}, {}},
    {"pay rent every 1st", "pay rent", "2026-04-01 09:00", 1, "Monthly on the 1st", {}, {}},
    {"every 2 weeks", "", "2026-03-12 09:00", 1, "Every 2 weeks", {}, {}},
    {"weekdays 9am", "", "2026-03-16 09:00", 1, "Weekdays", {}, {}, "2026-03-13 14:00"},
    {"weekdays", "", "2026-03-16 09:00", 1, "Weekdays", {}, {}, "2026-03-14 08:00"},
    {"9am 14:30 noon", "", "2026-03-12 12:00", 1, nullptr, {}, {}},
    {"meet 9 a", "meet 9 a", nullptr, 0, nullptr, {}, {}},
    {"meet 9 am", "meet", "2026-03-12 09:00", 1, nullptr, {}, {}},
    {"midnight", "", "2026-03-11 23:59", 1, nullptr, {}, {}},
    {"alarm !!!!", "alarm !!!!", nullptr, 0, nullptr, {}, {}},
    {"!!!", "", nullptr, 3, nullptr, {}, {}},
    {"!", "", nullptr, 1, nullptr, {}, {}},
    {"x ~0 -0", "x", nullptr, 0, nullptr, {}, {}},
    {"milk,eggs;bread", "milk, eggs; bread", nullptr, 0, nullptr, {}, {}},
    {"buy\nmilk\r\n\ttomorrow\u2028now", "buy milk now", "2026-03-12 09:00", 1, nullptr, {}, {}},
    {"see may 5 doc", "see doc", "2026-05-05 09:00", 1, nullptr, {}, {}},
    {"may 5", "", "2026-05-05 09:00", 1, nullptr, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Worked, ParseWhen, ::testing::ValuesIn(kWorked));

const ShorthandCase kVocabulary[] = {
    // Units by first letter; the number is capped by the patterns' digit counts.
    {"a ~2h", "a", nullptr, 0, nullptr, {}, 120},
    {"a ~1 hr", "a", nullptr, 0, nullptr, {}, 60},
    {"a ~90", "a", nullptr, 0, nullptr, {}, 90},
    {"a ~12345", "a ~12345", nullptr, 0, nullptr, {}, {}},
    {"a -1h", "a", nullptr, 0, nullptr, 60, {}},
    {"a -10 min", "a", nullptr, 0, nullptr, 10, {}},
    {"a +2h", "a", "2026-03-11 16:00", 1, nullptr, {}, {}},
    {"a IN 1 Day", "a", "2026-03-12 14:00", 1, nullptr, {}, {}},
    {"a in 5 minutes !!!", "a", "2026-03-11 14:05", 3, nullptr, {}, {}},
    {"a +0m", "a", "2026-03-11 14:00", 1, nullptr, {}, {}},
    {"a +5", "a +5", nullptr, 0, nullptr, {}, {}},
    // Times.
    {"a 12am tomorrow", "a", "2026-03-12 00:00", 1, nullptr, {}, {}},
    {"a 12pm tomorrow", "a", "2026-03-12 12:00", 1, nullptr, {}, {}},
    {"a 9:30a tmrw", "a", "2026-03-12 09:30", 1, nullptr, {}, {}},
    {"a at 7PM", "a", "2026-03-11 19:00", 1, nullptr, {}, {}},
    {"a at 16:45", "a", "2026-03-11 16:45", 1, nullptr, {}, {}},
    {"a eod", "a", "2026-03-11 17:00", 1, nullptr, {}, {}},
    {"a morning tmr", "a", "2026-03-12 09:00", 1, nullptr, {}, {}},
    {"a Evening", "a", "2026-03-11 18:00", 1, nullptr, {}, {}},
    {"a 24:00", "a 24:00", nullptr, 0, nullptr, {}, {}},
    // Precedence: one token of each kind, later passes of the same kind win.
    {"x !! !", "x !", nullptr, 2, nullptr, {}, {}},
    {"x fri tomorrow", "x tomorrow", "2026-03-13 09:00", 1, nullptr, {}, {}},
    {"x 3/20 mar 25", "x", "2026-03-20 09:00", 1, nullptr, {}, {}},
    {"x 3pm 16:30", "x", "2026-03-11 16:30", 1, nullptr, {}, {}},
    {"x Sept. 3rd", "x", "2026-09-03 09:00", 1, nullptr, {}, {}},
    {"x mar 32", "x", nullptr, 0, nullptr, {}, {}},
    // A date that has passed this year moves to next year; today's date stays today.
    {"x mar 10", "x", "2027-03-10 09:00", 1, nullptr, {}, {}},
    {"x 3/11 9am", "x", "2026-03-11 09:00", 1, nullptr, {}, {}},
    // Repeats on weekdays, days of the month and with dates.
    {"x every fri 9am", "x", "2026-03-13 09:00", 1, "Every Fri", {}, {}},
    {"x every wed 9am", "x", "2026-03-18 09:00", 1, "Every Wed", {}, {}},
    {"x every wed 3pm", "x", "2026-03-11 15:00", 1, "Every Wed", {}, {}},
    {"x every 31st", "x", "2026-03-31 09:00", 1, "Monthly on the 31st", {}, {}},
    {"x every 11th", "x", "2026-04-11 09:00", 1, "Monthly on the 11th", {}, {}},
    {"x every 11th 3pm", "x", "2026-03-11 15:00", 1, "Monthly on the 11th", {}, {}},
    {"x every 5th", "x", "2026-04-05 09:00", 1, "Monthly on the 5th", {}, {}},
    {"x every 31st", "x", "2026-02-28 09:00", 1, "Monthly on the 31st", {}, {}, "2026-02-10 14:00"},
    {"x 3/11 9am daily", "x", "2026-03-12 09:00", 1, "Daily", {}, {}},
    {"x every weekday tomorrow 8am", "x", "2026-03-12 08:00", 1, "Weekdays", {}, {}},
    {"x weekdays sat", "x", "2026-03-16 09:00", 1, "Weekdays", {}, {}},
    {"x EVERY 3 Days", "x", "2026-03-12 09:00", 1, "Every 3 days", {}, {}},
    // Only white space separates tokens: a control character does not.
    {"x\u0001tomorrow 9am", "x\u0001tomorrow", "2026-03-12 09:00", 1, nullptr, {}, {}},
    {"x\u3000tomorrow\u0085!!", "x", "2026-03-12 09:00", 2, nullptr, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Vocabulary, ParseWhen, ::testing::ValuesIn(kVocabulary));

// A day the month lacks is removed and records nothing; an earlier valid date stands.
const ShorthandCase kMissingDays[] = {
    {"x feb 30", "x", nullptr, 0, nullptr, {}, {}},
    {"x 2/30", "x", nullptr, 0, nullptr, {}, {}},
    {"x feb 29", "x", nullptr, 0, nullptr, {}, {}},
    {"x 2/29 !!", "x", nullptr, 2, nullptr, {}, {}},
    {"x feb 29", "x", "2028-02-29 09:00", 1, nullptr, {}, {}, "2028-01-10 12:00"},
    {"x feb 30 9am", "x", "2026-03-12 09:00", 1, nullptr, {}, {}},
    {"x mar 20 2/30", "x", "2026-03-20 09:00", 1, nullptr, {}, {}},
    {"x apr 31 3/20", "x", "2026-03-20 09:00", 1, nullptr, {}, {}},
};
INSTANTIATE_TEST_SUITE_P(MissingDays, ParseWhen, ::testing::ValuesIn(kMissingDays));

TEST(ParseWhenZones, wallClockTimesFollowTheCalendarRule)
{
    // Spring forward: 02:30 does not exist in Berlin on 29 March, so 03:00.
    const Calendar berlin = TestTime::calendar("Europe/Berlin");
    const When gap = Shorthand::parseWhen(QStringLiteral("x tomorrow 2:30am"), berlin.make(2026, 3, 28, 14, 0), berlin);
    ASSERT_TRUE(gap.due);
    EXPECT_EQ(gap.due->toUTC().toString(Qt::ISODate), "2026-03-29T01:00:00Z");

    // Fall back: 01:30 happens twice in New York on 1 November; the first (EDT) is taken.
    const Calendar newYork = TestTime::calendar("America/New_York");
    const When fold = Shorthand::parseWhen(QStringLiteral("x tomorrow 1:30am"), newYork.make(2026, 10, 31, 14, 0), newYork);
    ASSERT_TRUE(fold.due);
    EXPECT_EQ(fold.due->toUTC().toString(Qt::ISODate), "2026-11-01T05:30:00Z");

    // A day later keeps the wall clock across the change.
    const When after = Shorthand::parseWhen(QStringLiteral("x sun 9am"), berlin.make(2026, 3, 28, 10, 0), berlin);
    EXPECT_EQ(wall(berlin, after.due), "2026-03-29 09:00");
}

TEST(ParseWhenZones, weekdayWordsCountFromTheCalendarsDay)
{
    // 01:00 on Thursday in Tokyo is still Wednesday in London.
    const Calendar tokyo = TestTime::calendar("Asia/Tokyo");
    const QDateTime now = tokyo.make(2026, 3, 12, 1, 0);
    EXPECT_EQ(wall(tokyo, Shorthand::parseWhen(QStringLiteral("thu 9am"), now, tokyo).due), "2026-03-12 09:00");
    EXPECT_EQ(wall(tokyo, Shorthand::parseWhen(QStringLiteral("fri"), now, tokyo).due), "2026-03-13 09:00");
}

TEST(ParseWhenText, unicodeWhiteSpaceAndCaseAreIcus)
{
    const Calendar cal = TestTime::calendar();
    const QDateTime now = TestTime::worked(cal);
    // No-break spaces separate tokens; a long s folds to "s" as the pattern matched it.
    const When spaced = Shorthand::parseWhen(QStringLiteral("call\u00A0tomorrow\u00A09am"), now, cal);
    EXPECT_EQ(spaced.rest, "call");
    EXPECT_EQ(wall(cal, spaced.due), "2026-03-12 09:00");
    EXPECT_EQ(wall(cal, Shorthand::parseWhen(QStringLiteral("x \u017Fat"), now, cal).due), "2026-03-14 09:00");
    // A phrase typed with another white space still names the rule.
    const When daily = Shorthand::parseWhen(QStringLiteral("x every\u00A0day"), now, cal);
    ASSERT_TRUE(daily.repeatRule);
    EXPECT_EQ(daily.repeatRule->label, "Daily");
    // Offsets in text outside the BMP keep their places.
    EXPECT_EQ(Shorthand::parseWhen(QStringLiteral("😀 tea +5m 😀"), now, cal).rest, QStringLiteral("😀 tea 😀"));
}

} // namespace
