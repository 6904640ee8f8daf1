#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class ModelContext;
class PersistentObject;
struct Entity;

// The SQLite side of the store: one table per persistent class (a hidden integer key
// `pk`, then one column per attribute in schema order) and a table with the schema
// version. Every statement binds its values.
class StoreDatabase {
public:
    // An empty `path` opens a private in-memory database. An existing file must carry
    // this schema and version; a new or empty file gets them. On failure nothing has
    // been written to the file and `error` says why.
    static std::unique_ptr<StoreDatabase> open(const QString& path, const std::vector<const Entity*>& entities,
        const QString& version, QString* error);
    ~StoreDatabase();

    // Materialises every stored object into the context; deferred values stay in the store
    // until first read.
    bool load(ModelContext& context, QString* error);
    // One stored value of a loaded object; none when the store cannot give it (also once closed).
    std::optional<QVariant> read(const PersistentObject& object, int attribute);
    // The same value of each of these objects of one class still waiting for it (at most `limit` of
    // them, the first in the list), in one pass over the table; an object the pass misses keeps
    // waiting. Whether none of the objects waits any more.
    bool readEach(const Entity& entity, int attribute, const std::vector<PersistentObject*>& objects,
        qsizetype limit = -1);
    // Folds the write-ahead log into the main file and closes the connection, so the main
    // file alone holds everything; later commits fail. False with `error` when the log could
    // not be folded in (the connection is closed all the same).
    bool close(QString* error);
    bool isOpen() const { return m_db.isOpen(); }
    // Writes the changed objects in one transaction; rolls back on any error.
    bool commit(const std::vector<PersistentObject*>& changes, QString* error);

    // The text that identifies the schema: class names, attribute names, types and optionality.
    static QString schemaDescription(const std::vector<const Entity*>& entities);

private:
    struct Statements {
        const Entity* entity;
        QSqlQuery insert;
        QSqlQuery remove;
        // One update per set of changed columns (a bit per attribute), prepared on first use.
        std::unordered_map<quint64, QSqlQuery> updates;
    };

    StoreDatabase() = default;
    bool prepare(QString* error);
    Statements& statementsFor(const Entity& entity);
    // The update of these columns of the entity's table; none when it cannot be prepared.
    QSqlQuery* updateFor(Statements& statements, quint64 columns, QString* error);

    QString m_connection;
    QSqlDatabase m_db;
    std::vector<const Entity*> m_entities;
    std::vector<Statements> m_statements;
    // Prepared once: QSqlDatabase::transaction() and commit() prepare theirs on every save.
    QSqlQuery m_begin;
    QSqlQuery m_commit;
    std::map<std::pair<const Entity*, int>, QSqlQuery> m_reads;
};
