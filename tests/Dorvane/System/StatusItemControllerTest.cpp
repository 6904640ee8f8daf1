/*
 * Drives the status item controller against fake tray items and checks what the user would see:
 * which items show, with what icon, text and tooltip, and where the popover lands. Most tests
 * install the controller on a model, then either feed it a summary, change the model or click a
 * fake item, and read the result back from that item or the model. Two tests compare drawn icons
 * with their SVG twins pixel by pixel, and two call the popover placement as a pure calculation.
 * Time is a number the tests move by hand, so the reopen guard is tested without waiting.
 */
#include "FakeStatusItem.h"
#include "FakeStickyServices.h"
#include "Model/DeskOps.h"
#include "Model/URLRouter.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Store/Clock.h"
#include "Store/DeviceState.h"
#include "Store/Prefs.h"
#include "System/MenuBarPopover.h"
#include "System/StatusItemController.h"
#include "UI/ActionItem.h"
#include "UI/Icons.h"
#include "UI/KeyPanel.h"
#include "UI/Theme.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace {

using NextUp = AlertEngine::NextUp;

// Members are built in the order written and destroyed in reverse. The folder and calendar must
// come before the harness that takes them, and the tray before the controller, which gets its
// factory and so goes away first.
class StatusItemControllerTest : public ::testing::Test {
protected:
    // Runs before each test body, so the three items already exist when the accessors below look
    // them up.
    void SetUp() override { controller.install(model); }

    // The accessors look an item up by name and dereference it at once, so they are valid only
    // after install() has made the items.
    FakeStatusItem& main() { return *tray[StatusItemController::mainName]; }
    FakeStatusItem& next() { return *tray[StatusItemController::nextName]; }
    FakeStatusItem& presenting() { return *tray[StatusItemController::presentingName]; }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    FakeStatusItems tray;
    // The time the controller is given, in the same unit as reopenGuardMs. It stands still unless
    // a test adds to it.
    qint64 now = 1000;
    // The services are filled in by position, so their order here must match the struct. The
    // lambdas hold only the fixture's address, which lets them count into members declared further
    // down, because they run after construction.
    StatusItemController controller{StatusItemController::Services{
        tray.factory(), [this] {
            StatusCommands commands;
            commands.showAbout = [this] { ++aboutShown; };
            commands.addDesktopWidget = [this] { ++widgetGalleries; };
            return commands;
        }(), [this] { return now; },
        [] { return true; }, QStringLiteral("/home/ana/.local/share/icons")}};
    int aboutShown = 0;
    int widgetGalleries = 0;
};

TEST_F(StatusItemControllerTest, installMakesTheThreeItemsWithOnlyTheMainOneShown)
{
    // The list is compared in order, so this fixes the order in which the items are made as well
    // as their names.
    EXPECT_EQ(tray.made, (QStringList{QStringLiteral("DorvaneMain"), QStringLiteral("DorvaneNext"),
                                      QStringLiteral("DorvanePresenting")}));
    EXPECT_TRUE(main().visible);
    EXPECT_TRUE(main().iconIsTemplate);
    // Hosts that draw theme icons draw it in the panel's own colour.
    EXPECT_EQ(main().iconName, QStringLiteral("dorvane-tray-symbolic"));
    EXPECT_EQ(main().iconThemePath, QStringLiteral("/home/ana/.local/share/icons"));
    EXPECT_FALSE(main().shownWithoutIcon);
    EXPECT_EQ(main().accessibleName, QStringLiteral("Dorvane"));
    // The pad icon: 18 points square, drawn in one colour.
    EXPECT_EQ(main().icon.deviceIndependentSize(), QSizeF(18, 18));
    EXPECT_FALSE(next().visible);
    EXPECT_FALSE(presenting().visible);
    // With a tray present, install() must raise no message; the test without a host covers the
    // other case.
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
}

