/*
 * Checks how a line of a day plan becomes text, start and length, and how a plan row is written
 * back as such a line. The parse table fixes the guesses made for times without a marker, and the
 * round-trip test then requires the writer to add a marker wherever those guesses would go wrong.
 * Further tests cover clock changes, duration texts, sorting by time and the sum of subtask
 * lengths. Rows are built from short specs and, for sorting, compared as one line of text.
 */
#include "Calendar.h"
#include "DayPlan.h"
#include "DayPlanRows.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

using DayPlanRows::describe;
using DayPlanRows::Spec;

struct ParseCase {
    // Also becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    const char* line;
    const char* text;
    const char* start; // "H:mm" on the plan's day, or nullptr
    // Empty when the line gives no usable length; a length of zero counts as none.
    std::optional<int> minutes;
};

class DayPlanParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DayPlanParse, matchesTable)
{
    const ParseCase& c = GetParam();
    const Calendar cal = TestTime::calendar("Europe/London", "en_GB");
    // Supplies the date for the parsed times; its own time of day does not show up in the results.
    const QDateTime day = TestTime::worked(cal);
    const DayPlan::Parsed parsed = DayPlan::parseItem(QString::fromUtf8(c.line), day, cal);

    EXPECT_EQ(parsed.text, QString::fromUtf8(c.text));
    EXPECT_EQ(parsed.minutes, c.minutes);
    if (c.start) {
        ASSERT_TRUE(parsed.start);
        // A start has to stay on the plan's day, even for a range that ends after midnight.
        EXPECT_EQ(cal.dateOf(*parsed.start), cal.dateOf(day));
        EXPECT_EQ(DayPlanRows::clock(cal, parsed.start), c.start);
        // The clock text shows hours and minutes, so leftover seconds need a check of their own.
        EXPECT_EQ(cal.timeOf(*parsed.start).second(), 0);
    } else {
        EXPECT_FALSE(parsed.start) << DayPlanRows::clock(cal, parsed.start).toStdString();
    }
}

