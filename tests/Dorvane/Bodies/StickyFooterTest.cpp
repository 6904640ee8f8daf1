// The chips along a sticky's bottom edge: when the footer shows at all, how often it refreshes,
// which chips show in which order, and the chips it hands the time to.

#include "Bodies/SketchFooter.h"
#include "Bodies/StickyBodies.h"
#include "Bodies/StickyFooter.h"
#include "Desk/StickyPanel.h"
#include "Model/NoteOps.h"
#include "Model/ReminderOps.h"
#include "Model/StickyOps.h"
#include "NotesHarness.h"
#include "UI/AccessibilityOptions.h"
#include "UI/InkToolbar.h"
#include "UI/MinuteTick.h"
#include "UI/StickyChips.h"
#include "UI/StickyView.h"
#include "UI/Theme.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds stickies with add, puts a StickyFooter on them and checks whether the footer shows, how
// often it refreshes, when its chips next change and in which order they stand. Time comes from a
// fixed clock that starts at 14:00 UTC, so due times and timers are written as offsets from now
// and a test moves time by setting the clock. A footer picks up a changed sticky once the event
// loop has run, which is why tests call processEvents between a change and its check.
class StickyFooterTest : public ::testing::Test {
protected:
    StickyFooterTest() { StickyBodyFactory::setShared(&bodies); }
    ~StickyFooterTest() override { StickyBodyFactory::setShared(nullptr); }

    // The context owns the sticky and the caller gets a reference to it. fill runs after the
    // insert but before the changes are processed and the model reloaded, so a footer made from
    // the result finds the fields already set.
    Sticky& add(StickyKind kind, const std::function<void(Sticky&)>& fill = {})
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(kind, PaperColor::peach));
        if (fill)
            fill(*sticky);
        model.context().processPendingChanges();
        model.reload();
        return *sticky;
    }
    // Keeps the order of shownChips, so comparing the list checks order as well as presence. Ink,
    // reminder and timer chips get a fixed word by type; the rest answer with their accessible
    // name, such as #ideas.
    static QStringList names(const StickyFooter& footer)
    {
        QStringList out;
        for (QWidget* chip : footer.shownChips()) {
            if (qobject_cast<const SketchInkDots*>(chip))
                out << QStringLiteral("ink");
            else if (qobject_cast<const ReminderChip*>(chip))
                out << QStringLiteral("reminder");
            else if (qobject_cast<const TimerChip*>(chip))
                out << QStringLiteral("timer");
            else
                out << chip->accessibleName();
        }
        return out;
    }

    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC);
    // Declared after now, which it takes as its start, and before the harness, so the model is
    // already built under the fixed time.
    Clock::Fixed clock{now};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    StickyBodies bodies{model};
};

