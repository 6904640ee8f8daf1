/*
 * Checks how a plan's rows and calendar events merge into one ordered timeline, and the figures
 * worked out from the same data: clashes, the summary, free time and overrun. The fixture fixes
 * one calendar and day, and its helpers build rows, events and instants on that day so that they
 * compare directly. For the timeline tests, layout flattens the result into one string, so order,
 * gaps and the now marker are checked together. The remaining tests call the DayPlan functions
 * directly with a chosen current time.
 */
#include "Calendar.h"
#include "DayPlan.h"
#include "DayPlanRows.h"
#include "StoreJson.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

using DayPlan::Event;
using DayPlan::Row;
using DayPlanRows::Spec;

class DayPlanTimeline : public ::testing::Test {
protected:
    const Calendar cal = TestTime::calendar("Europe/London", "en_GB");
    const QDate day{2026, 3, 11};

    // A default QDate is invalid and stands for the fixture's day.
    QDateTime at(const char* clock, QDate on = {}) const
    {
        return cal.make(on.isValid() ? on : day, QTime::fromString(QString::fromLatin1(clock), QStringLiteral("H:mm")));
    }

    // The title doubles as the id, which is why rowKeys can expect "event-abc".
    Event event(const char* title, const char* start, const char* end, bool allDay = false) const
    {
        return Event{QString::fromLatin1(title), QString::fromLatin1(title), at(start), at(end), allDay, 0x3366FF};
    }

    QList<CheckItem> plan(std::initializer_list<Spec> specs) const { return DayPlanRows::rows(cal, day, specs); }

    // Items by their text, events by title, "gap H:mm N" and "now".
    QString layout(const QList<CheckItem>& rows, const QList<Event>& events, const QDateTime& now,
                   QDate shown = {}) const
    {
        QStringList out;
        // Only the plan's day changes with shown; the rows and events keep their own dates.
        // Passing a day other than now's takes the now marker out of the layout.
        const QDateTime planDay = cal.make(shown.isValid() ? shown : day, QTime(12, 0));
        for (const Row& row : DayPlan::timeline(rows, events, planDay, now, cal)) {
            // An item row carries just an index, so it must be looked up in the same list that was
            // given to timeline.
            if (const auto* item = std::get_if<Row::Item>(&row.value))
                out.append(rows[item->index].text);
            else if (const auto* e = std::get_if<Event>(&row.value))
                out.append(QStringLiteral("E:") + e->title);
            else if (const auto* gap = std::get_if<Row::Gap>(&row.value))
                out.append(QStringLiteral("gap %1 %2").arg(DayPlanRows::clock(cal, gap->start)).arg(gap->minutes));
            else
                out.append(QStringLiteral("now"));
        }
        return out.join(QStringLiteral(" | "));
    }
};

TEST_F(DayPlanTimeline, placesNowBeforeTheFirstLaterBlockOnThePlansDayOnly)
{
    // Without a timed block there is no now marker, whether the plan is empty or merely untimed.
    EXPECT_EQ(layout({}, {}, at("8:00")), "");
    EXPECT_EQ(layout(plan({{"A"}, {"a1", 1}, {"B"}}), {}, at("8:00")), "A | a1 | B");

    const auto one = plan({{"A", 0, "9:00", 60}, {"a1", 1}});
    EXPECT_EQ(layout(one, {}, at("8:00")), "now | A | a1");
    EXPECT_EQ(layout(one, {}, at("10:30")), "A | a1 | now");
    // A block starting at now is not later than now.
    EXPECT_EQ(layout(one, {}, at("9:00")), "A | a1 | now");
    EXPECT_EQ(layout(one, {}, at("8:00"), day.addDays(1)), "A | a1");
}

TEST_F(DayPlanTimeline, showsGapsOfAtLeastAQuarterHourAndNeverPastTime)
{
    // A ends at 10:00, so B at 10:15 leaves exactly 15 minutes and shows a gap, while 10:14 leaves
    // 14 and shows none. The free time before the first block is not a gap.
    EXPECT_EQ(layout(plan({{"A", 0, "9:00", 60}, {"B", 0, "10:15", 45}}), {}, at("7:00")),
              "now | A | gap 10:00 15 | B");
    EXPECT_EQ(layout(plan({{"A", 0, "9:00", 60}, {"B", 0, "10:14", 46}}), {}, at("7:00")), "now | A | B");

    const auto two = plan({{"A", 0, "9:00", 60}, {"B", 0, "12:00", 60}});
    // The free stretch runs from 10:00 to 12:00 but is cut to begin at now, leaving 90 minutes. On
    // another day it keeps all 120, and at 11:50 the 10 minutes left are too few to show.
    EXPECT_EQ(layout(two, {}, at("10:30")), "A | now | gap 10:30 90 | B");
    EXPECT_EQ(layout(two, {}, at("10:30"), day.addDays(1)), "A | gap 10:00 120 | B");
    EXPECT_EQ(layout(two, {}, at("11:50")), "A | now | B");
    // A gap that ended before now is left out.
    EXPECT_EQ(layout(plan({{"A", 0, "9:00", 60}, {"B", 0, "10:30", 30}, {"C", 0, "12:00"}}), {}, at("11:50")),
              "A | B | now | C");
}

