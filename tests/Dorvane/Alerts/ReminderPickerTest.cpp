/*
 * Drives the reminder picker as a user would, by opening it on a sticky, typing into the shorthand
 * line, moving the controls, pressing keys and clicking buttons, then reads the sticky back to see
 * what was written. The fixture tests share a model, a recording alerts object and a settable
 * anchor and pointer, with time held at one moment so that dates can be compared exactly. Two
 * further suites need no window: they check the static rules that turn a menu choice into a repeat
 * rule and back, and that work out where the panel goes and on which screen.
 */
#include "FakeStickyServices.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Alerts/ReminderPicker.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "UI/Theme.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members build on those above them, so their order matters: now comes from calendar, harness from
// folder and calendar, and picker from model. Destruction runs in reverse, so the picker goes
// before the model it works on.
class ReminderPickerTest : public ::testing::Test {
protected:
    void SetUp() override { model.setAlerts(&alerts); }
    // The model lives in harness, which is declared before alerts and so outlives it. Detaching
    // here keeps the model from holding a pointer to a destroyed object.
    void TearDown() override { model.setAlerts(nullptr); }

    // Adds a sticky to the model and hands back the model's own object, so a test sees later
    // changes to it directly. With no arguments the sticky has no due date, level or repeat rule.
    Sticky& sticky(std::optional<QDateTime> due = std::nullopt, std::optional<AlertLevel> level = std::nullopt,
                   std::optional<Repeat> rule = std::nullopt)
    {
        StickyOps::NewSticky request;
        request.text = QStringLiteral("Dentist");
        request.due = due;
        request.level = level;
        request.repeatRule = rule;
        request.quiet = true;
        return *model.stickyOps().addSticky(request);
    }
    ReminderPickerView* view() const { return picker.view(); }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    QDateTime now = TestTime::worked(calendar); // Wednesday 11 March 2026, 14:00
    Clock::Fixed clock{now};
    StickyHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    RecordingAlerts alerts;
    // Empty stands for a sticky with no place on the desk, and the picker then opens at the
    // pointer instead.
    std::optional<QRect> anchor;
    QPoint pointer{300, 200};
    // Both services read the fixture's members when called, so a test can change anchor between
    // two calls to show and the next one picks up the new value.
    ReminderPicker picker{model, ReminderPicker::Services{[this](const Sticky&) { return anchor; },
                                                          [this] { return pointer; }}};
};

TEST_F(ReminderPickerTest, loadsTheStickysReminder)
{
    const Repeat everyThreeDays(Repeat::Unit::day, 3, std::nullopt, std::nullopt, QStringLiteral("Every 3 days"));
    const Repeat weekly(Repeat::Unit::week, 2, 1, std::nullopt, QStringLiteral("Every 2 weeks"));
    const struct {
        const char* name;
        std::optional<QDateTime> due;
        std::optional<AlertLevel> level;
        std::optional<Repeat> rule;
        QDateTime date;
        AlertLevel shownLevel;
        // Index into the repeat menu and repeatTitles(): 0 for no repeat, 1 daily, 2 weekdays, 3
        // weekly, 4 monthly. The interval plays no part, so a rule for every 3 days still shows as
        // 1 and one for every 2 weeks as 3.
        int kind;
    } cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt, now.addSecs(3600), AlertLevel::banner, 0},
        {"overdue", now.addSecs(-7200), AlertLevel::stays, weekly, now, AlertLevel::stays, 3},
        {"ahead", now.addDays(2), AlertLevel::alarm, everyThreeDays, now.addDays(2), AlertLevel::alarm, 1},
    };
    for (const auto& c : cases) {
        Sticky& s = sticky(c.due, c.level, c.rule);
        picker.show(s);
        ASSERT_TRUE(picker.isVisible()) << c.name;
        // With no due date the picker offers one hour from now, 15:00 here. An overdue sticky, due
        // at 12:00, is shown at the present 14:00, and a future date is kept as it is.
        EXPECT_EQ(view()->date(), c.date) << c.name;
        EXPECT_EQ(view()->level(), c.shownLevel) << c.name;
        EXPECT_EQ(view()->repeatKind(), c.kind) << c.name;
        EXPECT_EQ(view()->repeatMenu()->currentText(), ReminderPickerView::repeatTitles().at(c.kind)) << c.name;
        EXPECT_EQ(view()->levelMenu()->currentText(), label(c.shownLevel)) << c.name;
        // Remove is offered only when there is a reminder to remove. isHidden reads the button's
        // own flag and does not depend on whether its parents are on screen.
        EXPECT_EQ(!view()->removeButton()->isHidden(), c.due.has_value()) << c.name;
        EXPECT_EQ(view()->shorthandField()->text(), QString()) << c.name;
    }
}