// A marker on a range's end is lent to its start if the order allows: 8-9pm starts at 20:00, but
// 11-1pm at 11:00, as 23:00 would lie after 13:00. An end not after its start moves on, so 9pm-1
// lasts 240 minutes and 9-9 lasts 720. Without a marker 3:15 means 15:15, while 7:00 stays in the
// morning. An explicit length beats the range: 9-10 with 45m gives 45, and with 0h none.
const ParseCase kParseCases[] = {
    // Times at the start of the line only.
    {"timeTextHours", "9:30 deep work 2h", "deep work", "9:30", 120},
    {"atPrefix", "at 9:30 standup", "standup", "9:30", {}},
    {"upperCase", "AT 9:30 Standup", "Standup", "9:30", {}},
    {"timeNotAtStart", "lunch at noon", "lunch at noon", nullptr, {}},
    {"bareNumber", "9 deep work", "9 deep work", nullptr, {}},
    {"bareNumberCalls", "3 calls", "3 calls", nullptr, {}},
    {"marker", "9a deep work", "deep work", "9:00", {}},
    {"spacedDottedMarker", "9 p.m. call", "call", "21:00", {}},
    // Any white space may stand before the marker; it is trimmed away before the letter is read.
    {"lineBreakBeforeMarker", "3\nam x", "x", "3:00", {}},
    {"noBreakSpaceBeforeMarker", "3\u00a0pm x", "x", "15:00", {}},
    {"dotSeparator", "9.30 call", "call", "9:30", {}},
    {"afternoonHour", "3:15 call", "call", "15:15", {}},
    {"earlyMorningMarker", "6:30a run", "run", "6:30", {}},
    {"sevenIsMorning", "7:00 gym", "gym", "7:00", {}},
    {"midnight", "12a wake", "wake", "0:00", {}},
    {"twelvePm", "12p lunch", "lunch", "12:00", {}},
    {"noon", "noon lunch", "lunch", "12:00", {}},
    {"hourTooLarge", "25:00 x", "25:00 x", nullptr, {}},
    {"minuteTooLarge", "9:75 x", "9:75 x", nullptr, {}},
    {"onlyTime", "9:00 \u2014", "", "9:00", {}},
    {"dashFirst", "\u2014 9:00", "9:00", nullptr, {}},
    // Ranges.
    {"range", "9-10:30 standup", "standup", "9:00", 90},
    {"rangeEnDash", "9\u201310:30 standup", "standup", "9:00", 90},
    {"rangeTo", "9 to 10:30 standup", "standup", "9:00", 90},
    {"startMarkerRange", "11am-1 lunch", "lunch", "11:00", 120},
    {"borrowAm", "9-11am x", "x", "9:00", 120},
    {"borrowPm", "8-9pm x", "x", "20:00", 60},
    {"borrowOpposite", "11-1pm x", "x", "11:00", 120},
    {"overNoon", "11-1 x", "x", "11:00", 120},
    {"pastMidnight", "9pm-1 x", "x", "21:00", 240},
    {"startMovedBack", "6-8 x", "x", "6:00", 120},
    {"sameHour", "9-9 x", "x", "9:00", 720},
    {"noonRange", "noon-1:30 x", "x", "12:00", 90},
    {"rangeToNoon", "11-noon x", "x", "11:00", 60},
    {"endWithUnitIsLength", "9:30 - 2h review", "review", "9:30", 120},
    {"explicitLengthWins", "9-10 call 45m", "call", "9:00", 45},
    // Lengths.
    {"decimalHours", "plan 1.5h", "plan", nullptr, 90},
    {"hoursDigits", "plan 1h30", "plan", nullptr, 90},
    {"hoursAndMinutes", "plan 1h 30m", "plan", nullptr, 90},
    {"spelledUnits", "plan 1 hr 30 min", "plan", nullptr, 90},
    {"hoursWord", "plan 2 hours", "plan", nullptr, 120},
    {"quarterHour", "plan 0.25h", "plan", nullptr, 15},
    {"minutes", "review 45m", "review", nullptr, 45},
    {"minutesSpaced", "review 90 min", "review", nullptr, 90},
    {"minutesWord", "review 20 minutes", "review", nullptr, 20},
    {"zeroMinutes", "review 0m", "review", nullptr, {}},
    {"zeroHoursIgnoresRange", "9-10 call 0h", "call", "9:00", {}},
    {"timerToken", "call ~25m", "call ~25m", nullptr, {}},
    {"relativeToken", "sprint +2h", "sprint +2h", nullptr, {}},
    {"decimalMinutes", "dose 1.45m", "dose 1.45m", nullptr, {}},
    // An hour count above a day or too large for a number is no length and stays in the text.
    {"hugeHours", "x 99999999999999999999h", "x 99999999999999999999h", nullptr, {}},
    {"hoursAboveDay", "9-10 x 25h", "x 25h", "9:00", {}},
    {"hoursAboveDayWithMinutes", "x 25h 30m", "x 25h 30m", nullptr, {}},
    {"wholeDay", "x 24h", "x", nullptr, 1440},
    // Text clean-up.
    {"innerWhitespace", "  call \t\t mom  \u00b7 ", "call mom", nullptr, {}},
};

