/*
 * Drives the menu bar popover through a real StatusItemController, with a fake tray item and an
 * app model over a temporary folder. The fixture replaces each command with a lambda that logs its
 * name and whether the popover was still visible, so a test can check both what a row does and
 * whether the popover closed first. Tests fill the model and the hot key table, call open(), then
 * look rows up by title and click or type. Rows are rebuilt when the model changes, so a row
 * pointer should be fetched again after settle(). The last tests check keyboard focus, scrolling
 * and drawing on real widgets, and some of them need an active window.
 */
#include "FakeStatusItem.h"
#include "FakeStickyServices.h"
#include "PixelCount.h"
#include "Model/PadOps.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Model/CapturePanelService.h"
#include "Model/SettingsOpenerService.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/DeviceState.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "System/MenuBarPopover.h"
#include "System/StatusItemController.h"
#include "UI/Components.h"
#include "UI/KeyCaps.h"
#include "UI/KeyPanel.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Logs each show() together with the popover's state at that moment, so a capture panel opened
// before the popover closed would read "capture over popover" and fail the comparison.
class RecordingCapture : public CapturePanelService {
public:
    QStringList calls;
    // May stay empty; show() tests it before calling and then logs plain "capture".
    std::function<bool()> popoverShown;
    void install() override {}
    void show(const std::optional<QString>&) override
    {
        calls << (popoverShown && popoverShown() ? QStringLiteral("capture over popover") : QStringLiteral("capture"));
    }
    void toggle() override {}
};

class RecordingSettings : public SettingsOpenerService {
public:
    // Points at the fixture's list, so settings calls land in the same sequence as the commands.
    // It must be set before open() runs, which dereferences it.
    QStringList* calls = nullptr;
    void open(std::optional<SettingsOpener::Tab> tab) override { *calls << (tab ? QStringLiteral("tab") : QStringLiteral("settings")); }
};

class MenuBarPopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StatusCommands commands;
        commands.showNotesWindow = [this] { record(QStringLiteral("notes")); };
        commands.quit = [this] { record(QStringLiteral("quit")); };
        commands.saveCurrentSet = [this] { record(QStringLiteral("save set")); };
        commands.eveningSweep = [this] { record(QStringLiteral("sweep")); };
        commands.openDayPlan = [this](const QDate& day) { record(QStringLiteral("plan ") + day.toString(Qt::ISODate)); };
        commands.applySet = [this](DesktopSet& set) { record(QStringLiteral("set ") + set.name()); };
        commands.toggleTodayItem = [this](TodayItem& item) { record(QStringLiteral("tick ") + item.text()); };
        // Looked up on each request, so a test can fill hotKeys after SetUp. An unknown name gives
        // an empty string, which a set's row shows as no key at all.
        commands.hotKeyText = [this](const QString& name) { return hotKeys.value(name); };
        controller = std::make_unique<StatusItemController>(
            StatusItemController::Services{tray.factory(), commands, [] { return qint64(0); }, [] { return true; }, {}});
        // Reads the controller when called, not now, so the answer is the popover's state at the
        // moment the capture panel is shown.
        capture.popoverShown = [this] { return controller->popoverVisible(); };
        settings.calls = &calls;
        model.setCapturePanel(&capture);
        model.setSettingsOpener(&settings);
        controller->install(model);
    }
    void TearDown() override
    {
        // The model lives in the harness, which is destroyed after capture and settings, so it
        // must let go of both before they disappear.
        model.setCapturePanel(nullptr);
        model.setSettingsOpener(nullptr);
        controller.reset();
    }

    // The suffix is what tells a command run with the popover still up from one run after it
    // closed: "quit (open)" against "notes".
    void record(const QString& call) { calls << (controller->popoverVisible() ? call + QStringLiteral(" (open)") : call); }
    // Processes events once after showing, so that queued work is done before a test reads the
    // view. It can be called again while the popover is open or after it closed.
    MenuBarPopover& open()
    {
        controller->showPopover(QPoint(400, 5));
        QCoreApplication::processEvents();
        return *controller->popoverView();
    }
    // The rows shown now (rebuilt rows wait hidden for their deletion).
    QList<MenuRow*> rows()
    {
        QList<MenuRow*> shown;
        for (MenuRow* row : controller->popoverView()->findChildren<MenuRow*>()) {
            // isHidden() reads the row's own flag rather than its visibility on screen, so rows
            // scrolled out of sight still count.
            if (!row->isHidden())
                shown << row;
        }
        return shown;
    }
    // Gives the first shown row with this title, or null if there is none, so titles within a test
    // should be distinct. Ask again after a rebuild rather than keeping the result.
    MenuRow* row(const QString& title)
    {
        for (MenuRow* row : rows()) {
            if (row->title() == title)
                return row;
        }
        return nullptr;
    }
    // Inserts straight into the context, then reloads, so that the model's own lists include the
    // new sticky. The returned pointer is borrowed from the context.
    Sticky* sticky(const QString& text)
    {
        auto* made = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        made->setPlainText(text);
        model.reload();
        return made;
    }
    // The order value decides the row's position, and with it which "setN" hot key belongs to it.
    DesktopSet* set(const QString& name, qint64 order, std::optional<QString> focus = std::nullopt)
    {
        auto* made = model.context().insert(std::make_unique<DesktopSet>(name, std::nullopt, order, focus));
        model.reload();
        return made;
    }
    void today(const QString& text, bool done, qint64 order)
    {
        model.context().insert(std::make_unique<TodayItem>(text, done, order));
        model.reload();
    }
    // The second pass picks up work that the first one queued, such as a rebuild triggered by a
    // model change.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Declaration order matters: members are built top down and destroyed bottom up. The harness
    // needs the folder path and the calendar, model refers into the harness, and the controller
    // comes last so that it goes first.
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    FakeStatusItems tray;
    QHash<QString, QString> hotKeys;
    QStringList calls;
    RecordingCapture capture;
    RecordingSettings settings;
    std::unique_ptr<StatusItemController> controller;
};

