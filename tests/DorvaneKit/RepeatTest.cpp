/*
 * Checks repeat rules from the phrase that names them to the dates they produce. Phrases become
 * Repeat values, which are also built directly and read from JSON; nextOccurrence takes one step
 * of a rule, and roll repeats such steps until the date lies after a given instant. Building a
 * Repeat clamps its numbers while reading one from JSON does not, so the stepping code also has to
 * cope with counts and days outside the usual range.
 */
#include "Calendar.h"
#include "Repeat.h"
#include "Shorthand.h"
#include "StoreJson.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Unit = Repeat::Unit;

// Shows the instant in the calendar's own zone, to the minute. Seconds are lost, and so is the
// difference between the two passes of an hour repeated in autumn, so tests that depend on either
// compare in another way.
QString wall(const Calendar& cal, const QDateTime& instant)
{
    return cal.local(instant).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

struct PhraseCase {
    const char* phrase;
    Unit unit;
    int every;
    std::optional<int> weekday;
    std::optional<int> dayOfMonth;
    const char* label;
};

class RepeatRule : public ::testing::TestWithParam<PhraseCase> {};

// The whole rule is compared, label included, so a change in the wording of a label fails here
// too.
TEST_P(RepeatRule, readsPhrase)
{
    const PhraseCase& c = GetParam();
    EXPECT_EQ(Shorthand::repeatRule(QString::fromUtf8(c.phrase)),
              Repeat(c.unit, c.every, c.weekday, c.dayOfMonth, QString::fromUtf8(c.label)))
        << c.phrase;
}

// Weekdays count from Sunday as 0, so Friday is 5. The suffix of a day number is not checked:
// "3th" is read as 3 and labelled 3rd. A count of zero, a day above 31 and an unknown phrase all
// end in the same fallback, every Monday, so a caller cannot tell from the rule that the phrase
// was not understood.
const PhraseCase kPhrases[] = {
    {"daily", Unit::day, 1, {}, {}, "Daily"},
    {"Every Day", Unit::day, 1, {}, {}, "Daily"},
    {"weekdays", Unit::weekdays, 1, {}, {}, "Weekdays"},
    {"every weekday", Unit::weekdays, 1, {}, {}, "Weekdays"},
    {"weekly", Unit::week, 1, {}, {}, "Weekly"},
    {"every week", Unit::week, 1, {}, {}, "Weekly"},
    {"MONTHLY", Unit::month, 1, {}, {}, "Monthly"},
    {"every month", Unit::month, 1, {}, {}, "Monthly"},
    {"Every Friday", Unit::week, 1, 5, {}, "Every Fri"},
    {"every sun", Unit::week, 1, 0, {}, "Every Sun"},
    {"every thurs", Unit::week, 1, 4, {}, "Every Thu"},
    {"every 2 weeks", Unit::week, 2, {}, {}, "Every 2 weeks"},
    {"every 10d", Unit::day, 10, {}, {}, "Every 10 days"},
    {"every 1 w", Unit::week, 1, {}, {}, "Every 1 weeks"},
    {"every 007 days", Unit::day, 7, {}, {}, "Every 7 days"},
    {"every 22nd", Unit::month, 1, {}, 22, "Monthly on the 22nd"},
    {"every 11th", Unit::month, 1, {}, 11, "Monthly on the 11th"},
    {"every 3th", Unit::month, 1, {}, 3, "Monthly on the 3rd"},
    {"every 0 days", Unit::week, 1, 1, {}, "Every Mon"},
    {"every 32nd", Unit::week, 1, 1, {}, "Every Mon"},
    {"fortnightly", Unit::week, 1, 1, {}, "Every Mon"},
    {"", Unit::week, 1, 1, {}, "Every Mon"},
};
INSTANTIATE_TEST_SUITE_P(Phrases, RepeatRule, ::testing::ValuesIn(kPhrases));

TEST(Repeat, initializerClampsAndJsonReadsAsStored)
{
    // The constructor raises the count to at least 1 and brings the day of the month into 1 to 31,
    // but it leaves the weekday alone, so the 9 below stays 9.
    EXPECT_EQ(Repeat(Unit::day, 0, {}, {}, {}).every, 1);
    EXPECT_EQ(Repeat(Unit::day, -4, {}, {}, {}).every, 1);
    EXPECT_EQ(Repeat(Unit::month, 1, {}, 0, {}).dayOfMonth, 1);
    EXPECT_EQ(Repeat(Unit::month, 1, {}, 40, {}).dayOfMonth, 31);
    EXPECT_EQ(Repeat(Unit::week, 3, 9, {}, {}).weekday, 9);

    const Repeat fifteenth(Unit::month, 1, {}, 15, QStringLiteral("Monthly on the 15th"));
    // Absent fields are left out of the JSON instead of being written as null, and the keys come
    // out in alphabetical order.
    EXPECT_EQ(*StoreJson::encode(fifteenth.toJson()),
              R"({"dayOfMonth":15,"every":1,"label":"Monthly on the 15th","unit":"m"})");
    EXPECT_EQ(Repeat::fromJson(fifteenth.toJson()), fifteenth);
    const Repeat onFriday = Shorthand::repeatRule(QStringLiteral("every fri"));
    EXPECT_EQ(*StoreJson::encode(onFriday.toJson()), R"({"every":1,"label":"Every Fri","unit":"w","weekday":5})");
    EXPECT_EQ(Repeat::fromJson(onFriday.toJson()), onFriday);
    for (Unit unit : {Unit::day, Unit::week, Unit::month, Unit::weekdays})
        EXPECT_EQ(Repeat::unitFromRaw(Repeat::rawValue(unit)), unit);

    // The decoded value is dereferenced unchecked, so the texts given to read have to be
    // well-formed JSON, even those that are no valid rule.
    const auto read = [](const char* text) { return Repeat::fromJson(*StoreJson::decode(text)); };
    // Stored numbers are taken as they are: a count of 0 and a day of 40 get through, and code
    // that steps a rule has to expect them. A null weekday reads the same as a missing one.
    const auto stored = read(R"({"unit":"wd","every":0,"dayOfMonth":40,"weekday":null,"label":"x"})");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->unit, Unit::weekdays);
    EXPECT_EQ(stored->every, 0);
    EXPECT_EQ(stored->dayOfMonth, 40);
    EXPECT_EQ(stored->weekday, std::nullopt);
    EXPECT_EQ(read(R"({"unit":"d","every":2,"label":"Every 2 days"})")->weekday, std::nullopt);

    // Unreadable as a whole.
    EXPECT_FALSE(read(R"({"unit":"y","every":1,"label":"x"})"));
    EXPECT_FALSE(read(R"({"unit":"D","every":1,"label":"x"})"));
    EXPECT_FALSE(read(R"({"every":1,"label":"x"})"));
    EXPECT_FALSE(read(R"({"unit":"d","label":"x"})"));
    EXPECT_FALSE(read(R"({"unit":"d","every":1})"));
    EXPECT_FALSE(read(R"({"unit":"d","every":1.5,"label":"x"})"));
    EXPECT_FALSE(read(R"({"unit":"d","every":"1","label":"x"})"));
    EXPECT_FALSE(read(R"({"unit":"w","every":1,"weekday":"mon","label":"x"})"));
    EXPECT_FALSE(read(R"([1])"));
}

