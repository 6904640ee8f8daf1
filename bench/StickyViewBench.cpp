// Drawing one sticky while it is dragged: the lifted paper is drawn as one transformed picture over
// its deeper shadow, and the window below shows its drop hint. One frame must stay well under 4 ms.
// The paper's edge drawn at a new size on every frame (a resize, an animation, a sticky growing with
// its text), and over a desk of a dozen paper sizes redrawn. Also the heap one sticky's view holds
// at rest (bar, body, footer), with the real bodies, and the heap of a whole sticky window at rest
// besides its drawing buffer.

#include "Bodies/StickyBodies.h"
#include "Desk/DeskController.h"
#include "UI/StickyView.h"
#include "UI/PanelUI.h"
#include "UI/StickyDecor.h"
#include "Desk/StickyPanel.h"
#include "FakeScreens.h"
#include "Model/AppModel.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

struct OneSticky {
    OneSticky()
        : model(AppModel::Config{true, folder.path(), {}, std::nullopt, folder.filePath("prefs.ini")})
    {
        AppModel::setShared(&model);
        sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        sticky->setPlainText(QStringLiteral("Pay rent\nCall the bank about the card\nBuy oat milk"));
        model.reload();
        panel = std::make_unique<StickyPanel>(model, *sticky, QRect(200, 200, 236, 160));
        panel->show();
    }
    ~OneSticky()
    {
        panel.reset();
        AppModel::setShared(nullptr);
    }
    // Lets the lift settle, as it has after the first frames of a drag.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (panel->effects().active() && panel->effects().current().scale != 1.02 && timer.elapsed() < 2000)
            QApplication::processEvents();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    AppModel model;
    Sticky* sticky = nullptr;
    std::unique_ptr<StickyPanel> panel;
};

