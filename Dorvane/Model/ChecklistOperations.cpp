/*
 * Edits a checklist by copying its rows, finding the target by id, changing the copy and writing
 * the whole list back. Typing takes the direct path, written outside undo with a save scheduled
 * here; structural edits go through the sticky operations with an action name. A row that isn't
 * found ends the edit before anything is written.
 */
#include "Model/ChecklistOperations.h"

#include "Checklist.h"
#include "Identifier.h"
#include "Model/AppModel.h"
#include "Model/ReminderOps.h"
#include "Model/StickyOps.h"
#include "Store/Sticky.h"

namespace ChecklistOperations {

std::optional<qsizetype> indexOf(const QList<CheckItem>& rows, const QUuid& row)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].id == row)
            return i;
    }
    return std::nullopt;
}

bool setRowText(AppModel& model, Sticky& sticky, const QUuid& row, const QString& text)
{
    QList<CheckItem> rows = sticky.items();
    const std::optional<qsizetype> index = indexOf(rows, row);
    if (!index)
        return false;
    // Unchanged text still counts as success, since false means the row is gone, but nothing is
    // written.
    if (rows[*index].text == text)
        return true;
    rows[*index].text = text;
    model.withoutUndo([&] { sticky.setItems(rows); });
    model.scheduleSave();
    return true;
}

void setTitle(AppModel& model, Sticky& sticky, const QString& title)
{
    if (sticky.listTitle() == title)
        return;
    model.withoutUndo([&] { sticky.setListTitle(title); });
    model.scheduleSave();
}

std::optional<QUuid> addItem(AppModel& model, Sticky& sticky, const QUuid& after)
{
    QList<CheckItem> rows = sticky.items();
    const std::optional<qsizetype> index = indexOf(rows, after);
    if (!index)
        return std::nullopt;
    CheckItem fresh;
    // The new row goes directly below, even above the sub-items of the row it follows: after a
    // level 1 row at index 1, it lands at index 2 with level 1.
    fresh.id = newIdentifier();
    fresh.indent = rows[*index].indent;
    rows.insert(*index + 1, fresh);
    model.stickyOps().setItems(sticky, rows, QStringLiteral("Add Item"));
    return fresh.id;
}

void indent(AppModel& model, Sticky& sticky, const QUuid& row, int delta)
{
    QList<CheckItem> rows = sticky.items();
    const std::optional<qsizetype> index = indexOf(rows, row);
    if (!index)
        return;
    Checklist::indent(rows, int(*index), delta, maxIndent);
    model.stickyOps().setItems(sticky, rows, delta < 0 ? QStringLiteral("Outdent") : QStringLiteral("Indent"));
}

std::optional<QUuid> deleteEmptyItem(AppModel& model, Sticky& sticky, const QUuid& row)
{
    QList<CheckItem> rows = sticky.items();
    const std::optional<qsizetype> index = indexOf(rows, row);
    // The size check keeps the list from becoming empty, so first() below has a row to work on.
    if (rows.size() <= 1 || !index || !rows[*index].text.isEmpty())
        return std::nullopt;
    rows.removeAt(*index);
    // The first row is always at the top level, also when it was a sub-item of the one removed.
    rows.first().indent = 0;
    model.stickyOps().setItems(sticky, rows, QStringLiteral("Delete Item"));
    // After the removal, index 2 gives row 1; index 0 would give -1, so it is held at 0, the new
    // first row.
    return rows[std::max<qsizetype>(0, *index - 1)].id;
}

bool applyRowShorthand(AppModel& model, Sticky& sticky, const QUuid& row, const QString& rest, const When& when,
                       const QStringList& tags)
{
    QList<CheckItem> rows = sticky.items();
    const std::optional<qsizetype> index = indexOf(rows, row);
    if (!index)
        return false;
    rows[*index].text = rest;
    model.stickyOps().setItems(sticky, rows, QStringLiteral("Shorthand"));
    model.reminderOps().applyShorthandReminder(sticky, when, tags);
    return true;
}

} // namespace ChecklistOperations
