/*
 * Edits database rows by copying the whole list, changing the copy and writing it back inside one
 * undo step, followed by a scheduled save. The field setters all end in editRow, which finds the
 * row and drops edits without effect; adding and removing rows build their own lists. Creating a
 * database is the exception, as it runs with undo off and reports through deskChanged instead.
 */
#include "Model/DatabaseOps.h"

#include "Graphemes.h"
#include "Identifier.h"
#include "Model/AppModel.h"
#include "Store/Database.h"
#include "Store/ModelContext.h"

#include <QMap>

#include <algorithm>

namespace {

// Brings a status into 0 to 2: 7 becomes 2 and -1 becomes 0.
int clampedStatus(int status)
{
    return std::clamp(status, 0, 2);
}

} // namespace

DatabaseOps::DatabaseOps(AppModel& model) : m_model(model) {}

Database* DatabaseOps::createDatabase(const QString& name)
{
    Database* database = nullptr;
    ModelContext& context = m_model.context();
    // Earlier changes are processed while undo is still on, before the insert that must leave no
    // step.
    context.processPendingChanges();
    m_model.withoutUndo([&] { database = context.insert(std::make_unique<Database>(name, QList<DBRow>{})); });
    m_model.deskChanged();
    return database;
}

void DatabaseOps::editRow(Database& database, const QUuid& rowID, const QString& actionName,
    const std::function<void(DBRow&)>& change)
{
    const QList<DBRow> before = database.rows();
    // The two lists share their data until the non-const begin() below detaches this one, so
    // before keeps the old rows for the comparison.
    QList<DBRow> rows = before;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const DBRow& r) { return r.id == rowID; });
    if (row == rows.end())
        return;
    // Works on the copy; the database sees nothing until setRows.
    change(*row);
    // An edit that changes nothing leaves no undo step and schedules no save.
    if (rows == before)
        return;
    m_model.undoStep(actionName, [&] { database.setRows(rows); });
    m_model.scheduleSave();
}

void DatabaseOps::updateRow(Database& database, const QUuid& rowID, const QString& actionName,
    const std::function<void(DBRow&)>& change)
{
    editRow(database, rowID, actionName, change);
}

void DatabaseOps::setRowStatus(Database& database, const QUuid& rowID, const QString& actionName, int status)
{
    // Clamped before the comparison in editRow, so status 5 on a row already at 2 counts as no
    // change.
    editRow(database, rowID, actionName, [&](DBRow& row) { row.status = clampedStatus(status); });
}

void DatabaseOps::setRowName(Database& database, const QUuid& rowID, const QString& actionName, const QString& name)
{
    editRow(database, rowID, actionName, [&](DBRow& row) { row.name = name; });
}

void DatabaseOps::setRowOwner(Database& database, const QUuid& rowID, const QString& initials)
{
    QString kept;
    kept.reserve(initials.size());
    // Typing " a b c" keeps "abc", which is cut to "ab" and stored as "AB".
    for (const QChar c : initials) {
        if (!c.isSpace())
            kept.append(c);
    }
    // Upper-casing comes after the cut, so "ß" may still become two letters.
    setRowOwnerText(database, rowID, QStringLiteral("Set Owner"), firstGraphemes(kept, 2, 32).toUpper());
}

void DatabaseOps::setRowOwnerText(Database& database, const QUuid& rowID, const QString& actionName,
    const QString& owner)
{
    editRow(database, rowID, actionName, [&](DBRow& row) { row.owner = owner; });
}

void DatabaseOps::setRowDue(Database& database, const QUuid& rowID, const std::optional<QDateTime>& date)
{
    // The time of day is dropped by the model's calendar, so 9:00 and 17:00 on one day store the
    // same value. No date clears the field.
    const std::optional<QDateTime> due = date ? std::optional(m_model.calendar().startOfDay(*date)) : std::nullopt;
    updateRow(database, rowID, QStringLiteral("Set Due"), [&](DBRow& row) { row.due = due; });
}

QUuid DatabaseOps::addRow(Database& database, int status)
{
    DBRow row;
    // The id is returned at the end, so the caller can address the new row in later edits.
    row.id = newIdentifier();
    row.status = clampedStatus(status);
    row.owner = QStringLiteral("ME");
    QList<DBRow> rows = database.rows();
    rows.append(row);
    m_model.undoStep(QStringLiteral("New Row"), [&] { database.setRows(rows); });
    m_model.scheduleSave();
    return row.id;
}

quint64 DatabaseOps::removeRows(Database& database, const QUuid& rowID, const QList<DBRow>& before)
{
    // The result replaces the whole list, so before must be the database's current rows; an older
    // copy would bring back outdated ones.
    QList<DBRow> rows = before;
    rows.removeIf([&](const DBRow& row) { return row.id == rowID; });
    if (rows == before)
        return 0;
    // The serial lets a caller tie an Undo button to exactly this deletion.
    const quint64 step = m_model.undoStep(QStringLiteral("Delete Row"), [&] { database.setRows(rows); });
    m_model.scheduleSave();
    return step;
}

void DatabaseOps::deleteRow(Database& database, const QUuid& rowID)
{
    const QList<DBRow> before = database.rows();
    const auto row = std::find_if(before.begin(), before.end(), [&](const DBRow& r) { return r.id == rowID; });
    if (row == before.end())
        return;
    const QString name = row->name;
    const quint64 step = removeRows(database, rowID, before);
    // The row was found above, so step belongs to a real deletion.
    m_model.showToast(name.isEmpty() ? QStringLiteral("Row deleted") : QStringLiteral("“%1” deleted").arg(name),
        QStringLiteral("Undo"), m_model.undoStepAction(step));
}

void DatabaseOps::deleteRowIfUnnamed(Database& database, const QUuid& rowID)
{
    const QList<DBRow> before = database.rows();
    const auto row = std::find_if(before.begin(), before.end(), [&](const DBRow& r) { return r.id == rowID; });
    // Just an empty name counts as unnamed; a name of spaces keeps its row. The removal shows no
    // toast but can still be undone.
    if (row == before.end() || !row->name.isEmpty())
        return;
    removeRows(database, rowID, before);
}

void DatabaseOps::renameDatabase(Database& database, const QString& name)
{
    // Trimmed before the comparison, so " Tasks " for a database called "Tasks" changes nothing,
    // and a blank name is refused.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == database.name())
        return;
    m_model.undoStep(QStringLiteral("Rename Database"), [&] { database.setName(trimmed); });
    m_model.scheduleSave();
}

QStringList DatabaseOps::ownerSuggestions(const Database& database) const
{
    // A QMap keeps the owners in plain string order, which the stable sort then keeps for ties.
    QMap<QString, int> counts;
    for (const DBRow& row : database.rows()) {
        if (!row.owner.isEmpty())
            ++counts[row.owner];
    }
    QList<std::pair<QString, int>> owners;
    owners.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        owners.append({it.key(), it.value()});
    // With CD used three times and AB and ME twice, the result is CD, AB, ME.
    std::stable_sort(owners.begin(), owners.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList result;
    result.reserve(owners.size());
    for (const auto& owner : owners)
        result.append(owner.first);
    return result;
}
