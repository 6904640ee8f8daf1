// The notes' search index: a whole rebuild of 10,000 notes (items read from the notes, then one
// transaction), one query on the result, and a launch's update of an index that holds them already:
// with nothing changed (the stamps read and compared) and with one note changed (written in place).
// Then, at 2,000, 10,000 and 20,000 notes: taking one note out (as a lock does), putting one in
// beside it, and the merge that later drops the words of the notes taken out.
#include "Identifier.h"
#include "Store/Note.h"
#include "System/NoteSearchIndex.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Two sources feed the measured index: one shared set of Note objects for the rebuild, query and
// launch cases, and bare SearchItems written to a file of their own for the cases that change one
// entry. Each benchmark works in a temporary folder, so no index outlives its run. Setup stands
// before the timed loop or between PauseTiming and ResumeTiming, and work that undoes a round is
// paused too, so every round of the one-entry cases starts from an index of the same size.
constexpr int noteCount = 10000;

// Owns the notes and lists them as the raw pointers the index takes. The pointers stay good while
// `owned` grows, because the vector moves the unique_ptrs and not the notes, but they must not be
// used once this struct is gone.
struct Notes {
    Notes()
    {
        const QStringList words{QStringLiteral("garden"), QStringLiteral("invoice"), QStringLiteral("meeting"),
                                QStringLiteral("recipe"), QStringLiteral("travel"), QStringLiteral("budget")};
        for (int i = 0; i < noteCount; ++i) {
            // The first word changes with every note and the tag with every seventh: note 8 reads
            // "meeting plans for week 8 #invoice and more words to index", from 8 % 6 = 2 and (8 /
            // 7) % 6 = 1.
            const QString text = QStringLiteral("%1 plans for week %2 #%3 and more words to index")
                                     .arg(words.at(i % words.size()))
                                     .arg(i)
                                     .arg(words.at((i / 7) % words.size()));
            owned.push_back(std::make_unique<Note>(QStringLiteral("Note %1").arg(i), QStringLiteral("Work/Projects"),
                                                   QList<BlockData>{BlockData{newIdentifier(), BlockKind::paragraph, text}}));
            list << owned.back().get();
        }
    }
    std::vector<std::unique_ptr<Note>> owned;
    QList<Note*> list;
};

Notes& notes()
{
    // Built on the first call and kept until the program exits, so a title changed by one
    // benchmark stays changed for those that run after it.
    static Notes made;
    return made;
}

void rebuildTenThousandNotes(benchmark::State& state)
{
    // The folder outlives the rounds: the first write finds no index at the path, later ones find
    // that of the round before.
    QTemporaryDir folder;
    const QString path = NoteSearchIndex::pathIn(folder.path());
    for (auto _ : state) {
        const QString error = NoteSearchIndex::write(path, NoteSearchIndex::items(notes().list));
        if (!error.isEmpty())
            state.SkipWithError(qUtf8Printable(error));
    }
}
BENCHMARK(rebuildTenThousandNotes)->Unit(benchmark::kMillisecond);

void queryTenThousandNotes(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = NoteSearchIndex::pathIn(folder.path());
    NoteSearchIndex::write(path, NoteSearchIndex::items(notes().list));
    // Every text has "week", and 2,860 of the 10,000 have "garden" as first word or tag (12 in
    // each 42 notes, plus the last 4), so the query has many matches to deal with.
    const QStringList words{QStringLiteral("garden"), QStringLiteral("week")};
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteSearchIndex::search(path, words));
}
BENCHMARK(queryTenThousandNotes)->Unit(benchmark::kMillisecond);

void launchOverAnUnchangedIndex(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = NoteSearchIndex::pathIn(folder.path());
    {
        // The wait and the closing brace finish with this object before the first timed launch,
        // which must find the whole index on disk.
        NoteSearchIndex first(path);
        first.reindex(notes().list);
        first.waitForWrites();
    }
    for (auto _ : state) {
        NoteSearchIndex launched(path);
        launched.reindex(notes().list);
        // Without the wait a round could end before the writes it started, and their cost would be
        // missed.
        launched.waitForWrites();
    }
}
BENCHMARK(launchOverAnUnchangedIndex)->Unit(benchmark::kMillisecond);