TEST_F(MenuBarPopoverTest, anEmptyDeskShowsItsCountsAndSectionsAsWritten)
{
    MenuBarPopover& view = open();
    EXPECT_EQ(view.countText(), QStringLiteral("0 on desktop"));
    EXPECT_EQ(view.todayHeaderText(), QStringLiteral("Today · 0 of 0"));
    QStringList headers;
    for (SectionHeader* header : view.findChildren<SectionHeader*>()) {
        // A section is hidden through the header's parent, so the header's own flag would not
        // tell.
        if (!header->parentWidget()->isHidden())
            headers << header->shownText();
    }
    // No pads, no Pads header; the sets header shows with no sets.
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Today · 0 of 0"), QStringLiteral("Desktop sets")}));
    EXPECT_EQ(view.field()->placeholderText(), QStringLiteral("New sticky… ↵"));

    QStringList commands;
    for (MenuRow* row : rows())
        commands << row->symbol() + QLatin1Char(' ') + row->title() + QLatin1Char(' ') + row->key().value_or(QStringLiteral("-"));
    // Each entry reads "symbol title key", with "-" for a row without a key. No hot key is
    // recorded here, and only the Hide row answers that with a hint instead of nothing.
    EXPECT_EQ(commands, (QStringList{
                            QStringLiteral("plus Save Current Layout as Set -"),
                            QStringLiteral("sunset Evening Sweep -"),
                            QStringLiteral("rectangle.on.rectangle.slash Presentation Mode -"),
                            QStringLiteral("eye.slash Hide All Stickies set in Settings"),
                            QStringLiteral("square.grid.2x2 Tidy Up Stickies -"),
                            QStringLiteral("sparkles Quick Capture… -"),
                            QStringLiteral("sun.horizon Plan Today Ctrl+Shift+D"),
                            QStringLiteral("macwindow Open Dorvane Ctrl+O"),
                            QStringLiteral("gearshape Settings… Ctrl+,"),
                            QStringLiteral("power Quit Dorvane Ctrl+Q"),
                        }));
}

