/*
 * Times a store on disk: opening it, reading what a list shows of each note, and saving a single
 * edit. The benchmarks share one folder, which fullStore fills on first use and hands out by path,
 * so edits saved by one run are in the file the next run opens. The two open benchmarks reopen the
 * store on each pass, while the save benchmarks open it once before their timed loop.
 * rawCommitOfTheSameRow goes around the store to the same database file, which gives a baseline
 * for the cost of a title save.
 */
#include "Identifier.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>

namespace {

constexpr int stickyCount = 1000;
constexpr int noteCount = 10000;

// The name given here is also the stem of the file name that rawCommitOfTheSameRow builds, so the
// two must change together.
std::unique_ptr<Store> open(const QString& folder)
{
    return Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder}, modelList(), storeSchemaVersion, nullptr);
}

QList<BlockData> blocksFor(int note)
{
    QList<BlockData> blocks;
    for (int i = 0; i < 8; ++i) {
        BlockData block;
        block.id = newIdentifier();
        block.kind = i % 3 == 0 ? BlockKind::todo : BlockKind::paragraph;
        block.text = QStringLiteral("Note %1, line %2: a sentence of ordinary length with #tag and [[Link]]").arg(note).arg(i);
        blocks.append(block);
    }
    return blocks;
}

// A store on disk with the stickies and notes of a heavy user (~1 KiB of blocks per note).
QString fullStore()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are static and declared ahead of it.
    static int argc = 1;
    static char name[] = "StoreBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    // A static initializer runs once per process, so later calls return the path without filling
    // again. The store is a local of the lambda and is closed before any benchmark opens the
    // folder.
    static const bool filled = [] {
        auto store = open(dir.path());
        ModelContext& context = store->mainContext();
        for (int i = 0; i < stickyCount; ++i) {
            Sticky* sticky = context.insert(std::make_unique<Sticky>(i % 4 == 0 ? StickyKind::list : StickyKind::text, PaperColor::lemon));
            RichTextRun run;
            run.text = QStringLiteral("Sticky %1\nwith a second line").arg(i);
            run.fontSize = 14;
            sticky->setAttributedText(RichText{{run}});
            CheckItem item;
            item.id = newIdentifier();
            item.text = QStringLiteral("item");
            sticky->setItems({item, item, item});
        }
        for (int i = 0; i < noteCount; ++i)
            context.insert(std::make_unique<Note>(QStringLiteral("Note %1").arg(i), QStringLiteral("Inbox"), blocksFor(i)));
        // One save covers all 11,000 inserts, and its result is what decides whether the
        // benchmarks may run.
        return context.save();
    }();
    if (!filled)
        qFatal("could not fill the benchmark store");
    return dir.path();
}

// Heap in use by the process, in MiB.
double heapInUseMiB()
{
    // Counts bytes in allocated blocks; large blocks that malloc maps on their own are left out.
    return double(mallinfo2().uordblks) / (1024 * 1024);
}

void openFullStore(benchmark::State& state)
{
    const QString folder = fullStore();
    double held = 0;
    for (auto _ : state) {
        const double before = heapInUseMiB();
        auto store = open(folder);
        benchmark::DoNotOptimize(store->mainContext().count<Note>());
        // Read while the store is still in scope, so its live allocations count. Each pass
        // overwrites the figure, and the last one is reported.
        held = heapInUseMiB() - before;
    }
    // What the open store holds on the heap.
    state.counters["heldMiB"] = held;
}
BENCHMARK(openFullStore)->Unit(benchmark::kMillisecond);

// What a notes list reads of every note: title, dates and the snippet of its blocks.
void openFullStoreAndListNotes(benchmark::State& state)
{
    const QString folder = fullStore();
    for (auto _ : state) {
        auto store = open(folder);
        qsizetype total = 0;
        for (const Note* note : store->mainContext().fetch<Note>())
            total += note->title().size() + note->snippet().size() + note->updated().date().day();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(openFullStoreAndListNotes)->Unit(benchmark::kMillisecond);

void saveOneChangedNote(benchmark::State& state)
{
    auto store = open(fullStore());
    ModelContext& context = store->mainContext();
    // Index 5000 of 10,000. The context owns the note, so the pointer stays usable after the
    // fetched list is gone.
    Note* note = context.fetch<Note>()[noteCount / 2];
    int edit = 0;
    for (auto _ : state) {
        // The counter gives each pass a different title, so there is a change to write.
        note->setTitle(QStringLiteral("Edited %1").arg(++edit));
        if (!context.save())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(saveOneChangedNote)->Unit(benchmark::kMicrosecond);

// The floor under saveOneChangedNote: the same row of the same file changed through SQLite's C
// API alone, one UPDATE and a COMMIT, in the store's journal and sync modes.
void rawCommitOfTheSameRow(benchmark::State& state)
{
    const QByteArray path = QDir(fullStore()).filePath(QStringLiteral("Dorvane.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* find = nullptr;
    // The chain stops at the first failure, leaving later statements null. On success, find stands
    // on the row whose pk is read next.
    const bool ready = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "UPDATE \"Note\" SET \"title\" = ? WHERE pk = ?", -1, &update, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr) == SQLITE_OK
        // The note saveOneChangedNote edits: the middle one in store order.
        && sqlite3_prepare_v2(db, "SELECT pk FROM \"Note\" ORDER BY pk LIMIT 1 OFFSET ?", -1, &find, nullptr) == SQLITE_OK
        && sqlite3_bind_int(find, 1, noteCount / 2) == SQLITE_OK && sqlite3_step(find) == SQLITE_ROW;
    const sqlite3_int64 pk = ready ? sqlite3_column_int64(find, 0) : 0;
    if (!ready)
        state.SkipWithError(db ? sqlite3_errmsg(db) : "cannot open the store's file");
    int edit = 0;
    for (auto _ : state) {
        if (!ready)
            break;
        // SQLITE_STATIC makes SQLite read these bytes in place, so title must outlive the UPDATE's
        // step.
        const QByteArray title = QStringLiteral("Edited %1").arg(++edit).toUtf8();
        // Each statement is reset after its step, because SQLite refuses to bind to one that is
        // still running.
        const bool ok = sqlite3_step(begin) == SQLITE_DONE && sqlite3_reset(begin) == SQLITE_OK
            && sqlite3_bind_text(update, 1, title.constData(), int(title.size()), SQLITE_STATIC) == SQLITE_OK
            && sqlite3_bind_int64(update, 2, pk) == SQLITE_OK && sqlite3_step(update) == SQLITE_DONE
            && sqlite3_reset(update) == SQLITE_OK && sqlite3_step(commit) == SQLITE_DONE && sqlite3_reset(commit) == SQLITE_OK;
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    // Finalizing null does nothing, so this also serves a failed setup. It must precede the close,
    // which fails while statements remain.
    for (sqlite3_stmt* statement : {begin, update, commit, find})
        sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(rawCommitOfTheSameRow)->Unit(benchmark::kMicrosecond);

// Replaces all eight blocks on each pass; building them and their identifiers is part of the
// measured time.
void saveOneNoteWithNewBlocks(benchmark::State& state)
{
    auto store = open(fullStore());
    ModelContext& context = store->mainContext();
    Note* note = context.fetch<Note>()[noteCount / 2];
    int edit = 0;
    for (auto _ : state) {
        note->setBlocks(blocksFor(++edit));
        if (!context.save())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(saveOneNoteWithNewBlocks)->Unit(benchmark::kMicrosecond);

} // namespace