void launchWithOneNoteChanged(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = NoteSearchIndex::pathIn(folder.path());
    {
        NoteSearchIndex first(path);
        first.reindex(notes().list);
        first.waitForWrites();
    }
    int round = 0;
    for (auto _ : state) {
        // The counter gives each round a title unlike the last one ("Changed 1", then "Changed
        // 2"); a repeated title would leave nothing to write.
        notes().list.first()->setTitle(QStringLiteral("Changed %1").arg(++round));
        NoteSearchIndex launched(path);
        launched.reindex(notes().list);
        launched.waitForWrites();
    }
}
BENCHMARK(launchWithOneNoteChanged)->Unit(benchmark::kMillisecond);

// An index file of `count` notes, as the app writes it.
struct IndexOf {
    explicit IndexOf(int count)
    {
        QList<SearchItem> items;
        for (int i = 0; i < count; ++i) {
            const QString id = newIdentifier().toString(QUuid::WithoutBraces).toUpper();
            ids << id;
            items << SearchItem{id, QStringLiteral("Note %1").arg(i),
                                QStringLiteral("plans for week %1 and more words to index about the garden").arg(i),
                                {QStringLiteral("garden"), QStringLiteral("Work \u203A Projects")},
                                QDateTime::currentDateTimeUtc(), QStringLiteral("dorvane://note/") + id};
        }
        const QString error = NoteSearchIndex::write(path, items);
        // No benchmark state is at hand here, so a failed write ends the program rather than
        // letting a partly filled index be timed.
        if (!error.isEmpty())
            qFatal("%s", qUtf8Printable(error));
    }
    // Takes the note out, or puts it (back) in; the error, empty on success.
    QString out(const QString& id) const
    {
        NoteSearchIndex::Change change;
        change.removed << id;
        bool unread = false;
        return NoteSearchIndex::apply(path, change, &unread);
    }
    // The entry gets the id asked for but a short text of its own, so a note put back keeps the
    // count, not its former words.
    QString in(const QString& id) const
    {
        NoteSearchIndex::Change change;
        change.put << NoteSearchIndex::Entry{SearchItem{id, QStringLiteral("Put back"), QStringLiteral("words again"), {},
                                                        QDateTime::currentDateTimeUtc(), QStringLiteral("dorvane://note/") + id},
                                             1};
        bool unread = false;
        return NoteSearchIndex::apply(path, change, &unread);
    }

    QTemporaryDir folder;
    // Initialised from `folder`, so it must stay declared after it.
    QString path = NoteSearchIndex::pathIn(folder.path());
    QStringList ids;
};

void takeOneNoteOut(benchmark::State& state)
{
    const IndexOf index(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        // Walks the ids in order and wraps: with 2,000 notes, round 2,000 takes the first id
        // again, which is there because each round puts its note back.
        const QString& id = index.ids.at(round++ % index.ids.size());
        if (const QString error = index.out(id); !error.isEmpty())
            state.SkipWithError(qUtf8Printable(error));
        state.PauseTiming();
        index.in(id);
        state.ResumeTiming();
    }
}
BENCHMARK(takeOneNoteOut)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void putOneNoteIn(benchmark::State& state)
{
    const IndexOf index(int(state.range(0)));
    for (auto _ : state) {
        // A new id each round makes this an added note, never the replacement of one already held.
        const QString id = newIdentifier().toString(QUuid::WithoutBraces).toUpper();
        if (const QString error = index.in(id); !error.isEmpty())
            state.SkipWithError(qUtf8Printable(error));
        state.PauseTiming();
        index.out(id);
        state.ResumeTiming();
    }
}
BENCHMARK(putOneNoteIn)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// What follows removals a while later, once: one note taken out, then the word lists merged.
void mergeAfterTakingOneOut(benchmark::State& state)
{
    const IndexOf index(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString& id = index.ids.at(round++ % index.ids.size());
        // Taken out off the clock, so that each timed merge has a removed note's words to drop.
        index.out(id);
        state.ResumeTiming();
        if (const QString error = NoteSearchIndex::purge(index.path); !error.isEmpty())
            state.SkipWithError(qUtf8Printable(error));
        state.PauseTiming();
        index.in(id);
        state.ResumeTiming();
    }
}
BENCHMARK(mergeAfterTakingOneOut)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
