/*
 * Tests the floating windows that show stickies: their geometry and margins, window level, input
 * region, hover, keyboard handling, accessibility and animated frames. The fixture installs a fake
 * window system that records what panels ask of it, and a model in a temporary folder holding one
 * sticky. Tests then build a StickyPanel, or a TextPanel where a plain text field is needed, and
 * drive it with synthetic events. Window system, hooks and accessibility options are shared by the
 * whole process, so the fixture sets them up before a panel is made and resets them afterwards.
 */
#include "Desk/DeskHooks.h"
#include "Desk/StickyPanel.h"
#include "FakeModelServices.h"
#include "FakeWindowSystem.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "UI/AccessibilityOptions.h"
#include "UI/FloatingPanel.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "WidgetTestApp.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Passed as a native modifier, since Qt::KeyboardModifiers has no flag for Caps Lock.
constexpr quint32 capsLock = 0x2;

// Counts the accessible interfaces made for widgets named "counted part".
int g_partInterfacesMade = 0;
// An accessibility factory. Returning null lets Qt go on to its other factories, so other widgets
// neither count nor change. Qt keeps an interface once it is made, so the count rises again only
// after the kept one has been dropped.
QAccessibleInterface* countedPartInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->objectName() != QLatin1String("counted part"))
        return nullptr;
    ++g_partInterfacesMade;
    return new QAccessibleWidget(widget, QAccessible::StaticText);
}

// A floating window with a text field, standing for a sticky whose body has one.
class TextPanel : public FloatingPanel {
public:
    // Without an id the panel stands for a window that shows no sticky, which the shortcut test
    // needs. The text field starts 30 below the top of the body.
    TextPanel(AppModel& model, const QRect& content, std::optional<QUuid> id)
        : FloatingPanel(content), m_model(model), m_id(id)
    {
        auto* body = new QWidget;
        text = new QTextEdit(body);
        text->setGeometry(0, 30, 200, 60);
        setContent(body);
    }
    std::optional<QUuid> objectID() const override { return m_id; }
    AppModel* objectModel() const override { return &m_model; }

    QTextEdit* text = nullptr;

private:
    AppModel& m_model;
    std::optional<QUuid> m_id;
};

class FloatingPanelTest : public ::testing::Test {
protected:
    FloatingPanelTest()
    {
        // Comes before any panel is built, so that windows are announced to the fake from the
        // start.
        FloatingPanel::setWindowSystem(&windows);
        sticky = harness.model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::mint));
        // Starts at the desktop level; the level test switches it to floating itself.
        sticky->setFloat(false);
        harness.model.reload();
        DeskHooks& hooks = DeskHooks::shared();
        // The hook captures this fixture, so the destructor has to clear the hooks before the
        // fixture is gone.
        hooks.showCapture = [this] { calls << "capture"; };
    }
    ~FloatingPanelTest() override
    {
        // The fake is a member and dies with the fixture, so the shared pointer to it must not
        // outlive it.
        FloatingPanel::setWindowSystem(nullptr);
        DeskHooks::shared() = {};
        // One test turns motion off, and the setting would otherwise carry over into tests that
        // wait for an animation.
        AccessibilityOptions::shared().setReduceMotion(false);
    }

    // Sends a key to the window's focused view, as the keyboard would.
    static bool key(FloatingPanel& panel, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        const QString& text = {}, quint32 native = 0, bool repeat = false)
    {
        // The target is picked once, so both events reach the same widget even if the first one
        // changes the focus.
        QWidget* target = panel.focusWidget() ? panel.focusWidget() : &panel;
        // Qt asks with ShortcutOverride before it delivers a key press; accepting it claims the
        // key from shortcuts. The result of this helper is that claim, not whether the press did
        // something.
        QKeyEvent override(QEvent::ShortcutOverride, code, modifiers, 0, 0, native, text, repeat);
        QApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, code, modifiers, 0, 0, native, text, repeat);
        QApplication::sendEvent(target, &press);
        return override.isAccepted();
    }

    QTemporaryDir folder;
    // Uses the folder's path, so the folder has to be declared first and is destroyed last.
    ModelHarness harness{folder.path()};
    FakeWindowSystem windows;
    Sticky* sticky = nullptr;
    QStringList calls;
};

