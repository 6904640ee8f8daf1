// The footer's chips read the sticky and the time they are handed: the reminder's look, symbol,
// tooltip and label by level and lateness, the timer's text, pie and hints, the late red, and the
// hover shade of chip buttons. Grabs are saved for a look (grabs/ under the build tree).

#include "Model/ReminderOps.h"
#include "UI/StickyChips.h"

#include "FakeModelServices.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "TestTime.h"
#include "UI/MenuAnchor.h"
#include "UI/Theme.h"
#include "WidgetTestApp.h"

#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Style = StickyChip::Style;

class StickyChipsTest : public ::testing::Test {
protected:
    Sticky& sticky()
    {
        auto* made = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        model.reload();
        return *made;
    }
    QString when(const QDateTime& due) const { return Shorthand::when(due, now, calendar, calendar.locale()); }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    QDateTime now = TestTime::worked(calendar); // Wednesday 14:00
    Clock::Fixed clock{now};
    ModelHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
};

TEST_F(StickyChipsTest, theReminderLooksByLevelAndLateness)
{
    struct Case {
        const char* name;
        std::optional<AlertLevel> level;
        QDateTime due;
        bool repeat;
        std::optional<qint64> early;
        QDateTime at;
        const char* symbol;
        Style style;
        QStringList tooltip;
    };
    const QDateTime tomorrow = now.addDays(1);
    const QDateTime later = now.addSecs(3 * 3600);
    const Repeat weekly(Repeat::Unit::week, 1, 3, std::nullopt, QStringLiteral("Weekly"));
    const Case cases[] = {
        {"banner tomorrow", AlertLevel::banner, tomorrow, false, std::nullopt, now, "bell", Style::plain,
         {"Banner", "click to snooze or change"}},
        {"no level reads as banner", std::nullopt, tomorrow, false, std::nullopt, now, "bell", Style::plain,
         {"Banner", "click to snooze or change"}},
        {"stays, weekly, early", AlertLevel::stays, later, true, 10, now, "bell.badge", Style::outlined,
         {"Stays until clicked", "Weekly", "warns 10m early", "click to snooze or change"}},
        {"a second late", AlertLevel::stays, later, true, 10, later.addSecs(1), "bell.badge", Style::late,
         {"Stays until clicked", "Weekly", "warns 10m early", "click to snooze or change"}},
        {"alarm ahead", AlertLevel::alarm, later, false, std::nullopt, now, "alarm", Style::alarm,
         {"Alarm · repeats every 5 min", "click to snooze or change"}},
        {"alarm overdue stays alarm", AlertLevel::alarm, later, false, std::nullopt, later.addSecs(60), "alarm",
         Style::alarm, {"Alarm · repeats every 5 min", "click to snooze or change"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sticky& s = sticky();
        s.setDue(c.due);
        s.setLevelRaw(c.level ? std::optional<qint64>(rawValue(*c.level)) : std::nullopt);
        if (c.repeat)
            s.setRepeatRule(weekly);
        s.setEarly(c.early);
        const ReminderChip::Look look = ReminderChip::look(s, c.at, calendar);
        EXPECT_TRUE(look.shown);
        EXPECT_FALSE(look.levelOnly);
        EXPECT_EQ(look.chip.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(look.chip.style, c.style);
        EXPECT_EQ(look.chip.text, Shorthand::when(c.due, c.at, calendar, calendar.locale()));
        EXPECT_EQ(look.repeats, c.repeat);
        EXPECT_EQ(look.tooltip, c.tooltip.join(QStringLiteral(" · ")));
        EXPECT_EQ(look.accessibleLabel,
                  QStringLiteral("Reminder ") + look.chip.text + QStringLiteral(", ") + c.tooltip.first());
    }

    // Without a time: a flag for a level that stays or rings, nothing for a banner.
    Sticky& flagged = sticky();
    flagged.setLevelRaw(rawValue(AlertLevel::alarm));
    const ReminderChip::Look flag = ReminderChip::look(flagged, now, calendar);
    EXPECT_TRUE(flag.shown && flag.levelOnly);
    EXPECT_EQ(flag.chip, (StickyChip::Look{QStringLiteral("flag"), ReminderChip::flaggedText, Style::outlined}));
    EXPECT_TRUE(flag.tooltip.isEmpty());
    Sticky& plain = sticky();
    plain.setLevelRaw(rawValue(AlertLevel::banner));
    EXPECT_FALSE(ReminderChip::look(plain, now, calendar).shown);
}

TEST_F(StickyChipsTest, theReminderChipOpensTheMenuOnlyWithATime)
{
    Sticky& s = sticky();
    s.setDue(now.addDays(1));
    ReminderChip chip(model, s.uuid(), inkColor(PaperColor::lemon));
    EXPECT_TRUE(chip.refresh(now));
    EXPECT_TRUE(chip.anchor()->isVisibleTo(&chip));
    EXPECT_EQ(chip.anchor()->accessibleName(), QStringLiteral("Reminder options"));
    EXPECT_EQ(chip.anchor()->toolTip(), QStringLiteral("Banner · click to snooze or change"));
    EXPECT_EQ(chip.sizeHint(), StickyChip::idealSize(chip.current().chip).toSize()) << "never compressed";

    model.withoutUndo([&] {
        s.setDue(std::nullopt);
        s.setLevelRaw(rawValue(AlertLevel::stays));
    });
    EXPECT_TRUE(chip.refresh(now));
    EXPECT_FALSE(chip.anchor()->isVisibleTo(&chip)) << "the flag is no menu";
}

TEST_F(StickyChipsTest, theTimerShowsTimeLeftAndWhatAClickDoes)
{
    struct Case {
        const char* name;
        double total;
        std::optional<qint64> endsIn; // seconds from now; none when stopped
        std::optional<double> left;
        bool rang;
        const char* text;
        double progress;
        bool dim;
        const char* tooltip;
        const char* label;
    };
    const Case cases[] = {
        {"running", 1500, 725, std::nullopt, false, "12:05", 725.0 / 1500, false, "Click to pause",
         "Timer, 12:05 left"},
        {"paused", 1500, std::nullopt, 725, false, "12:05", 725.0 / 1500, true, "Click to start", "Timer, 12:05 left"},
        {"just started", 5400, 5400, std::nullopt, false, "1:30:00", 1.0, false, "Click to pause",
         "Timer, 1:30:00 left"},
        {"ended, not yet rung", 60, -5, std::nullopt, false, "0:00", 0.0, false, "Click to pause", "Timer, 0:00 left"},
        {"rung", 1500, std::nullopt, std::nullopt, true, "Time’s up", 1.0, false, "Click to restart", "Timer done"},
        {"no total counts one second", 0, std::nullopt, std::nullopt, false, "0:01", 1.0, true, "Click to start",
         "Timer, 0:01 left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sticky& s = sticky();
        s.setTimerTotal(c.total);
        s.setTimerEnd(c.endsIn ? std::optional<QDateTime>(now.addSecs(*c.endsIn)) : std::nullopt);
        s.setTimerLeft(c.left);
        s.setTimerRang(c.rang);
        const TimerChip::Look look = TimerChip::look(s, now);
        EXPECT_EQ(look.text, QString::fromUtf8(c.text));
        EXPECT_NEAR(look.progress, c.progress, 1e-9);
        EXPECT_EQ(look.dim, c.dim);
        EXPECT_EQ(look.rang, c.rang);
        EXPECT_EQ(look.tooltip, QString::fromLatin1(c.tooltip));
        EXPECT_EQ(look.accessibleLabel, QString::fromLatin1(c.label));
    }
    EXPECT_EQ(ConicRing::clamped(1.7), 1.0);
    EXPECT_EQ(ConicRing::clamped(-0.2), 0.0);
}

TEST_F(StickyChipsTest, theTimerChipPausesResumesAndRestarts)
{
    Sticky& s = sticky();
    model.reminderOps().startTimer(s, 25);
    model.undoManager()->removeAllActions();
    TimerChip chip(model, s.uuid(), inkColor(PaperColor::lemon));
    chip.resize(chip.sizeHint());

    clock.set(now.addSecs(60));
    chip.click();
    EXPECT_FALSE(s.timerEnd());
    EXPECT_EQ(s.timerLeft(), 1440.0);
    chip.refresh(now.addSecs(90));
    EXPECT_EQ(chip.current().text, QStringLiteral("24:00")) << "a paused timer does not move";
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Click to start"));

    clock.set(now.addSecs(120));
    chip.click();
    EXPECT_EQ(s.timerEnd(), now.addSecs(120 + 1440));
    EXPECT_FALSE(model.undoManager()->canUndo()) << "pausing and resuming are no undo steps";

    model.withoutUndo([&] {
        s.setTimerEnd(std::nullopt);
        s.setTimerRang(true);
    });
    chip.refresh(now.addSecs(120));
    EXPECT_EQ(chip.current().text, QStringLiteral("Time’s up"));
    chip.click();
    EXPECT_FALSE(s.timerRang());
    EXPECT_EQ(s.timerEnd(), now.addSecs(120 + 25 * 60)) << "restarted for its whole length";
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Start Timer"));
}

TEST_F(StickyChipsTest, coloursFollowTheStyleAndTheLateRedLeansTowardsTheInk)
{
    const QColor ink = inkColor(PaperColor::sky).light;
    const QColor red = Theme::red().light;
    const auto plain = StickyChip::colours(Style::plain, ink, Theme::Appearance::light);
    EXPECT_EQ(plain.text, ink);
    EXPECT_NEAR(plain.fill.alphaF(), 0.08, 0.01);
    EXPECT_FALSE(plain.outline);
    EXPECT_NEAR(StickyChip::colours(Style::outlined, ink, Theme::Appearance::light).outline->alphaF(), 0.35, 0.01);
    for (Style ringing : {Style::alarm, Style::rang}) {
        const auto look = StickyChip::colours(ringing, ink, Theme::Appearance::light);
        EXPECT_EQ(look.text, QColor(Qt::white));
        EXPECT_EQ(look.fill, red);
    }
    const auto late = StickyChip::colours(Style::late, ink, Theme::Appearance::light);
    EXPECT_EQ(late.fill.rgb(), red.rgb());
    EXPECT_NEAR(late.fill.alphaF(), 0.18, 0.01);
    // Still red, but darker and bluer than the alarm red on a sky sticky's dark blue ink.
    EXPECT_GT(late.text.red(), late.text.blue());
    EXPECT_LT(late.text.red(), red.red());
    EXPECT_GT(late.text.blue(), red.blue());
}

TEST_F(StickyChipsTest, hoveringAChipButtonDarkensItSlightly)
{
    int clicks = 0;
    ChipButton button(QStringLiteral("arrow.up.right"), QStringLiteral("Open"), inkColor(PaperColor::mint),
                      [&] { ++clicks; });
    button.setPalette(Theme::palette(false));
    button.resize(button.sizeHint());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Open"));
    const QImage still = button.grab().toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    ASSERT_TRUE(button.hovering());
    const QImage hovered = button.grab().toImage();
    const QPoint fill(button.width() - 4, button.height() / 2);
    EXPECT_LT(qGray(hovered.pixel(fill)), qGray(still.pixel(fill)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.grab().toImage(), still);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StickyChipsTest, grabsOfEveryLookInLightAndDark)
{
    for (bool dark : {false, true}) {
        QWidget strip;
        strip.setPalette(Theme::palette(dark));
        strip.setAutoFillBackground(true);
        QPalette paper = strip.palette();
        paper.setColor(QPalette::Window, paperColor(PaperColor::lemon).resolve(dark ? Theme::Appearance::dark
                                                                                     : Theme::Appearance::light));
        strip.setPalette(paper);
        auto* row = new QHBoxLayout(&strip);
        const Theme::DynamicColor ink = inkColor(PaperColor::lemon);
        for (Style style : {Style::plain, Style::outlined, Style::alarm, Style::late, Style::rang})
            row->addWidget(new StickyChip({QStringLiteral("bell"), QStringLiteral("Tomorrow 9:00 AM"), style}, ink));
        Sticky& s = sticky();
        s.setTimerTotal(1500);
        s.setTimerEnd(now.addSecs(725));
        auto* timer = new TimerChip(model, s.uuid(), ink);
        timer->refresh(now);
        row->addWidget(timer);
        row->addWidget(new ChipButton(QStringLiteral("video"), QStringLiteral("Join"), ink, {}));
        strip.resize(strip.sizeHint().expandedTo(QSize(760, 0)));
        strip.show();
        saveGrab(strip.grab(), dark ? QStringLiteral("sticky-chips-dark") : QStringLiteral("sticky-chips-light"));
    }
}

} // namespace
