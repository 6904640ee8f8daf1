#pragma once

#include "FakeModelServices.h"
#include "FakeNotesServices.h"

#include "Model/ConfirmDeleteOps.h"
#include "Model/ConfirmDeletePresenter.h"
#include "Model/ConfirmDeletePrompt.h"
#include "Model/NoteOps.h"
#include "Model/SavePanelService.h"
#include "Model/StickyOps.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QStringList>

// Records the prompts the model opens and lets a test answer the open one.
class RecordingConfirmDelete : public ConfirmDeletePresenter {
public:
    QList<Content> opened;
    int closes = 0;
    Answer answer;
    std::function<void()> escape;
    bool isOpen = false;

    void open(const Content& content, Answer a, std::function<void()> e) override
    {
        opened << content;
        answer = std::move(a);
        escape = std::move(e);
        isOpen = true;
    }
    void close() override
    {
        ++closes;
        isOpen = false;
    }
};

// Answers the save dialog with a fixed path, or cancels.
class FakeSavePanel : public SavePanelService {
public:
    std::optional<QString> answer;
    QStringList suggested;
    std::optional<QString> chooseSaveFile(const QString& suggestedName, const QString&) override
    {
        suggested << suggestedName;
        return answer;
    }
};

// The open note as an editor holds it: typing not yet committed, written by `flush`.
class FakeEditor : public EditorDocument {
public:
    AppModel* model = nullptr;
    Note* edited = nullptr;
    std::optional<QList<BlockData>> pending;
    QStringList calls;

    Note* note() const override { return edited; }
    void flush() override
    {
        calls << QStringLiteral("flush");
        if (pending && *pending != edited->blocks())
            model->noteOps().setBlocks(*edited, *pending, QStringLiteral("Typing"));
        pending.reset();
    }
    void reload() override { calls << QStringLiteral("reload"); }
};

// The model harness with the index area's services recorded, and a fresh prompt slot.
struct IndexHarness : ModelHarness {
    explicit IndexHarness(const QString& dataFolder, std::optional<Calendar> calendar = std::nullopt)
        : ModelHarness(dataFolder, std::move(calendar))
    {
        ConfirmDeletePrompt::current().reset();
        model.confirmDeleteOps().setConfirmDeletePresenter(&prompts);
        model.stickyOps().setSavePanel(&savePanel);
        model.noteOps().setNoteLock(&lock);
        model.noteOps().setNotesWindow(&window);
    }
    ~IndexHarness()
    {
        ConfirmDeletePrompt::current().reset();
        model.confirmDeleteOps().setConfirmDeletePresenter(nullptr);
        model.stickyOps().setSavePanel(nullptr);
        model.setActiveEditor(nullptr);
        model.noteOps().setNoteLock(nullptr);
        model.noteOps().setNotesWindow(nullptr);
    }

    static BlockData paragraph(const QString& text) { return BlockData::make(BlockKind::paragraph, text); }

    // A note in the store and the model's lists, with one paragraph per text.
    Note* addNote(const QString& title, const QStringList& paragraphs = {})
    {
        QList<BlockData> blocks;
        for (const QString& text : paragraphs)
            blocks << paragraph(text);
        Note* note = model.context().insert(std::make_unique<Note>(title, QStringLiteral("Inbox"), blocks));
        model.reload();
        return note;
    }

    QStringList texts(const Note& note) const
    {
        QStringList result;
        for (const BlockData& block : note.blocks())
            result << block.text;
        return result;
    }

    // Starts the undo history here.
    void settle()
    {
        model.context().processPendingChanges();
        model.undoManager()->removeAllActions();
    }

    RecordingConfirmDelete prompts;
    FakeSavePanel savePanel;
    FakeNoteLock lock;
    RecordingNotesWindow window;
};
