// SEAM: stand-ins for the note operations until that branch lands; removed at the merge.
#include "Model/AppModel.h"

#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

// An id that matches no note still becomes the selection; only the opened stamp is left out. The
// stamp stays out of undo, so looking at a note adds no step.
void AppModel::showNote(const std::optional<QUuid>& id)
{
    setSelectedNote(id);
    if (Note* found = note(id))
        withoutUndo([&] { found->setOpened(Clock::now()); });
}

void AppModel::setBlocks(Note& note, const QList<BlockData>& blocks, const QString& actionName)
{
    withUndoGroup(actionName, [&] { note.setBlocks(blocks); });
    // The counter moves before the signal, so a listener that calls noteIndex at once gets a
    // rebuilt index.
    ++m_deskRevision;
    Q_EMIT deskRevisionChanged();
    scheduleSave();
}

Note* AppModel::newNote(const QString& title, const std::optional<QString>& folder, const QList<BlockData>& blocks,
    bool open)
{
    QList<BlockData> body = blocks;
    // A note made without content still gets one block with an id of its own, so its body is never
    // an empty list.
    if (body.isEmpty()) {
        BlockData block;
        block.id = QUuid::createUuid();
        body.append(block);
    }
    Note* made = nullptr;
    withUndoGroup(QStringLiteral("New Note"), [&] {
        made = context().insert(std::make_unique<Note>(title, folder.value_or(defaultFolder()), body));
    });
    deskChanged();
    if (open)
        showNote(made->uuid());
    return made;
}

QString AppModel::defaultFolder() const
{
    return QStringLiteral("Inbox");
}

bool AppModel::isNoteLocked(const Note& note) const
{
    return note.locked() && !seamUnlocked.contains(note.uuid());
}

void AppModel::deletePad(Pad& pad)
{
    // Sheets and pad go in one group, so a single undo covers them together.
    withUndoGroup(QStringLiteral("Delete Pad"), [&] {
        for (Sticky* sheet : sheets(pad))
            context().remove(sheet);
        context().remove(&pad);
    });
    deskChanged();
}
