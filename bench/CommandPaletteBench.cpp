// Time per keystroke in the command palette with 10,000 notes in the store: the list is built
// and filtered afresh, and the view lays out its rows. Offscreen, on an in-memory model.
#include "FakeStickyServices.h"
#include "TestTime.h"

#include "Capture/CommandPalette.h"
#include "Capture/PaletteView.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr int kNotes = 10000;

struct PaletteFixture {
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    CommandPalette palette{harness.model};

    PaletteFixture()
    {
        const QStringList folders = {QStringLiteral("Inbox"), QStringLiteral("Work/Projects"),
                                     QStringLiteral("Home"), QStringLiteral("Work/Meetings/2026")};
        harness.model.withoutUndo([&] {
            for (int i = 0; i < kNotes; ++i) {
                Note* note = harness.model.context().insert(std::make_unique<Note>());
                note->setTitle(QStringLiteral("Meeting notes %1 about the quarterly roadmap").arg(i));
                note->setSpace(folders.at(i % folders.size()));
            }
        });
        harness.model.reload();
    }
};

// The list alone: every command, set and note checked against the line.
void BM_FilterTenThousandNotes(benchmark::State& state)
{
    PaletteFixture fixture;
    const QStringList queries = {QStringLiteral("roadmap 12"), QStringLiteral("roadmap 1")};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.palette.items(queries.at(i++ % 2)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterTenThousandNotes)->Unit(benchmark::kMillisecond);

// One keystroke as the user sees it: the line changes, the list is filtered and the view lays
// out the rows in view. The two lines alternate; one matches most notes, one a few.
void keystroke(benchmark::State& state, const QString& a, const QString& b)
{
    PaletteFixture fixture;
    fixture.palette.show();
    CommandPaletteState& line = fixture.palette.state();
    int i = 0;
    for (auto _ : state)
        line.setQuery((i++ % 2) ? a : b);
    state.SetItemsProcessed(state.iterations());
}

void BM_KeystrokeManyMatches(benchmark::State& state)
{
    keystroke(state, QStringLiteral("roadma"), QStringLiteral("roadmap"));
}
BENCHMARK(BM_KeystrokeManyMatches)->Unit(benchmark::kMillisecond);

void BM_KeystrokeFewMatches(benchmark::State& state)
{
    keystroke(state, QStringLiteral("notes 999"), QStringLiteral("notes 9999"));
}
BENCHMARK(BM_KeystrokeFewMatches)->Unit(benchmark::kMillisecond);

// A pasted line of 30,000 characters that matches nothing: the list gives way to the line Return
// would capture, which shows as much of it as the list's room holds. Each keystroke with its frame
// (the layout it asks for and the paint).
void BM_KeystrokeLongQuery(benchmark::State& state)
{
    QString line;
    while (line.size() < 30000)
        line += QStringLiteral("zebra quartz ");
    PaletteFixture fixture;
    fixture.palette.show();
    CommandPaletteState& query = fixture.palette.state();
    int i = 0;
    for (auto _ : state) {
        query.setQuery((i++ % 2) ? line : line + QLatin1Char('x'));
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeystrokeLongQuery)->Unit(benchmark::kMillisecond);

} // namespace
