// The ink canvas under synthesised mouse and key input: what it reports, shows and switches.

#include "UI/InkCanvas.h"
#include "UI/InkKeys.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QVBoxLayout>

#include "MouseDrag.h"

#include <gtest/gtest.h>

namespace {

using MouseDrag::drag;
using MouseDrag::send;

// Plays the part of the canvas's owner: strokes and mode changes that the canvas reports are
// recorded and then written back with setStrokes or setTool. The tests can therefore check both
// the report and the state that follows from it.
class InkCanvasTest : public ::testing::Test {
protected:
    InkCanvasTest()
    {
        window.resize(240, 200);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        canvas = new InkCanvas(&window);
        layout->addWidget(canvas, 1);
        // The callback receives just the new stroke, so it is appended to a copy of the current
        // list and the whole list is set again.
        canvas->onAdd = [this](const Stroke& stroke) {
            added << stroke;
            QList<Stroke> all = canvas->strokes();
            all << stroke;
            canvas->setStrokes(all);
        };
        canvas->onReplace = [this](const QList<Stroke>& strokes) {
            replaced << strokes;
            canvas->setStrokes(strokes);
        };
        canvas->setModeHandler([this](InkTool::Mode mode) {
            modes << mode;
            InkTool tool = canvas->tool();
            tool.mode = mode;
            canvas->setTool(tool);
        });
        window.show();
        // Replaces the lookup of the window under the pointer, so the tests do not depend on where
        // the real pointer is. The lambda reads the member on each call, which lets a test change
        // pointerWindow later.
        InkKeys::setWindowAtPointer([this] { return pointerWindow; });
        pointerWindow = &window;
    }
    // The lookup is static and its lambda holds this fixture, so it must be cleared before the
    // fixture goes away.
    ~InkCanvasTest() override { InkKeys::setWindowAtPointer({}); }

    // Sets the tool directly, without passing through the mode handler, so modes records only what
    // the canvas itself asked for. With whole off, the eraser cuts strokes instead of removing
    // them.
    void setMode(InkTool::Mode mode, bool whole = true)
    {
        InkTool tool = canvas->tool();
        tool.mode = mode;
        tool.eraseWhole = whole;
        canvas->setTool(tool);
    }

    // Owns the field and the canvas as its children; the two pointers below only refer to them.
    QWidget window;
    QLineEdit* field = nullptr;
    InkCanvas* canvas = nullptr;
    // The window the key filter is told is under the pointer; null stands for the bare desktop.
    QWidget* pointerWindow = nullptr;
    QList<Stroke> added;
    QList<QList<Stroke>> replaced;
    QList<InkTool::Mode> modes;
};

TEST_F(InkCanvasTest, aMouseDragIsStoredWithEveryPointAndTheToolsWidth)
{
    canvas->setInk(0xFF3B30);
    drag(canvas, {{10, 10}, {30, 20}, {60, 25}, {90, 60}});
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].points, (QList<QPointF>{{10, 10}, {30, 20}, {60, 25}, {90, 60}}));
    EXPECT_EQ(added[0].width, 2.4);
    // The field is optional, so this checks that it was left unset, not that it holds false.
    EXPECT_FALSE(added[0].highlight);
    EXPECT_EQ(added[0].color, 0xFF3B30u);

    // Press and release at one point without a move must leave no stroke and no gesture in
    // progress.
    send(canvas, QEvent::MouseButtonPress, {120, 40}, Qt::LeftButton);
    send(canvas, QEvent::MouseButtonRelease, {120, 40}, Qt::NoButton);
    EXPECT_EQ(added.size(), 1) << "a click adds nothing";
    EXPECT_FALSE(canvas->gestures().mode());
}

TEST_F(InkCanvasTest, aPenOnATabletDrawsLikeTheMouse)
{
    // A move reports no changed button but still lists the held ones, as real tablet events do.
    // The release repeats the last position, and the three points expected below show that it is
    // not stored twice.
    const auto tablet = [this](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QTabletEvent event(type, QPointingDevice::primaryPointingDevice(), at, canvas->mapToGlobal(at), 0.5, 0, 0, 0, 0, 0,
                           Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        QApplication::sendEvent(canvas, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(tablet(QEvent::TabletPress, {12, 12}, Qt::LeftButton));
    tablet(QEvent::TabletMove, {40, 30}, Qt::LeftButton);
    tablet(QEvent::TabletMove, {70, 35}, Qt::LeftButton);
    EXPECT_TRUE(tablet(QEvent::TabletRelease, {70, 35}, Qt::NoButton)) << "taken, so Qt sends no mouse copy";
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].points, (QList<QPointF>{{12, 12}, {40, 30}, {70, 35}}));
}

TEST_F(InkCanvasTest, erasingShowsTheWorkingCopyAndReportsOnceAtTheEnd)
{
    // The first line has its middle point at x = 100, just where the eraser will cross it. The
    // second, at y = 120, lies well beyond the eraser's reach at the end of the drag, y = 80.
    canvas->setStrokes({Stroke{0x2E2050, {{0, 50}, {100, 50}, {200, 50}}, 2.4, std::nullopt},
                        Stroke{0x2E2050, {{0, 120}, {200, 120}}, 2.4, std::nullopt}});
    setMode(InkTool::Mode::eraser, false);
    send(canvas, QEvent::MouseButtonPress, {100, 20}, Qt::LeftButton);
    // One move jumps from y = 20 to y = 80. Both ends are 30 away from the line at y = 50, while
    // the eraser outline has a radius of 9, so the line is hit only if the path between the events
    // counts.
    send(canvas, QEvent::MouseMove, {100, 80}, Qt::LeftButton);
    EXPECT_TRUE(replaced.isEmpty()) << "nothing is reported while the drag runs";
    // The working copy already holds three strokes, the two halves and the untouched line, while
    // the stored list still has two.
    EXPECT_EQ(canvas->gestures().shown(canvas->strokes()).size(), 3);
    EXPECT_EQ(canvas->strokes().size(), 2);
    send(canvas, QEvent::MouseButtonRelease, {100, 80}, Qt::NoButton);
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced[0].size(), 3) << "the top line was cut in two";
}