TEST_F(StickyFooterTest, showsOnlyWhenSomethingApplies)
{
    struct Case {
        const char* name;
        StickyKind kind;
        std::function<void(Sticky&)> fill;
        bool shows;
    };
    // The level rows mark the edge: a banner level by itself gives no chip, while a level that
    // stays does. Lists, sketches and linked stickies show a footer with no field filled in.
    const Case cases[] = {
        {"a plain text sticky", StickyKind::text, {}, false},
        {"a banner level alone", StickyKind::text, [](Sticky& s) { s.setLevelRaw(rawValue(AlertLevel::banner)); }, false},
        {"a level that stays", StickyKind::text, [](Sticky& s) { s.setLevelRaw(rawValue(AlertLevel::stays)); }, true},
        {"a due time", StickyKind::text, [&](Sticky& s) { s.setDue(now.addDays(3)); }, true},
        {"a timer", StickyKind::text, [](Sticky& s) { s.setTimerTotal(300); }, true},
        {"a meeting link", StickyKind::text, [](Sticky& s) { s.setMeetURL(QStringLiteral("https://meet.example")); }, true},
        {"a tag", StickyKind::text, [](Sticky& s) { s.setTag(QStringLiteral("work")); }, true},
        {"any list", StickyKind::list, {}, true},
        {"any sketch", StickyKind::draw, {}, true},
        {"any linked sticky", StickyKind::linked, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sticky& s = add(c.kind, c.fill);
        EXPECT_EQ(StickyFooter::hasChips(s), c.shows);
        StickyFooter footer(model, s.uuid());
        EXPECT_EQ(footer.shows(), c.shows);
        EXPECT_EQ(footer.heightForWidth(236) > 0, c.shows) << "no empty strip";
    }
    Sticky& flagged = add(StickyKind::text, [](Sticky& s) { s.setLevelRaw(rawValue(AlertLevel::stays)); });
    StickyFooter footer(model, flagged.uuid());
    // A staying level without a due time still gets a reminder chip, marked levelOnly and carrying
    // the flagged text.
    EXPECT_EQ(names(footer), QStringList{"reminder"});
    EXPECT_TRUE(footer.reminderChip()->current().levelOnly);
    EXPECT_EQ(footer.reminderChip()->current().chip.text, ReminderChip::flaggedText);
    Sticky& empty = add(StickyKind::list, [](Sticky& s) { s.setItems({}); });
    StickyFooter list(model, empty.uuid());
    EXPECT_EQ(list.progressChip()->look().text, QStringLiteral("0/0"));
}

TEST_F(StickyFooterTest, refreshesEverySecondOnlyNearTheDueTimeOrWhileATimerRuns)
{
    struct Case {
        const char* name;
        std::function<void(Sticky&)> fill;
        int interval;
    };
    // The rows put the change of pace between 59 and 61 minutes before the due time, and between
    // 30 minutes and 2 hours after it. A timer asks for the fast rate while it has an end; with
    // just a remainder set it is paused.
    const Case cases[] = {
        {"due in 59 minutes", [&](Sticky& s) { s.setDue(now.addSecs(59 * 60)); }, StickyFooter::fastMs},
        {"due in 61 minutes", [&](Sticky& s) { s.setDue(now.addSecs(61 * 60)); }, StickyFooter::slowMs},
        {"30 minutes overdue", [&](Sticky& s) { s.setDue(now.addSecs(-30 * 60)); }, StickyFooter::fastMs},
        {"2 hours overdue", [&](Sticky& s) { s.setDue(now.addSecs(-2 * 3600)); }, StickyFooter::slowMs},
        {"a running timer", [&](Sticky& s) { s.setTimerTotal(600); s.setTimerEnd(now.addSecs(600)); },
         StickyFooter::fastMs},
        // Nothing shown moves with the time: still the slow refresh.
        {"a paused timer", [](Sticky& s) { s.setTimerTotal(600); s.setTimerLeft(300); }, StickyFooter::slowMs},
        {"a tag", [](Sticky& s) { s.setTag(QStringLiteral("home")); }, StickyFooter::slowMs},
        // No chips: no footer and no refresh.
        {"nothing", [](Sticky&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sticky& s = add(StickyKind::text, c.fill);
        StickyFooter footer(model, s.uuid());
        EXPECT_EQ(footer.refreshInterval(), c.interval);
    }

    // The schedule follows a change of the sticky, not the passing of time.
    Sticky& s = add(StickyKind::text, [&](Sticky& s) { s.setDue(now.addSecs(61 * 60)); });
    StickyFooter footer(model, s.uuid());
    // Five minutes on, 56 minutes remain, which lies within the fast range. Asking for chips at
    // the new time must not reschedule; the timer started next does, because it changes the
    // sticky.
    clock.set(now.addSecs(5 * 60));
    footer.chips(Clock::now());
    EXPECT_EQ(footer.refreshInterval(), StickyFooter::slowMs);
    model.reminderOps().startTimer(s, 5);
    QApplication::processEvents();
    EXPECT_EQ(footer.refreshInterval(), StickyFooter::fastMs);
    EXPECT_EQ(names(footer), (QStringList{"reminder", "timer"}));
}

TEST_F(StickyFooterTest, aRunningTimerMovesWithTheClockOnTheFootersOwnTick)
{
    Sticky& s = add(StickyKind::text, [&](Sticky& s) { s.setTimerTotal(600); s.setTimerEnd(now.addSecs(600)); });
    StickyFooter footer(model, s.uuid());
    // value(0) yields null for an empty list and qobject_cast passes null through, so a missing
    // chip fails the assertion and does not crash.
    const auto* chip = qobject_cast<const TimerChip*>(footer.shownChips().value(0));
    ASSERT_NE(chip, nullptr);
    const TimerChip::Look before = chip->current();
    // 65 seconds into a 600 second timer leaves 535. The sticky itself is untouched, so the change
    // has to come from the footer's own tick, which is given up to five fast intervals of real
    // time.
    clock.set(now.addSecs(65));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chip->current() != before; }, StickyFooter::fastMs * 5));
    EXPECT_EQ(chip->current(), TimerChip::look(s, now.addSecs(65)));
}

