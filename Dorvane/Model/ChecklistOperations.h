#pragma once

#include "CheckItem.h"
#include "When.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class AppModel;
class Sticky;

// The edits of a checklist sticky's rows, as its body makes them from the keyboard. Rows are named
// by id and looked up when the edit runs; a row that is gone makes the edit do nothing. Typing is
// written outside the undo history; every structural edit is one named undo step.
namespace ChecklistOperations {

// Rows nest at levels 0, 1 and 2.
inline constexpr int maxIndent = 2;

// The index of the row with that id in `rows`; none when it is gone.
std::optional<qsizetype> indexOf(const QList<CheckItem>& rows, const QUuid& row);

// One keystroke's text of a row; false when the row is gone.
bool setRowText(AppModel& model, Sticky& sticky, const QUuid& row, const QString& text);
void setTitle(AppModel& model, Sticky& sticky, const QString& title);
// "Add Item": an empty row after `after`, at its level. The new row's id; none when `after` is gone.
std::optional<QUuid> addItem(AppModel& model, Sticky& sticky, const QUuid& after);
// "Indent" (+1) or "Outdent" (-1), written also when the level cannot change.
void indent(AppModel& model, Sticky& sticky, const QUuid& row, int delta);
// "Delete Item": removes an empty row while the list has more than one. Its sub-items keep their
// levels, except that a new first row goes to level 0. Returns the row to focus next: the one
// before, or the new first row; none when nothing was removed.
std::optional<QUuid> deleteEmptyItem(AppModel& model, Sticky& sticky, const QUuid& row);
// The reminder shorthand read from a row: the row keeps `rest` ("Shorthand"), then the sticky
// takes the reminder and the tags (another "Shorthand" step, with its toast). False when the row is gone.
bool applyRowShorthand(AppModel& model, Sticky& sticky, const QUuid& row, const QString& rest, const When& when,
                       const QStringList& tags);

} // namespace ChecklistOperations
