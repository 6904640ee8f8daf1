/*
 * Exercises the window-system rules without a real desktop: the stack lookup, the activation
 * history, the active application and the paper shape are driven through a fake whose state the
 * cases set directly. The X11 implementation is then run off X11, where it must refuse or ignore
 * what it is asked. The cases build QWindow objects, so main creates the QGuiApplication before
 * running them.
 */
#include "FakeWindowSystem.h"
#include "XcbWindowSystem.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

namespace {
using Stacked = WindowSystem::StackedWindow;
}

TEST(WindowSystem, topmostAtSkipsWindowsAboveTheGivenOneAndClickThroughParts)
{
    // Bottom to top: a big window, a sticky whose margin lets clicks through, a small one on top.
    const QList<Stacked> stack = {
        {1, QRect(0, 0, 400, 400), std::nullopt},
        {2, QRect(100, 100, 200, 200), QRegion(136, 136, 128, 128)},
        {3, QRect(250, 250, 100, 100), std::nullopt},
    };
    // A below of 0 searches from the top. The sticky covers 100 to 299 but takes clicks only from
    // 136 to 263, so (260, 260) hits it while (110, 110) falls through to window 1.
    struct Case {
        const char* name;
        QPoint point;
        WId below;
        std::optional<WId> expected;
    } cases[] = {
        {"top at the point", QPoint(260, 260), 0, 3},
        {"below the top one", QPoint(260, 260), 3, 2},
        {"below the sticky", QPoint(260, 260), 2, 1},
        {"nothing below the bottom", QPoint(260, 260), 1, std::nullopt},
        {"the sticky's margin lets the point through", QPoint(110, 110), 0, 1},
        {"a window not in the stack counts as the top", QPoint(200, 200), 99, 2},
        {"bare desktop", QPoint(500, 500), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowSystem::topmostAt(stack, c.point, c.below), c.expected);
    }
}

TEST(WindowSystem, activationHistoryKeepsEachWindowOnceNewestFirstAndForgetsClosedOnes)
{
    FakeWindowSystem system;
    const WindowSystem::WindowInfo editor{10, "Editor", false}, sticky{20, "Dorvane", true},
        browser{30, "Browser", false};
    system.setActive(editor);
    system.setActive(sticky);
    system.setActive(browser);
    // Activating the sticky again moves its entry to the front instead of adding a second one.
    system.setActive(sticky);
    EXPECT_EQ(system.activationHistory(), QList<WindowSystem::WindowInfo>({sticky, browser, editor}));
    // Window 30 is missing from the existing ones, so the browser drops out and the rest keep
    // their order.
    system.setExisting({10, 20});
    EXPECT_EQ(system.activationHistory(), QList<WindowSystem::WindowInfo>({sticky, editor}));
}

TEST(WindowSystem, theActiveApplicationChangesOnlyWithAnotherApplication)
{
    FakeWindowSystem system;
    QSignalSpy changed(&system, &WindowSystem::activeApplicationChanged);
    const WindowSystem::WindowInfo call{10, "zoom", false, "zoom"}, callAgain{11, "zoom", false, "zoom"},
        ownSticky{20, "dorvane", true, "dorvane"}, otherDorvane{21, "dorvane", false, "dorvane"},
        sameClassOtherInstance{12, "zoom", false, "zoom-share"};
    system.setActive(call);
    // The second zoom window adds no signal, yet it becomes the window reported for the
    // application. The count then goes 2, 3, 4 for the other instance, the own window and the
    // foreign one.
    system.setActive(callAgain);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(system.activeApplicationWindow(), callAgain);
    system.setActive(sameClassOtherInstance);
    system.setActive(ownSticky);
    system.setActive(otherDorvane);
    EXPECT_EQ(changed.count(), 4) << "another instance, this app's own windows and another process's are each another";
    system.clearActive();
    // Clearing twice signals once, since the second call changes nothing.
    system.clearActive();
    EXPECT_EQ(changed.count(), 5);
    EXPECT_FALSE(system.activeApplicationWindow());
}

TEST(WindowSystem, paperShapeCutsTheWindowOnlyWithoutACompositor)
{
    QWindow window;
    window.resize(272, 192);
    const QRegion paper(36, 36, 200, 120);
    const QRegion clickable(34, 34, 204, 124);
    FakeWindowSystem system;

    system.isCompositing = false;
    EXPECT_TRUE(system.setPaperShape(&window, paper, clickable));
    EXPECT_EQ(window.mask(), paper);
    EXPECT_EQ(system.inputRegions.value(&window), clickable);

    // The mask left by the first half must be taken off again once a compositor runs; the input
    // region is set in both cases.
    system.isCompositing = true;
    EXPECT_FALSE(system.setPaperShape(&window, paper, clickable));
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_EQ(system.inputRegions.value(&window), clickable);
}

TEST(XcbWindowSystem, offX11ItIsUnavailableAndLeavesWindowsAlone)
{
    XcbWindowSystem system;
    EXPECT_FALSE(system.available());
    EXPECT_FALSE(system.compositing());

    QWindow window;
    // The stays-on-top hint is set beforehand so that the comparison below would show a level or
    // desk call altering the flags.
    window.setFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    system.setDeskWindow(&window);
    system.setInputRegion(&window, QRegion(0, 0, 10, 10));
    system.setLevel(&window, WindowSystem::Level::Desktop);
    EXPECT_EQ(window.flags(), Qt::Window | Qt::WindowStaysOnTopHint);

    EXPECT_EQ(system.windowBelow(QPoint(1, 1), 0), std::nullopt);
    EXPECT_EQ(system.activeWindow(), std::nullopt);
    EXPECT_FALSE(system.activate(window.winId()));
    EXPECT_TRUE(system.activationHistory().isEmpty());
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