TEST_F(InkCanvasTest, theEraserOutlineAndCursorFollowThePointer)
{
    send(canvas, QEvent::MouseMove, {50, 60}, Qt::NoButton);
    EXPECT_FALSE(canvas->eraserRing());
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
    setMode(InkTool::Mode::eraser);
    send(canvas, QEvent::MouseMove, {50, 60}, Qt::NoButton);
    // The outline is 18 wide and centred on the pointer: 50 - 9 = 41 and 60 - 9 = 51.
    EXPECT_EQ(canvas->eraserRing(), QRectF(41, 51, 18, 18));
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    // Leaving must clear the outline and also stop the canvas from listening for keys.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    EXPECT_FALSE(canvas->eraserRing());
    EXPECT_FALSE(canvas->keys().started());
}

TEST_F(InkCanvasTest, eAndPSwitchOnlyWhileThePointerIsOverTheCanvas)
{
    QTest::keyClick(&window, Qt::Key_E);
    EXPECT_TRUE(modes.isEmpty()) << "the pointer has not been over the canvas";

    // A move with no button held is enough to count as hovering and puts the key filter in place.
    // The keys go to the window, not the canvas, so it is the filter that catches them.
    send(canvas, QEvent::MouseMove, {40, 40}, Qt::NoButton);
    EXPECT_TRUE(InkKeys::monitorInstalled());
    QTest::keyClick(&window, Qt::Key_E);
    QTest::keyClick(&window, Qt::Key_P);
    EXPECT_EQ(modes, (QList<InkTool::Mode>{InkTool::Mode::eraser, InkTool::Mode::pen}));

    // Caps Lock gives an upper-case letter without Shift: still the eraser.
    QKeyEvent caps(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("E"));
    QApplication::sendEvent(&window, &caps);
    EXPECT_EQ(modes.size(), 3);

    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        QTest::keyClick(&window, Qt::Key_E, modifier);
    QTest::keyClick(&window, Qt::Key_H);
    EXPECT_EQ(modes.size(), 3) << "modified keys and other letters pass";

    // Over another window (or the desktop) the key passes.
    QWidget other;
    // The canvas has had no leave event here, so its filter is still in place; only the window
    // under the pointer decides that the key passes.
    pointerWindow = &other;
    QTest::keyClick(&window, Qt::Key_P);
    pointerWindow = nullptr;
    QTest::keyClick(&window, Qt::Key_P);
    EXPECT_EQ(modes.size(), 3);

    // Typing into text never switches the tool, even over the canvas.
    pointerWindow = &window;
    // The pointer is back over the window, so focus in a text field is now the only reason to let
    // the letter through.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_E);
    EXPECT_EQ(modes.size(), 3);
    EXPECT_EQ(field->text(), QStringLiteral("e"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    EXPECT_FALSE(InkKeys::monitorInstalled());
}

TEST_F(InkCanvasTest, twoCanvasesShareOneKeyFilterWhicheverOrderTheyAreLeftAndEntered)
{
    InkCanvas second(&window);
    QList<InkTool::Mode> secondModes;
    second.setModeHandler([&](InkTool::Mode mode) { secondModes << mode; });
    // Entered before the first is left.
    send(canvas, QEvent::MouseMove, {10, 10}, Qt::NoButton);
    send(&second, QEvent::MouseMove, {10, 10}, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    // The leave of the first canvas arrives after the second was entered. It must not take away
    // the filter, which by now serves the second.
    QApplication::sendEvent(canvas, &leave);
    EXPECT_EQ(InkKeys::active(), &second.keys());
    EXPECT_TRUE(InkKeys::monitorInstalled());
    QTest::keyClick(&window, Qt::Key_E);
    // Only the canvas entered last may react; the first must not receive the key as well.
    EXPECT_TRUE(modes.isEmpty());
    EXPECT_EQ(secondModes, QList<InkTool::Mode>{InkTool::Mode::eraser});
    QApplication::sendEvent(&second, &leave);
    EXPECT_FALSE(InkKeys::monitorInstalled());
}

// The picture kept between frames is drawn again only where strokes changed; it must match a
// picture of the same strokes drawn from nothing, after erasing, undoing and drawing on top.
TEST_F(InkCanvasTest, theKeptPictureMatchesAFreshOneAfterEveryChange)
{
    QList<Stroke> strokes;
    // The multiples spread the strokes over the canvas in a fixed pattern, the same on every run:
    // i = 1 starts at (37, 53), i = 6 at (22, 18). Many overlap, and every seventh is a wide
    // highlighter, so redrawing one area has to bring back its neighbours in the right order.
    for (int i = 0; i < 60; ++i) {
        const double x = (i * 37) % 200;
        const double y = (i * 53) % 150;
        strokes << Stroke{i % 2 ? 0x2E2050u : 0xFF3B30u, {{x, y}, {x + 15, y + 9}, {x + 30, y + 4}, {x + 42, y + 20}},
                          i % 7 == 0 ? std::optional<double>(12) : std::optional<double>(2.4),
                          i % 7 == 0 ? std::optional<bool>(true) : std::nullopt};
    }
    canvas->setStrokes(strokes);
    // The ink only, without the eraser outline.
    const auto picture = [](InkCanvas& view) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.paintInk(painter);
        return image;
    };
    // A new canvas of the same size has nothing kept from earlier frames, so its picture serves as
    // the reference.
    const auto fresh = [&](const QList<Stroke>& list) {
        InkCanvas other;
        other.resize(canvas->size());
        other.setStrokes(list);
        return picture(other);
    };
    // The result is dropped on purpose: this first paint fills the kept picture, so that later
    // paints have something to update.
    picture(*canvas);
    const QList<Stroke> original = canvas->strokes();
    // Whole erasing takes strokes away, while partial erasing also puts cut pieces in their place;
    // both must refresh the right areas.
    for (bool whole : {true, false}) {
        setMode(InkTool::Mode::eraser, whole);
        send(canvas, QEvent::MouseButtonPress, {60, 20}, Qt::LeftButton);
        for (int k = 1; k <= 6; ++k) {
            // The eraser moves on a slant by (12, 15) a step and ends at (132, 110), where the
            // button is then released.
            send(canvas, QEvent::MouseMove, {60.0 + 12 * k, 20.0 + 15 * k}, Qt::LeftButton);
            // Compared in the middle of the drag, so the reference is drawn from the working copy,
            // not from the stored strokes.
            ASSERT_EQ(picture(*canvas), fresh(canvas->gestures().shown(canvas->strokes()))) << "step " << k;
        }
        send(canvas, QEvent::MouseButtonRelease, {132, 110}, Qt::NoButton);
        ASSERT_FALSE(replaced.isEmpty());
        EXPECT_EQ(picture(*canvas), fresh(canvas->strokes()));
        canvas->setStrokes(original); // undo
        EXPECT_EQ(picture(*canvas), fresh(original));
    }
    setMode(InkTool::Mode::pen);
    drag(canvas, {{5, 5}, {100, 100}});
    EXPECT_EQ(picture(*canvas), fresh(canvas->strokes()));
    // Emptying the list must also wipe the kept picture, with no ink left behind.
    canvas->setStrokes({});
    EXPECT_EQ(picture(*canvas), fresh({}));
}

TEST_F(InkCanvasTest, drawsStrokesAsStoredOverThePaper)
{
    canvas->setStrokes({Stroke{0x2E2050, {{20, 30}, {60, 100}, {120, 40}, {200, 110}}, 4.5, std::nullopt},
                        Stroke{0xFF3B30, {{20, 140}, {210, 140}}, std::nullopt, std::nullopt},
                        Stroke{0xFFCC00, {{30, 70}, {200, 80}}, 18.0, true}});
    setMode(InkTool::Mode::eraser);
    // Hovering in eraser mode brings the outline into the saved picture; at (150, 150) it stays
    // clear of the pixels sampled below.
    send(canvas, QEvent::MouseMove, {150, 150}, Qt::NoButton);
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xE6, 0xDB, 0xFF));
    // Without the window background flag, pixels the canvas does not paint keep the paper colour
    // filled in above.
    canvas->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    saveGrab(QPixmap::fromImage(image), QStringLiteral("ink-canvas"));
    // This stroke has no stored width and must still be drawn, in its full colour.
    EXPECT_EQ(image.pixelColor(100, 140).rgb(), QColor(0xFF3B30).rgb());
    // The highlighter tints the paper; the pen over it stays dark.
    const QColor marked = image.pixelColor(100, 75);
    EXPECT_NE(marked.rgb(), QColor(0xE6, 0xDB, 0xFF).rgb());
    EXPECT_GT(marked.red(), 200);
    EXPECT_EQ(image.pixelColor(5, 5).rgb(), QColor(0xE6, 0xDB, 0xFF).rgb()) << "the canvas itself is transparent";
}

} // namespace