// Both pictures are reduced to a mask, counting a pixel as drawn when its alpha is above 128.
// Colour is ignored, since the theme supplies it.
TEST_F(StatusItemControllerTest, theSymbolicIconHasTheShapeOfTheTrayIcon)
{
    const QImage drawn = StatusItemController::menuIcon();
    QBuffer svg;
    svg.setData(StatusItemController::symbolicIconSvg());
    QImageReader reader(&svg, "svg");
    // Must be set before read(), so the SVG is rendered at the size of the drawn icon. The loops
    // below use one pair of coordinates for both images.
    reader.setScaledSize(drawn.size());
    const QImage symbolic = reader.read().convertToFormat(QImage::Format_ARGB32);
    // A null image stays null through the conversion, so a machine without the SVG plugin ends up
    // here and skips instead of failing.
    if (symbolic.isNull())
        GTEST_SKIP() << "no SVG reader: " << reader.errorString().toStdString();
    int differ = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            differ += (drawn.pixelColor(x, y).alpha() > 128) != (symbolic.pixelColor(x, y).alpha() > 128);
    }
    // Fewer than one pixel in fifty may differ, which leaves room for edge smoothing. A picture of
    // 36 by 36 has 1296 pixels, and 1296 / 50 is 25, so 24 would pass and 25 would not.
    EXPECT_LT(differ, drawn.width() * drawn.height() / 50);
}

// A symbol that is not ringing takes the panel's text colour: hosts that draw theme icons get it
// by a symbolic name; ringing, the red picture stands alone.
TEST_F(StatusItemControllerTest, theNextUpSymbolIsNamedSymbolicUnlessRinging)
{
    if (!Icons::fontAvailable())
        GTEST_SKIP() << "no icon font";
    const QUuid a = QUuid::createUuid();
    struct Case {
        NextUp up;
        const char* iconName;
    };
    // The cases run in order on one controller, so they also cover the changes: the name is
    // cleared for ringing, set again for the timer, and goes back to the bell.
    const Case cases[] = {
        {NextUp::upcoming(a, QStringLiteral("Call mom · in 5m")), "dorvane-bell-symbolic"},
        {NextUp::ringing(a, QStringLiteral("Call mom · now")), ""},
        {NextUp::timer(a, QStringLiteral("Tea 4:59")), "dorvane-timer-symbolic"},
        {NextUp::upcoming(a, QStringLiteral("Call mom · 5:00 PM")), "dorvane-bell-symbolic"},
    };
    for (const Case& c : cases) {
        controller.updateNext(c.up);
        EXPECT_EQ(next().iconName, QString::fromUtf8(c.iconName)) << c.up.label.toStdString();
        EXPECT_EQ(next().iconThemePath, QStringLiteral("/home/ana/.local/share/icons"));
    }
}

// What the theme draws for a name is the symbol the item's picture shows.
TEST_F(StatusItemControllerTest, theNextUpSymbolicIconsHaveTheShapeOfTheirSymbols)
{
    if (!Icons::fontAvailable())
        GTEST_SKIP() << "no icon font";
    // Goes through the controller's own list, so a symbol added there is checked here as well.
    for (const QString& symbol : StatusItemController::nextSymbols()) {
        SCOPED_TRACE(symbol.toStdString());
        const QImage drawn = StatusItemController::symbolImage(symbol, Qt::black).convertToFormat(QImage::Format_ARGB32);
        QBuffer svg;
        svg.setData(StatusItemController::symbolSvg(symbol));
        QImageReader reader(&svg, "svg");
        reader.setScaledSize(drawn.size());
        const QImage symbolic = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (symbolic.isNull())
            GTEST_SKIP() << "no SVG reader: " << reader.errorString().toStdString();
        // The limit is taken from the drawn pixels and not from the whole area, because a thin
        // symbol could be quite wrong and still differ in only a small part of the picture.
        int inked = 0;
        int differ = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                inked += drawn.pixelColor(x, y).alpha() > 128;
                differ += (drawn.pixelColor(x, y).alpha() > 128) != (symbolic.pixelColor(x, y).alpha() > 128);
            }
        }
        // An almost empty picture proves nothing. With 21 drawn pixels, the least that passes, 21
        // / 8 is 2, so a single differing pixel is allowed.
        EXPECT_GT(inked, 20);
        EXPECT_LT(differ, inked / 8);
    }
}

