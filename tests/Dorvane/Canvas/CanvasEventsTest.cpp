/*
 * Sends hand-built wheel, pinch, key and mouse events and checks how they change the canvas state:
 * its camera, the flag for panning with Space, and a gesture in progress. The fixture puts a text
 * field and an event-counting widget beside the canvas, since events aimed at other widgets matter
 * too: some must leave the canvas alone, while a right press or a Space release there must still
 * reach its state. Tests often set the state directly, send events synchronously and read the same
 * state back.
 */
#include "Identifier.h"
#include "CanvasHarness.h"

#include "Canvas/CanvasEvents.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Counts the events of a few kinds that reach it.
class Recorder : public QWidget {
public:
    using QWidget::QWidget;
    int wheels = 0;
    int rightPresses = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
    // Accepts any button but counts the right one alone.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton)
            ++rightPresses;
        event->accept();
    }
};

// The canvas at (0, 0, 800, 600) of a 1000 × 700 window, with a text field and a recorder beside it.
class CanvasInput : public CanvasHarness {
protected:
    QLineEdit* field = nullptr;
    Recorder* recorder = nullptr;

    void SetUp() override
    {
        storeCamera(1, QPointF(0, 0));
        show(QSize(1000, 700));
        // With the canvas at the window's origin, a point has the same coordinates in both. The
        // other two widgets start at x = 810, past the canvas's right edge at 800.
        view->setGeometry(0, 0, 800, 600);
        field = new QLineEdit(window.get());
        field->setGeometry(810, 10, 180, 30);
        // A child added to a window that is already visible stays hidden until it is shown itself.
        field->show();
        recorder = new Recorder(window.get());
        recorder->setGeometry(810, 100, 100, 100);
        recorder->show();
    }

    CanvasState& state() { return view->state(); }

    // A wheel event at a point of `target`: pixel deltas for a precise device, else angle deltas.
    bool scroll(QWidget* target, QPointF at, QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers = {})
    {
        // The global position is worked out from the target, so it agrees with the local one even
        // for a widget in another window.
        QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        return QApplication::sendEvent(target, &event);
    }
    // The magnification is a relative step: 0.5 multiplies the zoom by 1.5, and -0.25 multiplies
    // it by 0.75.
    void pinch(QPointF at, double magnification)
    {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
            view->mapToGlobal(at), magnification, QPointF());
        QApplication::sendEvent(view, &event);
    }
    // Sends a single press or release straight to the target, whatever has the focus, so a test
    // can split the two between widgets or mark one as an auto-repeat.
    void key(QWidget* target, QEvent::Type type, bool autoRepeat = false)
    {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        QApplication::sendEvent(target, &event);
    }
};

struct ScrollCase {
    // Becomes part of the test's name, so it must be unique and use only characters GoogleTest
    // accepts there.
    const char* name;
    double zoom;
    QPoint pixels; // none for a line-based wheel
    // In Qt's wheel units, where 120 is one notch of a common mouse wheel.
    QPoint angle;
    // Expected change of the camera offset in screen points, the same at any zoom.
    QPointF moved;
};

// Without pixel deltas the distance is the angle divided by 12: 120 gives 10, -240 gives -20 and
// 60 gives 5. The second row has both kinds, and there the pixels win: its angle would give only
// (4.67, -2).
const ScrollCase scrollCases[] = {
    {"preciseAtZoomOne", 1, {7, -3}, {0, 0}, {7, -3}},
    {"preciseIgnoresTheZoom", 2, {7, -3}, {56, -24}, {7, -3}},
    {"preciseAtAQuarter", 0.25, {-40, 25}, {0, 0}, {-40, 25}},
    {"wheelNotchIsTenPoints", 1, {}, {0, 120}, {0, 10}},
    {"wheelBothAxesTimesTen", 2, {}, {-240, 360}, {-20, 30}},
    {"wheelFractionOfANotch", 0.5, {}, {0, 60}, {0, 5}},
};

