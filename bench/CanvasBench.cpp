// A big canvas: 2,000 note cards, each with a title and a line of text, in a 50 × 40 grid, every
// fiftieth linking to the next. One frame
// of a pan (the camera moved by a point, the view painted again into a 1600 × 1000 image) should stay
// under 8 ms, with every card on screen (zoom 0.25) and with every card off screen. A frame after a
// change of the model, which derives the card list again, is measured beside them.

#include "Canvas/CanvasView.h"
#include "Model/AppModel.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "WidgetBenchMain.h"

#include <QImage>
#include <QThread>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr QSize viewSize(1600, 1000);
constexpr int columns = 50;
constexpr int rows = 40;

struct BigCanvas {
    QTemporaryDir folder;
    AppModel model{AppModel::Config{true, folder.path(), {}, std::nullopt, folder.filePath(QStringLiteral("prefs.ini"))}};
    std::unique_ptr<CanvasView> view;
    QImage frame{viewSize, QImage::Format_ARGB32_Premultiplied};

    BigCanvas()
    {
        for (int i = 0; i < columns * rows; ++i) {
            QList<BlockData> blocks = {BlockData::make(BlockKind::paragraph,
                QStringLiteral("Call the venue about the %1 seats and the late check-in").arg(i))};
            if (i % 50 == 0)
                blocks.append(BlockData::make(BlockKind::paragraph, QStringLiteral("[[Trip plan %1]]").arg(i + 1)));
            Note* note = model.context().insert(
                std::make_unique<Note>(QStringLiteral("Trip plan %1").arg(i), QStringLiteral("Inbox"), blocks));
            // 128 × 100 apart: at zoom 0.25 the grid fills the view exactly, cards overlapping a little.
            note->setCanvasX((i % columns) * 128.0);
            note->setCanvasY((i / columns) * 100.0);
        }
        model.reload();
        view = std::make_unique<CanvasView>(model);
        view->resize(viewSize);
        view->show();
    }
};

BigCanvas& canvas()
{
    static std::unique_ptr<BigCanvas> big;
    if (!big) {
        big = std::make_unique<BigCanvas>();
        beforeTheApplicationEnds([] { big.reset(); });
    }
    return *big;
}

void panFrames(benchmark::State& state, const CanvasCamera& start)
{
    BigCanvas& big = canvas();
    CanvasState& s = big.view->state();
    s.setCamera(start);
    // A pan at rest: every face already sharp at this zoom.
    big.view->render(&big.frame);
    QThread::msleep(CanvasFaceCache::settleMs + 20);
    do
        big.view->render(&big.frame);
    while (big.view->facesSharpening());
    qsizetype drawn = 0;
    double step = 1;
    for (auto _ : state) {
        s.setCamera(s.camera().panned(QSizeF(step, step)));
        step = -step;
        big.view->render(&big.frame);
        benchmark::DoNotOptimize(big.frame.constBits());
    }
    const QRectF shown = s.camera().toCanvas(QRectF(QPointF(0, 0), viewSize));
    for (const CanvasCard& card : big.view->cards())
        drawn += s.cardFrame(card).intersects(shown) ? 1 : 0;
    state.counters["cardsOnScreen"] = double(drawn);
}

void panWithEveryCardOnScreen(benchmark::State& state)
{
    panFrames(state, CanvasCamera(0.25, QPointF(0, 0)));
}
BENCHMARK(panWithEveryCardOnScreen)->Unit(benchmark::kMillisecond);

void panWithEveryCardOffScreen(benchmark::State& state)
{
    panFrames(state, CanvasCamera(0.25, QPointF(-20000, -20000)));
}
BENCHMARK(panWithEveryCardOffScreen)->Unit(benchmark::kMillisecond);