// One summary after another, with the setting as it stands at each call.
struct NextStep {
    const char* what;
    NextUp up;
    // Written to the menuBarText preference just before the summary is passed on.
    bool menuBarText;
    bool visible;
    const char* label;     // the item's text after the step
    std::optional<int> target; // index into the ids; none when nothing is targeted
    // True expects a red picture that is not a template; false expects a template without red.
    bool ringingLook;
    bool textReplaced;     // the step set the text anew
    bool iconReplaced;
};

// The steps share one controller and one item, so each expectation depends on the steps before it.
// Moving or removing a step changes what the later ones should see.
TEST_F(StatusItemControllerTest, nextUpFollowsTheSummaryAndTheSetting)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QList<QUuid> ids{a, b};
    // While the setting is off the item is hidden and left alone: the summary moves to "in 4m" but
    // the text stays at "in 5m" until the setting is on again. That step replaces only the text,
    // since the bell is unchanged. "none" also leaves the old text behind, and the next upcoming
    // summary needs a new icon because the last one was the timer's.
    const QList<NextStep> steps{
        {"first none", NextUp::none(), true, false, "", std::nullopt, false, false, false},
        {"upcoming", NextUp::upcoming(a, QStringLiteral("Call mom · in 5m")), true, true, " Call mom · in 5m", 0, false, true, true},
        {"same again", NextUp::upcoming(a, QStringLiteral("Call mom · in 5m")), true, true, " Call mom · in 5m", 0, false, false, false},
        {"setting off", NextUp::upcoming(a, QStringLiteral("Call mom · in 5m")), false, false, " Call mom · in 5m", 0, false, false, false},
        {"off, new summary", NextUp::upcoming(a, QStringLiteral("Call mom · in 4m")), false, false, " Call mom · in 5m", 0, false, false, false},
        {"setting on", NextUp::upcoming(a, QStringLiteral("Call mom · in 4m")), true, true, " Call mom · in 4m", 0, false, true, false},
        {"ringing", NextUp::ringing(a, QStringLiteral("Call mom · now")), true, true, " Call mom · now", 0, true, true, true},
        {"timer", NextUp::timer(b, QStringLiteral("Tea 4:59")), true, true, " Tea 4:59", 1, false, true, true},
        {"countdown", NextUp::timer(b, QStringLiteral("Tea 4:58")), true, true, " Tea 4:58", 1, false, true, false},
        {"none", NextUp::none(), true, false, " Tea 4:58", std::nullopt, false, false, false},
        {"upcoming again, after a timer", NextUp::upcoming(a, QStringLiteral("Call mom · 5:00 PM")), true, true, " Call mom · 5:00 PM", 0, false, true, true},
    };
    for (const NextStep& step : steps) {
        SCOPED_TRACE(step.what);
        model.prefs().setValue(QStringLiteral("menuBarText"), step.menuBarText);
        // Counted after the preference is written and before the update, so the differences below
        // belong to updateNext() alone.
        const int before = next().labelChanges;
        const int iconsBefore = next().iconChanges;
        controller.updateNext(step.up);
        EXPECT_EQ(next().visible, step.visible);
        EXPECT_FALSE(next().shownWithoutIcon) << "an item is shown only with its icon";
        EXPECT_EQ(next().label, QString::fromUtf8(step.label));
        EXPECT_EQ(next().labelChanges - before, step.textReplaced ? 1 : 0);
        EXPECT_EQ(next().iconChanges - iconsBefore, step.iconReplaced ? 1 : 0);
        // The target follows the summary and not the visibility: with the setting off the item is
        // hidden but still has its sticky, and only an empty summary clears it.
        EXPECT_EQ(controller.nextTarget(), step.target ? std::optional<QUuid>(ids.at(*step.target)) : std::nullopt);
        // A hidden item may keep an older look, so these are compared only while it shows. The
        // tooltip uses the plain label, without the space that leads the item's text.
        if (step.visible) {
            EXPECT_EQ(next().iconIsTemplate, !step.ringingLook);
            EXPECT_EQ(next().toolTip, QStringLiteral("Next up: ") + step.up.label);
            EXPECT_EQ(next().accessibleName, QStringLiteral("Next up: ") + step.up.label);
            // Ringing draws the symbol red; otherwise it is a black shape the tray tints.
            bool red = false;
            for (int y = 0; y < next().icon.height() && !red; ++y) {
                for (int x = 0; x < next().icon.width() && !red; ++x) {
                    const QColor pixel = next().icon.pixelColor(x, y);
                    // Needs a nearly opaque pixel with high red and low green. Black fails on red
                    // and white fails on green, so neither is mistaken for the ringing look.
                    red = pixel.alpha() > 200 && pixel.red() > 200 && pixel.green() < 120;
                }
            }
            EXPECT_EQ(red, step.ringingLook);
        }
    }
}

