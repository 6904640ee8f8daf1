/*
 * Opens, creates, edits, renames, deletes and searches notes, and turns stickies into notes.
 * Edits, new notes and deletions go through undo, while opening and renaming are kept out of it.
 * Block edits and renames raise m_deskRevision, which makes noteIndex rebuild, then emit the
 * change and schedule a save; adding or removing a note goes through deskChanged instead.
 */
#include "Model/AppModel.h"

#include "Model/NoteBody.h"
#include "Model/NoteIndex.h"
#include "Model/NoteLockService.h"
#include "Model/NotesWindowService.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QPointer>

QString AppModel::defaultFolder() const
{
    // A new note goes into the folder the notes window is filtered to, so it belongs to the list
    // on show; without a window or a filter it goes to Inbox.
    if (m_notesWindow) {
        if (std::optional<QString> folder = m_notesWindow->folderFilter())
            return *folder;
    }
    return QStringLiteral("Inbox");
}

void AppModel::showNote(const std::optional<QUuid>& id)
{
    setSelectedNote(id);
    if (Note* shown = note(id)) {
        withoutUndo([&] {
            const QDateTime now = Clock::now();
            shown->setOpened(now);
            // Seen again: a "Later" date that has come no longer brings it back.
            if (shown->resurfaceAt() && *shown->resurfaceAt() <= now)
                shown->setResurfaceAt(std::nullopt);
        });
    }
    // The window comes up even when the id matched no note, after the selection has been set.
    if (m_notesWindow)
        m_notesWindow->show();
}

void AppModel::setBlocks(Note& note, const QList<BlockData>& blocks, const QString& actionName)
{
    // A deleted note would take the edit into an undo step nobody can see.
    if (note.isDeleted())
        return;
    // Has to run before the blocks are replaced, while the note still holds its old content to
    // compare with the new.
    snapshotVersion(note, blocks);
    withUndoGroup(actionName, [&] { note.setBlocks(blocks); });
    ++m_deskRevision;
    Q_EMIT deskRevisionChanged();
    scheduleSave();
}

Note* AppModel::newNote(const QString& title, const std::optional<QString>& folder, const QList<BlockData>& blocks,
    bool open)
{
    const QString space = folder.value_or(defaultFolder());
    const QList<BlockData> body = blocks.isEmpty() ? emptyNoteBody() : blocks;
    Note* created = nullptr;
    withUndoGroup(QStringLiteral("New Note"),
        [&] { created = context().insert(std::make_unique<Note>(title, space, body)); });
    deskChanged();
    if (open) {
        // The focus request is made before showNote brings the window up.
        if (m_notesWindow)
            m_notesWindow->focusTitleFor(created->uuid());
        showNote(created->uuid());
    }
    return created;
}

void AppModel::deleteNote(Note& note)
{
    // Title and id are copied now because the cleanup, the selection and the toast need them after
    // the note has been removed.
    const QString title = note.title();
    const QUuid id = note.uuid();
    // Cleared before the removal, so the model does not keep an active editor for a note that is
    // gone.
    if (m_activeEditor && m_activeEditor->note() == &note)
        m_activeEditor = nullptr;
    // Keeps the order from before the deletion, for choosing the next selection below.
    const QList<Note*> before = m_notes;

    ModelContext& ctx = context();
    const quint64 step = undoStep(QStringLiteral("Delete Note"), [&] {
        // Archived stickies too: none may be left pointing at a note that is gone.
        QList<Pad*> emptied;
        for (Sticky* sticky : ctx.fetch<Sticky>([&](const Sticky& s) { return s.noteUUID() == id; })) {
            // The pad is looked up while the sticky still exists, and listed once however many of
            // its sheets are linked, so it is settled a single time.
            if (Pad* owner = pad(sticky->padUUID()); owner && !emptied.contains(owner))
                emptied.push_back(owner);
            ctx.remove(sticky);
        }
        ctx.remove(&note);
        // The linked stickies may have been sheets; their pads close up (or go) in this same step.
        for (Pad* owner : std::as_const(emptied))
            settlePad(*owner);
    });
    // The id is only marked here, since the toast's Undo can still bring the note back.
    m_pendingVersionCleanup.insert(id);

    // The selection moves to the first other note in the list: with A, B, C, deleting B selects A
    // and deleting A selects B. With no other note it becomes empty.
    if (m_selectedNote == id) {
        std::optional<QUuid> next;
        for (Note* other : before) {
            if (other->uuid() != id) {
                next = other->uuid();
                break;
            }
        }
        setSelectedNote(next);
    }
    deskChanged();
    showToast(QStringLiteral("Note “%1” deleted").arg(title.isEmpty() ? QStringLiteral("Untitled") : title),
        QStringLiteral("Undo"), undoStepAction(step));
}