TEST_F(DayPlanTimeline, mergesEventsAndSubItemSpans)
{
    // Showing another day keeps the now marker and the cutting of gaps out of the first two
    // layouts. In the second, y1 stretches Y's block to 10:30 and x1 places X at 14:00, hence the
    // gap of 210 minutes.
    const QDate other = day.addDays(1);
    // The event covers the item block's end; 10 minutes before the next block is no gap.
    EXPECT_EQ(layout(plan({{"A", 0, "9:00", 60}, {"C", 0, "11:10", 20}}), {event("Sync", "9:30", "11:00")}, at("7:00"),
                     other),
              "A | E:Sync | C");
    // An untimed top-level row is placed by its sub-item; a sub-item stretches its block.
    EXPECT_EQ(layout(plan({{"X"}, {"x1", 1, "14:00", 30}, {"Y", 0, "9:00", 30}, {"y1", 1, "9:30", 60}}), {},
                     at("7:00"), other),
              "Y | y1 | gap 10:30 210 | X | x1");
    // Items before events at the same start; all-day events nowhere; events sorted by start.
    EXPECT_EQ(layout(plan({{"A", 0, "9:00", 30}, {"U"}}),
                     {event("Late", "13:00", "14:00"), event("Holiday", "0:00", "0:00", true),
                      event("Standup", "9:00", "9:15")},
                     at("12:00")),
              "A | E:Standup | now | gap 12:00 60 | E:Late | U");
}

TEST_F(DayPlanTimeline, rowKeys)
{
    const auto rows = plan({{"A"}});
    const QString uuid = StoreJson::uuidText(rows[0].id);
    EXPECT_EQ(Row::item(0).key(rows), "item-" + uuid);
    EXPECT_EQ(uuid, uuid.toUpper());
    // Without the rows, or with an index beyond them as in the next check, the key falls back to
    // the index.
    EXPECT_EQ(Row::item(0).key(), "item-0");
    EXPECT_EQ(Row::item(3).key(rows), "item-3");
    EXPECT_EQ(Row::item(0).id(), "item-0");
    EXPECT_EQ(Row::event(event("abc", "9:00", "10:00")).key(rows), "event-abc");
    EXPECT_EQ(Row::now().key(rows), "now");
    // A gap is keyed by its start in epoch seconds, with a decimal even when whole. Its length is
    // left out, so a gap that grows from 30 to 45 minutes keeps its key.
    EXPECT_EQ(Row::gap(at("10:00"), 30).key(), "gap-1773223200.0");
    EXPECT_EQ(Row::gap(at("10:00").addMSecs(500), 30).key(), "gap-1773223200.5");
    EXPECT_EQ(Row::gap(at("10:00"), 30).key(), Row::gap(at("10:00"), 45).id());
}

TEST_F(DayPlanTimeline, clashNeedsARealOverlap)
{
    const auto rows = plan({{"call", 0, "9:00", 30}, {"ping", 0, "9:30"}, {"later"}});
    const Event touching = event("T", "9:30", "10:00");
    const Event inside = event("I", "9:15", "9:20");
    const Event before = event("B", "9:00", "9:30");
    const Event allDay = event("D", "0:00", "23:59", true);

    // The call ends at 9:30 just as the event starts, and touching ends do not overlap.
    EXPECT_EQ(DayPlan::clash(rows[0], {touching}), std::nullopt);
    // The all-day event is skipped, and the first overlap in list order is returned, though
    // "before" starts earlier.
    EXPECT_EQ(DayPlan::clash(rows[0], {allDay, touching, inside, before}), inside);
    // A row without a length counts as a single instant: it clashes with an event starting at 9:30
    // but not with one ending then. A row without a time clashes with nothing.
    EXPECT_EQ(DayPlan::clash(rows[1], {touching}), touching);
    EXPECT_EQ(DayPlan::clash(rows[1], {before, allDay}), std::nullopt);
    EXPECT_EQ(DayPlan::clash(rows[2], {allDay, touching}), std::nullopt);
}