// A pinch: the zoom changes every frame, the faces drawn at the last zoom are stretched meanwhile.
void zoomWithEveryCardOnScreen(benchmark::State& state)
{
    BigCanvas& big = canvas();
    CanvasState& s = big.view->state();
    s.setCamera(CanvasCamera(0.3, QPointF(0, 0)));
    big.view->render(&big.frame);
    double factor = 1.01;
    for (auto _ : state) {
        s.setCamera(s.camera().zoomedBy(factor, QPointF(800, 500)));
        factor = 1 / factor;
        big.view->render(&big.frame);
        benchmark::DoNotOptimize(big.frame.constBits());
    }
}
BENCHMARK(zoomWithEveryCardOnScreen)->Unit(benchmark::kMillisecond);

// The zoom has come to rest: the faces on screen are drawn sharp again, a few milliseconds' worth
// per frame. One such frame; `framesToSharpen` counts the frames until every face is sharp.
void frameAfterTheZoomRests(benchmark::State& state)
{
    BigCanvas& big = canvas();
    CanvasState& s = big.view->state();
    double zoom = 0.25;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zoom = zoom == 0.25 ? 0.26 : 0.25;
        s.setCamera(CanvasCamera(zoom, QPointF(0, 0)));
        big.view->render(&big.frame);
        QThread::msleep(CanvasFaceCache::settleMs + 20);
        state.ResumeTiming();
        big.view->render(&big.frame);
        benchmark::DoNotOptimize(big.frame.constBits());
        state.PauseTiming();
        for (frames = 1; big.view->facesSharpening(); ++frames)
            big.view->render(&big.frame);
        state.ResumeTiming();
    }
    state.counters["framesToSharpen"] = frames;
}
BENCHMARK(frameAfterTheZoomRests)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same, at a zoom none of the faces was drawn at yet: every face on screen is drawn again.
void frameAfterTheZoomRestsAtANewZoom(benchmark::State& state)
{
    BigCanvas& big = canvas();
    CanvasState& s = big.view->state();
    double zoom = 0.27;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zoom += 0.001;
        s.setCamera(CanvasCamera(zoom, QPointF(0, 0)));
        big.view->render(&big.frame);
        QThread::msleep(CanvasFaceCache::settleMs + 20);
        state.ResumeTiming();
        big.view->render(&big.frame);
        benchmark::DoNotOptimize(big.frame.constBits());
        state.PauseTiming();
        for (frames = 1; big.view->facesSharpening(); ++frames)
            big.view->render(&big.frame);
        state.ResumeTiming();
    }
    state.counters["framesToSharpen"] = frames;
    // The cases below start from faces sharp at zoom 0.25.
    s.setCamera(CanvasCamera(0.25, QPointF(0, 0)));
    QThread::msleep(CanvasFaceCache::settleMs + 20);
    do
        big.view->render(&big.frame);
    while (big.view->facesSharpening());
}
BENCHMARK(frameAfterTheZoomRestsAtANewZoom)->Unit(benchmark::kMillisecond)->Iterations(5);

// A title edited elsewhere while the canvas shows: the card list is derived again before the frame.
void frameAfterAModelChange(benchmark::State& state)
{
    BigCanvas& big = canvas();
    big.view->state().setCamera(CanvasCamera(0.25, QPointF(0, 0)));
    Note* edited = big.model.notes().first();
    int n = 0;
    for (auto _ : state) {
        edited->setTitle(QStringLiteral("Edited %1").arg(++n));
        big.view->render(&big.frame);
        benchmark::DoNotOptimize(big.frame.constBits());
    }
}
BENCHMARK(frameAfterAModelChange)->Unit(benchmark::kMillisecond);

// At zoom 0.4 the dot grid is at its densest (8 points apart), under some 800 cards. Last, so the
// larger faces it draws are not what the zoom cases above stretch.
void panWithTheDensestGrid(benchmark::State& state)
{
    panFrames(state, CanvasCamera(0.4, QPointF(0, 0)));
}
BENCHMARK(panWithTheDensestGrid)->Unit(benchmark::kMillisecond);

} // namespace