TEST(ReminderPickerRules, fromTheChoiceAndBack)
{
    const Calendar calendar = TestTime::calendar();
    const QDateTime tuesday = calendar.make(2026, 3, 10, 9, 0);
    const QDateTime last = calendar.make(2026, 3, 31, 9, 0);
    // The date supplies what the kind leaves open: the weekday for weekly rules, counted from
    // Sunday as 0, so Tuesday is 2, and the day of the month for monthly ones. Kinds outside the
    // menu, such as 7 and -1, give no rule.
    const struct {
        int kind;
        QDateTime date;
        std::optional<Repeat> rule;
    } cases[] = {
        {0, tuesday, std::nullopt},
        {1, tuesday, Repeat(Repeat::Unit::day, 1, std::nullopt, std::nullopt, QStringLiteral("Daily"))},
        {2, tuesday, Repeat(Repeat::Unit::weekdays, 1, std::nullopt, std::nullopt, QStringLiteral("Weekdays"))},
        {3, tuesday, Repeat(Repeat::Unit::week, 1, 2, std::nullopt, QStringLiteral("Every Tuesday"))},
        {3, calendar.make(2026, 3, 15, 9, 0), Repeat(Repeat::Unit::week, 1, 0, std::nullopt, QStringLiteral("Every Sunday"))},
        {4, last, Repeat(Repeat::Unit::month, 1, std::nullopt, 31, QStringLiteral("Monthly on the 31st"))},
        {4, calendar.make(2026, 3, 22, 9, 0), Repeat(Repeat::Unit::month, 1, std::nullopt, 22, QStringLiteral("Monthly on the 22nd"))},
        {7, tuesday, std::nullopt},
        {-1, tuesday, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Repeat> rule = ReminderPickerView::ruleFor(c.kind, c.date, calendar);
        EXPECT_EQ(rule, c.rule) << c.kind << " " << qPrintable(c.date.toString(Qt::ISODate));
        // The way back is checked only where a rule exists, since no rule maps to kind 0 whatever
        // kind was asked for.
        if (c.rule && c.kind >= 0 && c.kind <= 4) {
            EXPECT_EQ(ReminderPickerView::kindFor(rule), c.kind);
        }
    }
    EXPECT_EQ(ReminderPickerView::kindFor(std::nullopt), 0);

    // Names and ordinals follow the calendar's locale.
    const Calendar french = TestTime::calendar("Europe/Paris", "fr_FR");
    // Only the inserted part is localised: the weekday name becomes "mardi" and the ordinal "31e",
    // while the words around them stay English.
    EXPECT_EQ(ReminderPickerView::ruleFor(3, tuesday, french)->label, "Every mardi");
    EXPECT_EQ(ReminderPickerView::ruleFor(4, last, french)->label, "Monthly on the 31e");
}

TEST_F(ReminderPickerTest, setIsOneUndoStep)
{
    const QDateTime before = now.addDays(1);
    const Repeat daily(Repeat::Unit::day, 1, std::nullopt, std::nullopt, QStringLiteral("Daily"));
    Sticky& s = sticky(before, AlertLevel::banner, daily);
    const qint64 early = 15;
    // Kept off the undo stack so that the single undo below reverts the picker's change and not
    // this one.
    model.withoutUndo([&] { s.setEarly(early); });
    const int reschedules = alerts.reschedules;

    // Runs once with the model's undo and once with the toast's action. Each pass ends with the
    // sticky back at its first reminder, so the second starts from the same state.
    for (bool fromToast : {false, true}) {
        picker.show(s);
        const QDateTime chosen = calendar.make(2026, 3, 17, 9, 30);
        // The field takes a plain wall-clock time in Qt's local zone, and the view must read it
        // back as the same 9:30 in the calendar's own zone.
        view()->dateEdit()->setDateTime(QDateTime(QDate(2026, 3, 17), QTime(9, 30)));
        EXPECT_EQ(view()->date(), chosen);
        view()->levelMenu()->setCurrentIndex(2);
        view()->repeatMenu()->setCurrentIndex(3);
        QTest::mouseClick(view()->setButton(), Qt::LeftButton);

        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(s.due(), chosen);
        EXPECT_EQ(s.level(), AlertLevel::alarm);
        // Weekly takes its weekday from the chosen date, and 17 March 2026 is a Tuesday, hence 2.
        EXPECT_EQ(s.repeatRule(), Repeat(Repeat::Unit::week, 1, 2, std::nullopt, QStringLiteral("Every Tuesday")));
        // The picker has no part in this value, so setting a reminder must leave it at 15.
        EXPECT_EQ(s.early(), early);
        EXPECT_GT(alerts.reschedules, reschedules);
        ASSERT_TRUE(model.toast());
        // The locale's own spacing: a narrow no-break space before "AM".
        EXPECT_EQ(model.toast()->text, QString::fromUtf8("Reminder set · Mar 17, 2026, 9:30\u202FAM"));
        EXPECT_EQ(model.toast()->actionTitle, "Undo");

        if (fromToast)
            model.toast()->action();
        else
            model.undo();
        // One undo has to bring back date, level and rule together; three separate steps would
        // leave two of them changed.
        EXPECT_EQ(s.due(), before) << fromToast;
        EXPECT_EQ(s.level(), AlertLevel::banner) << fromToast;
        EXPECT_EQ(s.repeatRule(), daily) << fromToast;
    }
}

TEST_F(ReminderPickerTest, shorthandWithADateSetsAndALevelAloneStaysOpen)
{
    Sticky& s = sticky();
    picker.show(s);
    ShorthandField* field = view()->shorthandField();
    QTest::keyClicks(field, QStringLiteral("!!!"));
    QTest::keyClick(field, Qt::Key_Return);
    // A level without a date is not enough to set a reminder, so Return moves the level control,
    // keeps the typed text and leaves the sticky untouched.
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(view()->level(), AlertLevel::alarm);
    EXPECT_EQ(view()->levelMenu()->currentText(), "Alarm · repeats every 5 min");
    EXPECT_EQ(field->text(), "!!!");
    EXPECT_FALSE(s.due());

    // Words with nothing to read change nothing (typed, the line is followed as it goes: "!!"
    // on the way would read as a level of its own).
    field->setText(QStringLiteral("whenever"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(view()->level(), AlertLevel::alarm);

    field->setText(QStringLiteral("fri 3p every week"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(picker.isVisible());
    // Read from Wednesday 11 March at 14:00, "fri 3p" is the coming Friday, 13 March at 15:00, and
    // "every week" takes its weekday, 5, from that date.
    EXPECT_EQ(s.due(), calendar.make(2026, 3, 13, 15, 0));
    EXPECT_EQ(s.repeatRule(), Repeat(Repeat::Unit::week, 1, 5, std::nullopt, QStringLiteral("Every Friday")));
    // A date read without a level reads as a banner, which replaces the earlier choice.
    EXPECT_EQ(s.level(), AlertLevel::banner);
    EXPECT_TRUE(model.toast()->text.startsWith("Reminder set · "));
}

// The controls follow the line as it is typed, and "Set" sets what they show; "When" shows the
// time to the minute in every locale (C's short time carries seconds).
TEST_F(ReminderPickerTest, theControlsFollowTheTypedLineAndWhenShowsNoSeconds)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        const QString format = ReminderPickerView::whenFormat(locale);
        EXPECT_FALSE(format.contains(u's')) << format.toStdString();
        // The match is case-sensitive: "mm" is minutes in a Qt format, whereas "MM" would be the
        // month.
        EXPECT_TRUE(format.contains(QLatin1String("mm"))) << format.toStdString();
    }
    Sticky& s = sticky();
    picker.show(s);
    // The default time is 15:00, so a format with seconds would show "15:00:00" and contain
    // ":00:", while "15:00" does not.
    EXPECT_FALSE(view()->dateEdit()->text().contains(QLatin1String(":00:"))) << "no seconds shown";
    ShorthandField* field = view()->shorthandField();
    QTest::keyClicks(field, QStringLiteral("fri 3p every week"));
    // Typing alone fills the controls; nothing closes until Return or the button.
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(view()->dateEdit()->dateTime(), QDateTime(QDate(2026, 3, 13), QTime(15, 0)));
    // The menu shows the general title, while the rule stored on the sticky carries the label with
    // the weekday, "Every Friday".
    EXPECT_EQ(view()->repeatMenu()->currentText(), "Every week");
    QTest::mouseClick(view()->setButton(), Qt::LeftButton);
    EXPECT_EQ(s.due(), calendar.make(2026, 3, 13, 15, 0));
    EXPECT_EQ(s.repeatRule(), Repeat(Repeat::Unit::week, 1, 5, std::nullopt, QStringLiteral("Every Friday")));
}

TEST_F(ReminderPickerTest, returnElsewhereSetsEveryOtherWayDiscards)
{
    Sticky& s = sticky();
    // Escape, Cancel and a click elsewhere close without writing.
    picker.show(s);
    // Changes a control first, so that closing has something to discard; the level is checked to
    // be still unset further down.
    view()->levelMenu()->setCurrentIndex(1);
    QTest::keyClick(view()->shorthandField(), Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    picker.show(s);
    QTest::mouseClick(view()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(picker.isVisible());
    picker.show(s);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sends the deactivation straight to the panel, so the result does not depend on a window
    // system moving the focus.
    QCoreApplication::sendEvent(picker.panel(), &deactivate);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_FALSE(s.due());
    EXPECT_FALSE(s.level());

    picker.show(s);
    QTest::keyClick(view()->dateEdit(), Qt::Key_Return);
    EXPECT_FALSE(picker.isVisible());
    // Nothing was edited since this opening, so Return writes the defaults: an hour from now, as a
    // banner. The level moved before the first Escape has not carried over, because show loads the
    // controls afresh.
    EXPECT_EQ(s.due(), now.addSecs(3600));
    EXPECT_EQ(s.level(), AlertLevel::banner);

    // Remove clears the reminder and says nothing of its own.
    picker.show(s);
    ASSERT_FALSE(view()->removeButton()->isHidden());
    QTest::mouseClick(view()->removeButton(), Qt::LeftButton);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_FALSE(s.due());
}

TEST(ReminderPickerPlace, besideTheAnchorAndFlippedAtTheEdge)
{
    const QRect visible(0, 25, 1440, 875); // bottom at 900
    // The panel is larger than the card it draws by 22 on each side, so the visible card is 320 by
    // 256. Placement returns the panel's origin, but the 8 gap and the screen limits apply to the
    // card, which is why 22 recurs in the expected values.
    const QSize panel(364, 300);
    // In "right" the paper ends at 336, the card starts at 344 and the panel at 322. In "fits" the
    // paper ends at 1112 and the card spans 1120 to 1440, touching the edge exactly without
    // flipping. In "wide at the left" neither side has room: flipping would put the card at -298,
    // so it is held at 0 and the panel at -22.
    const struct {
        const char* name;
        QRect anchor;
        QPoint origin;
    } cases[] = {
        // The card (22 in from the panel's edge) sits 8 right of the paper, tops level.
        {"right", QRect(100, 200, 236, 160), QPoint(100 + 236 + 8 - 22, 200 - 22)},
        // Past the right edge: 8 left of the paper.
        {"flipped", QRect(1150, 200, 236, 160), QPoint(1150 - 364 - 8 + 22, 200 - 22)},
        // Just fitting stays on the right.
        {"fits", QRect(1440 - 8 - 320 - 236, 200, 236, 160), QPoint(1440 - 320 - 22, 200 - 22)},
        // Near the bottom: lifted so the card's bottom is the frame's.
        {"lifted", QRect(100, 800, 236, 80), QPoint(100 + 236 + 8 - 22, 900 - 300 + 22)},
        // A pointer: the card's top-left 8 right of it and level with it.
        {"pointer", QRect(QPoint(500, 400), QSize(0, 0)), QPoint(500 + 8 - 22, 400 - 22)},
        // As wide as the screen near its left edge: flipped, yet the card stays on the screen.
        {"wide at the left", QRect(30, 200, 1300, 160), QPoint(-22, 200 - 22)},
        // Partly past the right edge: flipped, on the screen.
        {"past the right", QRect(1400, 200, 236, 160), QPoint(1400 - 364 - 8 + 22, 200 - 22)},
        // Its paper partly past the left edge: the card stays right of the paper.
        {"past the left", QRect(-100, 200, 236, 160), QPoint(-100 + 236 + 8 - 22, 200 - 22)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderPicker::placement(c.anchor, panel, visible), c.origin) << c.name;
    // Taller than the frame: the top stays at the frame's top.
    EXPECT_EQ(ReminderPicker::placement(QRect(100, 800, 236, 80), QSize(364, 1000), visible).y(), 25 - 22);

    // Each entry pairs a screen's full frame with its usable area, and the index passed to
    // screenFor is the fallback when the anchor lies on no screen.
    const QList<ReminderPicker::ScreenArea> screens = {{QRect(0, 0, 1440, 900), visible},
                                                       {QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080)}};
    // Just 10 of the anchor's 236 pixels are on the first screen, yet that screen is chosen: the
    // top-left corner decides, not the larger share.
    EXPECT_EQ(ReminderPicker::screenFor(screens, 0, QRect(1430, 100, 236, 160))->frame, screens.at(0).frame);
    EXPECT_EQ(ReminderPicker::screenFor(screens, 0, QRect(1500, 100, 236, 160))->frame, screens.at(1).frame);
    // A pointer has no size, so its screen must be found from the point itself; an empty rectangle
    // intersects nothing.
    EXPECT_EQ(ReminderPicker::screenFor(screens, 0, QRect(QPoint(1600, 50), QSize()))->frame, screens.at(1).frame);
    EXPECT_EQ(ReminderPicker::screenFor(screens, 1, QRect(-500, -500, 10, 10))->frame, screens.at(1).frame);
    EXPECT_FALSE(ReminderPicker::screenFor({}, 0, QRect()));
}

TEST_F(ReminderPickerTest, opensBesideTheStickyAndFlipsAtTheScreenEdge)
{
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    Sticky& s = sticky();
    anchor = QRect(visible.x() + 40, visible.y() + 60, 236, 160);
    picker.show(s);
    const QRect frame = picker.panel()->geometry();
    EXPECT_EQ(frame.width(), 364);
    // QRect::right() is the last pixel inside, x + width - 1, so 1 is added to get the true edge.
    EXPECT_EQ(frame.x() + 22, anchor->right() + 1 + 8);
    EXPECT_EQ(frame.y() + 22, anchor->y());

    // Leaves 15 pixels between the paper and the screen's right edge, too few for the gap and a
    // 320 wide card, so the picker has to flip.
    anchor = QRect(visible.right() - 250, visible.y() + 60, 236, 160);
    picker.show(s);
    EXPECT_EQ(picker.panel()->geometry().right() + 1 - 22, anchor->x() - 8);

    // Off the desk: at the pointer.
    anchor.reset();
    picker.show(s);
    // With the pointer at (300, 200) the card starts at (308, 200) and the panel at (286, 178).
    EXPECT_EQ(picker.panel()->pos(), pointer + QPoint(8 - 22, -22));
}

TEST_F(ReminderPickerTest, looksInLightAndDark)
{
    Sticky& s = sticky(now.addDays(1), AlertLevel::stays,
                       Repeat(Repeat::Unit::weekdays, 1, std::nullopt, std::nullopt, QStringLiteral("Weekdays")));
    for (bool dark : {false, true}) {
        picker.show(s);
        picker.panel()->setPalette(Theme::palette(dark));
        // The palette is set on the panel, and the view inside has to take it over; this stops the
        // test before a picture is saved under the wrong name.
        ASSERT_EQ(Theme::isDark(Theme::appearanceOf(view())), dark);
        saveGrab(view()->grab(), dark ? QStringLiteral("picker-dark") : QStringLiteral("picker-light"));
    }
}

} // namespace
