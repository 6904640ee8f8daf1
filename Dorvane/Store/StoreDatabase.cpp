/*
 * Stores the objects of a ModelContext in SQLite through Qt SQL. Opening checks or creates the
 * tables and prepares the statements; loading then turns rows into objects whose deferred columns
 * are only marked unread, and later reads fetch those by key. A save walks the changed objects
 * inside one transaction and picks update, delete or insert from each object's flags. Attribute
 * values pass through toSql on the way out and fromSql on the way in, so the two must stay mirror
 * images. Each query holds on to the named connection, so queries have to go before the connection
 * is removed.
 */
#include "StoreDatabase.h"

#include "ModelContext.h"
#include "Log.h"
#include "PersistentObject.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QStringList>

#include <limits>

namespace {

// The presence of this table marks a file as a store: open refuses a file that has tables but not
// this one. Its rows are the key and value pairs `version` and `schema`.
const QString metaTable = QStringLiteral("DorvaneMeta");

// The quotes let a name that is also an SQL keyword serve as a column, as `order` of TodayItem
// does. A quote inside the name is not doubled, so schema names must not contain one.
QString quoted(const QString& identifier)
{
    // Identifiers are fixed names from the schema, never user data.
    return u'"' + identifier + u'"';
}

// Several attribute types share INTEGER, so a column's type alone does not tell how to read it
// back; fromSql needs the AttributeType as well.
QString columnType(AttributeType type)
{
    switch (type) {
    case AttributeType::Uuid:
    case AttributeType::Text:
        return QStringLiteral("TEXT");
    case AttributeType::Double:
        return QStringLiteral("REAL");
    case AttributeType::Integer:
    case AttributeType::UInt32:
    case AttributeType::Boolean:
    case AttributeType::Date:
        return QStringLiteral("INTEGER");
    case AttributeType::Bytes:
        return QStringLiteral("BLOB");
    }
    return {};
}

// These words become part of the schema text kept in the file. Changing one makes open refuse the
// existing files that use the type, even when their columns are the same.
QString typeName(AttributeType type)
{
    switch (type) {
    case AttributeType::Uuid:
        return QStringLiteral("uuid");
    case AttributeType::Text:
        return QStringLiteral("text");
    case AttributeType::Double:
        return QStringLiteral("double");
    case AttributeType::Integer:
        return QStringLiteral("int64");
    case AttributeType::UInt32:
        return QStringLiteral("uint32");
    case AttributeType::Boolean:
        return QStringLiteral("bool");
    case AttributeType::Date:
        return QStringLiteral("date");
    case AttributeType::Bytes:
        return QStringLiteral("bytes");
    }
    return {};
}

// SQLite stores text as UTF-8 and pairs a lone surrogate with the unit after it, losing
// that character; the unpaired half becomes U+FFFD instead.
QString withoutLoneSurrogates(QString text)
{
    // Valid text, the usual case, is returned without being detached or scanned a second time.
    if (QStringView(text).isValidUtf16())
        return text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A proper pair is stepped over whole. With the units D83D DE00 D83D 0062, the first two
        // are kept, the third becomes FFFD and the letter b after it survives.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// Stored form of a value; an invalid variant is NULL. Empty texts and byte buffers are
// bound as empty values, not NULL, so "present but empty" survives.
QVariant toSql(const QVariant& value, AttributeType type)
{
    if (!value.isValid())
        return QVariant();
    switch (type) {
    case AttributeType::Uuid:
        // Upper case without braces is the one spelling written, so equal ids are equal as text in
        // the file. Reading takes either case.
        return value.toUuid().toString(QUuid::WithoutBraces).toUpper();
    case AttributeType::Text: {
        const QString text = value.toString();
        // A null QString would be bound as NULL and read back as a missing value, hence the empty
        // but non-null string.
        return text.isNull() ? QString::fromLatin1("") : withoutLoneSurrogates(text);
    }
    case AttributeType::Double:
        return value.toDouble();
    case AttributeType::Integer:
    case AttributeType::UInt32:
        // A UInt32 is widened to signed 64 bits, so 4294967295 is stored as that positive number
        // and narrowed again by fromSql.
        return value.toLongLong();
    case AttributeType::Boolean:
        return qint64(value.toBool() ? 1 : 0);
    case AttributeType::Date:
        return value.toDateTime().toMSecsSinceEpoch();
    case AttributeType::Bytes: {
        QByteArray bytes = value.toByteArray();
        return bytes.isNull() ? QByteArray("") : bytes;
    }
    }
    return QVariant();
}

// Callers test for NULL first and choose between an invalid variant and the default. A NULL passed
// in here would come out as zero, false or an empty text and no longer look missing.
QVariant fromSql(const QVariant& stored, AttributeType type)
{
    switch (type) {
    case AttributeType::Uuid:
        return QUuid::fromString(stored.toString());
    case AttributeType::Text:
        return stored.toString();
    case AttributeType::Double:
        return stored.toDouble();
    case AttributeType::Integer:
        return stored.toLongLong();
    case AttributeType::UInt32:
        return quint32(stored.toLongLong());
    case AttributeType::Boolean:
        return stored.toLongLong() != 0;
    case AttributeType::Date:
        // In UTC as a value set at run time is: such a date holds no time zone of its own, which
        // for the dates of every stored object adds up.
        return QDateTime::fromMSecsSinceEpoch(stored.toLongLong(), Qt::UTC);
    case AttributeType::Bytes: {
        QByteArray bytes = stored.toByteArray();
        return bytes.isNull() ? QByteArray("") : bytes;
    }
    }
    return QVariant();
}

QString failure(const QString& what, const QSqlError& error)
{
    return what + QStringLiteral(": ") + error.text();
}

} // namespace

// TodayItem gives `TodayItem(uuid:uuid,text:text,done:bool,order:int64)`, and an optional
// attribute has a question mark after its type. The order of classes and attributes counts, so
// reordering them also makes a stored schema differ. Defaults and the deferred flag are left out
// and can change without affecting existing files.
QString StoreDatabase::schemaDescription(const std::vector<const Entity*>& entities)
{
    QStringList classes;
    for (const Entity* entity : entities) {
        QStringList attributes;
        for (const AttributeSpec& spec : entity->attributes)
            attributes << QString::fromLatin1(spec.name) + u':' + typeName(spec.type) + (spec.optional ? u"?" : u"");
        classes << entity->name + u'(' + attributes.join(u',') + u')';
    }
    return classes.join(u';');
}

std::unique_ptr<StoreDatabase> StoreDatabase::open(const QString& path, const std::vector<const Entity*>& entities,
    const QString& version, QString* error)
{
    // Connection names are global in Qt and adding a name twice replaces the earlier connection,
    // so each store takes its own number. The counter is atomic because stores may be opened from
    // different threads.
    static QAtomicInteger<int> serial = 0;
    std::unique_ptr<StoreDatabase> store(new StoreDatabase);
    store->m_entities = entities;
    store->m_connection = QStringLiteral("DorvaneStore-%1").arg(serial.fetchAndAddRelaxed(1));
    store->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), store->m_connection);
    const bool inMemory = path.isEmpty();
    store->m_db.setDatabaseName(inMemory ? QStringLiteral(":memory:") : path);
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return nullptr;
    };
    if (!store->m_db.open())
        return fail(failure(QStringLiteral("cannot open the store"), store->m_db.lastError()));

    // SQLite does not read the file while opening it, so a file that is no database shows up as an
    // error of this first select.
    QSqlQuery query(store->m_db);
    // Reading first: a file that is not ours must not be changed.
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return fail(failure(QStringLiteral("cannot read the store"), query.lastError()));
    QStringList tables;
    while (query.next())
        tables << query.value(0).toString();
    // Resets the select so that no read is still open when the journal mode is changed further
    // down.
    query.finish();

    const QString schema = schemaDescription(entities);
    if (!tables.isEmpty()) {
        if (!tables.contains(metaTable))
            return fail(QStringLiteral("the file is not a Dorvane store"));
        QString storedVersion;
        QString storedSchema;
        if (!query.exec(QStringLiteral("SELECT key, value FROM ") + quoted(metaTable)))
            return fail(failure(QStringLiteral("cannot read the store's version"), query.lastError()));
        while (query.next()) {
            const QString key = query.value(0).toString();
            if (key == u"version")
                storedVersion = query.value(1).toString();
            else if (key == u"schema")
                storedSchema = query.value(1).toString();
        }
        query.finish();
        // The version is compared before the schema, so a file of another version is reported with
        // both version numbers and not as a mere schema difference.
        if (storedVersion != version)
            return fail(QStringLiteral("the store has schema version %1, not %2").arg(storedVersion, version));
        if (storedSchema != schema)
            return fail(QStringLiteral("the store's schema differs from version %1").arg(version));
    }

    // WAL mode is recorded in the file itself, so it is set only after the checks above have
    // accepted the file. An in-memory database has no such log.
    if (!inMemory) {
        if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
            return fail(failure(QStringLiteral("cannot set the journal"), query.lastError()));
        query.finish();
    }
    // This setting belongs to the connection and not to the file, so it is needed at each open.
    // With WAL it syncs the log at every commit.
    if (!query.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return fail(failure(QStringLiteral("cannot set the sync mode"), query.lastError()));

    // Tables and meta rows are created in one transaction. If it stopped half way without one, the
    // next open would find some tables and treat the file as an existing store.
    if (tables.isEmpty()) {
        if (!store->m_db.transaction())
            return fail(failure(QStringLiteral("cannot create the store"), store->m_db.lastError()));
        QStringList statements;
        for (const Entity* entity : entities) {
            // INTEGER PRIMARY KEY makes `pk` an alias of SQLite's row id, so lookups by it need no
            // further index. Optionality is not written as a constraint; load puts the default in
            // place of a missing required value.
            QStringList columns{QStringLiteral("pk INTEGER PRIMARY KEY")};
            for (const AttributeSpec& spec : entity->attributes)
                columns << quoted(QString::fromLatin1(spec.name)) + u' ' + columnType(spec.type);
            statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(entity->name), columns.join(QStringLiteral(", ")));
        }
        statements << QStringLiteral("CREATE TABLE %1 (key TEXT PRIMARY KEY, value TEXT)").arg(quoted(metaTable));
        bool ok = true;
        for (const QString& statement : statements) {
            // Stops at the first failure, so that `query` still carries the error of the statement
            // that failed.
            if (!(ok = query.exec(statement)))
                break;
        }
        if (ok) {
            ok = query.prepare(QStringLiteral("INSERT INTO %1 (key, value) VALUES (?, ?)").arg(quoted(metaTable)));
            for (const auto& [key, value] : {std::pair{QStringLiteral("version"), version}, std::pair{QStringLiteral("schema"), schema}}) {
                if (!ok)
                    break;
                query.bindValue(0, key);
                query.bindValue(1, value);
                ok = query.exec();
            }
        }
        if (!ok) {
            const QSqlError sqlError = query.lastError();
            store->m_db.rollback();
            return fail(failure(QStringLiteral("cannot create the store"), sqlError));
        }
        if (!store->m_db.commit())
            return fail(failure(QStringLiteral("cannot create the store"), store->m_db.lastError()));
    }

    // Comes last because SQLite can prepare an insert or delete only for a table that exists.
    if (!store->prepare(error))
        return nullptr;
    return store;
}