// The footer wakes at the first whole second at or after its chips' next change: the chips
// there differ from now's, and a second earlier they were still now's.
TEST_F(StickyFooterTest, wakesOnlyForTheNextChangeOfItsCountdownOrMinutesAhead)
{
    struct Case {
        const char* name;
        std::function<void(Sticky&)> fill;
        std::optional<QDateTime> next;
    };
    // Minutes are rounded up: with 10 minutes left the chip holds until 9 remain, 60 seconds on,
    // and with 90 seconds left until 60 remain, 30 seconds on. A change between seconds waits for
    // the next whole one, so 30.5 becomes 31. In the 61 minute row the chip is still the same with
    // exactly 60 minutes left and changes just below that, at 61 seconds.
    const Case cases[] = {
        {"a timer on a whole second", [&](Sticky& s) { s.setTimerTotal(600); s.setTimerEnd(now.addSecs(600)); },
         now.addSecs(1)},
        {"a timer between seconds", [&](Sticky& s) { s.setTimerTotal(600); s.setTimerEnd(now.addMSecs(600'500)); },
         now.addSecs(1)},
        {"due in 10 minutes", [&](Sticky& s) { s.setDue(now.addSecs(600)); }, now.addSecs(60)},
        {"due in 90 seconds", [&](Sticky& s) { s.setDue(now.addSecs(90)); }, now.addSecs(30)},
        {"due in 30.5 seconds", [&](Sticky& s) { s.setDue(now.addMSecs(30'500)); }, now.addSecs(31)},
        {"due in 61 minutes", [&](Sticky& s) { s.setDue(now.addSecs(61 * 60)); }, now.addSecs(61)},
        // Only midnight changes these: the minute tick is enough.
        {"30 minutes overdue", [&](Sticky& s) { s.setDue(now.addSecs(-30 * 60)); }, std::nullopt},
        {"a paused timer", [](Sticky& s) { s.setTimerTotal(600); s.setTimerLeft(300); }, std::nullopt},
        {"a tag", [](Sticky& s) { s.setTag(QStringLiteral("home")); }, std::nullopt},
    };
    const auto shown = [this](const Sticky& s, const QDateTime& at) {
        return std::make_pair(ReminderChip::look(s, at, model.calendar()), TimerChip::look(s, at));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sticky& s = add(StickyKind::text, c.fill);
        const std::optional<QDateTime> next = StickyFooter::nextChange(s, now);
        EXPECT_EQ(next, c.next);
        if (!next)
            continue;
        EXPECT_NE(shown(s, *next), shown(s, now));
        if (next->addSecs(-1) > now) {
            EXPECT_EQ(shown(s, next->addSecs(-1)), shown(s, now));
        }
    }
}

TEST(MinuteTickDelay, reachesTheNextWholeMinute)
{
    const QDateTime minute(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC);
    // The delay is what is left of 60,000 ms. On the minute itself it is a whole minute and not
    // zero, which would fire again at once.
    for (const auto& [ms, delay] : {std::pair{0, 60'000}, {1, 59'999}, {30'000, 30'000}, {59'999, 1}})
        EXPECT_EQ(MinuteTick::delay(minute.addMSecs(ms)), delay) << ms;
}

TEST_F(StickyFooterTest, chipsComeInTheirOrderWithTheInkToolsLast)
{
    // The fields are filled in a different order from the one expected, so the order of the chips
    // must come from the footer.
    Sticky& sketch = add(StickyKind::draw, [&](Sticky& s) {
        s.setTag(QStringLiteral("ideas"));
        s.setMeetURL(QStringLiteral("https://meet.example/abc"));
        s.setTimerTotal(1500);
        s.setDue(now.addDays(1));
    });
    StickyFooter footer(model, sketch.uuid());
    EXPECT_EQ(names(footer), (QStringList{"reminder", "timer", "Join", "#ideas", "ink"}));
    EXPECT_EQ(footer.joinChip()->toolTip(), QStringLiteral("Join the meeting"));

    Note* note = model.noteOps().newNote(QStringLiteral("Plan"), std::nullopt, {todo(QStringLiteral("a"))}, false);
    Sticky& linked = add(StickyKind::linked, [&](Sticky& s) { s.setNoteUUID(note->uuid()); });
    StickyFooter open(model, linked.uuid());
    EXPECT_EQ(names(open), QStringList{"Open"});
    open.openChip()->click();
    EXPECT_EQ(model.selectedNote(), note->uuid());

    // A day plan shows the planned time still to do beside its progress.
    CheckItem timed;
    timed.id = QUuid::createUuid();
    timed.text = QStringLiteral("Write");
    timed.at = now.addSecs(3600);
    // 90 minutes on one undone item read as 1h 30m left on the chip and in full words in its
    // accessible name, which is what names returns.
    timed.minutes = 90;
    Sticky& plan = add(StickyKind::list, [&](Sticky& s) {
        s.setItems({timed});
        s.setPlanDay(now);
    });
    StickyFooter planned(model, plan.uuid());
    EXPECT_EQ(names(planned), (QStringList{"0/1", "1 hour 30 minutes planned still to do"}));
    EXPECT_EQ(planned.hourglassChip()->look().text, QStringLiteral("1h 30m left"));
    EXPECT_EQ(planned.refreshInterval(), StickyFooter::slowMs);
}

TEST_F(StickyFooterTest, theInkToolsFollowARecolouredSketch)
{
    Sticky& sketch = add(StickyKind::draw);
    StickyFooter footer(model, sketch.uuid());
    ASSERT_TRUE(footer.inkDots());
    const QColor mint = inkColor(PaperColor::mint).resolve(Theme::appearanceOf(&footer));
    // add makes peach stickies; had the tint been mint already, the check after the recolouring
    // would prove nothing.
    ASSERT_NE(footer.inkDots()->toolbar()->palette()->tint, mint);
    model.stickyOps().setColor(sketch, PaperColor::mint);
    QApplication::processEvents();
    EXPECT_EQ(footer.inkDots()->toolbar()->palette()->tint, mint);
}

TEST_F(StickyFooterTest, theFooterMakesRoomOnThePaperAndWrapsALongTag)
{
    // This option is shared by the whole process, so the last line of the test turns it off again.
    AccessibilityOptions::shared().setReduceMotion(true);
    Sticky& s = add(StickyKind::text, [&](Sticky& s) {
        s.setFloat(false);
        s.setDue(now.addSecs(20 * 60));
        s.setTimerTotal(600);
        s.setTimerEnd(now.addSecs(125));
        s.setTag(QStringLiteral("a-very-long-tag-that-will-never-fit-on-one-footer-row"));
    });
    StickyPanel panel(model, s, QRect(100, 100, 236, 160));
    panel.show();
    StickyPaper* paper = panel.view()->paper();
    auto* footer = qobject_cast<StickyFooter*>(paper->footer());
    ASSERT_TRUE(footer);
    QApplication::processEvents();
    EXPECT_EQ(footer->height(), footer->heightForWidth(paper->width()));
    // QRect::bottom() is the last row inside the rectangle, so one more is the row where the
    // footer begins: no gap and no overlap.
    EXPECT_EQ(paper->body()->geometry().bottom() + 1, footer->y());
    EXPECT_LE(footer->tagChip()->width(), paper->width() - 2 * StickyFooter::sideInset) << "shortened to the row";
    EXPECT_GT(footer->tagChip()->y(), footer->timerChip()->y()) << "on a row of its own";
    EXPECT_EQ(footer->timerChip()->current().text, QStringLiteral("2:05"));
    saveGrab(paper->grab(), QStringLiteral("footer-light"));

    // The due time, the timer and the tag each give a chip, so all three have to go before the
    // footer can. shows() is already false while the paper may still hold the old space, hence the
    // wait on the height.
    model.reminderOps().removeReminder(s);
    model.reminderOps().removeTimer(s);
    model.withoutUndo([&] { s.setTag(std::nullopt); });
    QApplication::processEvents();
    EXPECT_FALSE(footer->shows());
    // The paper lays itself out again when the event loop comes round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return footer->height() == 0; }, 2000));
    EXPECT_EQ(paper->body()->geometry().bottom() + 1, paper->height()) << "the body takes the room back";
    AccessibilityOptions::shared().setReduceMotion(false);
}

} // namespace