TEST_F(MenuBarPopoverTest, listsTodayPadsAndSetsWithTheirHintsAndFollowTheModel)
{
    today(QStringLiteral("Water plants"), true, 0);
    today(QStringLiteral("Send invoice"), false, 1);
    Sticky* a = sticky(QStringLiteral("a"));
    Sticky* b = sticky(QStringLiteral("b"));
    Sticky* c = sticky(QStringLiteral("c"));
    model.padOps().makePad({a}, QStringLiteral("One"), std::nullopt);
    Pad* two = model.padOps().makePad({b, c}, QStringLiteral("Two"), std::nullopt);
    // Hiding the pad changes its row to "Hidden" with the crossed eye instead of a sheet count,
    // yet its two stickies still count in "3 on desktop".
    model.padOps().setPadHidden(*two, true);
    for (int i = 0; i < 10; ++i)
        set(QStringLiteral("Set %1").arg(i + 1), i, i == 0 ? std::optional<QString>(QStringLiteral("Work")) : std::nullopt);
    // Index 1 is "Set 2", since the sets were given orders 0 to 9; its row alone is expected to
    // carry the checkmark.
    model.updateDevice([&](DeviceState& d) { d.activeSet = model.sets().at(1)->uuid(); });
    for (int k = 1; k <= 10; ++k)
        hotKeys.insert(QStringLiteral("set%1").arg(k), QStringLiteral("Ctrl+Alt+%1").arg(k));
    // Leaves a gap in the middle: "Set 3" must show no key while its neighbours keep theirs. "Set
    // 10" shows none either, although "set10" is in the table, because hints stop at the ninth
    // set.
    hotKeys.remove(QStringLiteral("set3"));
    hotKeys.insert(QStringLiteral("presentation"), QStringLiteral("Ctrl+Alt+P"));
    hotKeys.insert(QStringLiteral("capture"), QStringLiteral("Ctrl+Alt+C"));
    hotKeys.insert(QStringLiteral("toggleHidden"), QStringLiteral("Meta+H"));
    model.prefs().setValue(QStringLiteral("autoSweep"), true);

    MenuBarPopover& view = open();
    EXPECT_EQ(view.countText(), QStringLiteral("3 on desktop"));
    EXPECT_EQ(view.todayHeaderText(), QStringLiteral("Today · 1 of 2"));
    ASSERT_TRUE(row(QStringLiteral("One")));
    EXPECT_EQ(row(QStringLiteral("One"))->key(), QStringLiteral("1 sheet"));
    EXPECT_EQ(row(QStringLiteral("One"))->symbol(), QStringLiteral("square.stack"));
    EXPECT_EQ(row(QStringLiteral("Two"))->key(), QStringLiteral("Hidden"));
    EXPECT_EQ(row(QStringLiteral("Two"))->symbol(), QStringLiteral("eye.slash"));
    EXPECT_EQ(row(QStringLiteral("Set 1"))->detail(), QStringLiteral("Work"));
    EXPECT_EQ(row(QStringLiteral("Set 1"))->key(), QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(row(QStringLiteral("Set 1"))->symbol(), QStringLiteral("display"));
    EXPECT_EQ(row(QStringLiteral("Set 2"))->symbol(), QStringLiteral("checkmark"));
    EXPECT_EQ(row(QStringLiteral("Set 3"))->key(), std::nullopt);
    EXPECT_EQ(row(QStringLiteral("Set 9"))->key(), QStringLiteral("Ctrl+Alt+9"));
    EXPECT_EQ(row(QStringLiteral("Set 10"))->key(), std::nullopt);
    EXPECT_EQ(row(QStringLiteral("Evening Sweep"))->key(), QStringLiteral("auto 6 PM"));
    EXPECT_EQ(row(QStringLiteral("Presentation Mode"))->key(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(row(QStringLiteral("Quick Capture…"))->key(), QStringLiteral("Ctrl+Alt+C"));
    // A recorded hot key acts from anywhere; without one the row says where to record it.
    EXPECT_EQ(row(QStringLiteral("Hide All Stickies"))->key(), QStringLiteral("Meta+H"));

    // A long list scrolls inside at most max(visible height − 520, 160).
    const int visible = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_EQ(view.scrollHeight(), std::min(view.listHeight(), MenuBarPopover::maxListHeight(visible)));
    // 900 − 520 = 380 is above the floor and stands; 600 − 520 = 80 is below it, so 160 applies.
    EXPECT_EQ(MenuBarPopover::maxListHeight(900), 380);
    EXPECT_EQ(MenuBarPopover::maxListHeight(600), 160);

    // While it shows, the popover follows the model.
    model.updateDevice([](DeviceState& d) { d.presentation = true; d.hidden = true; });
    model.prefs().setValue(QStringLiteral("autoSweep"), false);
    settle();
    EXPECT_EQ(row(QStringLiteral("Presentation Mode"))->symbol(), QStringLiteral("checkmark"));
    ASSERT_TRUE(row(QStringLiteral("Show All Stickies")));
    EXPECT_EQ(row(QStringLiteral("Show All Stickies"))->symbol(), QStringLiteral("eye"));
    EXPECT_EQ(row(QStringLiteral("Evening Sweep"))->key(), std::nullopt);
}

TEST_F(MenuBarPopoverTest, aBlankLineIsKeptAndAnyOtherBecomesAStickyWithThePopoverOpen)
{
    MenuBarPopover& view = open();
    QLineEdit* field = view.field();
    for (const QString& blank : {QStringLiteral(""), QStringLiteral("   "), QStringLiteral(" \t ")}) {
        field->setText(blank);
        QTest::keyClick(field, Qt::Key_Return);
        // The text stays exactly as typed, spaces and tab included; Return on a blank line neither
        // clears it nor creates a sticky.
        EXPECT_EQ(field->text(), blank);
    }
    EXPECT_TRUE(model.stickies().isEmpty());

    field->setText(QStringLiteral("  call mom 5p  "));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(model.stickies().size(), 1);
    const Sticky* made = model.stickies().first();
    // The surrounding spaces go and "5p" moves out of the text into the due time, 17:00 in the
    // test calendar.
    EXPECT_EQ(made->plainText(), QStringLiteral("call mom"));
    ASSERT_TRUE(made->due());
    EXPECT_EQ(calendar.local(*made->due()).time(), QTime(17, 0));
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(controller->popoverVisible());

    // Whatever the line holds goes to the parser, and the draft outlives a closing.
    field->setText(QStringLiteral("#"));
    QTest::keyClick(field, Qt::Key_Return);
    // A lone "#" is not blank, so it makes a second sticky even though it holds no ordinary words.
    EXPECT_EQ(model.stickies().size(), 2);
    field->setText(QStringLiteral("half typed"));
    controller->hidePopover();
    open();
    // The field pointer dates from before the closing, so this also relies on the view surviving
    // hide and show.
    EXPECT_EQ(field->text(), QStringLiteral("half typed"));
}

// A null call means the click must log nothing, because its effect shows in the model instead.
// Titles are UTF-8 bytes, hence fromUtf8() where they are compared.
struct RowCase {
    const char* title;
    const char* call;
    bool closes;
};

TEST_F(MenuBarPopoverTest, commandRowsCloseThePopoverBeforeActingButQuitAndListRowsLeaveItOpen)
{
    set(QStringLiteral("Focus"), 0);
    today(QStringLiteral("Stretch"), false, 0);
    Sticky* a = sticky(QStringLiteral("a"));
    model.padOps().makePad({a}, QStringLiteral("Errands"), std::nullopt);
    // Taken from the same clock and calendar as the test data, so the expected plan date does not
    // depend on the day the test runs.
    const QString day = calendar.dateOf(Clock::now()).toString(Qt::ISODate);
    const QList<RowCase> cases{
        {"Save Current Layout as Set", "save set", true},
        {"Evening Sweep", "sweep", true},
        {"Tidy Up Stickies", nullptr, true},
        {"Quick Capture…", "capture", true},
        {"Open Dorvane", "notes", true},
        {"Settings…", "settings", true},
        {"Quit Dorvane", "quit (open)", false},
        {"Focus", "set Focus (open)", false},
        {"Errands", nullptr, false},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Most rows close the popover, so every pass opens it anew and only then looks for its
        // row.
        open();
        calls.clear();
        MenuRow* target = row(QString::fromUtf8(c.title));
        ASSERT_TRUE(target);
        target->click();
        EXPECT_EQ(controller->popoverVisible(), !c.closes);
        // Commands and captures log to separate lists, so joining them shows that exactly the
        // expected call was made and no other. A missing "(open)" proves the popover had closed
        // before the command ran.
        EXPECT_EQ(calls + capture.calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList());
        capture.calls.clear();
        settle();
    }
    // The "Errands" click logged nothing; its effect is that the pad, shown until then, is now
    // hidden.
    EXPECT_TRUE(model.pads().first()->hidden());

    open();
    calls.clear();
    row(QStringLiteral("Plan Today"))->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("plan ") + day});

    open();
    row(QStringLiteral("Presentation Mode"))->click();
    EXPECT_FALSE(controller->popoverVisible());
    EXPECT_TRUE(model.device().presentation);
    open();
    row(QStringLiteral("Hide All Stickies"))->click();
    EXPECT_FALSE(controller->popoverVisible());
    EXPECT_TRUE(model.device().hidden);

    // A Today row ticks its item and the popover stays.
    open();
    calls.clear();
    QAbstractButton* todayRow = nullptr;
    // Today rows are searched among all buttons by their text, since row() covers only MenuRow and
    // its titles.
    for (QAbstractButton* button : controller->popoverView()->findChildren<QAbstractButton*>()) {
        if (!button->isHidden() && button->text() == QStringLiteral("Stretch"))
            todayRow = button;
    }
    ASSERT_TRUE(todayRow);
    todayRow->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("tick Stretch (open)")});
}

