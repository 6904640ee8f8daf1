// The notes window over many notes (10,000 and 30,000 of the shape in ManyNotes.h), offscreen, on a
// model that opens them from a store on disk as a launch does (large values still in the file):
// opening the model and the window up to its first full paint, typing a search into the list's
// field a key at a time (the slowest key is the stall a user feels), one keystroke once typing is
// under way, and switching the sidebar between folders and between the Today and tag lists.
#include "ManyNotes.h"
#include "NotesWindowHarness.h"
#include "TestTime.h"

#include "Notes/NoteListRules.h"
#include "Notes/NoteListView.h"
#include "Notes/NotesWindow.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Persistence.h"
#include "Store/Store.h"
#include "UI/OverlayScrollStyle.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

const QDateTime& benchNow()
{
    static const QDateTime now = TestTime::worked(TestTime::calendar());
    return now;
}

// A data folder whose store holds `count` notes, filled once per count through the app's store.
const QString& storeOf(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto& folder = folders[count];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        QString error;
        auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder->path()}, modelList(),
            storeSchemaVersion, &error);
        if (!store)
            qFatal("NotesWindowBench: %s", qPrintable(error));
        ManyNotes::insert(store->mainContext(), count, benchNow());
        if (!store->mainContext().save())
            qFatal("NotesWindowBench: the store was not saved");
    }
    static QString path;
    path = folder->path();
    return path;
}

// A model opened from the store as at launch, and the window over it.
struct WindowFixture {
    explicit WindowFixture(int count) : harness(storeOf(count), false, false) {}

    NotesWindow* openWindow()
    {
        harness.controller.show();
        NotesWindow* window = harness.controller.window();
        QCoreApplication::processEvents();
        return window;
    }

    Clock::Fixed clock{benchNow()};
    NotesWindowHarness harness;
};

