#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class Sticky;

// What a linked sticky's rows do to the to-dos of their note. Each names its block by id and finds
// it in the note's blocks when it runs, so a row built from an older list never acts on another
// block: a block that is gone or is no longer a to-do makes them do nothing. Each change is one
// undo step of the note ("Tick", "Edit To-do", "Add To-do") and shows in every view of the note.
namespace LinkedTodoOperations {

// Ticks or unticks the to-do with its subtasks; a parent it completes is named in a toast.
void tick(AppModel& model, Sticky& sticky, const QUuid& blockID);
void setText(AppModel& model, Sticky& sticky, const QUuid& blockID, const QString& text);
// An empty to-do after `after` at its indent; without `after`, at the end of the note at level 0.
void add(AppModel& model, Sticky& sticky, const std::optional<QUuid>& after);

} // namespace LinkedTodoOperations
