#pragma once

#include "PersistentObject.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// One row of a database, kept as JSON inside `Database.rowsData`.
struct DBRow {
    QUuid id;
    QString name;
    int status = 0; // 0 not started, 1 in progress, 2 done
    QString owner;
    std::optional<QDateTime> due;
    int subDone = 0;
    int subTotal = 0;

    bool operator==(const DBRow&) const = default;

    // {"id", "name", "status", "owner", "due"?, "subDone", "subTotal"}
    QJsonObject toJson() const;
    // None when a required key is missing or any key has the wrong type; "due" may be
    // missing or null; other keys are ignored.
    static std::optional<DBRow> fromJson(const QJsonValue& value);
};

size_t qHash(const DBRow& row, size_t seed = 0) noexcept;

QJsonArray dbRowsToJson(const QList<DBRow>& rows);
// One unreadable row fails the whole list.
std::optional<QList<DBRow>> dbRowsFromJson(const QJsonValue& value);

// The rows behind a database block of a note.
class Database final : public PersistentObject {
public:
    struct Attr {
        enum : int {
            uuid,
            name,
            rowsData,
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    QString name() const { return stringAt(Attr::name); }
    void setName(const QString& value) { setValue(Attr::name, value); }
    std::optional<QByteArray> rowsData() const { return bytesAt(Attr::rowsData); }
    void setRowsData(const std::optional<QByteArray>& value) { setOptionalAt(Attr::rowsData, value); }

    // Unreadable rows read as none; a list that cannot be encoded is stored as absent.
    QList<DBRow> rows() const;
    void setRows(const QList<DBRow>& rows);

    static const Entity& entity();

    // Every attribute at its default.
    Database();
    Database(const QString& name, const QList<DBRow>& rows);

private:
    explicit Database(Blank);
};