// The order matters: close lets go of the queries, the empty QSqlDatabase drops this object's
// handle, and only then can Qt remove the connection without warning that it is still in use.
StoreDatabase::~StoreDatabase()
{
    close(nullptr);
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Closing a second time succeeds without doing anything, which is what happens when the destructor
// runs after an explicit close.
bool StoreDatabase::close(QString* error)
{
    if (!m_db.isOpen())
        return true;
    // Values never read stay in the file: nothing saves after the close, so none is lost.
    m_reads.clear();
    // The prepared statements go before the checkpoint and the close, since a statement still
    // reading would hold back the one and keep the connection busy for the other.
    m_statements.clear();
    m_begin = QSqlQuery();
    m_commit = QSqlQuery();
    bool ok = true;
    if (m_db.databaseName() != u":memory:") {
        QSqlQuery query(m_db);
        // The row is (busy, log frames, checkpointed frames); busy means a reader held it back.
        ok = query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && query.next() && query.value(0).toInt() == 0;
        if (!ok && error)
            *error = query.lastError().isValid() ? failure(QStringLiteral("cannot fold in the log"), query.lastError())
                                                 : QStringLiteral("cannot fold in the log: the store is busy");
    }
    m_db.close();
    return ok;
}

// Needs m_entities and the tables in place. It adds one Statements entry per entity with an empty
// set of updates, which updateFor fills as edits occur.
bool StoreDatabase::prepare(QString* error)
{
    m_begin = QSqlQuery(m_db);
    m_commit = QSqlQuery(m_db);
    bool ok = m_begin.prepare(QStringLiteral("BEGIN")) && m_commit.prepare(QStringLiteral("COMMIT"));
    for (const Entity* entity : m_entities) {
        if (!ok)
            break;
        // A set of changed columns is one bit per attribute.
        Q_ASSERT(entity->attributes.size() <= 64);
        QStringList columns;
        // Starts with the mark for `pk`, so there is one more mark than there are columns.
        // TodayItem has four attributes and gets `(pk, "uuid", "text", "done", "order") VALUES (?,
        // ?, ?, ?, ?)`.
        QStringList marks{QStringLiteral("?")};
        for (const AttributeSpec& spec : entity->attributes) {
            columns << quoted(QString::fromLatin1(spec.name));
            marks << QStringLiteral("?");
        }
        const QString table = quoted(entity->name);
        Statements statements{entity, QSqlQuery(m_db), QSqlQuery(m_db), {}};
        ok = statements.insert.prepare(QStringLiteral("INSERT INTO %1 (pk, %2) VALUES (%3)")
                                           .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))
            && statements.remove.prepare(QStringLiteral("DELETE FROM %1 WHERE pk = ?").arg(table));
        m_statements.push_back(std::move(statements));
    }
    if (!ok && error)
        *error = failure(QStringLiteral("cannot prepare the store's statements"), m_db.lastError());
    return ok;
}