class CanvasScroll : public CanvasInput, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(CanvasScroll, movesTheOffsetByTheScrollDistance)
{
    const ScrollCase& c = GetParam();
    state().setCamera(CanvasCamera(c.zoom, QPointF(30, 40)));
    EXPECT_TRUE(scroll(view, {400, 300}, c.pixels, c.angle));
    // The whole camera is compared, so a scroll that also changed the zoom would fail. The first
    // row ends at (37, 37).
    EXPECT_EQ(state().camera(), CanvasCamera(c.zoom, QPointF(30, 40) + c.moved));
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasScroll, ::testing::ValuesIn(scrollCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasInput, ctrlScrollAndPinchZoomAboutThePointer)
{
    state().setCamera(CanvasCamera(1, QPointF(30, 40)));
    const QPointF pointer(250, 180);
    // The canvas point under the pointer at the start, (250 - 30, 180 - 40) = (220, 140). It is
    // taken once and used after each step, so drift that builds up over the steps would show as
    // well.
    const QPointF under = state().camera().toCanvas(pointer);
    const auto expectFixed = [&] {
        const QPointF shown = state().camera().toScreen(under);
        EXPECT_NEAR(shown.x(), pointer.x(), 1e-9);
        EXPECT_NEAR(shown.y(), pointer.y(), 1e-9);
    };

    // One wheel notch: e^0.1.
    scroll(view, pointer, {}, {0, 120}, Qt::ControlModifier);
    EXPECT_NEAR(state().camera().zoom, std::exp(0.1), 1e-12);
    expectFixed();
    // Precise, downwards by 30 points: e^-0.3.
    scroll(view, pointer, {0, -30}, {0, -90}, Qt::ControlModifier);
    // The exponents add up: 0.1 - 0.3 = -0.2, a zoom of about 0.819. The angle of -90 must not
    // count, as it would give 7.5 points and a different factor.
    EXPECT_NEAR(state().camera().zoom, std::exp(-0.2), 1e-12);
    expectFixed();
    pinch(pointer, 0.5);
    EXPECT_NEAR(state().camera().zoom, std::exp(-0.2) * 1.5, 1e-12);
    expectFixed();
    pinch(pointer, -0.25);
    // The steps multiply to about 0.921, well between the limits of 0.25 and 2.5, so no clamping
    // disturbs the expected values.
    EXPECT_NEAR(state().camera().zoom, std::exp(-0.2) * 1.5 * 0.75, 1e-12);
    expectFixed();
}

// Each round starts at a limit and zooms further out of range. The offset must stay too: keeping
// the pointer's spot fixed for a zoom that was not applied would make the canvas slide.
TEST_F(CanvasInput, zoomingPastALimitLeavesTheCameraAsItIs)
{
    for (const auto& [limit, direction] : {std::pair{2.5, 1}, std::pair{0.25, -1}}) {
        const CanvasCamera camera(limit, QPointF(-70, 15));
        state().setCamera(camera);
        scroll(view, {123, 456}, {}, {0, 120 * direction}, Qt::ControlModifier);
        EXPECT_EQ(state().camera(), camera);
        // Unclamped, this would give 2.5 × 1.3 = 3.25 or 0.25 × 0.7 = 0.175.
        pinch({321, 45}, 0.3 * direction);
        EXPECT_EQ(state().camera(), camera);
    }
}

TEST_F(CanvasInput, scrollsOutsideTheCanvasOrInOtherWindowsPassUntouched)
{
    const CanvasCamera camera = state().camera();
    scroll(recorder, {50, 50}, {0, 20}, {0, 60});
    EXPECT_EQ(recorder->wheels, 1);
    EXPECT_EQ(state().camera(), camera);

    // This recorder has the canvas's size and sits at the origin of its own window, so a check of
    // local coordinates alone would take the point for one on the canvas.
    QWidget other;
    auto* elsewhere = new Recorder(&other);
    elsewhere->resize(800, 600);
    other.show();
    scroll(elsewhere, {100, 100}, {0, 20}, {0, 60}, Qt::ControlModifier);
    EXPECT_EQ(elsewhere->wheels, 1);
    EXPECT_EQ(state().camera(), camera);

    // The point lies where the canvas was, but a hidden canvas must not react.
    view->hide();
    scroll(window.get(), {100, 100}, {0, 20}, {0, 60});
    EXPECT_EQ(state().camera(), camera);
}

TEST_F(CanvasInput, spaceArmsPanningOnlyOutsideTextFields)
{
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // The space has to arrive as text, so the field's own handling must not be cut off.
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_FALSE(state().spaceDown);
    EXPECT_EQ(field->text(), " ");

    // Held in the field, let go after the canvas took focus: the release still clears it.
    key(field, QEvent::KeyPress);
    view->setFocus();
    key(view, QEvent::KeyPress, true);
    EXPECT_FALSE(state().spaceDown) << "an auto-repeat arms nothing";
    key(view, QEvent::KeyPress);
    EXPECT_TRUE(state().spaceDown);
    key(view, QEvent::KeyRelease, true);
    EXPECT_TRUE(state().spaceDown) << "X11 repeats a held key with releases";
    key(view, QEvent::KeyRelease);
    EXPECT_FALSE(state().spaceDown);

    // Now the press arms panning on the canvas and the release goes to the field. If that release
    // were missed, the flag would stay set with no key held.
    key(view, QEvent::KeyPress);
    field->setFocus();
    key(field, QEvent::KeyRelease);
    EXPECT_FALSE(state().spaceDown);
}

TEST_F(CanvasInput, aRightPressCancelsTheGestureAndStillReachesItsTarget)
{
    state().setMoving(CanvasState::Moving{{newIdentifier()}, QSizeF(30, -10)});
    state().setBox(CanvasState::Box{{1, 1}, {50, 50}});
    state().panFrom = state().camera();
    state().spaceDown = true;
    // The draft is not part of the gesture, so it has to outlast the cancel.
    state().setDraft(CanvasState::Draft{{4, 4}, QStringLiteral("Kept")});
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(20, 20), recorder->mapToGlobal(QPointF(20, 20)),
        Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // The press lands beside the canvas, so cancelling can't depend on the canvas being its
    // target.
    QApplication::sendEvent(recorder, &right);
    EXPECT_EQ(recorder->rightPresses, 1);
    EXPECT_FALSE(state().moving());
    EXPECT_FALSE(state().box());
    EXPECT_FALSE(state().panFrom);
    EXPECT_FALSE(state().spaceDown);
    EXPECT_TRUE(state().draft());

    // A left drag that goes on after the cancel starts over from where it began.
    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {200, 150}, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(state().box());
    // The left button stays in the set of held buttons, which is why the next move still counts as
    // a drag.
    send(QEvent::MouseButtonPress, {200, 150}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_FALSE(state().box());
    send(QEvent::MouseMove, {260, 170}, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(state().box());
    // The new box starts at the first left press, not at (200, 150), where the right press
    // cancelled the old one.
    EXPECT_EQ(state().box()->from, QPointF(100, 100));
    send(QEvent::MouseButtonRelease, {260, 170}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(CanvasInput, theWindowGoingInactiveCancelsTheGesture)
{
    // The box is set without any mouse press, so only the change of active window can clear it.
    state().setBox(CanvasState::Box{{1, 1}, {50, 50}});
    QWidget other;
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(state().box());
}

} // namespace