TEST_F(FloatingPanelTest, theWindowIsTheContentGrownByTheMarginAndOnEveryWorkspace)
{
    StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 120));
    // The margin is 36 on each side: 100 - 36 = 64, 236 + 72 = 308 and 120 + 72 = 192. The minimum
    // of 232 by 98 is a content of 160 by 26 grown in the same way.
    EXPECT_EQ(panel.geometry(), QRect(64, 64, 308, 192));
    EXPECT_EQ(panel.contentFrame(), QRect(100, 100, 236, 120));
    EXPECT_EQ(panel.minimumSize(), QSize(232, 98));
    EXPECT_TRUE(windows.deskWindows.contains(panel.windowHandle()));
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(panel.windowType(), Qt::Window) << "a tool window would get a transient parent";
    // Showing a sticky must not take the keyboard from the window the user is working in.
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel.accessibleName(), "Sticky: Sticky");
}

TEST_F(FloatingPanelTest, theMinimumSizeHoldsFromTheStartLessTheMarginAnOpaqueWindowLacks)
{
    for (const auto& [compositing, minimum] : {std::pair{true, QSize(232, 98)}, std::pair{false, QSize(160, 26)}}) {
        windows.isCompositing = compositing;
        // The flag on the fake is not enough by itself: the refresh has to run before the panel is
        // built for it to size itself accordingly.
        FloatingPanel::refreshCompositing();
        StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 120));
        EXPECT_EQ(panel.isOpaque(), !compositing);
        EXPECT_EQ(panel.minimumSize(), minimum) << "compositing " << compositing;
        // Checked on the QWindow too, as that is the object behind the native window.
        EXPECT_EQ(panel.windowHandle()->minimumSize(), minimum) << "compositing " << compositing;
    }
}

TEST_F(FloatingPanelTest, theLevelFollowsFloatAndSwitchesOnTheLiveWindow)
{
    StickyPanel desktop(harness.model, *sticky, QRect(100, 100, 236, 120));
    EXPECT_EQ(desktop.level(), FloatingPanel::desktopLevel);
    EXPECT_EQ(windows.levels.value(desktop.windowHandle()), WindowSystem::Level::Desktop);

    sticky->setFloat(true);
    // A second panel for the same sticky, built after the change, takes the new value at
    // construction.
    StickyPanel floating(harness.model, *sticky, QRect(100, 100, 236, 120));
    EXPECT_EQ(windows.levels.value(floating.windowHandle()), WindowSystem::Level::Floating);

    floating.orderFrontRegardless();
    // Noted before the switch to show that it happens in place. Changing the flags with
    // QWidget::setWindowFlags would hide the window and could replace it.
    const QWindow* window = floating.windowHandle();
    const WId native = floating.winId();
    floating.setLevel(FloatingPanel::desktopLevel);
    EXPECT_EQ(windows.levels.value(window), WindowSystem::Level::Desktop);
    EXPECT_EQ(floating.windowHandle(), window);
    EXPECT_EQ(floating.winId(), native);
    EXPECT_TRUE(floating.isVisible());
    EXPECT_EQ(FloatingPanel::levelFromRaw(3), FloatingPanel::Level::floating);
    // A raw number that stands for no level gives an empty result instead of some default.
    EXPECT_EQ(FloatingPanel::levelFromRaw(7), std::nullopt);
}

