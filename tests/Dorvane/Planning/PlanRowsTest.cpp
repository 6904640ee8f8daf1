// The texts of a day plan's rows and summary lines, as pure functions of the plan, the events,
// the time and the calendar.

#include "Planning/PlanBody.h"
#include "Planning/PlanRows.h"
#include "TestTime.h"

#include <gtest/gtest.h>

namespace {

// Used throughout with a London zone and en_US texts. The dates built on it fall between 10 and 16
// March 2026, before summer time starts on the 29th, so clock differences equal elapsed time.
const Calendar us = TestTime::calendar("Europe/London", "en_US");

// The day comes before the second in the parameters: at(9, 0, 11, 40) is 9:00:40 on the 11th, a
// Wednesday.
QDateTime at(int hour, int minute = 0, int day = 11, int second = 0)
{
    return us.make(2026, 3, day, hour, minute, second);
}

// Each row gets an id of its own, so two rows with the same text stay separate items. Indent 0 is
// a top row; a deeper row belongs to the shallower one above it.
CheckItem row(const QString& text, std::optional<QDateTime> start = std::nullopt, std::optional<int> minutes = std::nullopt,
              int indent = 0, bool done = false)
{
    CheckItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.at = std::move(start);
    item.minutes = minutes;
    item.indent = indent;
    item.done = done;
    return item;
}

TEST(PlanRows, compactTimeDropsWholeHoursAndShortensTheDayPeriod)
{
    // The 24-hour calendar keeps its zeros: nine o'clock stays "09:00" here, where the US one
    // shortens it to "9a".
    const Calendar german = TestTime::calendar("Europe/Berlin", "de_DE");
    const struct {
        const Calendar& calendar;
        QDateTime date;
        const char* text;
    } cases[] = {
        {us, at(9), "9a"},
        {us, at(9, 30), "9:30a"},
        {us, at(12), "12p"},
        {us, at(15, 5), "3:05p"},
        {german, german.make(2026, 3, 11, 14, 30), "14:30"},
        {german, german.make(2026, 3, 11, 9, 0), "09:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanBody::compactTime(c.date, c.calendar), QString::fromUtf8(c.text)) << c.text;
}

TEST(PlanRows, timerChipOffersTheRowsOwnLengthElseItsSubItems)
{
    // The chip's number is the length the timer would run: the row's own length if it has one,
    // else the sum of its sub-items. The flag is set when the sum exceeds the own length, as 40 +
    // 30 = 70 does against 60. An own length of 0 counts as a length and gives "0m"; no length
    // anywhere gives no chip.
    const struct {
        std::optional<int> own;
        QList<int> subs;
        std::optional<PlanRows::Chip> chip;
    } cases[] = {
        {std::nullopt, {}, std::nullopt},
        {60, {}, PlanRows::Chip{"1h", 60, false}},
        {60, {20, 25}, PlanRows::Chip{"45m of 1h", 60, false}},
        {60, {40, 30}, PlanRows::Chip{"1h 10m of 1h", 60, true}},
        {std::nullopt, {20, 25}, PlanRows::Chip{"45m", 45, false}},
        {0, {}, PlanRows::Chip{"0m", 0, false}},
    };
    for (const auto& c : cases) {
        // The parent sits at index 0 and the parts follow at indent 1, which is what makes them
        // its sub-items.
        QList<CheckItem> items{row(QStringLiteral("report"), at(9), c.own)};
        for (int minutes : c.subs)
            items << row(QStringLiteral("part"), std::nullopt, minutes, 1);
        EXPECT_EQ(PlanRows::chip(items, 0), c.chip) << (c.chip ? c.chip->text.toStdString() : "none");
    }
    // The tooltip is built from the chip's 60 minutes, not from the 45 its text begins with.
    EXPECT_EQ(PlanRows::chipTooltip({"45m of 1h", 60, false}), "Start a 1h timer");

    // A sub-item without a length has no chip, even with sub-items of its own.
    const QList<CheckItem> nested{row(QStringLiteral("a")), row(QStringLiteral("b"), std::nullopt, std::nullopt, 1),
                                  row(QStringLiteral("c"), std::nullopt, 20, 2)};
    EXPECT_EQ(PlanRows::chip(nested, 1), std::nullopt);
    EXPECT_EQ(PlanRows::chip(nested, 3), std::nullopt) << "an index past the list";
}

TEST(PlanRows, readOutTexts)
{
    EXPECT_EQ(PlanRows::itemLabel(row(QStringLiteral("deep work"), at(9, 30), 120), us),
              "9:30 AM, deep work, 2 hours, not done");
    // "Empty item" stands in for a missing text, and an absent time or length leaves no stray
    // comma behind.
    EXPECT_EQ(PlanRows::itemLabel(row(QString(), std::nullopt, std::nullopt, 0, true), us), "Empty item, done");

    DayPlan::Event event{QStringLiteral("e"), QStringLiteral("Standup"), at(9), at(9, 0, 11, 40), false, 0};
    EXPECT_EQ(PlanRows::eventSubtitle(event, us), "9:00 AM–9:00 AM · 0m") << "40 seconds is 0 minutes";
    event.end = at(10, 15);
    EXPECT_EQ(PlanRows::eventSubtitle(event, us), "9:00 AM–10:15 AM · 1h 15m");
    // The spoken label says "to" instead of the dash and leaves out the duration.
    EXPECT_EQ(PlanRows::eventLabel(event, us), "Calendar: Standup, 9:00 AM to 10:15 AM");
}

TEST(PlanBodyTexts, dayTitleNamesTodayTomorrowAndYesterday)
{
    const QDateTime now = at(14);
    // Days are compared by the calendar, not by elapsed hours: midnight of the 12th is just ten
    // hours after now and still reads as tomorrow.
    EXPECT_EQ(PlanBody::dayTitleText(us.startOfDay(at(0)), now, us), "Today · Wed, Mar 11");
    EXPECT_EQ(PlanBody::dayTitleText(us.startOfDay(at(0, 0, 12)), now, us), "Tomorrow · Thu, Mar 12");
    EXPECT_EQ(PlanBody::dayTitleText(us.startOfDay(at(0, 0, 10)), now, us), "Yesterday · Tue, Mar 10");
    EXPECT_EQ(PlanBody::dayTitleText(us.startOfDay(at(0, 0, 16)), now, us), "Mon, Mar 16");
}

TEST(PlanBodyTexts, nextLineSaysHowSoonUnderTwoHours)
{
    // The wait is rounded up to whole minutes and named when it is below 120. From 14:00:30 to
    // 15:00 style waits aside, 30 seconds to go gives "in 1m", 15:59 gives 119 minutes, and 16:00
    // gives exactly 120 and no suffix.
    const QDateTime now = at(14);
    const struct {
        QDateTime start;
        const char* text;
    } cases[] = {
        {at(14, 0, 11, 30), "Next 2p review · in 1m"},
        {at(15, 59), "Next 3:59p review · in 1h 59m"},
        {at(16), "Next 4p review"},
        {at(14, 45), "Next 2:45p review · in 45m"},
    };
    for (const auto& c : cases) {
        const QList<CheckItem> items{row(QStringLiteral("review"), c.start, 30)};
        EXPECT_EQ(PlanBody::nextText(items, now, us), QString::fromUtf8(c.text)) << c.text;
    }
    // A fraction of a second counts before rounding up.
    const QList<CheckItem> nineOFive{row(QStringLiteral("review"), at(9, 5), 30)};
    // From 9:00:59.5 to 9:05 is 4 minutes and half a second, which rounds up to 5; dropping the
    // half second from that wait would give 4.
    EXPECT_EQ(PlanBody::nextText(nineOFive, at(9, 0, 11, 59).addMSecs(500), us), "Next 9:05a review · in 5m");
    // 119 minutes and a half round up to 120: no suffix.
    EXPECT_EQ(PlanBody::nextText(nineOFive, at(7, 5).addMSecs(500), us), "Next 9:05a review");
    EXPECT_EQ(PlanBody::nextText(nineOFive, at(7, 6), us), "Next 9:05a review · in 1h 59m");
    // A row whose start has passed and, below, a row already done are both passed over, so there
    // is no line at all.
    EXPECT_EQ(PlanBody::nextText({row(QStringLiteral("review"), at(13), 30)}, now, us), std::nullopt);
    EXPECT_EQ(PlanBody::nextText({row(QStringLiteral("review"), at(15), 30, 0, true)}, now, us), std::nullopt);
}

TEST(PlanBodyTexts, overLineWeighsWhatIsLeftAgainstFreeTimeBeforeTheWorkdayEnds)
{
    // Eight hours planned; a one-hour meeting at 13:00; the working day ends at 16:00.
    const QList<CheckItem> items{row(QStringLiteral("a"), std::nullopt, 240), row(QStringLiteral("b"), std::nullopt, 240)};
    // The meeting and the end of work both move with `day`, while `now` stays as given, so the
    // same plan can be weighed for today, tomorrow and yesterday.
    const auto over = [&](const QDateTime& now, int day) {
        const QList<DayPlan::Event> events{{QStringLiteral("m"), QStringLiteral("Sync"), at(13, 0, day), at(14, 0, day), false, 0}};
        return PlanBody::overText(items, events, us.startOfDay(at(0, 0, day)), now, at(16, 0, day), us);
    };
    // From 8:00 to 16:00 is 8 hours, less the one-hour meeting leaves 7; 8 planned hours are 1 too
    // many.
    EXPECT_EQ(over(at(7, 30), 11), "Over by 1h before 4:00 PM") << "free time counts from 08:00, not 07:30";
    // At 14:00 the meeting is over and 2 hours remain, so 8 - 2 = 6 hours do not fit.
    EXPECT_EQ(over(at(14), 11), "Over by 6h before 4:00 PM");
    EXPECT_EQ(over(at(16), 11), std::nullopt) << "at the end of the working day";
    // The clock's 14:00 on the 11th plays no part in the sum for the 12th: its whole 8 hours less
    // the meeting are free, 7 again.
    EXPECT_EQ(over(at(14), 12), "Over by 1h before 4:00 PM") << "tomorrow, measured from its 08:00";
    EXPECT_EQ(over(at(14), 10), std::nullopt) << "yesterday";
    EXPECT_EQ(PlanBody::overText({row(QStringLiteral("a"), std::nullopt, 60)}, {}, us.startOfDay(at(0)), at(14), at(16), us),
              std::nullopt)
        << "it fits";
}

} // namespace
