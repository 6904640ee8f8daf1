/*
 * Checks the zoom commands as plain calculations on a CanvasCamera, with no widget or stored
 * state. Each step takes a camera, a command and the area's size and returns a new camera, so the
 * helpers chain steps by feeding each result into the next. The remaining tests cover the rounded
 * percentage and the texts and shortcuts of the commands.
 */
#include "Canvas/CanvasZoom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QSizeF zoomArea(800, 600);

QList<double> zoomSteps(ZoomCommand command, int count)
{
    QList<double> zooms;
    CanvasCamera camera;
    for (int i = 0; i < count; ++i) {
        camera = CanvasZoom::stepped(camera, command, zoomArea);
        zooms << camera.zoom;
    }
    return zooms;
}

// The size check leaves this helper early, so the loop cannot index past the shorter list.
void expectZooms(const QList<double>& actual, const QList<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "step " << i + 1;
}

TEST(CanvasZoomTest, stepsOutAndInStopAtTheLimits)
{
    // Each step multiplies by 0.8 or by its inverse, 1.25. The seventh step out would give about
    // 0.21 and is held at 0.25; the fifth step in would give about 3.05 and is held at 2.5.
    expectZooms(zoomSteps(ZoomCommand::zoomOut, 8), {0.8, 0.64, 0.512, 0.4096, 0.32768, 0.262144, 0.25, 0.25});
    expectZooms(zoomSteps(ZoomCommand::zoomIn, 6), {1.25, 1.5625, 1.953125, 2.44140625, 2.5, 2.5});
}

TEST(CanvasZoomTest, stepsKeepTheCentrePointAndLeaveTheCameraAloneAtALimit)
{
    // The middle of zoomArea; the canvas point under it must stay put. Zooming out from 0.7 to
    // 0.56, for instance, moves the x offset from -123.4 to -18.72.
    const QPointF centre(400, 300);
    const CanvasCamera start(0.7, QPointF(-123.4, 56.7));
    for (ZoomCommand command : {ZoomCommand::zoomOut, ZoomCommand::actualSize, ZoomCommand::zoomIn}) {
        const CanvasCamera after = CanvasZoom::stepped(start, command, zoomArea);
        const QPointF before = start.toCanvas(centre);
        const QPointF now = after.toCanvas(centre);
        EXPECT_NEAR(before.x(), now.x(), 1e-9);
        EXPECT_NEAR(before.y(), now.y(), 1e-9);
    }
    // At a limit, or already at actual size, the offset must come back unchanged too, so repeated
    // commands cannot make the canvas drift.
    const CanvasCamera top(2.5, QPointF(0.1, 0.7));
    EXPECT_EQ(CanvasZoom::stepped(top, ZoomCommand::zoomIn, zoomArea), top);
    const CanvasCamera bottom(0.25, QPointF(-0.3, 1e-7));
    EXPECT_EQ(CanvasZoom::stepped(bottom, ZoomCommand::zoomOut, zoomArea), bottom);
    EXPECT_EQ(CanvasZoom::stepped(CanvasCamera(1, QPointF(3, 4)), ZoomCommand::actualSize, zoomArea),
        CanvasCamera(1, QPointF(3, 4)));
}

TEST(CanvasZoomTest, percentRoundsHalvesAwayFromZero)
{
    // The exact halves matter most: 12.5 gives 13, 62.5 gives 63 and -12.5 gives -13, where
    // rounding to even would give 12, 62 and -12.
    const struct {
        double zoom;
        long long percent;
    } cases[] = {{0.8, 80}, {0.25, 25}, {2.5, 250}, {0.262144, 26}, {1.953125, 195}, {0.125, 13}, {0.625, 63},
        {2.44140625, 244}, {-0.125, -13}};
    for (const auto& c : cases)
        EXPECT_EQ(CanvasZoom::percent(c.zoom), c.percent) << c.zoom;
}

TEST(CanvasZoomTest, shortcutsTipsAndNames)
{
    EXPECT_EQ(CanvasZoom::shortcut(ZoomCommand::zoomOut), Qt::ControlModifier | Qt::Key_Minus);
    EXPECT_EQ(CanvasZoom::shortcut(ZoomCommand::actualSize), Qt::ControlModifier | Qt::Key_0);
    EXPECT_EQ(CanvasZoom::shortcut(ZoomCommand::zoomIn), Qt::ControlModifier | Qt::Key_Equal);
    EXPECT_EQ(CanvasZoom::shortcut(ZoomCommand::zoomToFit), Qt::ControlModifier | Qt::Key_1);
    // The tip shows the true minus sign, U+2212, although the shortcut is the ordinary minus key.
    EXPECT_EQ(CanvasZoom::toolTip(ZoomCommand::zoomOut), QString::fromUtf8("Zoom Out (Ctrl+\u2212)"));
    EXPECT_EQ(CanvasZoom::toolTip(ZoomCommand::actualSize), "Actual Size (Ctrl+0)");
    EXPECT_EQ(CanvasZoom::toolTip(ZoomCommand::zoomIn), "Zoom In (Ctrl+=)");
    EXPECT_EQ(CanvasZoom::toolTip(ZoomCommand::zoomToFit), "Zoom to Fit (Ctrl+1)");
    EXPECT_EQ(CanvasZoom::accessibleName(ZoomCommand::actualSize, 0.8), "Zoom 80 percent, actual size");
    // Only the actual-size name speaks the percentage; here the zoom passed in leaves no trace.
    EXPECT_EQ(CanvasZoom::accessibleName(ZoomCommand::zoomOut, 0.8), "Zoom out");
}

} // namespace