void BM_LaunchToFirstPaint(benchmark::State& state)
{
    storeOf(int(state.range(0)));
    for (auto _ : state) {
        auto fixture = std::make_unique<WindowFixture>(int(state.range(0)));
        NotesWindow* window = fixture->openWindow();
        benchmark::DoNotOptimize(window->grab());
        state.PauseTiming();
        fixture.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToFirstPaint)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A search typed a key at a time right after the window opened and the field took the keyboard
// (a third of a second before the first key): each key changes the search text,
// the list is worked out again and painted. The time is the whole word; the counters the slowest key
// and the mean.
void BM_TypeASearch(benchmark::State& state)
{
    const QString typed = QStringLiteral("roadmap budget");
    double slowest = 0, total = 0;
    int keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<WindowFixture>(int(state.range(0)));
        NotesWindow* window = fixture->openWindow();
        QListView* list = window->noteList()->list();
        list->viewport()->repaint();
        // The field takes the keyboard (a click, Ctrl+F) a moment before the first key.
        QApplication::setActiveWindow(window);
        window->noteList()->searchField()->setFocus(Qt::ShortcutFocusReason);
        QElapsedTimer moment;
        moment.start();
        while (moment.elapsed() < 300)
            QCoreApplication::processEvents();
        state.ResumeTiming();
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            QElapsedTimer key;
            key.start();
            fixture->harness.ui.setSearch(typed.left(length));
            QCoreApplication::processEvents();
            list->viewport()->repaint();
            const double ms = double(key.nsecsElapsed()) / 1e6;
            slowest = std::max(slowest, ms);
            total += ms;
            ++keys;
        }
        state.PauseTiming();
        fixture.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["slowestKeyMs"] = slowest;
    state.counters["meanKeyMs"] = keys ? total / keys : 0;
}
BENCHMARK(BM_TypeASearch)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The CPU time the calling thread has spent, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop for `ms` milliseconds.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The middle of some values (the upper one of an even count).
double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same search typed into the field as notes-launch.sh types it into the real app: in the app's
// own style (overlay scroll bars that fade), a key every 0.6 s. A key's cost is all the main thread
// does from the key until the next, as the app's CPU per key is counted there (what the list lays
// out in batches, the scroll bar's fade...); its stall is the key with what it paints at once.
// Both are the main thread's CPU time, which a busy machine's wait for a core does not lengthen.
// Counters: the costliest key and the longest stall of a round (medians over the rounds), and the
// mean cost of a key. The time is the whole word at that pace.
void BM_TypeASearchAtAUsersPace(benchmark::State& state)
{
    // As the app sets it; the other benchmarks keep the platform's style.
    const QString platformStyle = QApplication::style()->name();
    QApplication::setStyle(new OverlayScrollStyle(QStyleFactory::create(platformStyle)));
    const QString typed = QStringLiteral("roadmap budget");
    constexpr int paceMs = 600;
    std::vector<double> costliest, longest;
    double total = 0;
    int keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<WindowFixture>(int(state.range(0)));
        NotesWindow* window = fixture->openWindow();
        QApplication::setActiveWindow(window);
        QLineEdit* field = window->noteList()->searchField();
        field->setFocus(Qt::ShortcutFocusReason);
        // What the field reads ahead once it has the keyboard is done before the first key.
        runEventsFor(1000);
        state.ResumeTiming();
        double roundCost = 0, roundStall = 0;
        for (const QChar c : typed) {
            const double cpu = threadCpuMs();
            QTest::keyClick(field, char(c.unicode()));
            QCoreApplication::processEvents();
            roundStall = std::max(roundStall, threadCpuMs() - cpu);
            runEventsFor(paceMs);
            const double cost = threadCpuMs() - cpu;
            roundCost = std::max(roundCost, cost);
            total += cost;
            ++keys;
        }
        costliest.push_back(roundCost);
        longest.push_back(roundStall);
        state.PauseTiming();
        fixture.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    QApplication::setStyle(platformStyle);
    state.counters["costliestKeyCpuMs"] = medianOf(costliest);
    state.counters["meanKeyCpuMs"] = keys ? total / keys : 0;
    state.counters["slowestKeyCpuMs"] = medianOf(longest);
}
BENCHMARK(BM_TypeASearchAtAUsersPace)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke once typing is under way: the two texts alternate; one keeps many notes, the other few.
void BM_SearchKeystroke(benchmark::State& state)
{
    WindowFixture fixture(int(state.range(0)));
    NotesWindow* window = fixture.openWindow();
    QListView* list = window->noteList()->list();
    const QStringList texts = {QStringLiteral("roadmap 12"), QStringLiteral("roadmap 1")};
    int i = 0;
    for (auto _ : state) {
        fixture.harness.ui.setSearch(texts.at(i++ % 2));
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_SearchKeystroke)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_SwitchFolder(benchmark::State& state)
{
    WindowFixture fixture(int(state.range(0)));
    NotesWindow* window = fixture.openWindow();
    QListView* list = window->noteList()->list();
    const QList<NotesFilter> filters = {NotesFilter::space(QStringLiteral("Work")), NotesFilter::space(QStringLiteral("Home"))};
    int i = 0;
    for (auto _ : state) {
        fixture.harness.ui.setFilter(filters.at(i++ % 2));
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_SwitchFolder)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The Today and tag lists read every note's blocks, once: the first switch of each (counter
// `firstMs`) is timed apart from the switches after it, which otherwise read as one slow switch
// or many quick ones depending on how many the run makes.
void BM_SwitchTodayAndTag(benchmark::State& state)
{
    WindowFixture fixture(int(state.range(0)));
    NotesWindow* window = fixture.openWindow();
    QListView* list = window->noteList()->list();
    const QList<NotesFilter> filters = {NotesFilter::today(), NotesFilter::tag(QStringLiteral("budget"))};
    QElapsedTimer first;
    first.start();
    for (const NotesFilter& filter : filters) {
        fixture.harness.ui.setFilter(filter);
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
    state.counters["firstMs"] = double(first.nsecsElapsed()) / 1e6;
    int i = 0;
    for (auto _ : state) {
        fixture.harness.ui.setFilter(filters.at(i++ % 2));
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_SwitchTodayAndTag)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// What the first search reads of every note in one pass over the store, and the first match over
// the texts once read (each folded once, then kept).
void BM_FirstSearchReadsAndMatches(benchmark::State& state)
{
    double reading = 0, matching = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<WindowFixture>(int(state.range(0)));
        AppModel& model = fixture->harness.model;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        model.context().readAhead(Note::entity(), Note::Attr::searchText);
        reading += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        NoteSearch search;
        benchmark::DoNotOptimize(search.matching(model.notes(), QStringLiteral("r"), [](const Note&) { return false; }));
        matching += double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        fixture.reset();
        state.ResumeTiming();
    }
    state.counters["readMs"] = reading / double(state.iterations());
    state.counters["matchMs"] = matching / double(state.iterations());
}
BENCHMARK(BM_FirstSearchReadsAndMatches)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
