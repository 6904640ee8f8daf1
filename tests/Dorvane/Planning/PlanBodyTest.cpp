// A day plan in its sticky: the timeline of rows, meetings, gaps and the now line, the header's
// calendar switch, the summary lines, how a row looks while edited, ticked or in progress, and
// grabs of a full plan in light and dark (grabs/ under the build tree).

#include "PlanHarness.h"

#include "Model/StickyOps.h"
#include "UI/InkCheck.h"
#include "UI/SymbolLabel.h"
#include "UI/Theme.h"
#include "WidgetTestApp.h"

#include <QRegularExpression>

namespace {

using PlanBodyTest = PlanHarness;

// The plan of the grabs: a done standup, a report in progress with two timed parts, a review that
// clashes with a meeting, a free gap before the gym, and an untimed call.
QList<CheckItem> busyDay(PlanHarness& h)
{
    return {
        PlanHarness::row(QStringLiteral("standup"), h.at(9), 15, 0, true),
        PlanHarness::row(QStringLiteral("write report"), h.at(13, 30), 60),
        PlanHarness::row(QStringLiteral("outline"), std::nullopt, 20, 1),
        PlanHarness::row(QStringLiteral("draft"), std::nullopt, 25, 1, true),
        PlanHarness::row(QStringLiteral("review PR"), h.at(15), 45),
        PlanHarness::row(QStringLiteral("gym"), h.at(17), 60),
        PlanHarness::row(QStringLiteral("call the plumber about the kitchen tap"), std::nullopt, 120),
    };
}

void addMeetings(PlanHarness& h)
{
    h.store.stored << h.meeting(QStringLiteral("Team lunch"), h.at(12), 60, 0x10B981)
                   << h.meeting(QStringLiteral("Design sync"), h.at(15, 15), 30)
                   << h.meeting(QStringLiteral("Sam’s <b>birthday</b>"), h.calendar.startOfDay(h.at(0)), 24 * 60,
                                0xF59E0B, true);
}

TEST_F(PlanBodyTest, theTimelineLaysRowsAmongMeetingsWithGapsAndTheNowLine)
{
    addMeetings(*this);
    grant();
    addPlan(busyDay(*this));
    PlanBody* body = open();
    ASSERT_TRUE(body);
    const QList<CheckItem> items = sticky->items();
    const auto key = [&](int i) -> QString { return QStringLiteral("item-") + StoreJson::uuidText(items[i].id); };
    QStringList expected{key(0), QStringLiteral("event-Team lunch@"), key(1), key(2), key(3), QStringLiteral("now"),
                         QStringLiteral("gap-"), key(4), QStringLiteral("event-Design sync@"), QStringLiteral("gap-"),
                         key(5), key(6)};
    const QStringList keys = body->rowKeys();
    ASSERT_EQ(keys.size(), expected.size()) << keys.join(", ").toStdString();
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(keys[i].startsWith(expected[i])) << keys[i].toStdString();
    EXPECT_EQ(qobject_cast<PlanGapRow*>(body->rows()[6])->text(), "30m free") << "the report ends at 2:30";
    EXPECT_EQ(qobject_cast<PlanGapRow*>(body->rows()[9])->text(), "1h 15m free");
    EXPECT_EQ(body->rows()[5]->accessibleName(), "Now, 2:00 PM");

    ASSERT_EQ(body->allDayLabels().size(), 1);
    EXPECT_EQ(body->allDayLabels()[0]->text(), "Sam’s <b>birthday</b>") << "calendar text stays plain";
    EXPECT_EQ(body->allDayLabels()[0]->accessibleName(), "All day: Sam’s <b>birthday</b>");

    EXPECT_EQ(body->dayTitle()->text(), "Today · Wed, Mar 11");
    EXPECT_TRUE(body->calendarSwitch()->isHidden()) << "calendars are readable";
    EXPECT_EQ(body->nextLine()->text(), "Next 3p review PR · in 1h");
    EXPECT_EQ(body->overLine()->text(), "Over by 1h 15m before 6:00 PM");
    EXPECT_EQ(body->overLine()->toolTip(), PlanBody::overTip());

    // Rows: the report is in progress, the review clashes, the done standup never does.
    PlanItemRow* report = rowAt(*body, 1);
    EXPECT_TRUE(report->state().current);
    EXPECT_EQ(report->state().time, "1:30p");
    EXPECT_EQ(report->timerChip()->chip().text, "45m of 1h");
    EXPECT_FALSE(report->timerChip()->isHidden());
    EXPECT_EQ(rowAt(*body, 4)->clashLabel()->text(), "Clashes with Design sync");
    EXPECT_FALSE(rowAt(*body, 4)->clashLabel()->isHidden());
    EXPECT_EQ(rowAt(*body, 6)->state().time, QString());

    // The now line moves with the refresh; a meeting moved in the calendar moves its row.
    EXPECT_EQ(body->refreshInterval(), PlanBody::refreshMs);
    clock.set(at(15, 50));
    body->refresh();
    EXPECT_EQ(body->rowKeys().indexOf(QStringLiteral("now")), 7) << "after the meeting, before the gap";
    EXPECT_FALSE(rowAt(*body, 1)->state().current);
    store.stored.removeLast();
    feed.invalidate();
    EXPECT_TRUE(body->allDayLabels().isEmpty());
}

// A day of thousands of events makes a bounded number of rows, however many the calendar holds.
TEST_F(PlanBodyTest, aDayOfManyEventsShowsABoundedNumberOfRowsAndHowManyMore)
{
    struct Case {
        int timed;
        int allDay;
        int hidden;
    };
    const Case table[] = {
        {PlanBody::maxEventRows, PlanBody::maxAllDayRows, 0},
        {1000, 3, 1000 - PlanBody::maxEventRows},
        {10, 200, 200 - PlanBody::maxAllDayRows},
    };
    grant();
    addPlan({row(QStringLiteral("write report"), at(13, 30), 60)});
    PlanBody* body = open();
    ASSERT_TRUE(body);
    for (const Case& c : table) {
        store.stored.clear();
        for (int i = 0; i < c.timed; ++i)
            store.stored << meeting(QStringLiteral("Slot %1").arg(i), at(8).addSecs(i * 30), 15);
        for (int i = 0; i < c.allDay; ++i)
            store.stored << meeting(QStringLiteral("Holiday %1").arg(i), calendar.startOfDay(at(0)), 24 * 60, 0xF59E0B, true);
        feed.invalidate();
        body->refresh();
        const QStringList keys = body->rowKeys();
        EXPECT_EQ(keys.filter(QRegularExpression(QStringLiteral("^event-"))).size(), std::min(c.timed, int(PlanBody::maxEventRows)))
            << c.timed;
        EXPECT_EQ(body->allDayLabels().size(), std::min(c.allDay, int(PlanBody::maxAllDayRows))) << c.allDay;
        EXPECT_LE(keys.size(), PlanBody::maxEventRows * 2 + 4) << "events, the gaps between them, the item, now, more";
        if (c.hidden == 0) {
            EXPECT_FALSE(keys.contains(QStringLiteral("more-events")));
            continue;
        }
        ASSERT_EQ(keys.constLast(), QStringLiteral("more-events"));
        const auto* more = qobject_cast<SymbolLabel*>(body->rows().constLast());
        ASSERT_TRUE(more);
        EXPECT_EQ(more->text(), QStringLiteral("+%1 more").arg(c.hidden));
    }
}

TEST_F(PlanBodyTest, aFocusedRowHidesItsTimeChipClashAndHighlight)
{
    addMeetings(*this);
    grant();
    addPlan(busyDay(*this));
    PlanBody* body = open();
    ASSERT_TRUE(body);
    PlanItemRow* review = rowAt(*body, 4);
    focus(*body, 4);
    QApplication::processEvents();
    EXPECT_TRUE(review->editing());
    EXPECT_EQ(review->field()->text(), "15:00 review PR 45m") << "the editable line";
    EXPECT_TRUE(review->timerChip()->isHidden());
    EXPECT_TRUE(review->clashLabel()->isHidden());

    // Ticked rows never clash; the placeholder shows only on a plan's one empty top-level row.
    model.stickyOps().toggleItem(*sticky, 4);
    EXPECT_FALSE(review->state().clash);
    EXPECT_EQ(review->state().placeholder, QString());
    model.stickyOps().setItems(*sticky, {row(QString())}, QStringLiteral("Paste"));
    EXPECT_EQ(rowAt(*body, 0)->state().placeholder, "9:30 deep work 2h");
    model.stickyOps().setItems(*sticky, {row(QString(), std::nullopt, std::nullopt), row(QString())},
        QStringLiteral("Paste"));
    EXPECT_EQ(rowAt(*body, 0)->state().placeholder, QString());
}

TEST_F(PlanBodyTest, theCalendarSwitchAsksAndAsksAgainAfterARefusal)
{
    addPlan({row(QStringLiteral("write"))});
    PlanBody* body = open();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->rowKeys().size() == 1);
    QAbstractButton* button = body->calendarSwitch();
    ASSERT_FALSE(button->isHidden());
    EXPECT_EQ(button->accessibleName(), "Show meetings");
    EXPECT_EQ(button->toolTip(), PlanBody::showMeetingsTip());

