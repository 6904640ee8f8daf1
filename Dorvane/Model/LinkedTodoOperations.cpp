#include "Model/LinkedTodoOperations.h"

#include "Model/AppModel.h"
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
    const Note* note = model.note(sticky.noteUUID());
    if (const std::optional<int> index = note ? todoIndex(*note, blockID) : std::nullopt)
        model.tickLinkedTodo(sticky, *index);
}

void setText(AppModel& model, Sticky& sticky, const QUuid& blockID, const QString& text)
{
    const Note* note = model.note(sticky.noteUUID());
    if (const std::optional<int> index = note ? todoIndex(*note, blockID) : std::nullopt)
        model.editLinkedTodo(sticky, *index, text);
}

void add(AppModel& model, Sticky& sticky, const std::optional<QUuid>& after)
{
    const Note* note = model.note(sticky.noteUUID());
    if (!note)
        return;
    if (!after) {
        model.addLinkedTodo(sticky, std::nullopt);
        return;
    }
    if (const std::optional<int> index = todoIndex(*note, *after))
        model.addLinkedTodo(sticky, *index);
}

} // namespace LinkedTodoOperations
