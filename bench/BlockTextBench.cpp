// The GUI thread's cost of the block text: one keystroke in a 2,000-character block (the text into
// the document, the styling pass, the relayout and a repaint), and styling every block of a
// 200-block note as it opens: on bare documents (the text and its styling laid out once, at the
// width the view shows them at), and through the block views as the note page does.

#include "BenchNoteText.h"
#include "Editor/BlockTextStyle.h"
#include "Editor/BlockTextView.h"
#include "Editor/EditorDoc.h"
#include "Model/AppModel.h"
#include "Model/NoteOps.h"
#include "Store/Note.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

struct Editor {
    QTemporaryDir dir;
    AppModel model{AppModel::Config{true, dir.path(), {}, std::nullopt, dir.path() + QStringLiteral("/prefs.ini")}};
    Note* note = nullptr;
    std::unique_ptr<EditorDoc> doc;
};

void Keystroke(benchmark::State& state)
{
    Editor editor;
    editor.note = editor.model.noteOps().newNote(QStringLiteral("Long"), std::nullopt,
        {BlockData::make(BlockKind::paragraph, benchNoteText(2000, 0))}, false);
    editor.doc = std::make_unique<EditorDoc>(editor.model, *editor.note);
    BlockTextView view;
    view.resize(560, 400);
    view.update(*editor.doc, editor.doc->blocks()[0], {});
    view.show();
    view.setFocus();
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(1000);
    view.setTextCursor(cursor);
    bool insert = true;
    for (auto _ : state) {
        // Typing and taking it back keeps the block at its length.
        QTest::keyClick(&view, insert ? Qt::Key_X : Qt::Key_Backspace);
        view.repaint();
        insert = !insert;
    }
}
BENCHMARK(Keystroke)->Unit(benchmark::kMicrosecond);

void StyleNoteOnOpen(benchmark::State& state)
{
    constexpr int blocks = 200;
    std::vector<std::unique_ptr<QTextDocument>> documents;
    for (int i = 0; i < blocks; ++i) {
        documents.push_back(std::make_unique<QTextDocument>());
        // A block's view lays its text out at the width it shows at, set once as it is sized.
        documents.back()->setTextWidth(560);
    }
    int round = 0;
    for (auto _ : state) {
        // Texts never seen before, so the marks are found anew as on a first open.
        ++round;
        for (int i = 0; i < blocks; ++i) {
            const BlockKind kind = i % 10 == 0 ? BlockKind::heading : i % 3 == 0 ? BlockKind::todo : BlockKind::paragraph;
            QTextDocument& document = *documents[i];
            // The new text and its styling are one change of the document, laid out once, as the
            // block's view makes them.
            QTextCursor batch(&document);
            batch.beginEditBlock();
            document.setPlainText(benchNoteText(80 + i % 5 * 40, i + round) + QString::number(round));
            BlockTextStyle::apply(document, kind, i % 6 == 0, Theme::Appearance::light);
            batch.endEditBlock();
            document.size();
        }
    }
}
BENCHMARK(StyleNoteOnOpen)->Unit(benchmark::kMillisecond);

void StyleNoteOnOpenInViews(benchmark::State& state)
{
    constexpr int blocks = 200;
    Editor editor;
    editor.note = editor.model.noteOps().newNote(QStringLiteral("Open"), std::nullopt, {EditorDoc::emptyParagraph()}, false);
    editor.doc = std::make_unique<EditorDoc>(editor.model, *editor.note);
    QWidget column;
    column.resize(560, 600);
    std::vector<BlockTextView*> views;
    std::vector<BlockData> shown;
    for (int i = 0; i < blocks; ++i) {
        auto* view = new BlockTextView(&column);
        view->setGeometry(0, i * 3, 560, 30);
        views.push_back(view);
        const BlockKind kind = i % 10 == 0 ? BlockKind::heading : i % 3 == 0 ? BlockKind::todo : BlockKind::paragraph;
        shown.push_back(BlockData::make(kind, QString(), i % 6 == 0));
    }
    column.show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        // Texts never seen before, each taken by its view and measured as its row does.
        ++round;
        for (int i = 0; i < blocks; ++i) {
            shown[i].text = benchNoteText(80 + i % 5 * 40, i + round) + QString::number(round);
            views[i]->update(*editor.doc, shown[i], {});
            views[i]->heightForWidth(560);
        }
    }
}
BENCHMARK(StyleNoteOnOpenInViews)->Unit(benchmark::kMillisecond);

} // namespace