TEST(Repeat, equalityAndHashCoverEveryField)
{
    const Repeat base(Unit::week, 1, 2, {}, QStringLiteral("Every Tue"));
    Repeat other = base;
    // Labels are compared by case, so two rules that produce the same dates can still be unequal.
    other.label = QStringLiteral("every tue");
    EXPECT_NE(base, other);
    other = base;
    other.weekday = std::nullopt;
    EXPECT_NE(base, other);
    // Unequal rules may share a hash in general; this pair is only expected to differ because the
    // weekday feeds into it.
    EXPECT_NE(qHash(base), qHash(other));
    EXPECT_EQ(qHash(base), qHash(Repeat(base)));
}

TEST(Ordinal, englishSuffixes)
{
    // 11, 12 and 13 take "th" in any hundred, hence 111th beside 101st. Zero and the negative
    // numbers take it too, so -21 does not follow 21st.
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},     {2, "2nd"},       {3, "3rd"},     {4, "4th"},     {11, "11th"},  {12, "12th"},
        {13, "13th"},   {21, "21st"},     {22, "22nd"},   {23, "23rd"},   {31, "31st"},  {101, "101st"},
        {111, "111th"}, {112, "112th"},   {0, "0th"},     {-1, "-1th"},   {-21, "-21th"}, {30, "30th"},
        {1002, "1002nd"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(Shorthand::ordinal(number), QString::fromLatin1(text)) << number;
}

