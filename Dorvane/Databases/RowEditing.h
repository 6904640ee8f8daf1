#pragma once

#include <QObject>
#include <QUuid>

#include <optional>

class AppModel;
class Database;
struct DBRow;

// The id of the row whose name is being edited in place. One per database block, shared by its
// table or board and every row control; at most one row shows a name field.
class RowEditing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QUuid>& value() const { return m_value; }
    // Announces only a change.
    void set(const std::optional<QUuid>& id);
    // Back to none, only while it still holds `id`.
    void release(const QUuid& id);

Q_SIGNALS:
    void changed();

private:
    std::optional<QUuid> m_value;
};

// What every row control works with: the model, the database by id (looked up again for each
// action, so a database gone meanwhile is left alone) and the block's editing id.
struct RowScope {
    AppModel* model = nullptr;
    QUuid databaseID;
    RowEditing* editing = nullptr;

    Database* database() const;
    // The row as stored now; none when it is gone.
    std::optional<DBRow> storedRow(const QUuid& rowID) const;
};
