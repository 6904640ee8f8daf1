/*
 * Drives the drag bar and the resize grip with mouse events whose global positions and timestamps
 * are exact, then checks the callbacks heard and the geometry of the window. Mouse turns a global
 * point into an event for its target and moves a clock of its own forward, which lets a test place
 * presses close together or far apart. The fixtures put the view into a window that is never
 * shown, and callbacks are logged as strings so that their order can be compared too. A separate
 * test checks that a context-menu request on the bar reaches the widget holding it.
 */
#include "UI/DragBar.h"
#include "UI/ResizeGrip.h"

#include "WidgetTestApp.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Mouse events with exact global points and times, as the window server would send them.
struct Mouse {
    QWidget& target;
    // Runs on through the whole test, so the gap between two clicks is the sum of the advances
    // between them.
    ulong time = 1000;

    void send(QEvent::Type type, QPointF global, Qt::MouseButtons buttons, ulong advance = 10)
    {
        time += advance;
        // Qt's convention: a move names no button as its cause, while the buttons argument still
        // tells which are held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // Mapped anew for every event, because the window may have moved under the pointer since
        // the last one.
        const QPointF local = target.mapFromGlobal(global);
        QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(&target, &event);
    }
    void press(QPointF at, ulong advance = 10) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, advance); }
    // No time passes, so the event carries the timestamp of the one before it.
    void doubleClick(QPointF at) { send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, 0); }
    void move(QPointF to) { send(QEvent::MouseMove, to, Qt::LeftButton); }
    void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
};

class DragBarTest : public ::testing::Test {
protected:
    DragBarTest()
    {
        // The bar is inset by 36 and spans the content: 308 - 2 * 36 = 236.
        window.setGeometry(200, 150, 308, 232);
        bar = new DragBarView(&window);
        bar->setGeometry(36, 36, 236, 26);
        DragBar callbacks;
        callbacks.onBegin = [this] { calls << QStringLiteral("begin"); };
        callbacks.onMove = [this](QPointF p) { calls << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y()); };
        callbacks.onEnd = [this](QPointF, bool moved) { calls << QStringLiteral("end %1").arg(moved); };
        callbacks.onDoubleClick = [this] { calls << QStringLiteral("double"); };
        callbacks.onClick = [this] { calls << QStringLiteral("click"); };
        callbacks.apply(*bar);
    }

    QWidget window;
    // Owned by the window as its child.
    DragBarView* bar = nullptr;
    QStringList calls;
};

TEST_F(DragBarTest, aSmallTravelIsAClickAndMovesNothing)
{
    Mouse mouse{*bar};
    mouse.press({300, 200});
    mouse.move({302, 202}); // 2.83 points
    mouse.release({302, 202});
    // The click is reported before the end, and the end says that nothing moved.
    EXPECT_EQ(calls, (QStringList{"click", "end 0"}));
    EXPECT_EQ(window.pos(), QPoint(200, 150));
}

TEST_F(DragBarTest, theFirstMovePastTheThresholdMovesTheWholeDistance)
{
    Mouse mouse{*bar};
    mouse.press({300, 200});
    mouse.move({304, 200});
    // The first move of 4 shifts the window by all 4, with no part of the threshold held back. The
    // offset is taken from the press: at (350, 260) it is 50 and 60, giving (250, 210).
    EXPECT_EQ(window.pos(), QPoint(204, 150));
    mouse.move({350, 260});
    mouse.release({350, 260});
    EXPECT_EQ(calls, (QStringList{"begin", "move 304,200", "move 350,260", "end 1"}));
    EXPECT_EQ(window.pos(), QPoint(250, 210));
}

TEST_F(DragBarTest, anOwnerThatMovesTheWindowItselfStillHearsTheDrag)
{
    // The callbacks stay the same; just the bar's own moving of the window is switched off.
    bar->movesWindow = false;
    Mouse mouse{*bar};
    mouse.press({300, 200});
    mouse.move({340, 200});
    mouse.release({340, 200});
    EXPECT_EQ(calls, (QStringList{"begin", "move 340,200", "end 1"}));
    EXPECT_EQ(window.pos(), QPoint(200, 150));
}

TEST_F(DragBarTest, doubleAndTripleClicks)
{
    Mouse mouse{*bar};
    // Qt sends the second press of a double click and then its double-click event.
    mouse.press({300, 200});
    mouse.release({300, 200});
    mouse.press({300, 200});
    // Stamped 1030 like the press before it. The pair must yield one "double" and no second click.
    mouse.doubleClick({300, 200});
    mouse.release({300, 200});
    EXPECT_EQ(calls, (QStringList{"click", "end 0", "double", "end 0"}));

    calls.clear();
    // At 1050, 10 after the last release, so it still belongs to the same run of clicks. The end
    // is reported all the same.
    mouse.press({300, 200});
    mouse.release({300, 200});
    EXPECT_EQ(calls, QStringList{"end 0"}) << "the third press in a row is no click";

    calls.clear();
    // Lands at 6060, 5000 after the release at 1060, which is long enough to begin a new run.
    mouse.press({300, 200}, 5000);
    mouse.release({300, 200});
    EXPECT_EQ(calls, (QStringList{"click", "end 0"})) << "a press after a pause starts over";
}

