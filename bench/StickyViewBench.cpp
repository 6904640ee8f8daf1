// Drawing one sticky while it is dragged: the lifted paper is drawn as one transformed picture over
// its deeper shadow, and the window below shows its drop hint. One frame must stay well under 4 ms.

#include "Desk/DeskController.h"
#include "UI/PanelUI.h"
#include "Desk/StickyPanel.h"
#include "FakeScreens.h"
#include "Model/AppModel.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct OneSticky {
    OneSticky()
        : model(AppModel::Config{true, folder.path(), {}, std::nullopt, folder.filePath("prefs.ini")})
    {
        AppModel::setShared(&model);
        sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        sticky->setPlainText(QStringLiteral("Pay rent\nCall the bank about the card\nBuy oat milk"));
        model.reload();
        panel = std::make_unique<StickyPanel>(*sticky, QRect(200, 200, 236, 160));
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

} // namespace