// Bit i of `columns` stands for attribute i. For TodayItem the value 6 has bits 1 and 2 set and
// gives `UPDATE "TodayItem" SET "text" = ?, "done" = ? WHERE pk = ?`. At least one bit must be
// set, as an empty SET is not valid SQL.
QSqlQuery* StoreDatabase::updateFor(Statements& statements, quint64 columns, QString* error)
{
    auto found = statements.updates.find(columns);
    if (found != statements.updates.end())
        return &found->second;
    // Edits come in a few shapes; a store that has seen more starts its collection again.
    if (statements.updates.size() >= 64)
        statements.updates.clear();
    const auto& attributes = statements.entity->attributes;
    QStringList assignments;
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (columns & (quint64(1) << i))
            assignments << quoted(QString::fromLatin1(attributes[i].name)) + QStringLiteral(" = ?");
    }
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE pk = ?")
                           .arg(quoted(statements.entity->name), assignments.join(QStringLiteral(", "))))) {
        if (error)
            *error = failure(QStringLiteral("cannot prepare the store's statements"), query.lastError());
        return nullptr;
    }
    // Elements of an unordered_map keep their address when it grows, so the pointer outlives later
    // insertions.
    return &statements.updates.emplace(columns, std::move(query)).first->second;
}

// Compares addresses, not names, so an object's entity() must be the very description that was
// given to open. An unknown one ends the program, which is why no return follows.
StoreDatabase::Statements& StoreDatabase::statementsFor(const Entity& entity)
{
    for (Statements& statements : m_statements) {
        if (statements.entity == &entity)
            return statements;
    }
    qFatal("store: %s has no table", qPrintable(entity.name));
}

