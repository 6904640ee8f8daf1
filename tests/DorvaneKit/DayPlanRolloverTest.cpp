/*
 * Checks three jobs of the day plan: moving unfinished rows to a later day, deciding which rows
 * still have to ring, and turning a typed line into a plan. Rows are built from compact specs by
 * DayPlanRows::rows and mostly read back through describe, so one string shows text, time, length,
 * indent and done mark. That string leaves out dates, ids and alert flags, which therefore get
 * their own checks. The current time is passed in as an argument throughout. The rang flag has
 * three states, and the alert tests depend on calls that change it in place.
 */
#include "Calendar.h"
#include "DayPlan.h"
#include "DayPlanRows.h"
#include "TestTime.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using DayPlanRows::describe;
using DayPlanRows::Spec;

// Seeds the set with the old ids and then adds each new one as it passes, so a single lookup
// catches both an id taken over from before and a duplicate within rows. An empty list passes, so
// callers check the contents separately.
bool allFreshIds(const QList<CheckItem>& rows, const QList<CheckItem>& before = {})
{
    QSet<QUuid> seen;
    for (const CheckItem& row : before)
        seen.insert(row.id);
    for (const CheckItem& row : rows) {
        if (row.id.isNull() || seen.contains(row.id))
            return false;
        seen.insert(row.id);
    }
    return true;
}

TEST(DayPlanRollover, movesOpenGroupsAsFreshCopiesAndKeepsDoneGroups)
{
    const Calendar cal = TestTime::calendar("Europe/London", "en_GB");
    const QDate day(2026, 3, 11);
    // The top-level row decides for its whole group. A is open, so a1 moves along although it is
    // done, and keeps its mark; B is done, so b1 stays although it is open.
    auto rows = DayPlanRows::rows(cal, day,
                                  {{"A", 0, "9:00", 30},
                                   {"a1", 1, "9:15", 15, true},
                                   {"B", 0, nullptr, {}, true},
                                   {"b1", 1, "10:00"},
                                   {"C", 0, nullptr, 45}});
    // One flag is true and the other false, so the loop at the end proves that moving clears both
    // states.
    rows[0].rang = true;
    rows[4].rang = false;

    const DayPlan::Rolled rolled = DayPlan::rollover(rows, cal.make(2026, 3, 12, 18, 0), cal);
    EXPECT_EQ(rolled.kept, (QList<CheckItem>{rows[2], rows[3]}));
    EXPECT_EQ(describe(cal, rolled.moved), "A@9:00/30m a1@9:15/15m^1x C/45m");
    // Fatal on purpose, because moved[0] is read next.
    ASSERT_EQ(rolled.moved.size(), 3);
    // The target is the day of the passed time, while the clock time is the row's own: 9:00 stays
    // 9:00 even though it is already 18:00 on the new day.
    EXPECT_EQ(cal.dateOf(*rolled.moved[0].at), QDate(2026, 3, 12));
    EXPECT_TRUE(allFreshIds(rolled.moved, rows));
    for (const CheckItem& row : rolled.moved)
        EXPECT_EQ(row.rang, std::nullopt);

    EXPECT_EQ(DayPlan::rollover({}, cal.make(2026, 3, 12, 18, 0), cal), DayPlan::Rolled{});
}

TEST(DayPlanRollover, indentedRowsBeforeAnyTopLevelRowGoOneByOne)
{
    const Calendar cal = TestTime::calendar();
    // x, y and z have no top-level row above them, so each goes by its own done mark. From A on
    // the group rule holds again, and the open a1 stays with the done A.
    const auto rows = DayPlanRows::rows(cal, QDate(2026, 3, 11),
                                        {{"x", 1}, {"y", 2, nullptr, {}, true}, {"z", 1}, {"A", 0, nullptr, {}, true},
                                         {"a1", 1}});
    const DayPlan::Rolled rolled = DayPlan::rollover(rows, cal.make(2026, 3, 12), cal);
    EXPECT_EQ(describe(cal, rolled.kept), "y^2x Ax a1^1");
    EXPECT_EQ(describe(cal, rolled.moved), "x^1 z^1");
}

