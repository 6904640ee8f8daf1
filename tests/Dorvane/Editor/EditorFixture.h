#pragma once

#include "Editor/EditorDoc.h"
#include "Editor/SlashMenuPresenter.h"
#include "Model/EditorOps.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"

#include <gtest/gtest.h>

// Records what the document asks of the "/" menu panel.
class RecordingSlashMenu : public SlashMenuPresenter {
public:
    int shows = 0;
    int hides = 0;
    QRect lastCaret;
    void show(EditorDoc&, const QRect& caret) override
    {
        ++shows;
        lastCaret = caret;
    }
    void hide() override { ++hides; }
};

// One note open in an editor document, on a model with a fixed clock the test moves by hand.
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture() { SlashMenuPresenter::setShared(&menu); }
    ~EditorFixture() override { SlashMenuPresenter::setShared(nullptr); }

    // Opens a note of these blocks (one empty paragraph when none) with an empty undo stack.
    EditorDoc& open(const QList<BlockData>& blocks)
    {
        note = model.noteOps().newNote(QStringLiteral("Plans"), std::nullopt, blocks, false);
        model.undoManager()->removeAllActions();
        doc = std::make_unique<EditorDoc>(model, *note);
        model.setActiveEditor(doc.get());
        return *doc;
    }

    // Moves the app's clock on and runs the delayed work that came due.
    void wait(int msecs)
    {
        now = now.addMSecs(msecs);
        clock.set(now);
        model.editorOps().runDue();
    }

    // The undo steps, newest first; the stacks are left as they were.
    QStringList steps()
    {
        UndoManager& undo = *model.undoManager();
        undo.closeImplicitGroup();
        QStringList names;
        while (undo.canUndo()) {
            names << undo.undoActionName();
            undo.undo();
        }
        while (undo.canRedo())
            undo.redo();
        return names;
    }

    QUuid id(int i) const { return doc->blocks().at(i).id; }
    NotesUI& ui() { return model.editorOps().ui(); }
    // Where the keyboard was last asked to go: a block and an optional caret.
    struct FocusRequest {
        QUuid block;
        std::optional<int> caret;
        bool operator==(const FocusRequest&) const = default;
    };
    std::optional<FocusRequest> focus()
    {
        if (!ui().focusBlock())
            return std::nullopt;
        return FocusRequest{*ui().focusBlock(), ui().focusCaret()};
    }
    QStringList shown() const { return describe(doc->blocks()); }
    QStringList stored() const { return describe(note->blocks()); }

    QTemporaryDir folder;
    QDateTime now{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    Clock::Fixed clock{now};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    RecordingSlashMenu menu;
    Note* note = nullptr;
    std::unique_ptr<EditorDoc> doc;
};

inline BlockData blockOf(BlockKind kind, const QString& text = {})
{
    return BlockData::make(kind, text);
}