// Goes through the classes in the order given to open and the rows by key. If a later class fails,
// the objects already adopted stay in the context, so the caller must not take a false result as
// an untouched context.
bool StoreDatabase::load(ModelContext& context, QString* error)
{
    for (const Entity* entity : m_entities) {
        QStringList columns{QStringLiteral("pk")};
        quint64 deferred = 0;
        for (size_t i = 0; i < entity->attributes.size(); ++i) {
            const AttributeSpec& spec = entity->attributes[i];
            Q_ASSERT(!spec.deferred || i < 64);
            if (spec.deferred)
                deferred |= quint64(1) << i;
            // A deferred column keeps its place, unread.
            columns << (spec.deferred ? QStringLiteral("NULL") : quoted(QString::fromLatin1(spec.name)));
        }
        QSqlQuery query(m_db);
        // Rows are visited once, so Qt need not cache those already passed.
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY pk").arg(columns.join(QStringLiteral(", ")), quoted(entity->name)))) {
            if (error)
                *error = failure(QStringLiteral("cannot read %1").arg(entity->name), query.lastError());
            return false;
        }
        const int count = int(entity->attributes.size());
        while (query.next()) {
            std::unique_ptr<PersistentObject> object = entity->makeBlank();
            object->m_unread = deferred;
            // Column 0 is the key, so attribute i is found in column i + 1: `text` of TodayItem,
            // attribute 1, is column 2. Deferred columns are selected as NULL to keep this count
            // right.
            for (int i = 0; i < count; ++i) {
                const AttributeSpec& spec = entity->attributes[size_t(i)];
                if (spec.deferred)
                    continue;
                // A missing required value reads as its default.
                if (query.isNull(i + 1))
                    object->m_values[size_t(i)] = spec.optional ? QVariant() : entity->defaultValue(i);
                else
                    object->m_values[size_t(i)] = fromSql(query.value(i + 1), spec.type);
            }
            context.adopt(std::move(object), query.value(0).toLongLong());
        }
        // next() returns false at the end of the rows and on an error alike; only the error tells
        // a complete table from a broken read.
        if (query.lastError().isValid()) {
            if (error)
                *error = failure(QStringLiteral("cannot read %1").arg(entity->name), query.lastError());
            return false;
        }
    }
    return true;
}