TEST_F(FloatingPanelTest, aPanelThatStaysOnTopHandsItsLevelToTheWindowSystemBeforeItsWindowIsMade)
{
    const Qt::WindowFlags onTop = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    QWidget held(nullptr, onTop);
    FloatingPanel::makeOnTopDeskWindow(held, &windows);
    // The window exists although the widget was never shown, so its level can be set before it
    // appears.
    ASSERT_NE(held.windowHandle(), nullptr);
    EXPECT_TRUE(windows.deskWindows.contains(held.windowHandle()));
    EXPECT_EQ(windows.levels.value(held.windowHandle()), WindowSystem::Level::Floating);
    // Qt's hint is off the widget before its window is made, so Qt never makes the window again.
    EXPECT_FALSE(held.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(held.windowHandle()->flags() & Qt::WindowStaysOnTopHint);

    // Without a window system (or with one that cannot work here) Qt's hint stays.
    for (WindowSystem* none : {static_cast<WindowSystem*>(nullptr), static_cast<WindowSystem*>(&windows)}) {
        // First pass: no window system at all. Second pass: the fake is passed in but says that it
        // is not available. Both must fall back to Qt's own hint.
        windows.isAvailable = none == nullptr;
        QWidget plain(nullptr, onTop);
        FloatingPanel::makeOnTopDeskWindow(plain, none);
        ASSERT_NE(plain.windowHandle(), nullptr);
        EXPECT_TRUE(plain.windowFlags() & Qt::WindowStaysOnTopHint);
        // Nothing may be recorded as a level here, or two mechanisms would be in charge of the
        // same window.
        EXPECT_FALSE(windows.levels.contains(plain.windowHandle()));
    }
}

TEST_F(FloatingPanelTest, aWindowFirstShownLetsGoOfAccessibilityNobodyListensToAndStillNamesItsParts)
{
    // The premise of the test, checked before anything is built: no assistive program is
    // listening.
    ASSERT_FALSE(QAccessible::isActive());
    QAccessible::installFactory(countedPartInterface);
    g_partInterfacesMade = 0;
    TextPanel panel(harness.model, QRect(100, 100, 236, 120), std::nullopt);
    auto* part = new QWidget(panel.text->parentWidget());
    // The object name must be set before the accessible name, because naming makes the interface
    // and the factory recognises the part by its object name.
    part->setObjectName(QStringLiteral("counted part"));
    part->setAccessibleName(QStringLiteral("Sticky text"));
    panel.setAccessibilityLabel(QStringLiteral("Sticky: Pay rent"));
    ASSERT_EQ(g_partInterfacesMade, 1) << "naming a widget makes its interface";

    // Showing drops the early interface, so the query after it has to build a second one. Name and
    // role survive, since they come from the widget and the factory.
    panel.orderFrontRegardless();
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(part);
    EXPECT_EQ(g_partInterfacesMade, 2) << "the interface made before the window came up was let go";
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(QAccessible::Name), QStringLiteral("Sticky text"));
    EXPECT_EQ(shown->role(), QAccessible::StaticText);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Sticky: Pay rent"));

    // Shown again, the window keeps what it has.
    panel.orderOut();
    panel.orderFrontRegardless();
    // The same pointer and an unchanged count: hiding and showing again must not drop anything a
    // second time.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(part), shown);
    EXPECT_EQ(g_partInterfacesMade, 2);
    // Factories are registered for the whole process, so this one must not stay behind.
    QAccessible::removeFactory(countedPartInterface);
}

TEST_F(FloatingPanelTest, onlyTheContentAndAThinBandTakeClicks)
{
    StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 120));
    HoverContainer* container = panel.container();
    // Window coordinates: the content starts 36 in.
    EXPECT_TRUE(container->hits({35, 60})) << "1 point outside the paper";
    // The band around the paper is 2 wide, so x 34 is the first to count. The input region agrees:
    // 36 - 2 = 34, 236 + 4 = 240 and 120 + 4 = 124.
    EXPECT_FALSE(container->hits({33, 60})) << "3 points outside the paper";
    EXPECT_TRUE(windows.inputRegions.value(panel.windowHandle()) == QRegion(QRect(34, 34, 240, 124)));
    EXPECT_FALSE(panel.isMasked());

    // Without a compositor the margin would render black: the window is cut to its paper.
    windows.isCompositing = false;
    FloatingPanel::refreshCompositing();
    panel.orderFrontRegardless();
    // The mask has to follow a resize: 330 - 72 = 258 and 200 - 72 = 128 are the content it must
    // cover afterwards.
    panel.resize(330, 200);
    EXPECT_TRUE(panel.isMasked());
    EXPECT_FALSE(panel.windowHandle()->mask().isEmpty());
    // Widened by 1 on each side, so a mask that falls one point short of the paper still passes.
    EXPECT_TRUE(panel.windowHandle()->mask().boundingRect().adjusted(-1, -1, 1, 1).contains(
        QRect(36, 36, 258, 128)));
    windows.isCompositing = true;
    FloatingPanel::refreshCompositing();
}