TEST(DayPlanRollover, keepsTheWallClockTimeAcrossDaylightSaving)
{
    // London springs forward on 29 March 2026 at 1:00 and falls back on 25 October at 2:00.
    const Calendar cal = TestTime::calendar("Europe/London", "en_GB");
    const auto spring = DayPlanRows::rows(cal, QDate(2026, 3, 28), {{"work", 0, "14:30", 60}, {"early", 0, "1:30"}});
    const auto moved = DayPlan::rollover(spring, cal.make(2026, 3, 29, 20, 0), cal).moved;
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(*moved[0].at, cal.make(2026, 3, 29, 14, 30));
    // From 14:30 GMT to 14:30 BST is 23 hours. Adding 24 hours to the instant would land on 15:30.
    EXPECT_EQ(moved[0].at->toSecsSinceEpoch() - spring[0].at->toSecsSinceEpoch(), 23 * 3600);
    // 1:30 does not exist that day: the next valid time.
    EXPECT_EQ(cal.local(*moved[1].at).toString(QStringLiteral("yyyy-MM-dd HH:mm t")), "2026-03-29 02:00 BST");

    const auto autumn = DayPlanRows::rows(cal, QDate(2026, 10, 24), {{"early", 0, "1:30"}});
    // The zone abbreviation printed by "t" is what tells the two 1:30s apart: BST for the first,
    // GMT for the second.
    const auto back = DayPlan::rollover(autumn, cal.make(2026, 10, 25, 9, 0), cal).moved;
    ASSERT_EQ(back.size(), 1);
    // 1:30 occurs twice: the first.
    EXPECT_EQ(cal.local(*back[0].at).toString(QStringLiteral("yyyy-MM-dd HH:mm t")), "2026-10-25 01:30 BST");
}

class DayPlanAlerts : public ::testing::Test {
protected:
    const Calendar cal = TestTime::calendar("Europe/London", "en_US");
    const QDate day{2026, 3, 11};

    QDateTime at(int hour, int minute, int second = 0) const { return cal.make(day, QTime(hour, minute, second)); }
    // Lists the flags in row order, keeping an empty flag distinct from false.
    QList<std::optional<bool>> rang(const QList<CheckItem>& rows) const
    {
        QList<std::optional<bool>> out;
        for (const CheckItem& row : rows)
            out.append(row.rang);
        return out;
    }
};

TEST_F(DayPlanAlerts, dueRingsEachOpenRowOnceAtItsStart)
{
    auto rows = DayPlanRows::rows(cal, day,
                                  {{"open", 0, "9:00"}, {"done", 0, "9:00", {}, true}, {"rung", 0, "8:00"},
                                   {"armed", 0, "8:30"}, {"later", 0, "9:05"}, {"untimed"}});
    rows[2].rang = true;
    rows[3].rang = false;

    // The call also sets rang to true on the rows it returns, so the order of these checks
    // matters: asking again at 9:00 gives nothing. An empty or false flag can ring, even late, as
    // "armed" does 30 minutes after its start.
    EXPECT_EQ(DayPlan::due(rows, at(9, 0)), (QList<QUuid>{rows[0].id, rows[3].id}));
    EXPECT_EQ(rang(rows), (QList<std::optional<bool>>{true, std::nullopt, true, true, std::nullopt, std::nullopt}));
    EXPECT_TRUE(DayPlan::due(rows, at(9, 0)).isEmpty());
    EXPECT_EQ(DayPlan::due(rows, at(9, 5)), QList<QUuid>{rows[4].id});
}

TEST_F(DayPlanAlerts, settlingSilencesPastStarts)
{
    auto launch = DayPlanRows::rows(cal, day,
                                    {{"stale", 0, "8:59"}, {"recent", 0, "8:59"}, {"edge", 0, "8:59"},
                                     {"done", 0, "7:00", {}, true}, {"future", 0, "10:00"}, {"untimed"}});
    // Specs hold whole minutes only, so starts with seconds are set afterwards.
    launch[1].at = at(8, 59, 45);
    launch[2].at = at(8, 59, 30); // exactly 60 seconds before now
    // Now is 9:00:30. "stale" began 90 seconds ago and is silenced, while 45 and exactly 60
    // seconds are recent enough to ring in the due call below.
    DayPlan::settleAtLaunch(launch, at(9, 0, 30));
    EXPECT_EQ(rang(launch), (QList<std::optional<bool>>{true, std::nullopt, std::nullopt, true, std::nullopt,
                                                        std::nullopt}));
    EXPECT_EQ(DayPlan::due(launch, at(9, 0, 30)), (QList<QUuid>{launch[1].id, launch[2].id}));

    auto added = DayPlanRows::rows(cal, day,
                                   {{"past", 0, "11:00"}, {"done", 0, "11:00", {}, true}, {"now", 0, "12:00"},
                                    {"future", 0, "13:00"}, {"untimed"}});
    added[3].rang = false;
    // New rows get no such grace: one starting exactly now is silenced too. The future row's false
    // is left alone.
    DayPlan::settleNew(added, at(12, 0));
    EXPECT_EQ(rang(added), (QList<std::optional<bool>>{true, true, true, false, std::nullopt}));
}

