// The desk sync with many windows open: what every structural change of the model costs.

#include "Desk/DeskController.h"
#include "Desk/StickyPanel.h"
#include "Pads/PadPanel.h"
#include "FakeScreens.h"
#include "Model/AppModel.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The member order matters: the folder exists before the model that is given its path, and the
// model and screens before the controller built from them. Destruction runs the other way, so the
// controller goes first.
struct Desk {
    explicit Desk(int stickies, int pads)
        : model(AppModel::Config{true, folder.path(), {}, std::nullopt, folder.filePath("prefs.ini")})
    {
        AppModel::setShared(&model);
        PadWindowFactory::setShared(&padFactory);
        for (int i = 0; i < stickies; ++i)
            model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        for (int p = 0; p < pads; ++p) {
            Pad* pad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Pad")));
            // Each pad adds three sheets to the loose stickies, so Args({200, 10}) stores 230
            // stickies.
            for (int s = 0; s < 3; ++s) {
                Sticky* sheet = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::mint));
                sheet->setPadUUID(pad->uuid());
                sheet->setPadOrder(s);
            }
        }
        // The inserts went straight to the context, so the model is reloaded before the controller
        // syncs.
        model.reload();
        desk.setPrimaryGeometry([] { return QRectF(0, 0, 2560, 1440); });
        model.setDesk(&desk);
        // This first sync takes in the new desk, so the timed calls start from one already synced.
        desk.syncPanels(false);
    }
    ~Desk()
    {
        // This body runs before any member is destroyed, so these pointers are cleared while their
        // targets still exist.
        model.setDesk(nullptr);
        PadWindowFactory::setShared(nullptr);
        AppModel::setShared(nullptr);
    }

    QTemporaryDir folder;
    PadPanelFactory padFactory;
    AppModel model;
    FakeScreens screens{{Screens::Screen{QStringLiteral("MAIN"), QRectF(0, 0, 2560, 1440), QRectF(0, 0, 2560, 1415)},
        Screens::Screen{QStringLiteral("SIDE"), QRectF(2560, 0, 1920, 1080), QRectF(2560, 0, 1920, 1080)}}};
    DeskController desk{model, screens};
};

void syncUnchanged(benchmark::State& state)
{
    Desk desk(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        desk.desk.syncPanels(false);
    // A pad counts once, not per sheet: 210 items per iteration for the first arguments.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(1)));
}
BENCHMARK(syncUnchanged)->Args({200, 10})->Args({2000, 100})->Unit(benchmark::kMillisecond);

void restack(benchmark::State& state)
{
    Desk desk(int(state.range(0)), 0);
    for (auto _ : state)
        desk.desk.restack();
}
BENCHMARK(restack)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