TEST_F(DragBarTest, aPlatformThatSendsOnlyTheDoubleClickEventCountsItOnce)
{
    Mouse mouse{*bar};
    mouse.press({300, 200});
    mouse.release({300, 200});
    // Here the double-click event stands in for the second press, and the result must equal that
    // of the longer sequence above.
    mouse.doubleClick({300, 200});
    mouse.release({300, 200});
    EXPECT_EQ(calls, (QStringList{"click", "end 0", "double", "end 0"}));
}

// What holds a bar: the window's menu is its own.
class MenuOwner : public QWidget {
public:
    QList<QPoint> asked;

protected:
    // An event handler that does not ignore a context-menu event leaves it accepted, which the
    // test relies on at its end.
    void contextMenuEvent(QContextMenuEvent* event) override { asked << event->pos(); }
};

TEST(DragBarMenu, aRightClickOnTheBarAsksWhatHoldsItForItsMenu)
{
    QWidget window;
    auto* owner = new MenuOwner;
    owner->setParent(&window);
    owner->setGeometry(10, 10, 280, 200);
    auto* bar = new DragBarView(owner);
    bar->setGeometry(20, 6, 200, 26);
    window.setGeometry(200, 150, 300, 220);
    window.show();
    const QPoint local(30, 10);
    QContextMenuEvent request(QContextMenuEvent::Mouse, local, bar->mapToGlobal(local));
    QApplication::sendEvent(bar, &request);
    // Fatal, as first() needs an entry. The point expected below is the request's (30, 10) plus
    // the bar's position (20, 6) in its owner.
    ASSERT_EQ(owner->asked.size(), 1);
    // In the owner's own coordinates.
    EXPECT_EQ(owner->asked.first(), QPoint(50, 16));
    EXPECT_TRUE(request.isAccepted());
}

class ResizeGripTest : public ::testing::Test {
protected:
    ResizeGripTest()
    {
        window.setGeometry(200, 150, 308, 232); // content 236 x 160
        grip = new ResizeGripView(&window);
        // Ends at (270, 194), 2 short of the content's bottom-right corner at (272, 196).
        grip->setGeometry(256, 180, 14, 14);
    }

    QWidget window;
    ResizeGripView* grip = nullptr;
};

TEST_F(ResizeGripTest, resizesTheWindowWithItsTopLeftCornerFixed)
{
    QStringList calls;
    ResizeGrip setup;
    setup.onBegin = [&] { calls << "begin"; };
    setup.onEnd = [&] { calls << "end"; };
    setup.apply(*grip);
    Mouse mouse{*grip};
    mouse.press({460, 340});
    mouse.move({500, 380});
    // The pointer went 40 right and 40 down from the press, so 308 by 232 becomes 348 by 272.
    EXPECT_EQ(window.geometry(), QRect(200, 150, 348, 272));
    // Would ask for a negative size, 308 - 360 across. The limit is 160 by 90 of content, plus 36
    // on each side: 232 by 162.
    mouse.move({100, 20});
    EXPECT_EQ(window.geometry(), QRect(200, 150, 232, 162)) << "the smallest content plus the margins";
    mouse.release({100, 20});
    EXPECT_EQ(calls, (QStringList{"begin", "end"}));
}

TEST_F(ResizeGripTest, reportsRoundedContentSizesInsteadWhenTheOwnerSizesTheContent)
{
    std::optional<QSizeF> reported;
    ResizeGrip setup;
    // The drag starts from this size and not from the window's content of 236 by 160.
    setup.sheetSize = QSizeF(200, 150);
    setup.onSize = [&](QSizeF size) { reported = size; };
    setup.apply(*grip);
    Mouse mouse{*grip};
    mouse.press({460, 340});
    mouse.move({470.5, 360.25}); // right 10.5, down 20.25
    // 200 + 10.5 rounds up to 211 and 150 + 20.25 down to 170.
    EXPECT_EQ(reported, QSizeF(211, 170));
    mouse.move({0, 0});
    EXPECT_EQ(reported, QSizeF(160, 90));
    // With onSize set the window is left alone; sizing is up to whoever listens.
    EXPECT_EQ(window.geometry(), QRect(200, 150, 308, 232));
}

} // namespace