TEST_F(DayPlanAlerts, rearmFollowsTheNewTime)
{
    CheckItem row{QUuid::createUuid(), QStringLiteral("x"), false, 0, at(8, 0)};
    row.rang = true;
    row.at = at(15, 0);
    // A later time sets false, which lets a row that has rung ring again; a passed time sets true,
    // which keeps it quiet; no time clears the flag.
    DayPlan::rearm(row, at(12, 0));
    EXPECT_EQ(row.rang, false);
    row.at = at(11, 0);
    DayPlan::rearm(row, at(12, 0));
    EXPECT_EQ(row.rang, true);
    row.at.reset();
    DayPlan::rearm(row, at(12, 0));
    EXPECT_EQ(row.rang, std::nullopt);
}

struct CaptureCase {
    const char* name;
    const char* text;
    int dayOffset;     // from now's day
    const char* rows;  // described rows, or nullptr for no plan
};

class DayPlanCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(DayPlanCapture, matchesTable)
{
    const CaptureCase& c = GetParam();
    const Calendar cal = TestTime::calendar("Europe/London", "en_US");
    const QDateTime now = TestTime::worked(cal);
    const auto captured = DayPlan::capture(QString::fromUtf8(c.text), now, cal);
    // A null table entry expects no plan at all, and returning here keeps the checks below from
    // reading an empty optional.
    if (!c.rows) {
        EXPECT_FALSE(captured);
        return;
    }
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->day, cal.startOfDay(cal.dateOf(now).addDays(c.dayOffset)));
    EXPECT_EQ(describe(cal, captured->items), QString::fromUtf8(c.rows));
    EXPECT_TRUE(allFreshIds(captured->items));
    for (const CheckItem& row : captured->items) {
        EXPECT_FALSE(row.done);
        EXPECT_EQ(row.rang, std::nullopt);
        if (row.at) {
            EXPECT_EQ(cal.dateOf(*row.at), cal.dateOf(captured->day));
        }
    }
}

// Commas and semicolons split rows, except inside brackets, and a bracket closing a part holds its
// sub-rows. Only the outer pair counts, so "b (c, d)" stays one sub-row. "10-12" gives 10:00 and
// 120 minutes, but a lone "11" remains text, which is why "11 review" sorts after the timed mail,
// with its sub-row following it.
const CaptureCase kCaptureCases[] = {
    {"wholePlan", "today: 9:30 standup 15m, 10-12 deep work (outline, slides 45m); lunch at noon", 0,
     "standup@9:30/15m deep work@10:00/120m outline^1 slides/45m^1 lunch at noon"},
    {"tmr", "TMR: gym", 1, "gym"},
    {"bareNumberIsNoTime", "tomorrow: 9 gym", 1, "9 gym"},
    {"planWord", "  Plan : x", 0, "x"},
    {"sortedByTime", "today: 11 review (prep 20m), 9:00 mail", 0, "mail@9:00 11 review prep/20m^1"},
    {"onlyTime", "today: 9:00", 0, "@9:00"},
    {"subPartWithoutText", "today: review (9:00)", 0, "review"},
    {"notEndingWithBracket", "today: call (mom) later", 0, "call (mom) later"},
    {"nestedBrackets", "today: a (b (c, d), e)", 0, "a b (c, d)^1 e^1"},
    {"strayClosingBracket", "today: a), b", 0, "a) b"},
    {"emptyRows", "plan:", 0, nullptr},
    {"onlySeparators", "plan: , ;", 0, nullptr},
    {"wordMustEnd", "todays: x", 0, nullptr},
    {"wordMustStart", "note today: x", 0, nullptr},
    {"emptyHead", "today: (a, b)", 0, nullptr},
    {"secondLine", "today: a\nb", 0, nullptr},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DayPlanCapture, ::testing::ValuesIn(kCaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DayPlanCaptureDay, tomorrowAcrossDaylightSaving)
{
    const Calendar cal = TestTime::calendar("Europe/London", "en_GB");
    const auto captured = DayPlan::capture(QStringLiteral("tmr: 9:00 run"), cal.make(2026, 3, 28, 14, 0), cal);
    ASSERT_TRUE(captured);
    // The plan's day starts at midnight GMT but 9:00 is in BST, only 8 hours later, so the time
    // cannot be found by adding nine hours to the start.
    EXPECT_EQ(captured->day, cal.make(2026, 3, 29, 0, 0));
    ASSERT_EQ(captured->items.size(), 1);
    EXPECT_EQ(cal.local(*captured->items[0].at).toString(QStringLiteral("yyyy-MM-dd HH:mm t")), "2026-03-29 09:00 BST");
}

} // namespace