TEST_F(FloatingPanelTest, hoverIsReportedOnlyOverTheContent)
{
    StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 120));
    panel.orderFrontRegardless();
    PanelUI& ui = panel.ui();
    QSignalSpy hovered(&ui, &PanelUI::hoveredChanged);
    const auto moveTo = [&](QPointF at) {
        // Sent to the QWindow and not to a widget, so Qt's own dispatch to the widgets below it
        // takes part in the test.
        QMouseEvent move(QEvent::MouseMove, at, at, panel.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel.windowHandle(), &move);
    };
    // Inside the window but in its margin, which must not count as hovering.
    moveTo({20, 20});
    EXPECT_FALSE(ui.hovered());
    EXPECT_EQ(ui.hoverPoint(), std::nullopt);
    moveTo({46.5, 40});
    EXPECT_TRUE(ui.hovered());
    // The point is relative to the content: 46.5 - 36 = 10.5 and 40 - 36 = 4.
    EXPECT_EQ(ui.hoverPoint(), QPointF(10.5, 4));
    moveTo({50, 41});
    EXPECT_EQ(ui.hoverPoint(), QPointF(14, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel.windowHandle(), &leave);
    EXPECT_FALSE(ui.hovered());
    EXPECT_EQ(ui.hoverPoint(), std::nullopt);
    // One signal on the way in and one on the way out; the move within the content changed the
    // point but not the flag.
    EXPECT_EQ(hovered.count(), 2);
}

TEST_F(FloatingPanelTest, stickyShortcutsComeBeforeTheTextViewAndNeedExactlyCtrl)
{
    TextPanel panel(harness.model, QRect(100, 100, 236, 160), sticky->uuid());
    panel.text->setFocus();
    panel.text->setPlainText("note");

    // Runs the shortcut although the text field has the focus. The two tries after it add Shift or
    // Caps Lock and must neither claim the key nor duplicate, which leaves two stickies in the
    // model.
    EXPECT_TRUE(key(panel, Qt::Key_D, Qt::ControlModifier)) << "the window claims the key from menu shortcuts";
    EXPECT_FALSE(key(panel, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(key(panel, Qt::Key_D, Qt::ControlModifier, {}, capsLock));
    EXPECT_EQ(harness.model.stickies().size(), 2) << "one duplicate";
    EXPECT_EQ(harness.model.undoManager()->undoActionName(), "New Sticky");
    EXPECT_EQ(panel.text->toPlainText(), "note");

    // Copied out first, because the sticky is deleted by the next key and its pointer must not be
    // used after that.
    const QUuid id = sticky->uuid();
    key(panel, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(harness.model.sticky(id), nullptr) << "deleted: nothing on it to ask about";
    EXPECT_FALSE(panel.text->hasFocus()) << "no text view keeps the keyboard";
    EXPECT_EQ(panel.text->toPlainText(), "note");

    // A window that shows no sticky leaves the keys to its views.
    calls.clear();
    // The same key and the same focused text, but no object id, so the window must not claim it.
    TextPanel plain(harness.model, QRect(100, 100, 236, 160), std::nullopt);
    plain.text->setFocus();
    EXPECT_FALSE(key(plain, Qt::Key_D, Qt::ControlModifier));
    EXPECT_TRUE(calls.isEmpty());
}

// The desktop's context-menu keys open the sticky's own menu where the keyboard is, whether its
// text or the sticky itself has the keyboard; F10 alone is left to others.
TEST_F(FloatingPanelTest, theMenuKeyAndShiftF10OpenTheStickysMenu)
{
    StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 160));
    panel.orderFrontRegardless();
    panel.activateWindow();
    // Waits until the window is active, as the focus widget and the popup depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } rows[] = {
        {"Menu", Qt::Key_Menu, Qt::NoModifier, true},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
        {"F10", Qt::Key_F10, Qt::NoModifier, false},
        {"Ctrl+F10", Qt::Key_F10, Qt::ControlModifier, false},
    };
    for (const auto& row : rows) {
        QWidget* target = panel.focusWidget() ? panel.focusWidget() : &panel;
        QTest::keyClick(target, row.key, row.modifiers);
        // The key click has returned with the menu still open, so the menu must be shown without
        // running an event loop of its own; otherwise this line would wait for it to close.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_EQ(menu != nullptr, row.opens) << row.name;
        if (!menu)
            continue;
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("New Sticky")) << row.name;
        EXPECT_EQ(menu->activeAction(), menu->actions().first()) << row.name << ": the keyboard starts on the first item";
        EXPECT_TRUE(panel.geometry().contains(menu->pos())) << row.name << ": opens on the sticky";
        // Down and Return choose from it, as from any menu.
        const auto checklists = [&] {
            const QList<Sticky*>& all = harness.model.stickies();
            return std::count_if(all.cbegin(), all.cend(), [](const Sticky* s) { return s->kind() == StickyKind::list; });
        };
        // Counted anew for every row, since each row that opens a menu adds one checklist.
        const auto before = checklists();
        // The first item is already active, so one step down lands on the second and Return
        // chooses it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // The menu must be gone before the next row, which looks for an active popup again.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << row.name;
        harness.model.reload();
        EXPECT_EQ(checklists(), before + 1) << row.name << ": New Checklist";
    }
}

