/*
 * Checks the toast panel from its plain helper functions up to rendered pixels. Placement,
 * announcement, hide delay and wrapping are tested by value; the fixture's tests then show toasts
 * on a ToastPanel and read its state, its pending delay and its view. A toast goes from show
 * through a delay, which hovering holds back, to hide, a fade and the window leaving the screen.
 * The state changes at once while the window follows later, so tests read the state directly and
 * wait for the window. Accessibility options are shared by the whole process and change delays and
 * motion, so the fixture puts them back after a test.
 */
#include "Shell/ToastPanel.h"
#include "UI/AccessibilityOptions.h"
#include "UI/Components.h"
#include "UI/FloatingPanel.h"
#include "UI/Theme.h"

#include "FakeWindowSystem.h"
#include "WidgetTestApp.h"

#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Screen = Screens::Screen;

Screen screen(QRectF frame, QRectF visible)
{
    return Screen{std::nullopt, frame, visible};
}

class ToastPanelTest : public ::testing::Test {
protected:
    // The screen reader override is fixed to off because a screen reader lengthens the delay to
    // 10000, which would break the tests that expect 2200 or 4200. The light palette is set again
    // here, since some tests leave the dark one behind.
    void SetUp() override
    {
        AccessibilityOptions::shared().setScreenReaderOverride(false);
        QApplication::setPalette(Theme::palette(false));
    }
    void TearDown() override
    {
        AccessibilityOptions& options = AccessibilityOptions::shared();
        options.setScreenReaderOverride(std::nullopt);
        options.setReduceMotion(false);
        options.setReduceTransparency(false);
        options.setIncreaseContrast(false);
    }

    // Sends the event straight to the capsule without moving the real pointer. sendEvent returns
    // after the event is handled, so a caller can read pendingHideDelay on the next line.
    static void hover(ToastPanel& panel, bool inside)
    {
        QWidget* capsule = panel.panel()->capsule();
        if (inside) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QApplication::sendEvent(capsule, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(capsule, &leave);
        }
    }

    static bool settled(ToastPanel& panel) { return !panel.panel()->isAnimating(); }
};

} // namespace

// The expected frames are 560 by 96, centred on the visible area. On the main screen x is 0 + 1440
// / 2 - 280 = 440 and y is 70 + 40 = 110; on the side screen x is 1440 + 1920 / 2 - 280 = 2120 and
// y is -200 + 40 = -160. A pointer outside the screens falls back to the main screen, then to the
// first in the list, and an empty list gives no frame.
TEST(ToastPanelFrame, sitsOnTheScreenUnderThePointerCentred40AboveItsVisibleBottom)
{
    // Stored coordinates: y grows upward; the main screen has a 70-point dock at its bottom.
    const Screen main = screen(QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805));
    const Screen side = screen(QRectF(1440, -200, 1920, 1080), QRectF(1440, -200, 1920, 1055));
    const struct {
        const char* name;
        QList<Screen> screens;
        std::optional<Screen> main;
        QPointF pointer;
        std::optional<QRectF> frame;
    } cases[] = {
        {"pointer on the main screen", {main, side}, main, QPointF(100, 100), QRectF(440, 110, 560, 96)},
        {"pointer on the second screen", {main, side}, main, QPointF(2000, 500), QRectF(2120, -160, 560, 96)},
        {"on the shared edge the right-hand screen holds it", {main, side}, main, QPointF(1440, 10),
         QRectF(2120, -160, 560, 96)},
        {"pointer outside every screen", {main, side}, main, QPointF(-50, 5000), QRectF(440, 110, 560, 96)},
        {"no main screen", {side, main}, std::nullopt, QPointF(-50, 5000), QRectF(2120, -160, 560, 96)},
        {"no screen at all", {}, std::nullopt, QPointF(0, 0), std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ToastPanel::frameFor(row.screens, row.main, row.pointer), row.frame) << row.name;
}