TEST_F(StatusItemControllerTest, aClickOnTheNextUpItemRevealsItsStickyOnlyWhileThereIsOne)
{
    const QUuid a = QUuid::createUuid();
    controller.updateNext(NextUp::timer(a, QStringLiteral("Tea 1:00")));
    next().click(QPoint(10, 10));
    EXPECT_EQ(harness.alerts.revealed, QList<QUuid>{a});
    controller.updateNext(NextUp::none());
    next().click(QPoint(10, 10));
    // The list still holds one entry, so the second click revealed nothing.
    EXPECT_EQ(harness.alerts.revealed, QList<QUuid>{a});
}

TEST_F(StatusItemControllerTest, thePresentingBadgeFollowsPresentationModeAndItsClickEndsIt)
{
    // Measured with the font of the machine running the test, because a fixed width would fail
    // wherever another font is used. The fraction is rounded up so the text is not cut.
    const int measured = int(std::ceil(
        QFontMetricsF(Theme::systemFont(11.5, QFont::DemiBold)).horizontalAdvance(QStringLiteral("Presenting"))));
    EXPECT_EQ(StatusItemController::badgeWidth(), measured + 33);

    // The controller is not called here: the badge has to appear through the change in the model
    // alone.
    model.deskOps().setPresentation(true, false);
    ASSERT_TRUE(presenting().visible);
    EXPECT_FALSE(presenting().iconIsTemplate);
    EXPECT_EQ(presenting().icon.deviceIndependentSize(), QSizeF(measured + 33, 18));
    EXPECT_EQ(presenting().label, QString());
    EXPECT_EQ(presenting().accessibleName, QStringLiteral("Presenting — stickies hidden"));
    EXPECT_EQ(presenting().toolTip,
              QStringLiteral("Presentation Mode — stickies are hidden. Click to show them again."));
    // The capsule's purple at its middle left.
    EXPECT_EQ(presenting().icon.pixelColor(3 * StatusItemController::iconScale, 9 * StatusItemController::iconScale),
              QColor(142, 68, 239));

    // The click must reach the model, and the badge then hides because of the model's change.
    presenting().click(QPoint(5, 5));
    EXPECT_FALSE(model.device().presentation);
    EXPECT_FALSE(presenting().visible);
}

// ---- The popover's place ----

struct FrameCase {
    const char* what;
    // No value means the popover is opened without a click.
    std::optional<QPoint> click;
    QPoint topLeft;
};

