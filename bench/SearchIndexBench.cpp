// The notes' search index: a whole rebuild of 10,000 notes (items read from the notes, then one
// transaction), one query on the result, and a launch's update of an index that holds them already:
// with nothing changed (the stamps read and compared) and with one note changed (written in place).
#include "Identifier.h"
#include "Store/Note.h"
#include "System/NoteSearchIndex.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int noteCount = 10000;

struct Notes {
    Notes()
    {
        const QStringList words{QStringLiteral("garden"), QStringLiteral("invoice"), QStringLiteral("meeting"),
                                QStringLiteral("recipe"), QStringLiteral("travel"), QStringLiteral("budget")};
        for (int i = 0; i < noteCount; ++i) {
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
    static Notes made;
    return made;
}

void rebuildTenThousandNotes(benchmark::State& state)
{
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
        NoteSearchIndex first(path);
        first.reindex(notes().list);
        first.waitForWrites();
    }
    for (auto _ : state) {
        NoteSearchIndex launched(path);
        launched.reindex(notes().list);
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
        notes().list.first()->setTitle(QStringLiteral("Changed %1").arg(++round));
        NoteSearchIndex launched(path);
        launched.reindex(notes().list);
        launched.waitForWrites();
    }
}
BENCHMARK(launchWithOneNoteChanged)->Unit(benchmark::kMillisecond);

} // namespace