TEST(ToastPanelTexts, undoToastsTellHowToUndoAndStayLongerWithAnAction)
{
    // Title and action are set apart from each other, so the checks below can show which of the
    // two a result depends on.
    const auto toast = [](std::optional<QString> title, bool action) {
        return ToastMessage::make("Sticky deleted", title, action ? std::function<void()>([] {}) : nullptr);
    };
    // The hint depends on the exact title "Undo", not on the action: it is there without an action
    // and gone for "undo" in lower case.
    EXPECT_EQ(ToastPanel::announcement(toast("Undo", true)), "Sticky deleted. Press Ctrl+Z to undo.");
    EXPECT_EQ(ToastPanel::announcement(toast("Undo", false)), "Sticky deleted. Press Ctrl+Z to undo.");
    EXPECT_EQ(ToastPanel::announcement(toast("undo", true)), "Sticky deleted");
    EXPECT_EQ(ToastPanel::announcement(toast("Peel off", true)), "Sticky deleted");
    EXPECT_EQ(ToastPanel::announcement(toast(std::nullopt, false)), "Sticky deleted");

    // A toast without a title waits 2200, one with a title 4200, and a screen reader makes it
    // 10000 in both cases.
    EXPECT_EQ(ToastPanel::hideDelay(toast(std::nullopt, false), false), 2200);
    EXPECT_EQ(ToastPanel::hideDelay(toast("Undo", true), false), 4200);
    EXPECT_EQ(ToastPanel::hideDelay(toast("Undo", false), false), 4200); // a title without an action
    EXPECT_EQ(ToastPanel::hideDelay(toast(std::nullopt, false), true), 10000);
    EXPECT_EQ(ToastPanel::hideDelay(toast("Undo", true), true), 10000);
}

TEST(ToastPanelTexts, textIsCutToTwoLinesAndKeptVerbatim)
{
    const QFont font = Theme::systemFont(13, QFont::Medium);
    // The text has to come back with its tags and ampersand as typed, not read as markup.
    const QStringList one = ToastCapsule::wrap("<b>Not bold</b> & stays", font, 400);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first(), "<b>Not bold</b> & stays");

    // 30 characters repeated 12 times make 360, far more than two lines of 300 hold, so the second
    // line must end in an ellipsis. The ellipsis counts towards the width limit.
    const QString long_ = QString("Exported 1204 notes to Backup ").repeated(12);
    const QStringList two = ToastCapsule::wrap(long_, font, 300);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two.last().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(two.last()), 300);
    // Line breaks in the text count as lines too: three short ones are cut to two.
    EXPECT_EQ(ToastCapsule::wrap("one\ntwo\nthree", font, 300).size(), 2);
}

TEST_F(ToastPanelTest, showsANonActivatingPanelOfFixedSizeNearTheBottomOfTheScreen)
{
    FakeWindowSystem windows;
    // The fake has to be in place before the toast is shown, as it records the level and the desk
    // windows that are checked below.
    FloatingPanel::setWindowSystem(&windows);
    ToastPanel panel;
    QSignalSpy announced(&panel, &ToastPanel::announced);
    panel.show(ToastMessage::make("Stuck to desktop", QStringLiteral("Undo"), [] {}));
    ToastView* view = panel.panel();
    // Taken out before the first ASSERT: a failed one returns from the test, and the static
    // setting would then point to a destroyed local.
    FloatingPanel::setWindowSystem(nullptr);
    ASSERT_TRUE(view->isVisible());
    // On every workspace, out of task bars and pagers, and above normal windows.
    EXPECT_TRUE(windows.deskWindows.contains(view->windowHandle()));
    EXPECT_EQ(windows.levels.value(view->windowHandle()), WindowSystem::Level::Floating);

    const Qt::WindowFlags flags = view->windowFlags();
    for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(view->testAttribute(Qt::WA_ShowWithoutActivating));

    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's bottom() and center() work from the last pixel inside, hence the + 1. On an 800 by
    // 800 screen, x is 399 + 1 - 280 = 120 and y is 799 + 1 - 40 - 96 = 664. Unlike in frameFor, y
    // grows downward here.
    EXPECT_EQ(view->geometry(), QRect(visible.center().x() + 1 - 280, visible.bottom() + 1 - 40 - 96, 560, 96));
    EXPECT_TRUE(panel.state().visible());
    EXPECT_EQ(panel.state().message()->text, "Stuck to desktop");
    EXPECT_EQ(panel.pendingHideDelay(), 4200);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().first().toString(), "Stuck to desktop. Press Ctrl+Z to undo.");

    // A long text still fits the same panel, cut to two lines.
    panel.show(ToastMessage::make(QString("A toast that goes on and on ").repeated(20)));
    EXPECT_EQ(view->size(), QSize(560, 96));
    EXPECT_EQ(view->capsule()->lines().size(), 2);
    // The panel keeps its size whatever the text; the capsule inside it may be narrower but must
    // not outgrow it.
    EXPECT_LE(view->capsule()->width(), 560);
}