TEST_F(FloatingPanelTest, backspaceInAnEmptyRowIsAnnouncedAndStillTyped)
{
    TextPanel panel(harness.model, QRect(100, 100, 236, 160), sticky->uuid());
    panel.text->setFocus();
    // The notices come from a shared object, so the spy is attached before the first key is sent.
    QSignalSpy notices(&PanelNotices::shared(), &PanelNotices::emptyRowBackspace);

    key(panel, Qt::Key_Backspace);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toUuid(), sticky->uuid());
    key(panel, Qt::Key_Backspace, Qt::NoModifier, {}, capsLock);
    EXPECT_EQ(notices.count(), 2) << "Caps Lock does not matter";
    key(panel, Qt::Key_Backspace, Qt::ShiftModifier);
    // The last argument marks an auto-repeat: holding the key down to empty a row must not also
    // announce it as empty.
    key(panel, Qt::Key_Backspace, Qt::NoModifier, {}, 0, true);
    EXPECT_EQ(notices.count(), 2) << "Shift or a repeat: no notice";

    panel.text->setPlainText("x");
    // setPlainText leaves the cursor at the start, where Backspace would have nothing to delete.
    panel.text->moveCursor(QTextCursor::End);
    key(panel, Qt::Key_Backspace);
    // The row still held a letter when the key arrived, so it did not count as empty, even though
    // it is empty afterwards.
    EXPECT_EQ(notices.count(), 2);
    EXPECT_TRUE(panel.text->toPlainText().isEmpty()) << "the text view still got the key";
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(FloatingPanelTest, plainBackspaceWithNoTextFocusedDeletesTheSticky)
{
    const QUuid id = sticky->uuid();
    // The text field is never given the focus here, so the key goes to the window itself.
    TextPanel panel(harness.model, QRect(100, 100, 236, 160), id);
    // Caps Lock does matter here, unlike in an empty row of text, because this Backspace deletes
    // the whole sticky.
    key(panel, Qt::Key_Backspace, Qt::NoModifier, {}, capsLock);
    EXPECT_NE(harness.model.sticky(id), nullptr) << "not with Caps Lock on";
    key(panel, Qt::Key_Backspace);
    EXPECT_EQ(harness.model.sticky(id), nullptr);
    key(panel, Qt::Key_Backspace); // a sticky that is gone is left alone
}