void AppModel::deleteNoteByID(const QUuid& id)
{
    // Looking the note up by id lets a late caller, such as an old toast, do nothing if the note
    // is already gone.
    if (Note* found = note(id))
        deleteNote(*found);
}

void AppModel::renameNote(Note& note, const QString& title)
{
    // An unchanged title returns early, so the note isn't stamped as changed.
    if (title == note.title())
        return;
    withoutUndo([&] {
        note.setTitle(title);
        // Rebuilds the search text with the new title and stamps the change.
        note.setBlocks(note.blocks());
    });
    ++m_deskRevision;
    Q_EMIT deskRevisionChanged();
    scheduleSave();
}

void AppModel::convertToNote(Sticky& sticky)
{
    // A linked sticky already has its note, so that one is opened and nothing is created.
    if (sticky.kind() == StickyKind::linked) {
        showNote(sticky.noteUUID());
        return;
    }
    QList<BlockData> blocks;
    switch (sticky.kind()) {
    case StickyKind::draw:
        blocks << BlockData::make(BlockKind::drawing);
        break;
    case StickyKind::list:
        for (const CheckItem& item : sticky.items())
            blocks << BlockData::make(BlockKind::todo, item.text, item.done, item.indent);
        break;
    case StickyKind::text:
    case StickyKind::linked: {
        QStringList lines = nonEmptyLines(sticky.plainText());
        // The first non-empty line is left out of the body: Trip, Pack, Book gives the paragraphs
        // Pack and Book.
        if (!lines.isEmpty())
            lines.removeFirst(); // the title
        for (const QString& line : std::as_const(lines))
            blocks << BlockData::make(BlockKind::paragraph, line);
        break;
    }
    }
    Note* created = newNote(displayTitle(sticky), std::nullopt, blocks, true);
    const QUuid id = created->uuid();
    QPointer<AppModel> model(this);
    // The toast can outlive both model and note, so the action holds a guarded pointer and an id.
    // Undo here is an ordinary deletion through deleteNote, with its own step and toast.
    showToast(QStringLiteral("Converted to note"), QStringLiteral("Undo"), [model, id] {
        if (model)
            model->deleteNoteByID(id);
    });
}

QList<Note*> AppModel::searchNotes(const QString& query) const
{
    const QString wanted = trimmedSpacesAndTabs(query).toLower();
    if (wanted.isEmpty())
        return m_notes;
    const QStringList words = wanted.split(u' ', Qt::SkipEmptyParts);
    QList<Note*> found;
    for (Note* candidate : m_notes) {
        // A locked note is matched on its title alone, so a search can't give away what its hidden
        // text contains.
        const QString text = isNoteLocked(*candidate) ? candidate->title().toLower() : candidate->searchText();
        // Every word has to occur, in any order and also inside longer words: "plan tri" finds a
        // note titled Trip planning.
        if (std::all_of(words.begin(), words.end(), [&](const QString& word) { return text.contains(word); }))
            found.push_back(candidate);
    }
    return found;
}