// Names the cases after their first field, so a failure shows which kind of line broke rather than
// an index.
INSTANTIATE_TEST_SUITE_P(Cases, DayPlanParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DayPlan, parseResolvesDaylightSavingLikeTheCalendar)
{
    const Calendar london = TestTime::calendar("Europe/London", "en_GB");
    // 1:30 does not exist on 29 March 2026: the next valid time.
    const auto spring = DayPlan::parseItem(QStringLiteral("1:30a x"), london.make(2026, 3, 29, 12, 0), london);
    ASSERT_TRUE(spring.start);
    // Clocks jump from 1:00 to 2:00 that morning, so the missing 1:30 becomes 2:00 and not 2:30.
    EXPECT_EQ(*spring.start, london.make(2026, 3, 29, 2, 0));
    EXPECT_EQ(london.local(*spring.start).offsetFromUtc(), 3600);
    // 1:30 occurs twice on 25 October 2026: the first.
    const auto autumn = DayPlan::parseItem(QStringLiteral("1:30a x"), london.make(2026, 10, 25, 12, 0), london);
    ASSERT_TRUE(autumn.start);
    // An offset of 3600 seconds is summer time, which marks the earlier of the two 1:30s; the
    // later one has offset 0.
    EXPECT_EQ(london.local(*autumn.start).offsetFromUtc(), 3600);
    EXPECT_EQ(london.timeOf(*autumn.start), QTime(1, 30));
}

TEST(DayPlan, rawWritesTheEditableLine)
{
    const Calendar cal = TestTime::calendar("Europe/London", "en_US");
    const QDate day(2026, 3, 11);
    // A spec lists text, indent, start and minutes; what is left out stays unset.
    const auto plan = DayPlanRows::rows(cal, day,
                                        {Spec{"run", 0, "6:30", 45}, Spec{"read", 0, nullptr, 90}, Spec{"", 0, "9:05"},
                                         Spec{"", 0, "14:00", 60}, Spec{"late", 0, "0:15"}, Spec{""}});
    // The a is needed because a bare early hour is read as afternoon, as 3:15 is in the table
    // above. 9:05 and 0:15 read back correctly without it.
    EXPECT_EQ(DayPlan::raw(plan[0], cal), "6:30a run 45m");
    // Written without a space inside the length, unlike the display form "1h 30m".
    EXPECT_EQ(DayPlan::raw(plan[1], cal), "read 1h30m");
    EXPECT_EQ(DayPlan::raw(plan[2], cal), "9:05");
    EXPECT_EQ(DayPlan::raw(plan[3], cal), "14:00 1h");
    EXPECT_EQ(DayPlan::raw(plan[4], cal), "0:15 late");
    // A row without text, start and length gives an empty line, with no stray spaces.
    EXPECT_EQ(DayPlan::raw(plan[5], cal), "");
}

// Writing a row and parsing the result has to return the same text, start and length at all 24
// hours. Changing the marker rule in either the writer or the parser without the other breaks
// this.
TEST(DayPlan, rawReadsBackForEveryHour)
{
    for (const char* zone : {"Europe/London", "America/New_York"}) {
        const Calendar cal = TestTime::calendar(zone, "en_US");
        const QDateTime day = cal.make(2026, 3, 11, 12, 0);
        for (int hour = 0; hour < 24; ++hour) {
            // Covers the full hour, a minute that needs a leading zero and the last minute of the
            // hour.
            for (int minute : {0, 5, 59}) {
                const CheckItem row{QUuid::createUuid(), QStringLiteral("deep work"), false, 0,
                                    cal.make(2026, 3, 11, hour, minute), 90};
                const QString line = DayPlan::raw(row, cal);
                const DayPlan::Parsed parsed = DayPlan::parseItem(line, day, cal);
                EXPECT_EQ(parsed, (DayPlan::Parsed{row.text, row.at, row.minutes})) << zone << " " << line.toStdString();
            }
        }
    }
}

TEST(DayPlan, durationsInShortAndSpokenForm)
{
    // Zero still prints a unit, and a part that is zero is otherwise dropped. For negative values
    // both parts carry the sign: -90 splits into -1 hour and -30 minutes.
    const std::pair<int, const char*> shortForms[] = {{0, "0m"},         {45, "45m"},     {59, "59m"},
                                                      {60, "1h"},        {61, "1h 1m"},   {90, "1h 30m"},
                                                      {125, "2h 5m"},    {-59, "-59m"},   {-90, "-1h -30m"}};
    for (const auto& [minutes, text] : shortForms)
        EXPECT_EQ(DayPlan::duration(minutes), text) << minutes;

    // Singular and plural are chosen for each part on its own: 121 gives "2 hours 1 minute".
    const std::pair<int, const char*> spokenForms[] = {{0, "0 minutes"},         {1, "1 minute"},
                                                       {60, "1 hour"},           {120, "2 hours"},
                                                       {90, "1 hour 30 minutes"}, {121, "2 hours 1 minute"},
                                                       {125, "2 hours 5 minutes"}};
    for (const auto& [minutes, text] : spokenForms)
        EXPECT_EQ(DayPlan::spokenDuration(minutes), text) << minutes;
}