// What has the keyboard in the popover, by the text the row shows ("field" for the capture field).
QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* row = qobject_cast<MenuRow*>(focus))
        return row->title();
    if (auto* button = qobject_cast<QAbstractButton*>(focus))
        return button->text();
    if (qobject_cast<QLineEdit*>(focus))
        return QStringLiteral("field");
    // An unexpected widget yields "?" and its class name, so a failed comparison tells where the
    // keyboard went.
    return focus ? QStringLiteral("?") + QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none");
}

// The accent-coloured mark around the widget with the keyboard, as drawn.
int markPixels(QWidget* widget)
{
    // Grabbing renders the widget itself, so nothing lying over the window can affect the count.
    // The accent is resolved for the widget's own appearance, as it may differ between light and
    // dark.
    const QImage image = widget->grab().toImage();
    return pixelsNear(image, image.rect(), Theme::accent().resolve(Theme::appearanceOf(widget)), 40);
}

// Tab and Down walk the capture field, the list's rows and the commands in the order they show, each
// with a mark where the keyboard is; Space (or Return) acts on the marked row only, and a row keeps
// the keyboard when the list is rebuilt under it.
TEST_F(MenuBarPopoverTest, tabAndTheArrowsWalkTheRowsInOrderWithAVisibleMark)
{
    today(QStringLiteral("Water plants"), true, 0);
    today(QStringLiteral("Send invoice"), false, 1);
    set(QStringLiteral("Everything"), 0);
    set(QStringLiteral("Work"), 1);
    MenuBarPopover& view = open();
    EXPECT_EQ(view.moreText(), QString()) << "all shows: nothing to say";
    // Without an active window QApplication::focusWidget() can be null, and the key events below
    // would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.window()));
    view.field()->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focusName(), "field");

    // Two Today rows, two sets and ten commands, then the field again: the fifteenth Tab wraps
    // around, which also lets the loop check the mark on the last row.
    const QStringList order{"Water plants", "Send invoice", "Everything", "Work", "Save Current Layout as Set",
        "Evening Sweep", "Presentation Mode", "Hide All Stickies", "Tidy Up Stickies", "Quick Capture…", "Plan Today",
        "Open Dorvane", "Settings…", "Quit Dorvane", "field"};
    QStringList walked;
    // Becomes null if a rebuild deletes the row, so the check below is skipped instead of touching
    // a dead widget.
    QPointer<QWidget> previous;
    int previousMarked = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusName();
        // The mark is what the row draws with the keyboard on it more than without.
        if (previous && previous != view.field()) {
            // previousMarked was counted while the row had the keyboard, and the new count is made
            // after it lost it. Accent colour that belongs to the row anyway cancels out, leaving
            // only the mark.
            EXPECT_GT(previousMarked - markPixels(previous), 20) << walked.value(i - 1).toStdString() << " shows no mark";
        }
        previous = QApplication::focusWidget();
        previousMarked = previous ? markPixels(previous) : 0;
    }
    EXPECT_EQ(walked, order);

    // Down from the field to the first row and on; Up back to the field.
    QTest::keyClick(view.field(), Qt::Key_Down);
    EXPECT_EQ(focusName(), "Water plants");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusName(), "Send invoice");
    // Two steps, since the keyboard is on the second row: first to "Water plants", then to the
    // field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focusName(), "field");

    // Tab, Tab, Space: the marked row, and only it.
    calls.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusName(), "Send invoice");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Comparing the whole list, not just its last entry, shows that the first row, passed on the
    // way, was not triggered.
    EXPECT_EQ(calls, QStringList{"tick Send invoice (open)"});
    // The list is rebuilt (another item came); the keyboard stays on the same item, marked.
    today(QStringLiteral("Call mom"), false, 2);
    settle();
    EXPECT_EQ(focusName(), "Send invoice");
    // Return acts like Space.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(focusName(), "Everything");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(calls.last(), "set Everything (open)");
    // A click takes no focus: no mark follows the pointer.
    QTest::mouseClick(row(QStringLiteral("Work")), Qt::LeftButton);
    EXPECT_FALSE(row(QStringLiteral("Work"))->hasFocus());
}