TEST(NextOccurrence, stepsByUnit)
{
    const Calendar cal = TestTime::calendar();
    // The rule remembers its 31, so February's 28 is only a stop on the way and March returns to
    // 31. The plain monthly rule has only the date to go by: once it has been cut to 28 it stays
    // there.
    const Repeat onThe31st(Unit::month, 1, {}, 31, QStringLiteral("Monthly on the 31st"));
    const Repeat monthly(Unit::month, 1, {}, {}, QStringLiteral("Monthly"));

    QDateTime date = cal.make(2026, 1, 31, 9, 0);
    date = Shorthand::nextOccurrence(date, onThe31st, cal);
    EXPECT_EQ(wall(cal, date), "2026-02-28 09:00");
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(date, onThe31st, cal)), "2026-03-31 09:00");
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(cal.make(2028, 1, 31, 9, 0), onThe31st, cal)), "2028-02-29 09:00");

    date = Shorthand::nextOccurrence(cal.make(2026, 1, 31, 9, 0), monthly, cal);
    EXPECT_EQ(wall(cal, date), "2026-02-28 09:00");
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(date, monthly, cal)), "2026-03-28 09:00");

    const QDateTime wednesday = TestTime::worked(cal);
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(wednesday, Repeat(Unit::day, 3, {}, {}, {}), cal)), "2026-03-14 14:00");
    // A weekly rule does not look at its weekday.
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(wednesday, Repeat(Unit::week, 2, 5, {}, {}), cal)), "2026-03-25 14:00");
    // The months are added first, 11 March to 11 May, and only then is the day set to 5.
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(wednesday, Repeat(Unit::month, 2, {}, 5, {}), cal)), "2026-05-05 14:00");

    // The count of 4 has no effect for weekdays: Wednesday steps to Thursday, and both Friday and
    // Saturday step to Monday.
    const Repeat weekdays(Unit::weekdays, 4, {}, {}, QStringLiteral("Weekdays"));
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(wednesday, weekdays, cal)), "2026-03-12 14:00");
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(cal.make(2026, 3, 13, 9, 0), weekdays, cal)), "2026-03-16 09:00");
    EXPECT_EQ(wall(cal, Shorthand::nextOccurrence(cal.make(2026, 3, 14, 9, 0), weekdays, cal)), "2026-03-16 09:00");
}

TEST(NextOccurrence, keepsTheWallClockAcrossDaylightSaving)
{
    const Calendar berlin = TestTime::calendar("Europe/Berlin");
    const Repeat daily(Unit::day, 1, {}, {}, QStringLiteral("Daily"));
    // 02:30 on the spring-forward day becomes 03:00; the step after that is 02:30 again.
    const QDateTime before = berlin.make(2026, 3, 28, 2, 30);
    EXPECT_EQ(wall(berlin, Shorthand::nextOccurrence(before, daily, berlin)), "2026-03-29 03:00");
    // This week is only 167 hours long because the clocks go forward within it. Adding 168 hours
    // would give 10:00 instead of 09:00.
    EXPECT_EQ(wall(berlin, Shorthand::nextOccurrence(berlin.make(2026, 3, 27, 9, 0), Repeat(Unit::week, 1, {}, {}, {}), berlin)),
              "2026-04-03 09:00");

    // Weekday candidates: Friday 02:30 goes to Monday 30 March 02:30, not 03:00, even
    // though Sunday's 02:30 does not exist.
    const Repeat weekdays(Unit::weekdays, 1, {}, {}, QStringLiteral("Weekdays"));
    const QDateTime monday = Shorthand::nextOccurrence(berlin.make(2026, 3, 27, 2, 30), weekdays, berlin);
    EXPECT_EQ(wall(berlin, monday), "2026-03-30 02:30");

    const Calendar newYork = TestTime::calendar("America/New_York");
    // 01:30 happens twice on this night. The first pass is wanted, still four hours behind UTC,
    // and the check is made in UTC because the wall clock reads the same both times.
    const QDateTime fold = Shorthand::nextOccurrence(newYork.make(2026, 10, 31, 1, 30), daily, newYork);
    EXPECT_EQ(fold.toUTC().toString(Qt::ISODate), "2026-11-01T05:30:00Z");

    // A month step into a gap (Santiago's clocks skip midnight on 8 September 2024) resolves to
    // 01:00; the day of the month is set on that resolved step and keeps its time.
    const Calendar santiago = TestTime::calendar("America/Santiago");
    const Repeat onThe31st(Unit::month, 1, {}, 31, QStringLiteral("Monthly on the 31st"));
    // One month on is midnight on 8 September, inside the gap; September has no 31st, so the day
    // then settles on 30.
    const QDateTime after = santiago.make(2024, 8, 8, 0, 0);
    EXPECT_EQ(wall(santiago, Shorthand::nextOccurrence(after, onThe31st, santiago)), "2024-09-30 01:00");
    EXPECT_EQ(wall(santiago, Shorthand::nextOccurrence(after, Repeat(Unit::month, 1, {}, {}, {}), santiago)),
              "2024-09-08 01:00");
    // Landing outside the gap keeps the time asked for.
    EXPECT_EQ(wall(santiago, Shorthand::nextOccurrence(santiago.make(2024, 8, 9, 0, 0), onThe31st, santiago)),
              "2024-09-30 00:00");
}