TEST_F(ToastPanelTest, aNewToastReplacesTheOldOneAndRestartsTheDelay)
{
    ToastPanel panel;
    const ToastMessage first = ToastMessage::make("Duplicated", QStringLiteral("Undo"), [] {});
    const ToastMessage second = ToastMessage::make("Stickies tidied");
    QSignalSpy messages(&panel.state(), &ToastPanelState::messageChanged);
    panel.show(first);
    panel.show(second);
    EXPECT_EQ(panel.state().message(), second);
    EXPECT_EQ(panel.pendingHideDelay(), 2200);
    EXPECT_EQ(messages.size(), 2);
    // isVisibleTo asks whether the button would show along with its panel, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(panel.panel()->capsule()->button()->isVisibleTo(panel.panel()));

    // Storing the same toast again announces no change.
    panel.show(second);
    EXPECT_EQ(messages.size(), 2);

    // A title without an action shows no button but waits as long as one with a button.
    panel.show(ToastMessage::make("Renamed", QStringLiteral("Rename")));
    EXPECT_FALSE(panel.panel()->capsule()->button()->isVisibleTo(panel.panel()));
    EXPECT_EQ(panel.pendingHideDelay(), 4200);
    // The option is switched on while a toast is up, and the next toast already gets the longer
    // delay.
    AccessibilityOptions::shared().setScreenReaderOverride(true);
    panel.show(ToastMessage::make("Stickies back"));
    EXPECT_EQ(panel.pendingHideDelay(), 10000);
}

TEST_F(ToastPanelTest, hoveringHoldsTheToastAndLeavingHidesItShortlyAfter)
{
    ToastPanel panel;
    panel.show(ToastMessage::make("Stickies hidden — desk clear"));
    hover(panel, true);
    // No delay is pending while the pointer is inside, so the toast cannot run out under it.
    EXPECT_EQ(panel.pendingHideDelay(), std::nullopt);
    hover(panel, false);
    // Leaving starts a delay of 1500 rather than the toast's own 2200 again.
    EXPECT_EQ(panel.pendingHideDelay(), 1500);

    // Once the toast is hidden, entering and leaving must not start a delay for it again.
    panel.hide();
    hover(panel, true);
    hover(panel, false);
    EXPECT_EQ(panel.pendingHideDelay(), std::nullopt);
}

TEST_F(ToastPanelTest, theButtonRunsTheActionOnceAndHidesTheToast)
{
    ToastPanel panel;
    // Shortens the panel's waits so the test need not sit through them: a delay of 4200 runs out
    // after about 42 ms.
    panel.setTimeScale(0.01);
    int runs = 0;
    panel.show(ToastMessage::make("Sticky deleted", QStringLiteral("Undo"), [&] { ++runs; }));
    PillButton* button = panel.panel()->capsule()->button();
    // The click needs a window that is on screen with its button laid out, as it aims at the
    // middle of the button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.panel()));
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->height(), 22);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(runs, 1);
    // The state is hidden as soon as the click returns; the window goes only after its fade, so
    // the next line waits for it.
    EXPECT_FALSE(panel.state().visible());
    QTRY_VERIFY_WITH_TIMEOUT(!panel.panel()->isVisible(), 5000);
    // The first delay runs out later and changes nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.pendingHideDelay(), 5000);
    EXPECT_FALSE(panel.state().visible());
    EXPECT_EQ(runs, 1);
}