// A list cut by a small screen says how many rows lie below; walking down to them scrolls them into
// view, and at the end nothing is said.
TEST_F(MenuBarPopoverTest, aListCutByTheScreenSaysHowManyRowsLieBelow)
{
    for (int i = 0; i < 4; ++i)
        today(QStringLiteral("Item %1").arg(i + 1), false, i);
    for (int i = 0; i < 9; ++i)
        set(QStringLiteral("Set %1").arg(i + 1), i);
    MenuBarPopover& view = open();
    settle();
    // The cut depends on the height of the screen the test runs on; a tall enough one would make
    // everything below meaningless, so the test stops here.
    ASSERT_LT(view.scrollHeight(), view.listHeight()) << "the list must be cut for this test";
    const QString more = view.moreText();
    const QStringList parts = more.split(u' ');
    // Expects a number and two words, as in "5 more below". The exact number varies with the
    // screen, so only its range is checked: at least one, at most all 13 list rows.
    ASSERT_EQ(parts.size(), 3) << more.toStdString();
    EXPECT_EQ(parts.mid(1).join(u' '), "more below");
    const int below = parts.first().toInt();
    EXPECT_GT(below, 0);
    EXPECT_LE(below, 13);
    // visibleRegion() is empty for a widget clipped away by its scroll area, even though the row
    // is not hidden and row() finds it.
    EXPECT_TRUE(row(QStringLiteral("Set 9"))->visibleRegion().isEmpty()) << "the last set is cut off";

    // Down to the last set: it comes into view, and nothing lies below any more.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.window()));
    view.field()->setFocus(Qt::OtherFocusReason);
    // Four items and nine sets make 13 rows, so the thirteenth Down from the field lands on "Set
    // 9".
    for (int i = 0; i < 13; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(focusName(), "Set 9");
    settle();
    EXPECT_FALSE(row(QStringLiteral("Set 9"))->visibleRegion().isEmpty());
    EXPECT_EQ(view.moreText(), QString());
    saveGrab(view.grab(), QStringLiteral("tray-popover-cut"));
}

TEST_F(MenuBarPopoverTest, grabsInLightAndDark)
{
    today(QStringLiteral("Water plants"), true, 0);
    today(QStringLiteral("Send invoice to Maren"), false, 1);
    Sticky* a = sticky(QStringLiteral("a"));
    Sticky* b = sticky(QStringLiteral("b"));
    model.padOps().makePad({a, b}, QStringLiteral("Groceries"), std::nullopt);
    set(QStringLiteral("Deep work"), 0, QStringLiteral("Work"));
    set(QStringLiteral("Everything"), 1);
    hotKeys.insert(QStringLiteral("set1"), QStringLiteral("Ctrl+Alt+1"));
    for (bool dark : {false, true}) {
        // Set before opening, so that the popover is shown and grabbed under the palette of this
        // pass.
        QApplication::setPalette(Theme::palette(dark));
        MenuBarPopover& view = open();
        // The light grab shows typed text and the dark one the placeholder. The empty text must be
        // set explicitly, because the draft of the first pass outlives the closing.
        view.field()->setText(dark ? QString() : QStringLiteral("call mom 5p"));
        const QPixmap grab = view.grab();
        // A pixmap's width is in device pixels, so it is divided by the ratio to compare with the
        // logical width; at a ratio of 2 the grab is twice as wide.
        EXPECT_EQ(grab.width() / grab.devicePixelRatio(), MenuBarPopover::width);
        const QString path = saveGrab(grab, dark ? QStringLiteral("tray-popover-dark") : QStringLiteral("tray-popover-light"));
        EXPECT_TRUE(QFile::exists(path));
        controller->hidePopover();
    }
    // The palette belongs to the whole application, so the light one is put back for the tests
    // that run afterwards.
    QApplication::setPalette(Theme::palette(false));
}

} // namespace