TEST(StatusItemPopoverFrame, centresUnderTheClickAndStaysFourInsideTheVisibleFrame)
{
    // A panel 28 high across the top of the left screen; a second screen to its right without one;
    // the popover 360 × 500.
    const QList<StatusItemController::ScreenArea> screens{
        {QRect(0, 0, 1280, 800), QRect(0, 28, 1280, 772)},
        {QRect(1280, 0, 1024, 768), QRect(1280, 0, 1024, 768)},
    };
    const QSize size(360, 500);
    // The left edge is the click less 180, half the width, kept 4 inside the visible frame; the
    // top is the click plus 2, kept 2 inside. For (640, 10) that gives 460, and 12 raised to 28 +
    // 2 = 30. For (1270, 10) the left would be 1090 and is pulled back to 1280 - 364 = 916.
    const QList<FrameCase> cases{
        {"middle of the top panel", QPoint(640, 10), QPoint(460, 30)},
        {"near the right edge", QPoint(1270, 10), QPoint(1280 - 364, 30)},
        {"at the very right edge", QPoint(1279, 0), QPoint(1280 - 364, 30)},
        {"near the left edge", QPoint(30, 10), QPoint(4, 30)},
        {"at the left edge", QPoint(0, 0), QPoint(4, 30)},
        {"inside the visible frame", QPoint(700, 200), QPoint(520, 202)},
        {"second screen's left edge", QPoint(1290, 3), QPoint(1284, 5)},
        {"second screen's right edge", QPoint(2300, 3), QPoint(2304 - 364, 5)},
        {"no click: 40 from the right of the primary screen", std::nullopt, QPoint(1280 - 364, 30)},
        {"a click on no screen goes to the primary one", QPoint(5000, 5000), QPoint(1280 - 364, 800 - 2 - 500)},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The 0 is the index of the primary screen, used when there is no click or the click is on
        // no screen.
        const std::optional<QRect> frame = StatusItemController::popoverFrame(c.click, screens, 0, size);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->topLeft(), c.topLeft);
        EXPECT_EQ(frame->size(), size);
    }
    // Without screens there is no frame to give, even for a click.
    EXPECT_FALSE(StatusItemController::popoverFrame(QPoint(1, 1), {}, -1, size));
}

TEST(StatusItemPopoverFrame, opensUpwardFromAPanelAtTheBottom)
{
    const QList<StatusItemController::ScreenArea> screens{{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 770)}};
    const std::optional<QRect> frame =
        StatusItemController::popoverFrame(QPoint(1200, 785), screens, 0, QSize(360, 400));
    ASSERT_TRUE(frame);
    // The click gives 1020 and 787. The left is pulled back to 916, and the top is raised to 368
    // so that the bottom ends 2 above the panel.
    EXPECT_EQ(frame->topLeft(), QPoint(1280 - 364, 770 - 2 - 400));
    // Taller than the screen: its top stays on the screen.
    EXPECT_EQ(StatusItemController::popoverFrame(QPoint(1200, 785), screens, 0, QSize(360, 900))->top(), 0);
}

// ---- Showing and hiding ----

TEST_F(StatusItemControllerTest, clicksToggleThePopoverAndTheClickThatClosedItDoesNotReopenIt)
{
    // The counter is shared by the whole process and other tests may have raised it, so only the
    // difference from here counts.
    const int focus = PopoverState::shared().focus();
    main().click(QPoint(200, 5));
    ASSERT_TRUE(controller.popoverVisible());
    EXPECT_EQ(PopoverState::shared().focus(), focus + 1);
    EXPECT_EQ(controller.popover()->width(), MenuBarPopover::width);
    EXPECT_EQ(controller.popover()->geometry().topLeft(), QPoint(200 - 180, 5 + 2));

    main().click(QPoint(200, 5));
    EXPECT_FALSE(controller.popoverVisible());

    // An outside click closes it; that same click, landing on the item a moment later, leaves it closed.
    main().click(QPoint(200, 5));
    // The time has not moved since the click that closed it, so closing by the item itself does
    // not hold back the next click.
    ASSERT_TRUE(controller.popoverVisible());
    // Called by hand to stand in for the popover losing focus to a click elsewhere.
    controller.popover()->onResign();
    EXPECT_FALSE(controller.popoverVisible());
    // One short of the guard, the last moment at which the click is still taken as the one that
    // closed the popover.
    now += StatusItemController::reopenGuardMs - 1;
    main().click(QPoint(200, 5));
    EXPECT_FALSE(controller.popoverVisible());
    // The next click opens it again.
    main().click(QPoint(200, 5));
    // The time is still inside the guard, so the guard swallows one click and is then used up.
    EXPECT_TRUE(controller.popoverVisible());

    // A later click after an outside click opens it at once.
    controller.popover()->onResign();
    // Exactly at the limit the click already opens the popover.
    now += StatusItemController::reopenGuardMs;
    main().click(QPoint(200, 5));
    EXPECT_TRUE(controller.popoverVisible());
    // Four openings since the start; the closings and the swallowed click did not count.
    EXPECT_EQ(PopoverState::shared().focus(), focus + 4);

    // Escape.
    controller.popover()->cancel();
    EXPECT_FALSE(controller.popoverVisible());
    // The link's way in opens it too, without a click.
    controller.showPopover();
    EXPECT_TRUE(controller.popoverVisible());
}

