#pragma once

#include "EditorFixture.h"
#include "Model/NoteOps.h"
#include "WidgetTestApp.h"

#include "Editor/BlockListView.h"
#include "Editor/BlockRow.h"
#include "Editor/NoteEditorView.h"
#include "Model/NoteLockService.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

// ICU writes a narrow space before AM and PM.
inline QString plainSpaces(QString text)
{
    return text.replace(QChar(0x202F), u' ');
}

// A note's page in a window of its own, on the editor fixture's model (fixed clock, London calendar).
class NotePageFixture : public EditorFixture {
protected:
    NotePageFixture() { NoteLockService::setShared(&harness.lock); }
    ~NotePageFixture() override
    {
        page.reset();
        NoteLockService::setShared(nullptr);
    }

    // Makes a note of these blocks and shows its page; the undo stack starts empty.
    NoteEditorView& openPage(const QList<BlockData>& blocks, QSize size = QSize(820, 700))
    {
        note = model.noteOps().newNote(QStringLiteral("Plans"), std::nullopt, blocks, false);
        model.undoManager()->removeAllActions();
        page = std::make_unique<NoteEditorView>(model, *note);
        page->resize(size);
        page->show();
        settle();
        return *page;
    }

    EditorDoc& pageDoc() { return page->doc(); }
    BlockListView& list() { return *page->blockList(); }
    // The row of the block at this place in the document, made when it had none.
    BlockRow& row(int index) { return *list().ensureRow(pageDoc().blocks().at(index).id); }
    QStringList pageBlocks() { return describe(pageDoc().blocks()); }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void useAppearance(bool dark)
    {
        page->setPalette(Theme::palette(dark));
        settle();
    }

    std::unique_ptr<NoteEditorView> page;
};
