/*
 * Gives tests a store on disk or in memory, both opened with the same model list and schema
 * version, and ways to look beneath it. Only the in-memory one gets an undo manager here. A test
 * can work through the store, then read its file as bytes or query it by SQL over a separate
 * connection.
 */
#pragma once

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Store.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <functional>
#include <memory>

namespace StoreTestSupport {

// Opens the on-disk "Dorvane" store in `folder` without the container's extras.
inline std::unique_ptr<Store> openStore(const QString& folder, QString* error = nullptr)
{
    return Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder}, modelList(), storeSchemaVersion, error);
}

inline std::unique_ptr<Store> memoryStore()
{
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), true, {}}, modelList(), storeSchemaVersion, nullptr);
    store->attachUndoManager();
    return store;
}

// A file that can't be opened gives the same empty array as an empty file.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plain SQLite connection to a store file, beside the store (for checks and sabotage).
class RawConnection {
public:
    // Qt keeps connections by name and replaces one whose name is reused, so a fresh UUID lets
    // several stand side by side.
    explicit RawConnection(const QString& path)
        : m_name(QStringLiteral("raw-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawConnection()
    {
        // The temporary handle ends with this statement; removeDatabase needs every handle gone,
        // which is why the class keeps only the name.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql);
    }
    QVariant scalar(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // Takes the first column of the first row; a failed statement or an empty result gives an
        // invalid QVariant.
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
};

} // namespace StoreTestSupport
