// One alert tick over many watched stickies: the work the app does every second.

#include "Alerts/AlertCenter.h"
#include "Model/AppModel.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 11), QTime(10, 0), Qt::UTC);

// Reminders spread over the next week, every tenth with a running timer and every fifth with a
// heads-up: nothing comes due during the run, so every tick is a quiet second.
struct Watched {
    explicit Watched(int count)
        : model(AppModel::Config{true, folder.path(), {}, std::nullopt, folder.filePath("prefs.ini")})
    {
        model.withoutUndo([&] {
            for (int i = 0; i < count; ++i) {
                Sticky* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
                sticky->setPlainText(QStringLiteral("Reminder %1\nsecond line").arg(i));
                sticky->setDue(kNow.addSecs(3600 + qint64(i) * 60));
                sticky->setLevelRaw(1 + i % 3);
                if (i % 5 == 0)
                    sticky->setEarly(10);
                if (i % 10 == 0) {
                    sticky->setTimerTotal(7200);
                    sticky->setTimerEnd(kNow.addSecs(7200 + i));
                }
            }
        });
        model.reload();
        centre.start(model);
    }

    Clock::Fixed clock{kNow};
    QTemporaryDir folder;
    AppModel model;
    AlertCenter centre{AlertCenter::Services{}};
};

void quietTick(benchmark::State& state)
{
    Watched desk(int(state.range(0)));
    qint64 second = 0;
    for (auto _ : state) {
        // Within the first 50 minutes, before the first heads-up.
        second = (second + 1) % 3000;
        desk.centre.tick(kNow.addSecs(second));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(quietTick)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