    store.grants = false;
    button->click();
    QApplication::processEvents();
    EXPECT_EQ(store.requests, 1);
    EXPECT_EQ(button->accessibleName(), "Calendar off");
    EXPECT_EQ(button->toolTip(), PlanBody::calendarOffTip());

    // Our own consent is the only setting there is: the switch puts the question again.
    store.grants = true;
    store.stored << meeting(QStringLiteral("Design sync"), at(15, 15), 30);
    button->click();
    EXPECT_EQ(store.requests, 2);
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(body->rowKeys().size(), 3) << "the meeting and the now line joined the plan";

    model.prefs().setValue(QStringLiteral("planCalendar"), false);
    feed.invalidate();
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(body->rowKeys().size(), 1);
}

TEST_F(PlanBodyTest, grabsInLightAndDark)
{
    addMeetings(*this);
    grant();
    addPlan(busyDay(*this));
    model.withoutUndo([&] { sticky->setHeight(440); });
    for (bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        PlanBody* body = open();
        ASSERT_TRUE(body);
        QApplication::processEvents();
        saveGrab(panel->view()->grab(), dark ? QStringLiteral("plan-dark") : QStringLiteral("plan-light"));
    }
    // The report's line being edited: no time, chip or highlight beside it.
    PlanBody* body = open();
    ASSERT_TRUE(body);
    focus(*body, 1);
    QApplication::processEvents();
    saveGrab(panel->view()->grab(), QStringLiteral("plan-editing-dark"));
}

} // namespace
