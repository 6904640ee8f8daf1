#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class AppModel;
class Database;
struct DBRow;

// The databases' rows and names: each edit is one undo step and a save; an edit that changes
// nothing leaves neither. Reached through `AppModel::databaseOps`.
class DatabaseOps {
public:
    explicit DatabaseOps(AppModel& model);
    DatabaseOps(const DatabaseOps&) = delete;
    DatabaseOps& operator=(const DatabaseOps&) = delete;

    // Not undoable: the caller puts the database's block into a note.
    Database* createDatabase(const QString& name);
    QUuid addRow(Database& database, int status);
    void updateRow(Database& database, const QUuid& rowID, const QString& actionName,
        const std::function<void(DBRow&)>& change);
    void setRowStatus(Database& database, const QUuid& rowID, const QString& actionName, int status);
    void setRowName(Database& database, const QUuid& rowID, const QString& actionName, const QString& name);
    // Typed initials: white space dropped, the first two characters kept, upper-cased.
    void setRowOwner(Database& database, const QUuid& rowID, const QString& initials);
    void setRowOwnerText(Database& database, const QUuid& rowID, const QString& actionName, const QString& owner);
    void setRowDue(Database& database, const QUuid& rowID, const std::optional<QDateTime>& date);
    void deleteRow(Database& database, const QUuid& rowID);
    void deleteRowIfUnnamed(Database& database, const QUuid& rowID);
    void renameDatabase(Database& database, const QString& name);
    // Owners in use, most used first.
    QStringList ownerSuggestions(const Database& database) const;

private:
    // Edits the first row with the id and writes the list in one undo step, only when it changed.
    void editRow(Database& database, const QUuid& rowID, const QString& actionName,
        const std::function<void(DBRow&)>& change);
    // Removes every row with the id in one undo step; returns the step's serial (0 when none).
    quint64 removeRows(Database& database, const QUuid& rowID, const QList<DBRow>& before);

    AppModel& m_model;
};