TEST_F(DayPlanTimeline, summaryCountsLeftTimeAndFindsCurrentAndNext)
{
    EXPECT_EQ(DayPlan::summary({}, at("9:00")), DayPlan::Summary{});

    // b1 and D are the two done rows, and their minutes stay out of the sum. At 9:20 both A and a1
    // are running, and the sub-item is the current one.
    const auto rows = plan({{"A", 0, "9:00", 60},
                            {"a1", 1, "9:15", 30},
                            {"a2", 1, nullptr, 45},
                            {"B", 0, "10:00"},
                            {"b1", 1, nullptr, 30, true},
                            {"b2", 1, nullptr, 45},
                            {"C", 0, "11:00", 30},
                            {"D", 0, "11:00", 30, true},
                            {"E", 0, "11:00", 15}});
    // A counts its own 60; B, without a length, its open sub-item's 45.
    EXPECT_EQ(DayPlan::summary(rows, at("9:20")), (DayPlan::Summary{2, 9, 60 + 45 + 30 + 15, 1, 3}));
    // a1 ended at 9:45, so the current row falls back to A, which runs until 10:00.
    EXPECT_EQ(DayPlan::summary(rows, at("9:50")), (DayPlan::Summary{2, 9, 150, 0, 3}));
    // B has no length so is never current; equal starts go to the first open row.
    EXPECT_EQ(DayPlan::summary(rows, at("10:00")), (DayPlan::Summary{2, 9, 150, std::nullopt, 6}));
    // C and E both start now and the first is current. Nothing open starts later, so there is no
    // next row.
    EXPECT_EQ(DayPlan::summary(rows, at("11:00")), (DayPlan::Summary{2, 9, 150, 6, std::nullopt}));

    // Only the first of two top-level rows in progress is current.
    EXPECT_EQ(DayPlan::summary(plan({{"A", 0, "9:00", 60}, {"B", 0, "9:30", 60}}), at("9:45")).current, 0);
}

TEST_F(DayPlanTimeline, availableAndOverBy)
{
    const QList<Event> events{event("A", "16:30", "17:00"), event("B", "16:45", "17:15"),
                              event("Day", "0:00", "23:00", true), event("After", "18:00", "19:00")};
    // A and B overlap, so together they take 45 minutes, not 60, from the 120. The all-day event
    // takes nothing.
    EXPECT_EQ(DayPlan::available(events, at("16:00"), at("18:00")), 75);
    EXPECT_EQ(DayPlan::available(events, at("16:50"), at("17:05")), 0);
    // Events are clipped to the window: of its 90 minutes, B's tail takes 15 and the first half of
    // "After" takes 30.
    EXPECT_EQ(DayPlan::available(events, at("17:00"), at("18:30")), 45);
    EXPECT_EQ(DayPlan::available(events, at("18:00"), at("18:00")), 0);
    // A reversed window gives 0, not a negative number.
    EXPECT_EQ(DayPlan::available(events, at("18:00"), at("16:00")), 0);
    EXPECT_EQ(DayPlan::available({}, at("16:00"), at("16:00").addSecs(59)), 0);

    const QList<Event> meeting{event("M", "16:00", "17:00")};
    const auto over = plan({{"A", 0, nullptr, 90}, {"B", 0, nullptr, 60}, {"C", 0, nullptr, 300, true}});
    // The open rows need 150 minutes, as the done C does not count. The window holds 180 less the
    // meeting's 60, so the plan is 30 over. Half an hour more makes it fit exactly, which gives no
    // value, not 0.
    EXPECT_EQ(DayPlan::overBy(over, meeting, at("15:00"), at("18:00")), 30);
    EXPECT_EQ(DayPlan::overBy(over, meeting, at("15:00"), at("18:30")), std::nullopt);
    EXPECT_EQ(DayPlan::overBy(over, meeting, at("15:00"), at("18:31")), std::nullopt);
    EXPECT_EQ(DayPlan::overBy(plan({{"A"}}), meeting, at("17:59"), at("18:00")), std::nullopt);
}

TEST(DayPlanEvent, minutesRoundTowardZeroAndNeverGoNegative)
{
    const Calendar cal = TestTime::calendar();
    const QDateTime start = TestTime::worked(cal);
    EXPECT_EQ((Event{"e", "t", start, start.addSecs(90 * 60 + 59), false, 0}).minutes(), 90);
    // An end ten minutes before the start gives 0, not -10.
    EXPECT_EQ((Event{"e", "t", start, start.addSecs(-600), false, 0}).minutes(), 0);
}

} // namespace