// Sorting moves top-level rows together with what is indented below them. In the first case A has
// no time but counts as 8:00 through a1, so it lands between D at 7:00 and B at 9:00, and A itself
// is not given a time. In the third case a1 keeps its own 11:00 although b1 below it is at 8:00,
// so a2 at 10:00 goes first.
TEST(DayPlan, sortedOrdersGroupsAndSubgroupsByTime)
{
    const Calendar cal = TestTime::calendar();
    const QDate day(2026, 3, 11);
    // The description joins the rows as text@time^indent, leaving out a missing time and an indent
    // of 0, so one string shows order, times and nesting.
    const auto sortedText = [&](std::initializer_list<Spec> specs) {
        return describe(cal, DayPlan::sorted(DayPlanRows::rows(cal, day, specs)));
    };

    // A group without its own time takes its earliest sub-item's; untimed groups go last.
    EXPECT_EQ(sortedText({{"A"}, {"a1", 1, "8:00"}, {"B", 0, "9:00"}, {"C"}, {"D", 0, "7:00"}}),
              "D@7:00 A a1@8:00^1 B@9:00 C");
    // Timed subgroups trade places; the untimed one keeps its slot.
    EXPECT_EQ(sortedText({{"A", 0, "10:00"}, {"a1", 1, "11:00"}, {"a2", 1}, {"a3", 1, "10:30"}}),
              "A@10:00 a3@10:30^1 a2^1 a1@11:00^1");
    // Deeper rows travel with their subgroup and keep their own order.
    EXPECT_EQ(sortedText({{"A"}, {"a1", 1, "11:00"}, {"b2", 2, "9:00"}, {"b1", 2, "8:00"}, {"a2", 1, "10:00"}}),
              "A a2@10:00^1 a1@11:00^1 b2@9:00^2 b1@8:00^2");
    // Equal keys keep their order; leading indented rows form the first group.
    EXPECT_EQ(sortedText({{"x", 1, "12:00"}, {"y", 1, "11:00"}, {"B", 0, "9:00"}, {"C", 0, "9:00"}}),
              "B@9:00 C@9:00 x@12:00^1 y@11:00^1");
    EXPECT_TRUE(DayPlan::sorted({}).isEmpty());
}

TEST(DayPlan, subtaskMinutesSumsDescendantsOnly)
{
    const Calendar cal = TestTime::calendar();
    const QDate day(2026, 3, 11);
    const auto plan = DayPlanRows::rows(cal, day,
                                        {{"A", 0, nullptr, 60},
                                         {"a1", 1, nullptr, 30, true},
                                         {"a2", 1},
                                         {"a21", 2, nullptr, 15},
                                         {"B", 0, nullptr, 20},
                                         {"b1", 1},
                                         {"C"}});
    // 30 from a1 plus 15 from a21 is 45. A's own 60 is left out, and a2 has no length to add.
    EXPECT_EQ(DayPlan::subtaskMinutes(plan, 0), 45);
    EXPECT_EQ(DayPlan::subtaskMinutes(plan, 2), 15);
    // B has a subtask, but without a length, so the sum is absent rather than 0 and B's own 20
    // does not step in. C has no subtasks and gives the same.
    EXPECT_EQ(DayPlan::subtaskMinutes(plan, 4), std::nullopt);
    EXPECT_EQ(DayPlan::subtaskMinutes(plan, 6), std::nullopt);
}

} // namespace