void repaintLiftedSticky(benchmark::State& state)
{
    OneSticky desk;
    desk.panel->ui().setLifted(true);
    desk.settle();
    QImage frame(desk.panel->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        desk.panel->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(repaintLiftedSticky)->Unit(benchmark::kMicrosecond);

void repaintRestingSticky(benchmark::State& state)
{
    OneSticky desk;
    desk.settle();
    QImage frame(desk.panel->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        desk.panel->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(repaintRestingSticky)->Unit(benchmark::kMicrosecond);

void repaintDropTarget(benchmark::State& state)
{
    OneSticky desk;
    desk.panel->ui().setDropLabel(DeskController::dropOnSticky);
    QImage frame(desk.panel->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        desk.panel->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(repaintDropTarget)->Unit(benchmark::kMicrosecond);

// One window's frame of a paper whose size changes every frame: 236 wide, from `height` tall at
// `ratio` (percent) a point taller than the frame before, over 400 sizes, and only the frame's first
// 64 points drawn (a window's buffer holds what it shows; the edge is made for the whole paper).
void paintEdgeAtEachNewSize(benchmark::State& state)
{
    const int height = int(state.range(0));
    const qreal ratio = state.range(1) / 100.0;
    QImage frame(QSize(64, 64) * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    int step = 0;
    for (auto _ : state) {
        frame.fill(Qt::white);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        StickyDecor::paintEdge(painter, QRectF(0, 0, 236, height + step++ % 400), Theme::Appearance::light);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintEdgeAtEachNewSize)->Args({160, 100})->Args({160, 200})->Args({3000, 100})->Args({12000, 200})->Unit(benchmark::kMicrosecond);

// Every window of a desk drawn again (an appearance change, a desk-wide refresh): stickies of a
// dozen paper sizes, light and dark.
void paintEdgeOfADesk(benchmark::State& state)
{
    const QSize sizes[] = {{236, 150}, {296, 380}, {268, 236}, {248, 236}, {220, 190}, {220, 112}, {236, 226}, {236, 120},
        {236, 160}, {236, 140}, {236, 26}, {320, 240}};
    QImage frame(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (const Theme::Appearance look : {Theme::Appearance::light, Theme::Appearance::dark}) {
            for (const QSize size : sizes) {
                frame.fill(Qt::white);
                QPainter painter(&frame);
                painter.setRenderHint(QPainter::Antialiasing);
                StickyDecor::paintEdge(painter, QRectF(QPointF(), QSizeF(size)), look);
            }
        }
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(paintEdgeOfADesk)->Unit(benchmark::kMicrosecond);

// A store of text stickies of two lines, every tenth with a reminder, with the bodies to show them.
struct RestingStickies {
    explicit RestingStickies(int count)
    {
        AppModel::setShared(&model);
        StickyBodyFactory::setShared(&bodies);
        for (int i = 0; i < count; ++i) {
            auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sticky->setPlainText(QStringLiteral("Pay rent\nCall the bank about the card %1").arg(i));
            if (i % 10 == 0)
                sticky->setDue(QDateTime::currentDateTimeUtc().addDays(1));
            stickies << sticky;
        }
        model.reload();
    }
    ~RestingStickies()
    {
        StickyBodyFactory::setShared(nullptr);
        AppModel::setShared(nullptr);
    }
    QTemporaryDir folder;
    AppModel model{AppModel::Config{true, folder.path(), {}, std::nullopt, folder.filePath("prefs.ini")}};
    StickyBodies bodies{model};
    QList<Sticky*> stickies;
};

// Views of text stickies (every tenth with a reminder) shown at rest in one small window, so that
// no window's drawing buffer counts: the heap in use after they are built and drawn, per view.
void heapPerRestingStickyView(benchmark::State& state)
{
    const int count = int(state.range(0));
    RestingStickies store(count);
    double perView = 0;
    for (auto _ : state) {
        QWidget desk;
        desk.resize(8, 8);
        desk.show();
        QApplication::processEvents();
        const size_t before = mallinfo2().uordblks;
        std::vector<std::unique_ptr<PanelUI>> uis;
        for (const Sticky* sticky : store.stickies) {
            uis.push_back(std::make_unique<PanelUI>());
            auto* view = new StickyView(store.model, sticky->uuid(), *uis.back(), &desk);
            view->setGeometry(0, 0, 236, 160);
            view->show();
        }
        desk.repaint();
        QApplication::processEvents();
        perView = double(mallinfo2().uordblks - before) / count;
        state.PauseTiming();
        qDeleteAll(desk.findChildren<StickyView*>(QString(), Qt::FindDirectChildrenOnly));
        uis.clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["heap_per_view_KiB"] = perView / 1024;
}
BENCHMARK(heapPerRestingStickyView)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sticky windows of the same stickies: the heap in use per window (view included). Built but not
// shown, neither a drawing buffer nor the objects a shown window makes count. `shown`: the windows shown as the desk shows them, and drawn. Drawing buffers are then kept out
// of the heap (large blocks mapped on their own), so what counts is what a shown window holds
// besides its buffer.
void heapPerStickyWindow(benchmark::State& state, bool shown)
{
    const int count = int(state.range(0));
    RestingStickies store(count);
    if (shown)
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    double perWindow = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        const size_t before = mallinfo2().uordblks;
        std::vector<std::unique_ptr<StickyPanel>> panels;
        for (int i = 0; i < count; ++i) {
            panels.push_back(std::make_unique<StickyPanel>(store.model, *store.stickies.at(i),
                                                           QRect(40 + i % 10 * 240, 40 + i / 10 * 170, 236, 160)));
            if (shown)
                panels.back()->orderFrontRegardless();
        }
        QApplication::processEvents();
        perWindow = double(mallinfo2().uordblks - before) / count;
        state.PauseTiming();
        panels.clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["heap_per_window_KiB"] = perWindow / 1024;
}
BENCHMARK_CAPTURE(heapPerStickyWindow, resting, false)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(heapPerStickyWindow, shown, true)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