// An empty result means the value could not be had, while an invalid QVariant inside the result is
// a real NULL of an optional attribute. The object itself is left alone: neither its value nor its
// unread bit changes here.
std::optional<QVariant> StoreDatabase::read(const PersistentObject& object, int attribute)
{
    if (!m_db.isOpen() || !object.m_inDb)
        return std::nullopt;
    const Entity& entity = object.entity();
    const AttributeSpec& spec = entity.attributes[size_t(attribute)];
    // One query is kept per entity and attribute and prepared on the first read, so reading the
    // same attribute of many objects only binds a new key.
    auto [it, fresh] = m_reads.try_emplace({&entity, attribute}, m_db);
    QSqlQuery& query = it->second;
    if (fresh) {
        query.setForwardOnly(true);
        if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE pk = ?").arg(quoted(QString::fromLatin1(spec.name)), quoted(entity.name)))) {
            qCWarning(logData, "store: cannot prepare a read of %s", qPrintable(entity.name));
            // An unprepared query must not stay in the map, where the next call would take it for
            // a ready one.
            m_reads.erase(it);
            return std::nullopt;
        }
    }
    query.bindValue(0, object.m_pk);
    if (!query.exec() || !query.next()) {
        qCWarning(logData, "store: cannot read %s.%s", qPrintable(entity.name), spec.name);
        query.finish();
        return std::nullopt;
    }
    QVariant value = query.isNull(0) ? (spec.optional ? QVariant() : entity.defaultValue(attribute)) : fromSql(query.value(0), spec.type);
    // The query is kept for reuse, so it is reset now; left active it would hold its read open and
    // could keep the log from being folded in.
    query.finish();
    return value;
}

