// The note editor's model cost in a 5,000-block note: one keystroke (the text into the working
// copy, the link count and the debounce bookkeeping) and one structural commit (Return).

#include "Editor/EditorDoc.h"
#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/NoteOps.h"
#include "Store/Note.h"
#include "Store/UndoManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int noteBlocks = 5000;

QList<BlockData> bigNote()
{
    QList<BlockData> blocks;
    for (int i = 0; i < noteBlocks; ++i) {
        switch (i % 5) {
        case 0:
            blocks << BlockData::make(BlockKind::heading, QStringLiteral("Section %1").arg(i));
            break;
        case 1:
        case 2:
            blocks << BlockData::make(BlockKind::todo, QStringLiteral("Task %1 for [[Project]]").arg(i), false, i % 5 - 1);
            break;
        default:
            blocks << BlockData::make(BlockKind::paragraph,
                QStringLiteral("A paragraph of ordinary note text, number %1, with a #tag in it.").arg(i));
        }
    }
    return blocks;
}

struct Editor {
    Editor()
    {
        static int argc = 1;
        static char name[] = "EditorBench";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        note = model.noteOps().newNote(QStringLiteral("Big"), std::nullopt, bigNote(), false);
        doc = std::make_unique<EditorDoc>(model, *note);
        model.setActiveEditor(doc.get());
    }
    QTemporaryDir dir;
    AppModel model{AppModel::Config{true, dir.path(), {}, std::nullopt, dir.path() + QStringLiteral("/prefs.ini")}};
    Note* note = nullptr;
    std::unique_ptr<EditorDoc> doc;
};

// A keystroke in the middle of the note; the pause's write is not part of it.
void Keystroke(benchmark::State& state)
{
    Editor editor;
    const QUuid block = editor.doc->blocks()[noteBlocks / 2 + 3].id;
    QString text = editor.doc->blocks()[noteBlocks / 2 + 3].text;
    for (auto _ : state) {
        text += u'x';
        if (text.size() > 200)
            text.truncate(60);
        editor.doc->setText(block, text);
    }
}
BENCHMARK(Keystroke)->Unit(benchmark::kMicrosecond);

// Return in the middle of a block in the middle of the note, with nothing pending before it.
void SplitCommit(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor.model.undoManager()->removeAllActions();
        const QUuid block = editor.doc->blocks()[noteBlocks / 2 + 3].id;
        state.ResumeTiming();
        editor.doc->splitBlock(block, 10, 0);
    }
}
BENCHMARK(SplitCommit)->Unit(benchmark::kMillisecond);

} // namespace
