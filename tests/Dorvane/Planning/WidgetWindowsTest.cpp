// The desktop cards on a real X server with openbox: they sit on the desktop level below an
// ordinary window, are drawn, and a real drag moves one and stores its corner. The program runs
// itself on a private X server and inspects the windows from outside; it skips without the tools.
#include "Model/TodayOps.h"
#include "Planning/WidgetsController.h"
#include "RealDeskTest.h"
#include "Store/Clock.h"
#include "Store/Prefs.h"
#include "UI/FloatingPanel.h"
#include "WidgetTestApp.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using RealDesk::output;

constexpr int waitMs = 60000;
const char* const rerunMarker = "DORVANE_WIDGET_CARDS_UNDER_XVFB";

// The window's frame as the window manager lists it; empty when it is not listed.
QRect listedFrame(WId window)
{
    static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+-?\d+\s+(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+))"));
    for (const QString& text : output("wmctrl", {"-l", "-G"}).split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && WId(match.captured(1).toULongLong(nullptr, 16)) == window)
            return QRect(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                         match.captured(5).toInt());
    }
    return {};
}

class WidgetWindowsTest : public RealDeskTest {
protected:
    void SetUp() override
    {
        RealDeskTest::SetUp();
        if (!setUpDone())
            return;
        model->todayOps().addTodayItem(QStringLiteral("Water the plants"));
        widgets = std::make_unique<WidgetsController>(WidgetsController::Services{&screens, {}, {}});
        widgets->setModel(model.get());
    }
    void TearDown() override
    {
        widgets.reset();
        RealDeskTest::TearDown();
    }

    // Waits until the window manager lists the card's window at the frame its panel has.
    ::testing::AssertionResult settledOnScreen(FloatingPanel* panel)
    {
        QRect seen;
        if (QTest::qWaitFor([&] { return (seen = listedFrame(panel->winId())) == panel->geometry() && panel->isVisible(); },
                            waitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "listed " << seen.x() << "," << seen.y() << " " << seen.width() << "x"
                                             << seen.height() << ", panel " << panel->geometry().x() << ","
                                             << panel->geometry().y();
    }

    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    std::unique_ptr<WidgetsController> widgets;
};

TEST_F(WidgetWindowsTest, cardsSitOnTheDesktopLevelBelowOrdinaryWindowsAndMoveByARealDrag)
{
    widgets->refresh();
    FloatingPanel* today = widgets->today();
    ASSERT_TRUE(today && widgets->resurface());
    ASSERT_TRUE(settledOnScreen(today));
    ASSERT_TRUE(settledOnScreen(widgets->resurface()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(today->contentFrame().topLeft(), QPoint(visible.left() + 20, screen.top() + 46));

    // An ordinary window beside the cards: they stay below it.
    QWidget normal;
    normal.setWindowTitle(QStringLiteral("Ordinary window"));
    normal.setGeometry(400, 60, 700, 500);
    normal.show();
    normal.activateWindow();
    const WId normalID = normal.winId();
    for (FloatingPanel* card : {today, widgets->resurface()}) {
        const WId cardID = card->winId();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<WId> order = RealDesk::stackingOrder();
                return order.contains(cardID) && order.contains(normalID) && order.indexOf(cardID) < order.indexOf(normalID);
            },
            waitMs))
            << card->accessibleName().toStdString();
        EXPECT_TRUE(output("xprop", {"-id", QString::number(cardID), "_NET_WM_STATE"}).contains("_NET_WM_STATE_BELOW"));
    }
    // Drawn on the screen: the middle of each card shows its glass, not the bare black root window.
    QPixmap shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(0);
            const QImage image = shot.toImage();
            const QList<FloatingPanel*> cards{today, widgets->resurface()};
            return std::all_of(cards.cbegin(), cards.cend(),
                               [&](FloatingPanel* card) { return qGray(image.pixel(card->contentFrame().center())) > 60; });
        },
        waitMs));
    saveGrab(shot, QStringLiteral("widget-cards-under-xvfb"));
    // Without a compositor each card is cut to its rounded outline: no square corners.
    ASSERT_FALSE(windowSystem.compositing());
    for (FloatingPanel* card : {today, widgets->resurface()}) {
        EXPECT_TRUE(card->isMasked());
        const QRect paper = card->contentFrame().translated(-card->geometry().topLeft());
        const QRegion cut = card->windowHandle()->mask();
        EXPECT_TRUE(cut.contains(paper.center()));
        for (const QPoint& corner : {paper.topLeft() + QPoint(2, 2), paper.bottomRight() - QPoint(2, 2),
                                     paper.topRight() + QPoint(-2, 2), paper.bottomLeft() + QPoint(2, -2)})
            EXPECT_FALSE(cut.contains(corner)) << corner.x() << "," << corner.y();
    }

    // A real drag by the card's heading area.
    const QPoint from = today->contentFrame().topLeft() + QPoint(130, 10);
    const QPoint to = from + QPoint(90, 120);
    RealDesk::xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
    RealDesk::xdotool({"mousedown", "1"});
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = from + (to - from) * step / 6;
        RealDesk::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    RealDesk::xdotool({"mouseup", "1"});
    const QString key = WidgetsController::positionKey(WidgetsController::todayID);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->prefs().isStored(key); }, waitMs));
    const QPoint dragged = today->contentFrame().topLeft();
    EXPECT_EQ(dragged, to - QPoint(130, 10));

    // The other card was never dragged: it stacks 12 below the moved one, at the left edge.
    widgets->refresh();
    const QRect moved = today->contentFrame();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return widgets->resurface()->contentFrame().topLeft() == QPoint(visible.left() + 20, moved.bottom() + 1 + 12); },
        waitMs));
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xprop", "xdotool"},
                                       QStringLiteral("the desktop cards' real-window test"));
}