// Collects the waiting objects by key, then scans the key range they span. For keys 3 and 900 it
// reads all rows from 3 to 900 and skips those nobody waits for, which costs one statement instead
// of one per object.
bool StoreDatabase::readEach(const Entity& entity, int attribute, const std::vector<PersistentObject*>& objects,
    qsizetype limit)
{
    const quint64 bit = quint64(1) << attribute;
    std::unordered_map<qint64, PersistentObject*> waiting;
    // Starting from the opposite extremes lets the first waiting object set both ends of the
    // range.
    qint64 first = std::numeric_limits<qint64>::max(), last = std::numeric_limits<qint64>::min();
    bool more = false;
    for (PersistentObject* object : objects) {
        if (!(object->m_unread & bit) || !object->m_inDb)
            continue;
        // Tested only once another waiting object has turned up. With a limit of 2 and three
        // waiting, the third sets `more` and the result is false; with exactly two, the loop ends
        // by itself and `more` stays false.
        if (limit >= 0 && qsizetype(waiting.size()) == limit) {
            more = true;
            break;
        }
        waiting.emplace(object->m_pk, object);
        first = std::min(first, object->m_pk);
        last = std::max(last, object->m_pk);
    }
    if (waiting.empty())
        return true;
    if (!m_db.isOpen())
        return false;
    const AttributeSpec& spec = entity.attributes[size_t(attribute)];
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT pk, %1 FROM %2 WHERE pk BETWEEN ? AND ?")
                      .arg(quoted(QString::fromLatin1(spec.name)), quoted(entity.name)));
    query.addBindValue(first);
    query.addBindValue(last);
    if (!query.exec()) {
        qCWarning(logData, "store: cannot read %s.%s", qPrintable(entity.name), spec.name);
        return false;
    }
    while (query.next()) {
        const auto found = waiting.find(query.value(0).toLongLong());
        if (found == waiting.end())
            continue;
        PersistentObject* object = found->second;
        object->m_values[size_t(attribute)] = query.isNull(1) ? (spec.optional ? QVariant() : entity.defaultValue(attribute))
                                                              : fromSql(query.value(1), spec.type);
        // Cleared only after the value is in place, so an object whose row did not turn up is
        // still marked unread.
        object->m_unread &= ~bit;
    }
    return !more;
}

// A stored live object is updated, a stored one that is no longer live is deleted, and one without
// a row is inserted. The objects' changed and stored flags are not touched here, so a failed save
// leaves them as they were.
bool StoreDatabase::commit(const std::vector<PersistentObject*>& changes, QString* error)
{
    if (!m_db.isOpen()) {
        if (error)
            *error = QStringLiteral("the store is closed");
        return false;
    }
    if (!m_begin.exec()) {
        if (error)
            *error = failure(QStringLiteral("cannot begin the save"), m_begin.lastError());
        return false;
    }
    auto fail = [&](const QString& message) {
        m_db.rollback();
        if (error)
            *error = message;
        return false;
    };
    for (PersistentObject* object : changes) {
        Statements& statements = statementsFor(object->entity());
        const auto& attributes = object->entity().attributes;
        QSqlQuery* query;
        if (object->m_inDb && object->m_live) {
            // Only the columns that changed: values still unread stay as they are in the row.
            query = updateFor(statements, object->m_changed, error);
            if (!query) {
                // updateFor has already filled in `error`, so the rollback is done here without
                // going through `fail`, which would overwrite it.
                m_db.rollback();
                return false;
            }
            // Places are counted over the changed columns only, in the same ascending order
            // updateFor used. If just `done` changed, it is bound at 0 and the key at 1.
            int place = 0;
            for (size_t i = 0; i < attributes.size(); ++i) {
                if (object->m_changed & (quint64(1) << i))
                    query->bindValue(place++, toSql(object->m_values[i], attributes[i].type));
            }
            query->bindValue(place, object->m_pk);
        } else {
            // A deleted object may come back by undo after its row is gone: its deferred values
            // must be in hand before the row goes, and an insert writes every column.
            if (!object->readAll())
                return fail(QStringLiteral("cannot save %1: a stored value could not be read").arg(object->entity().name));
            if (object->m_inDb) {
                query = &statements.remove;
                query->bindValue(0, object->m_pk);
            } else {
                query = &statements.insert;
                query->bindValue(0, object->m_pk);
                for (size_t i = 0; i < attributes.size(); ++i)
                    query->bindValue(int(i) + 1, toSql(object->m_values[i], attributes[i].type));
            }
        }
        if (!query->exec()) {
            // The message is built before finish, which may clear the query's error, and the
            // statement is reset before the rollback.
            const QString message = failure(QStringLiteral("cannot save %1").arg(object->entity().name), query->lastError());
            query->finish();
            return fail(message);
        }
        query->finish();
    }
    // A COMMIT that fails, for instance because the database is busy, can leave the transaction
    // open, so this path rolls back too.
    if (!m_commit.exec()) {
        const QString message = failure(QStringLiteral("cannot commit the save"), m_commit.lastError());
        m_commit.finish();
        return fail(message);
    }
    return true;
}