TEST_F(StatusItemControllerTest, theMenuOffersItsEntriesAndItsThirdShowsAHiddenDeskAgain)
{
    // Separators have no text to compare, so they are listed as a dash and keep their place in the
    // order.
    const auto titles = [](QMenu* menu) {
        QStringList list;
        for (QAction* action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return list;
    };
    // The caller owns the menu that makeMenu() returns.
    std::unique_ptr<QMenu> menu(controller.makeMenu());
    EXPECT_EQ(titles(menu.get()),
              (QStringList{QStringLiteral("New Sticky"), QStringLiteral("Quick Capture"), QStringLiteral("Hide All Stickies"),
                           QStringLiteral("Add Desktop Widget…"), QStringLiteral("—"), QStringLiteral("Open Dorvane"),
                           QStringLiteral("Settings…"), QStringLiteral("About Dorvane"), QStringLiteral("Quit Dorvane")}));
    EXPECT_EQ(menu->title(), QStringLiteral("Dorvane"));
    // Positions count the separator at 4, so a new entry shifts the numbers used here and below.
    menu->actions().at(7)->trigger();
    EXPECT_EQ(aboutShown, 1);
    menu->actions().at(3)->trigger();
    EXPECT_EQ(widgetGalleries, 1);
    menu->actions().at(2)->trigger();
    EXPECT_TRUE(model.device().hidden);

    // Built anew at every right click, with the word for the desk as it is then.
    main().rightClick(QPoint(300, 5));
    // Stop here if there is no menu, because the lines below dereference it.
    ASSERT_TRUE(controller.lastMenu());
    EXPECT_FALSE(controller.popoverVisible());
    QAction* third = controller.lastMenu()->actions().at(2);
    EXPECT_EQ(third->text(), QStringLiteral("Show All Stickies"));
    third->trigger();
    EXPECT_FALSE(model.device().hidden);
    // The right click left the menu open, so it is closed before the fixture is torn down.
    controller.lastMenu()->hide();
}

TEST(StatusItemControllerNoTray, saysOnceThatThereIsNoTrayAndTheLinkStillOpensThePopover)
{
    QTemporaryDir folder;
    StickyHarness harness{folder.path(), TestTime::calendar()};
    FakeStatusItems tray;
    // Set before install(), which is when the controller finds out that nothing hosts its items.
    tray.host = StatusItem::Host::none;
    // Only the factory is given, so installing and opening by link must work without the other
    // callbacks.
    StatusItemController controller{StatusItemController::Services{tray.factory(), {}, {}, {}, {}}};
    controller.install(harness.model);
    EXPECT_FALSE(controller.hosted());
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.first().text, QStringLiteral("No tray on this desktop — start Dorvane again to open its menu"));
    // A second install must not repeat the message.
    controller.install(harness.model);
    EXPECT_EQ(harness.toasts.shown.size(), 1);

    // The link reaches the controller through the model, so the model has to know it first.
    harness.model.setStatusItems(&controller);
    harness.model.urlRouter().routeURL(QUrl(QStringLiteral("dorvane://menubar")));
    EXPECT_TRUE(controller.popoverVisible());
    // The harness is declared first and outlives the controller, so the model must let go of the
    // pointer before the controller is destroyed.
    harness.model.setStatusItems(nullptr);
}

} // namespace