TEST_F(ToastPanelTest, anActionThatRaisesAToastLeavesThatToastOnScreen)
{
    ToastPanel panel;
    ToastMessage follow = ToastMessage::make("Deleted “Plan”", QStringLiteral("Undo"), [] {});
    // The action shows another toast while performAction is still running. Hiding whatever toast
    // is current after the action would take the new one away, which the checks below rule out.
    ToastMessage first = ToastMessage::make("Converted to note", QStringLiteral("Undo"), [&] { panel.show(follow); });
    panel.show(first);
    // The toast is named by its id, so a press can be matched to the toast it was meant for.
    panel.performAction(first.id);
    EXPECT_TRUE(panel.state().visible());
    EXPECT_EQ(panel.state().message(), follow);
    // This is the delay of the toast the action raised, which has a title and so waits 4200.
    EXPECT_EQ(panel.pendingHideDelay(), 4200);

    // A press meant for a toast that is gone runs nothing.
    int staleRuns = 0;
    ToastMessage stale = ToastMessage::make("Old", QStringLiteral("Undo"), [&] { ++staleRuns; });
    panel.show(stale);
    panel.show(ToastMessage::make("New"));
    panel.performAction(stale.id);
    EXPECT_EQ(staleRuns, 0);
    EXPECT_TRUE(panel.state().visible());
}

TEST_F(ToastPanelTest, aToastSoonAfterHidingKeepsThePanel)
{
    ToastPanel panel;
    panel.setTimeScale(0.01);
    panel.show(ToastMessage::make("Stickies back"));
    panel.hide();
    // Hiding leaves the window up for the fade, with its removal from the screen still to come.
    EXPECT_TRUE(panel.orderOutPending());
    panel.show(ToastMessage::make("Presentation Mode off — stickies back"));
    hover(panel, true); // holds the new toast while the old order-out runs its course
    // The removal planned by the earlier hide comes due while the new toast is up. It must leave
    // the window alone, or the new toast would vanish with the old one.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.orderOutPending(), 5000);
    EXPECT_TRUE(panel.panel()->isVisible());
    EXPECT_TRUE(panel.state().visible());

    // Hidden and left alone, it is ordered out.
    hover(panel, false);
    panel.hide();
    QTRY_VERIFY_WITH_TIMEOUT(!panel.panel()->isVisible(), 5000);
    // Hiding keeps the message: the state still holds the last text after the window has gone.
    EXPECT_EQ(panel.state().message()->text, "Presentation Mode off — stickies back");
}