TEST_F(FloatingPanelTest, qOpensQuickCaptureOnlyWhenNothingElseIsHeld)
{
    StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 120));
    // Shift, Alt and Caps Lock are tried one at a time; any of them is enough to keep capture
    // closed.
    key(panel, Qt::Key_Q, Qt::ShiftModifier, "Q");
    key(panel, Qt::Key_Q, Qt::AltModifier, "q");
    key(panel, Qt::Key_Q, Qt::NoModifier, "Q", capsLock);
    EXPECT_TRUE(calls.isEmpty());
    key(panel, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(calls, QStringList{"capture"});

    calls.clear();
    TextPanel typing(harness.model, QRect(100, 100, 236, 160), sticky->uuid());
    typing.text->setFocus();
    // With text focused the letter belongs to the text and must be typed instead of opening
    // capture.
    key(typing, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(typing.text->toPlainText(), "q");
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(FloatingPanelTest, escapeHandsTheKeyboardBack)
{
    StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 120));
    panel.orderFrontRegardless();
    // The last member tells whether the window belongs to this application: false for the editor,
    // true for the panel itself.
    const WindowSystem::WindowInfo editor{4242, "xterm", false};
    const WindowSystem::WindowInfo self{panel.winId(), "dorvane", true};

    // Another application had the keyboard: it gets it back, whatever modifiers are held.
    windows.setActive(editor);
    // The order of the setActive calls makes up the history: the window active just before the
    // panel is the one to return to.
    windows.setActive(self);
    key(panel, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(windows.activations, QList<WId>{4242});

    // One of the app's ordinary windows had it: that window gets it, not the other application.
    windows.activations.clear();
    QWidget notes;
    notes.setWindowTitle("Notes");
    notes.resize(300, 200);
    notes.show();
    windows.setActive({notes.winId(), "dorvane", true});
    windows.setActive(self);
    key(panel, Qt::Key_Escape);
    // A window of the application itself is activated through Qt, so the window system is not
    // asked. The change may arrive later, hence the wait.
    EXPECT_TRUE(windows.activations.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &notes; }, 2000));

    // A window that is gone is passed over.
    notes.hide();
    windows.activations.clear();
    windows.closed.insert(4242);
    // The history is now 5151, then 4242, then the panel. The newest is tried first; as 4242 is
    // closed, 5151 follows, and the fake records both attempts.
    windows.setActive({5151, "editor", false});
    windows.setActive(editor);
    windows.setActive(self);
    key(panel, Qt::Key_Escape);
    EXPECT_EQ(windows.activations, (QList<WId>{4242, 5151}));
}

TEST_F(FloatingPanelTest, extraMarginWidensTheWindowAroundStillContentAndRestoresIt)
{
    StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 120));
    const QRect frame = panel.geometry();
    bool done = false;
    panel.setExtraMargin(160, 40, [&] { done = true; });
    // 308 + 320 = 628 wide and 192 + 320 = 512 high, with the corner at (-96, -96), so the content
    // stays where it was on the screen.
    EXPECT_EQ(panel.geometry(), frame.adjusted(-160, -160, 160, 160));
    EXPECT_EQ(panel.contentFrame(), QRect(100, 100, 236, 120));
    // The content area is in window coordinates, so adding the window's corner must give the same
    // place on the screen.
    EXPECT_EQ(panel.container()->contentArea().translated(panel.geometry().topLeft()), QRect(100, 100, 236, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(panel.geometry(), frame);
    EXPECT_EQ(panel.container()->extra(), 0);

    // A second peel while one runs must not leave the window widened for good.
    int completed = 0;
    panel.setExtraMargin(160, 30, [&] { ++completed; });
    panel.setExtraMargin(160, 60, [&] { ++completed; });
    // Widened by 160 and not by 320: the second request must not take the already widened frame as
    // its starting point.
    EXPECT_EQ(panel.geometry(), frame.adjusted(-160, -160, 160, 160));
    // Both callbacks have to run, the one of the overtaken request included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed == 2; }, 5000));
    EXPECT_EQ(panel.geometry(), frame);

    FloatingPanel bare(QRect(0, 0, 100, 100));
    bool immediate = false;
    // A wait of 10000 could not pass unnoticed: the flag is read right after the call, so the
    // callback must run inside it.
    bare.setExtraMargin(160, 10000, [&] { immediate = true; });
    EXPECT_TRUE(immediate) << "no hover container: done at once";
}

TEST_F(FloatingPanelTest, framesAnimateUnlessMotionIsReduced)
{
    StickyPanel panel(harness.model, *sticky, QRect(100, 100, 236, 120));
    panel.orderFrontRegardless();
    panel.setContentFrame(QRect(300, 200, 236, 120), true);
    // Read right after the call, before the event loop can advance the animation to its end.
    EXPECT_NE(panel.contentFrame(), QRect(300, 200, 236, 120));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.contentFrame() == QRect(300, 200, 236, 120); }, 5000));

    AccessibilityOptions::shared().setReduceMotion(true);
    panel.setContentFrame(QRect(10, 20, 236, 120), true);
    // With motion reduced the animated request has to take effect before the call returns, so
    // nothing is waited for.
    EXPECT_EQ(panel.contentFrame(), QRect(10, 20, 236, 120));
}

} // namespace
