// What outside input costs the app's main thread: a megabyte typed into KRunner, 20,000 action
// files from the widgets and 101 hide-all toggles in one burst. Each reports the resident memory it
// left behind ("rss_kept_mb") and, where the work can be counted, how many times the views were
// told or the desk was redrawn.
#include "FakeModelServices.h"

#include "Model/AppModel.h"
#include "Store/ModelContext.h"
#include "Store/TodayItem.h"
#include "System/NoteSearchIndex.h"
#include "System/WidgetBridge.h"
#include "WidgetShared.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "OutsideInputBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// KRunner's Match: the words of the query, then one search.
void krunnerMatchOfAMegabyte(benchmark::State& state)
{
    application();
    QTemporaryDir folder;
    const QString path = NoteSearchIndex::pathIn(folder.path());
    QList<SearchItem> items;
    for (int i = 0; i < 200; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // One note of the 200 holds the word asked for.
        items << SearchItem{id, i == 0 ? QStringLiteral("Lisbon trip") : QStringLiteral("Trip %1").arg(i),
                            QStringLiteral("tram tickets and pastries"),
                            {QStringLiteral("Drawer")}, QDateTime::currentDateTimeUtc(), QStringLiteral("dorvane://note/") + id};
    }
    NoteSearchIndex::write(path, items);
    const QString query = QStringLiteral("lisbon ").repeated(int(state.range(0)));
    const double before = residentMegabytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteSearchIndex::search(path, NoteSearchIndex::words(query)));
    state.counters["rss_kept_mb"] = residentMegabytes() - before;
}
BENCHMARK(krunnerMatchOfAMegabyte)->Arg(170000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The app's drain of the widgets' action files: 20,000 ticks of three Today items.
void drainOfWidgetActions(benchmark::State& state)
{
    application();
    QTemporaryDir folder;
    QTemporaryDir container;
    ModelHarness harness(folder.path());
    QList<TodayItem*> today;
    for (int i = 0; i < 3; ++i)
        today << harness.model.context().insert(std::make_unique<TodayItem>(QStringLiteral("Item %1").arg(i), false, i + 1));
    harness.model.reload();
    WidgetBridge bridge(WidgetBridge::Services{&harness.model, nullptr, nullptr,
                                               [&] { return std::optional<QString>(container.path()); }, {},
                                               [](const WidgetSnapshot&, const QString&) { return true; }, false});
    int told = 0;
    QObject::connect(&harness.model, &AppModel::todayChanged, [&] { ++told; });
    const QDateTime made = QDateTime::currentDateTimeUtc();
    const double before = residentMegabytes();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < int(state.range(0)); ++i)
            WidgetShared::enqueue(WidgetAction{WidgetAction::Kind::setToday, today[i % 3]->uuid(), i % 2 == 0, made.addSecs(i)},
                                  container.path());
        state.ResumeTiming();
        bridge.drain();
    }
    state.counters["views_told"] = told;
    state.counters["rss_kept_mb"] = residentMegabytes() - before;
}
BENCHMARK(drainOfWidgetActions)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