TEST_F(ToastPanelTest, reduceMotionShowsAtOnceButStillFadesOut)
{
    ToastPanel panel;
    panel.show(ToastMessage::make("Floating above windows"));
    // With motion allowed, a toast comes in animated and settles at full opacity with no offset.
    EXPECT_TRUE(panel.panel()->isAnimating());
    QTRY_VERIFY_WITH_TIMEOUT(settled(panel), 5000);
    EXPECT_EQ(panel.panel()->capsuleOpacity(), 1);
    EXPECT_EQ(panel.panel()->capsuleOffset(), 0);

    // Switched on while a toast is up, so the hide that follows already runs under the option. The
    // next show must be at rest at once, with full opacity and nothing to wait for.
    AccessibilityOptions::shared().setReduceMotion(true);
    panel.hide();
    QTRY_VERIFY_WITH_TIMEOUT(settled(panel), 5000);
    panel.show(ToastMessage::make("On the desktop layer — behind your windows"));
    EXPECT_FALSE(panel.panel()->isAnimating());
    EXPECT_EQ(panel.panel()->capsuleOpacity(), 1);
    panel.show(ToastMessage::make("Floating above windows"));
    EXPECT_FALSE(panel.panel()->isAnimating()); // no crossfade either

    panel.hide();
    // The fade out stays under reduced motion, but the capsule does not slide: its offset remains
    // 0 while the opacity goes down to 0.
    EXPECT_TRUE(panel.panel()->isAnimating());
    EXPECT_EQ(panel.panel()->capsuleOffset(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(settled(panel), 5000);
    EXPECT_EQ(panel.panel()->capsuleOpacity(), 0);
}

// Draws a few typical toasts and saves them as pictures to look at. The only things checked here
// are that the window shows and that it keeps its size; how a toast looks is left to the eye.
TEST_F(ToastPanelTest, rendersForALook)
{
    const struct {
        const char* file;
        bool dark, opaque;
        ToastMessage message;
    } looks[] = {
        {"toast-undo-light", false, false, ToastMessage::make("Stuck to desktop", QStringLiteral("Undo"), [] {})},
        {"toast-plain-dark", true, false, ToastMessage::make("Stickies hidden — desk clear")},
        {"toast-two-lines-light", false, false,
         ToastMessage::make(QString("Exported 12 notes to Backup · 1 locked skipped · ").repeated(5),
                            QStringLiteral("Show"), [] {})},
        {"toast-reduced-transparency-dark", true, true,
         ToastMessage::make("All done — peel it off?", QStringLiteral("Peel off"), [] {})},
    };
    // Without the entrance animation the toast is at full opacity when it is grabbed, so the
    // pictures do not depend on timing.
    AccessibilityOptions::shared().setReduceMotion(true);
    for (const auto& look : looks) {
        QApplication::setPalette(Theme::palette(look.dark));
        AccessibilityOptions::shared().setReduceTransparency(look.opaque);
        ToastPanel panel;
        panel.show(look.message);
        ToastView* view = panel.panel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        EXPECT_EQ(view->size(), QSize(560, 96));
        // Over a desk so the translucent parts show.
        QPixmap desk(view->size());
        desk.fill(look.dark ? QColor(0x3A, 0x4A, 0x5A) : QColor(0xC8, 0xD8, 0xE8));
        QPainter painter(&desk);
        painter.drawPixmap(0, 0, view->grab());
        // Painting has to end before the pixmap is handed on to be saved.
        painter.end();
        saveGrab(desk, QString::fromLatin1(look.file));
    }
}

namespace {

// Pixels of strong colour: an emoji drawn from the colour face, never a grey box or plain text.
int colourfulPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Greys have a saturation of 0 and drop out whatever their brightness; dark and mostly
            // transparent pixels fail the other two bounds.
            if (colour.alphaF() > 0.5 && colour.hsvSaturationF() > 0.5 && colour.valueF() > 0.5)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST_F(ToastPanelTest, emojiInToastsMenusAndLabelsDrawFromTheColourEmojiFace)
{
    // The desktop's font fallback finds the colour face once it is installed; the app's own faces
    // stay first, so digits and spaces never come from the emoji face.
    const QString emojiFamily = QStringLiteral("Noto Color Emoji");
    // Stops the test here if the face is not installed, since the pixel counts below would then
    // fail without telling why.
    ASSERT_TRUE(QFontDatabase::families().contains(emojiFamily))
        << "fonts-noto-color-emoji is missing (scripts/deps.sh installs it)";
    for (const QFont& font : {Theme::systemFont(13), Theme::systemFont(12.5, QFont::Medium), QApplication::font()})
        EXPECT_NE(QFontInfo(font).family(), emojiFamily);
    const QString text = QStringLiteral("Stuck · 🔔 Tomorrow 09:00");
    // The same words without the emoji draw no strong colour at all: whatever shows is the emoji.
    const QString plain = QStringLiteral("Stuck · Tomorrow 09:00");

    // A toast that replaces another is drawn without a crossfade, so it can be grabbed right after
    // show.
    AccessibilityOptions::shared().setReduceMotion(true);
    for (bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        ToastPanel panel;
        panel.show(ToastMessage::make(plain));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.panel()));
        // Counts the strong colour that the capsule has without an emoji. The second toast uses
        // the same panel and palette, so what it has beyond this count comes from the emoji.
        const int base = colourfulPixels(panel.panel()->grab().toImage());
        panel.show(ToastMessage::make(text));
        const QPixmap toast = panel.panel()->grab();
        saveGrab(toast, dark ? QStringLiteral("toast-emoji-dark") : QStringLiteral("toast-emoji-light"));
        // The margin of 20 pixels keeps a few stray coloured ones at the edges of letters from
        // passing for an emoji.
        EXPECT_GT(colourfulPixels(toast.toImage()), base + 20) << (dark ? "dark" : "light");
    }

    QLabel label(text);
    label.setFont(Theme::systemFont(13));
    label.adjustSize();
    // A bare label has no capsule around its text, so it is held to the fixed bound with no count
    // taken off.
    EXPECT_GT(colourfulPixels(label.grab().toImage()), 20);

    // Menus draw in the application face.
    QMenu menu;
    menu.addAction(text);
    menu.addAction(QStringLiteral("⏱ Timer"));
    menu.adjustSize();
    const QPixmap shown = menu.grab();
    saveGrab(shown, QStringLiteral("menu-emoji"));
    // The menu has two rows with an emoji, so the bound is twice the label's: 40 instead of 20.
    EXPECT_GT(colourfulPixels(shown.toImage()), 40);
}
