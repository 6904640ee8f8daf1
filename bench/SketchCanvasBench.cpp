// A busy sketch: 2,000 hand-drawn strokes of 20 points (about 43 points long each) on a 400 x 300
// canvas, in runs of 250 in one pen of which the last 25 are highlighter strokes. A frame of the canvas (the strokes redrawn after they
// changed, or the picture of them plus the stroke being drawn) should stay under 8 ms; one eraser
// step and one whole erase gesture over the sketch are measured as well.

#include "Model/InkGestures.h"
#include "Model/InkRenderer.h"
#include "UI/InkCanvas.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr QSize canvasSize(400, 300);

QList<Stroke> busySketch(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, canvasSize.width());
    std::uniform_real_distribution<double> y(0, canvasSize.height());
    std::normal_distribution<double> step(0, 1.5);
    QList<Stroke> strokes;
    for (int i = 0; i < count; ++i) {
        QPointF at(x(random), y(random));
        QPointF heading(step(random), step(random));
        Stroke stroke;
        // Drawn as people draw: a few hundred strokes in one pen, then another colour.
        stroke.color = (i / 250) % 2 == 0 ? 0x2E2050 : 0xFF3B30;
        for (int k = 0; k < 20; ++k) {
            stroke.points << at;
            heading += QPointF(step(random), step(random)) * 0.2;
            at += heading;
        }
        if (i % 250 >= 225) {
            stroke.width = 12;
            stroke.highlight = true;
        } else {
            stroke.width = 2.4;
        }
        strokes << stroke;
    }
    return strokes;
}

const QList<Stroke>& sketch()
{
    static const QList<Stroke> strokes = busySketch(2000);
    return strokes;
}

void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Every stroke drawn again, as after a stroke was added, undone or erased; `scale` 2 is the PNG export.
void paintAllStrokes(benchmark::State& state)
{
    const qreal scale = qreal(state.range(0));
    QImage frame(canvasSize * scale, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(scale);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        InkRenderer::drawStrokes(painter, sketch());
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintAllStrokes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A frame while drawing over the sketch: the kept picture of the strokes plus the new stroke.
void paintFrameWhileDrawing(benchmark::State& state)
{
    InkCanvas canvas;
    canvas.resize(canvasSize);
    canvas.setStrokes(sketch());
    send(&canvas, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    for (int k = 1; k < 60; ++k)
        send(&canvas, QEvent::MouseMove, {20.0 + 5 * k, 20.0 + 3 * (k % 7)}, Qt::LeftButton);
    QImage frame(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.render(&frame); // the first frame draws the picture of the strokes
    for (auto _ : state) {
        frame.fill(Qt::white);
        canvas.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
    send(&canvas, QEvent::MouseButtonRelease, {300, 20}, Qt::NoButton);
}
BENCHMARK(paintFrameWhileDrawing)->Unit(benchmark::kMillisecond);

// One eraser step of 20 points across the sketch, whole strokes (1) or parts of strokes (0).
void eraserStep(benchmark::State& state)
{
    InkTool tool;
    tool.mode = InkTool::Mode::eraser;
    tool.eraseWhole = state.range(0) == 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(InkGestures::rub(sketch(), {190, 150}, {210, 150}, tool));
}
BENCHMARK(eraserStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One erase gesture with the mouse: press, 20 movements across 200 points, release, each movement
// followed by a frame of the canvas, and the one replacement handed to the host (21 frames).
void eraseGesture(benchmark::State& state)
{
    InkCanvas canvas;
    canvas.resize(canvasSize);
    InkTool tool;
    tool.mode = InkTool::Mode::eraser;
    tool.eraseWhole = state.range(0) == 1;
    canvas.setTool(tool);
    qsizetype left = 0;
    // As a host does: the erased list comes back as the canvas's strokes.
    canvas.onReplace = [&left, &canvas](const QList<Stroke>& strokes) {
        left = strokes.size();
        canvas.setStrokes(strokes);
    };
    QImage frame(canvasSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        canvas.setStrokes(sketch());
        canvas.render(&frame);
        state.ResumeTiming();
        send(&canvas, QEvent::MouseButtonPress, {100, 150}, Qt::LeftButton);
        for (int k = 1; k <= 20; ++k) {
            send(&canvas, QEvent::MouseMove, {100.0 + 10 * k, 150}, Qt::LeftButton);
            canvas.render(&frame);
        }
        send(&canvas, QEvent::MouseButtonRelease, {300, 150}, Qt::NoButton);
        canvas.render(&frame);
        benchmark::DoNotOptimize(left);
    }
    state.counters["strokesLeft"] = double(left);
    state.counters["msPerFrame"] = benchmark::Counter(21, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(eraseGesture)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
