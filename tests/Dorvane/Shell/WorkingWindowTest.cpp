#include "WidgetTestApp.h"

#include "Shell/WorkingWindow.h"
#include "UI/FloatingPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The desk a first start shows on an 800 x 800 screen, for a window whose smallest frame, title
// bar and border included, is 300 x 200. The today card fills the left column; the greeting and the card
// under it the right one, 320 wide; the 264 between them is too narrow for the window.
const QRect besideTodayCard(0, 0, 200, 800);
const QRect besideGreeting(480, 0, 320, 300);
const QRect besideCardUnder(480, 320, 260, 300);
// Where making room puts the card: left of the greeting, at the top. The column under the
// greeting then has room.
const QRect besideCardMoved(212, 0, 260, 300);
// A sample sticky under the card's first place, which leaves the column under the greeting too
// short once the card has moved; no window the window must keep clear of.
const QRect besideSample(480, 500, 320, 300);

const QSize besideSmallest(300, 168);
// The window's first place, centred; a title bar of 26 above it and a border of 6 below.
const QRect besideFirstPlace(250, 332, 300, 168);

const QStringList besideKept{QStringLiteral("Sticky: Get started"), QStringLiteral("Shortcuts card"),
                             QStringLiteral("Today widget")};

std::string besideText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

class WorkingWindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_TRUE(screen);
        ASSERT_EQ(screen->availableGeometry(), QRect(0, 0, 800, 800)) << "the offscreen platform's one screen";
        window.setGeometry(besideFirstPlace);
    }

    // Made, named and shown in this turn of the event loop, as the launch shows the desk before it
    // opens the notes window: not yet mapped, let alone drawn.
    FloatingPanel* show(const QString& title, const QRect& content, bool shown = true)
    {
        auto& panel = panels.emplace_back(std::make_unique<FloatingPanel>(content, true));
        panel->setAccessibilityLabel(title);
        if (shown)
            panel->show();
        return panel.get();
    }

    // The window's frame, title bar included, as the placement counts it.
    QRect frame() const { return WorkingWindow::frameOf(window); }

    QWidget window;
    std::vector<std::unique_ptr<FloatingPanel>> panels;
};

TEST_F(WorkingWindowPlacementTest, theFirstPlacementCountsTheDeskWindowsShownWhenItIsMadeMovingTheCardOnlyWhereThereIsNoRoom)
{
    struct Case {
        const char* name;
        bool todayCardShown;
        bool sampleShown;
        bool roomMade;     // whether making room moves the card
        int roomAsked;     // how often the window asked for room
        bool cardMoved;    // where the card ends: beside the greeting, else under it
        bool windowMoved;  // false: no place covers none of the kept windows, and it stays
        bool coversSample;
    };
    const Case cases[] = {
        // Without the today card the left column is free: nothing moves but the window.
        {"the today card not shown", false, false, true, 0, false, true, false},
        {"the today card shown", true, false, true, 1, true, true, false},
        {"no room made", true, false, false, 1, false, false, false},
        // Still no room: the window covers the sample sticky, never the greeting or the cards.
        {"a sample sticky where the room was made", true, true, true, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panels.clear();
        window.setGeometry(besideFirstPlace);
        FloatingPanel* today = show(QStringLiteral("Today widget"), besideTodayCard, c.todayCardShown);
        FloatingPanel* greeting = show(QStringLiteral("Sticky: Get started"), besideGreeting);
        FloatingPanel* card = show(QStringLiteral("Shortcuts card"), besideCardUnder);
        FloatingPanel* sample = c.sampleShown ? show(QStringLiteral("Sticky: Tea"), besideSample) : nullptr;
        ASSERT_FALSE(greeting->windowHandle()->isExposed());
        int asked = 0;
        WorkingWindow::fitBesideDesk(window, besideSmallest, besideKept, [&] {
            ++asked;
            if (c.roomMade)
                card->setContentFrame(besideCardMoved, false);
            return c.roomMade;
        });
        EXPECT_EQ(asked, c.roomAsked);
        EXPECT_EQ(card->contentFrame(), c.cardMoved ? besideCardMoved : besideCardUnder) << besideText(card->contentFrame());
        EXPECT_EQ(window.geometry() != besideFirstPlace, c.windowMoved) << besideText(window.geometry());
        if (!c.windowMoved)
            continue;
        EXPECT_EQ(window.geometry().size(), besideSmallest);
        for (const FloatingPanel* kept : {today, greeting, card}) {
            if (kept->isVisible()) {
                EXPECT_FALSE(frame().intersects(kept->contentFrame()))
                    << besideText(frame()) << " covers " << kept->windowTitle().toStdString();
            }
        }
        if (sample) {
            EXPECT_EQ(frame().intersects(sample->contentFrame()), c.coversSample) << besideText(frame());
        }
    }
}

} // namespace
