// The notes window with 10,000 notes in the store, offscreen on an in-memory model: opening the
// window up to its first full paint, one keystroke in the list's search field, and switching the
// sidebar between two folders (each with the list painted again).
#include "NotesWindowHarness.h"
#include "TestTime.h"

#include "Notes/NoteListRules.h"
#include "Notes/NoteListView.h"
#include "Notes/NotesWindow.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

namespace {

constexpr int kNotes = 10000;

struct WindowFixture {
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    NotesWindowHarness harness{folder.path(), false};

    WindowFixture()
    {
        const QStringList folders = {QStringLiteral("Inbox"), QStringLiteral("Work/Projects"), QStringLiteral("Home"),
            QStringLiteral("Work/Meetings/2026"), QStringLiteral("Work")};
        const QDateTime now = Clock::now();
        harness.model.withoutUndo([&] {
            for (int i = 0; i < kNotes; ++i) {
                Note* note = harness.model.context().insert(std::make_unique<Note>(
                    QStringLiteral("Meeting notes %1 about the quarterly roadmap").arg(i), folders.at(i % folders.size()),
                    QList<BlockData>{BlockData::make(BlockKind::paragraph,
                                         QStringLiteral("Agenda for the week: hiring, budget and the launch plan #work")),
                        BlockData::make(BlockKind::todo, QStringLiteral("Send the minutes to everyone %1").arg(i))}));
                note->setUpdated(now.addSecs(-qint64(i) * 517));
            }
        });
        harness.model.reload();
    }

    NotesWindow* openWindow()
    {
        harness.controller.show();
        NotesWindow* window = harness.controller.window();
        QCoreApplication::processEvents();
        return window;
    }
};

void BM_OpenWindowToFirstPaint(benchmark::State& state)
{
    WindowFixture fixture;
    for (auto _ : state) {
        auto* window = new NotesWindow(fixture.harness.model, fixture.harness.ui, fixture.harness.folders,
            fixture.harness.folderOps, {});
        window->show();
        benchmark::DoNotOptimize(window->grab());
        state.PauseTiming();
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindowToFirstPaint)->Unit(benchmark::kMillisecond);

// One keystroke: the search text changes, the list is worked out again and painted. The two texts
// alternate; one keeps most notes, the other a few.
void BM_SearchKeystroke(benchmark::State& state)
{
    WindowFixture fixture;
    NotesWindow* window = fixture.openWindow();
    QListView* list = window->noteList()->list();
    const QStringList texts = {QStringLiteral("roadmap 12"), QStringLiteral("roadmap 1")};
    int i = 0;
    for (auto _ : state) {
        fixture.harness.ui.setSearch(texts.at(i++ % 2));
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The first keystroke after opening: every note's text is folded once, then kept.
void BM_FirstSearchOverTenThousandNotes(benchmark::State& state)
{
    WindowFixture fixture;
    const auto locked = [](const Note&) { return false; };
    for (auto _ : state) {
        NoteSearch search;
        benchmark::DoNotOptimize(search.matching(fixture.harness.model.notes(), QStringLiteral("r"), locked));
    }
}
BENCHMARK(BM_FirstSearchOverTenThousandNotes)->Unit(benchmark::kMillisecond);

void BM_SwitchFolder(benchmark::State& state)
{
    WindowFixture fixture;
    NotesWindow* window = fixture.openWindow();
    QListView* list = window->noteList()->list();
    const QList<NotesFilter> filters = {NotesFilter::space(QStringLiteral("Work")), NotesFilter::space(QStringLiteral("Home"))};
    int i = 0;
    for (auto _ : state) {
        fixture.harness.ui.setFilter(filters.at(i++ % 2));
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_SwitchFolder)->Unit(benchmark::kMillisecond);

// The Today and tag lists read every note's blocks.
void BM_SwitchTodayAndTag(benchmark::State& state)
{
    WindowFixture fixture;
    NotesWindow* window = fixture.openWindow();
    QListView* list = window->noteList()->list();
    const QList<NotesFilter> filters = {NotesFilter::today(), NotesFilter::tag(QStringLiteral("work"))};
    int i = 0;
    for (auto _ : state) {
        fixture.harness.ui.setFilter(filters.at(i++ % 2));
        list->viewport()->repaint();
    }
}
BENCHMARK(BM_SwitchTodayAndTag)->Unit(benchmark::kMillisecond);

} // namespace