TEST(Roll, movesPastThePastInstant)
{
    const Calendar cal = TestTime::calendar();
    const QDateTime now = TestTime::worked(cal);
    const Repeat daily(Unit::day, 1, {}, {}, QStringLiteral("Daily"));

    // One step reaches 11 March at 10:00, which is still before 14:00 that day, so a second is
    // needed. In the next case a single step to 15:00 is enough.
    EXPECT_EQ(wall(cal, Shorthand::roll(cal.make(2026, 3, 10, 10, 0), now, daily, cal)), "2026-03-12 10:00");
    EXPECT_EQ(wall(cal, Shorthand::roll(cal.make(2026, 3, 10, 15, 0), now, daily, cal)), "2026-03-11 15:00");
    // One second past the instant already counts as later, so the date comes back without a step.
    const QDateTime later = cal.make(2026, 3, 11, 14, 0, 1);
    EXPECT_EQ(Shorthand::roll(later, now, daily, cal), later);
    // Equal to past is not later.
    EXPECT_EQ(wall(cal, Shorthand::roll(now, now, daily, cal)), "2026-03-12 14:00");

    // At most 5000 steps.
    const QDateTime longAgo = cal.addDays(now, -6000);
    // Starting 6000 days back, the limit is reached 1000 days short of the instant. A rolled date
    // can therefore still lie in the past.
    EXPECT_EQ(Shorthand::roll(longAgo, now, daily, cal), cal.addDays(longAgo, 5000));

    // A hand-made rule that does not move forward gives past + 1 day.
    Repeat stuck(Unit::day, 1, {}, {}, {});
    // Set after construction because the constructor would have raised it to 1.
    stuck.every = 0;
    // The fallback counts from the past instant, not from the date, so the result has 14:00 and
    // the date's own 09:00 is gone.
    EXPECT_EQ(wall(cal, Shorthand::roll(cal.make(2026, 3, 1, 9, 0), now, stuck, cal)), "2026-03-12 14:00");
    stuck.every = -3;
    EXPECT_EQ(wall(cal, Shorthand::roll(cal.make(2026, 3, 1, 9, 0), now, stuck, cal)), "2026-03-12 14:00");
    // An unclamped day of month from storage stays inside the month.
    Repeat stored(Unit::month, 1, {}, {}, {});
    stored.dayOfMonth = 40;
    // The steps go to 28 February and then 31 March, as 40 is cut to the length of each month.
    EXPECT_EQ(wall(cal, Shorthand::roll(cal.make(2026, 1, 31, 9, 0), now, stored, cal)), "2026-03-31 09:00");
    stored.dayOfMonth = 0;
    // Zero acts as day 1: 1 February and 1 March are both before the instant, so 1 April is the
    // answer.
    EXPECT_EQ(wall(cal, Shorthand::roll(cal.make(2026, 1, 31, 9, 0), now, stored, cal)), "2026-04-01 09:00");
    // A stored count of months in the billions (found by fuzzing; it took seconds a step) is no date.
    for (const std::optional<int> day : {std::optional<int>(), std::optional<int>(15)}) {
        // Both ends of int are tried, with and without a day of the month. The step gives an
        // invalid date, and roll then falls back to one day after the instant, as it does for a
        // rule that stands still.
        for (const int every : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
            Repeat huge(Unit::month, 1, {}, day, {});
            huge.every = every;
            EXPECT_FALSE(Shorthand::nextOccurrence(now, huge, cal).isValid()) << every;
            EXPECT_EQ(wall(cal, Shorthand::roll(cal.make(2026, 3, 1, 9, 0), now, huge, cal)), "2026-03-12 14:00");
        }
    }
}

} // namespace
