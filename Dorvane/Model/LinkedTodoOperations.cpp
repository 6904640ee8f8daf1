/*
 * Changes the to-dos of a sticky's note from outside the note's editor. Each operation looks the
 * note up, holds an EditorOps::OutsideWrite, finds the block by its ID, edits a copy of the block
 * list and passes the whole list to setBlocks() with a label. If the note or the given to-do is
 * gone, it returns without writing.
 */
#include "Model/LinkedTodoOperations.h"

#include "Checklist.h"
#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/NoteOps.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

namespace LinkedTodoOperations {

namespace {

// The block's place in the note as it is now; none when it is gone or no longer a to-do.
std::optional<int> todoIndex(const Note& note, const QUuid& blockID)
{
    const QList<BlockData> blocks = note.blocks();
    for (int i = 0; i < blocks.size(); ++i) {
        if (blocks[i].id == blockID)
            return blocks[i].kind == BlockKind::todo ? std::optional<int>(i) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

void tick(AppModel& model, Sticky& sticky, const QUuid& blockID)
{
    Note* note = model.note(sticky.noteUUID());
    // Lives to the end of the function, so it spans the setBlocks() call.
    const EditorOps::OutsideWrite editing(model, note);
    const std::optional<int> index = note ? todoIndex(*note, blockID) : std::nullopt;
    if (!index)
        return;
    QList<BlockData> blocks = note->blocks();
    // Changes only the local copy; the returned index, if there is one, names the row for the
    // toast.
    const std::optional<int> completed = Checklist::toggle(blocks, *index);
    model.noteOps().setBlocks(*note, blocks, QStringLiteral("Tick"));
    if (completed)
        model.showToast(QStringLiteral("“%1” done — all subtasks finished").arg(blocks[*completed].text));
}

void setText(AppModel& model, Sticky& sticky, const QUuid& blockID, const QString& text)
{
    Note* note = model.note(sticky.noteUUID());
    const EditorOps::OutsideWrite editing(model, note);
    const std::optional<int> index = note ? todoIndex(*note, blockID) : std::nullopt;
    if (!index)
        return;
    QList<BlockData> blocks = note->blocks();
    blocks[*index].text = text;
    model.noteOps().setBlocks(*note, blocks, QStringLiteral("Edit To-do"));
}

void add(AppModel& model, Sticky& sticky, const std::optional<QUuid>& after)
{
    Note* note = model.note(sticky.noteUUID());
    if (!note)
        return;
    const EditorOps::OutsideWrite editing(model, note);
    QList<BlockData> blocks = note->blocks();
    BlockData row = BlockData::make(BlockKind::todo);
    if (after) {
        // A given row that is gone ends the call; the new row is not moved to the end instead.
        const std::optional<int> index = todoIndex(*note, *after);
        if (!index)
            return;
        // After a row at index 3 with indent 1, the new one lands at index 4 with indent 1.
        row.indent = blocks[*index].indent;
        blocks.insert(*index + 1, row);
    } else {
        blocks.push_back(row);
    }
    model.noteOps().setBlocks(*note, blocks, QStringLiteral("Add To-do"));
}

} // namespace LinkedTodoOperations
