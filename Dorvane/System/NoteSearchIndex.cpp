#include "NoteSearchIndex.h"

#include "Identifier.h"
#include "Log.h"
#include "Model/AppModel.h"
#include "Model/Folders.h"
#include "Model/URLRouter.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One connection per use: a connection belongs to the thread that made it.
class Connection {
public:
    // A reader may meet a write in progress and waits for it; a writer in place gives up soon on a
    // reader that holds the file and writes a new file instead.
    explicit Connection(const QString& path, int busyTimeout = 2000)
        : m_name(QStringLiteral("search-%1").arg(newIdentifier().toString(QUuid::Id128)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout));
        db.open();
    }
    ~Connection() { QSqlDatabase::removeDatabase(m_name); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

const QString createTable = QStringLiteral(
    "CREATE VIRTUAL TABLE IF NOT EXISTS items USING fts5("
    "id UNINDEXED, domain UNINDEXED, title, snippet, keywords, modified UNINDEXED, url UNINDEXED)");
// Each note's row in `items` and the stamp it was made from. Readers of the file need only `items`.
const QString createNotes = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS notes (id TEXT PRIMARY KEY, item INTEGER NOT NULL, stamp INTEGER NOT NULL) WITHOUT ROWID");
// The file's format in `user_version`: a file without stamps (0) is made anew.
constexpr int indexFormat = 1;

// Keywords are kept one to a line, so a keyword with spaces comes back whole.
const QChar keywordSeparator = QLatin1Char('\n');

SearchItem readItem(const QSqlQuery& query)
{
    SearchItem item;
    item.id = query.value(0).toString();
    item.title = query.value(1).toString();
    item.snippet = query.value(2).toString();
    const QString keywords = query.value(3).toString();
    item.keywords = keywords.isEmpty() ? QStringList() : keywords.split(keywordSeparator);
    item.modified = QDateTime::fromString(query.value(4).toString(), Qt::ISODateWithMs);
    item.url = query.value(5).toString();
    return item;
}

const QString selectColumns = QStringLiteral("SELECT id, title, snippet, keywords, modified, url FROM items ");

} // namespace

NoteSearchIndex::NoteSearchIndex(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(rebuildDelay);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_notes)
            reindex(m_notes());
    });
    m_purgeTimer.setSingleShot(true);
    m_purgeTimer.setInterval(rebuildDelay);
    connect(&m_purgeTimer, &QTimer::timeout, this, [this] {
        m_writer.start([this, path = m_path] {
            const QString error = purge(path);
            if (!error.isEmpty())
                qCWarning(logData, "search index: %s", qUtf8Printable(error));
            QMetaObject::invokeMethod(this, [this, ok = error.isEmpty()] { purged(ok); }, Qt::QueuedConnection);
        });
    });
    // One writer, so rebuilds reach the file in the order they were started.
    m_writer.setMaxThreadCount(1);
}

NoteSearchIndex::~NoteSearchIndex()
{
    waitForWrites();
}

QString NoteSearchIndex::pathIn(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/search.sqlite");
}

SearchItem NoteSearchIndex::item(const Note& note)
{
    SearchItem item;
    item.id = note.uuid().toString(QUuid::WithoutBraces).toUpper();
    item.title = note.title().isEmpty() ? QStringLiteral("Untitled") : note.title();
    item.snippet = note.snippet();
    item.keywords = note.tags();
    item.keywords << folderDisplayName(note.space());
    item.modified = note.updated();
    item.url = URLRouter::noteLink(note.uuid());
    return item;
}

bool NoteSearchIndex::eligible(const Note& note)
{
    return !note.archived() && !note.locked();
}

QList<SearchItem> NoteSearchIndex::items(const QList<Note*>& notes)
{
    QList<SearchItem> kept;
    for (const Note* note : notes) {
        if (eligible(*note))
            kept << item(*note);
    }
    return kept;
}

quint64 NoteSearchIndex::stamp(const Note& note)
{
    // FNV-1a: the same in every run and every Qt version, as a stamp kept in a file must be.
    quint64 hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(data)[i];
            hash *= 1099511628211ull;
        }
    };
    const qint64 updated = note.updated().toMSecsSinceEpoch();
    mix(&updated, sizeof updated);
    for (const QString& text : {note.title(), note.space()}) {
        const qint64 length = text.size();
        mix(&length, sizeof length);
        mix(text.constData(), size_t(text.size()) * sizeof(QChar));
    }
    return hash ? hash : 1;
}

void NoteSearchIndex::scheduleReindex()
{
    m_timer.start();
}

void NoteSearchIndex::reindexNow()
{
    if (m_notes)
        reindex(m_notes());
}

void NoteSearchIndex::reindex(const QList<Note*>& notes)
{
    m_timer.stop();
    ++m_started;
    m_lastNotes = notes;
    if (!m_indexed) {
        // What the file holds once the writes under way are done.
        m_writer.waitForDone();
        m_indexed = stamps(m_path);
    }
    Change change;
    change.fromScratch = !m_indexed;
    const UuidHash<quint64> indexed = m_indexed.value_or(UuidHash<quint64>());
    // Every note's blocks are read from the store in one pass when every row is made.
    if (change.fromScratch && !notes.isEmpty() && notes.constFirst()->context())
        notes.constFirst()->context()->readAhead(Note::entity(), Note::Attr::blocksData);
    // The notes are read here, on the main thread, and only those whose row changes; the worker
    // only writes.
    UuidHash<quint64> wanted;
    wanted.reserve(notes.size());
    for (const Note* note : notes) {
        if (!eligible(*note))
            continue;
        const QUuid id = note->uuid();
        const quint64 stamped = stamp(*note);
        if (wanted.contains(id))
            continue;
        wanted.insert(id, stamped);
        const auto held = indexed.constFind(id);
        if (held == indexed.cend() || *held != stamped)
            change.put.push_back(Entry{item(*note), stamped});
    }
    for (auto it = indexed.cbegin(); it != indexed.cend(); ++it) {
        if (!wanted.contains(it.key()))
            change.removed << it.key().uuid.toString(QUuid::WithoutBraces).toUpper();
    }
    m_indexed = std::move(wanted);
    if (!change.fromScratch && change.put.isEmpty() && change.removed.isEmpty())
        return;
    m_writer.start([this, path = m_path, change = std::move(change)] {
        bool oldUnread = false;
        bool wordsLeft = false;
        const QString error = apply(path, change, &oldUnread, &wordsLeft);
        if (wordsLeft)
            m_wordsLeft.storeRelease(1);
        if (oldUnread) {
            // The file changed behind the app's back: it is made again from the notes at once.
            qCWarning(logData, "search index: %s; made anew", qUtf8Printable(error));
            m_remake.storeRelease(1);
        } else if (!error.isEmpty()) {
            qCWarning(logData, "search index: %s", qUtf8Printable(error));
        }
        QMetaObject::invokeMethod(this, [this, ok = error.isEmpty() || oldUnread] { written(ok); }, Qt::QueuedConnection);
    });
}

void NoteSearchIndex::remakeIfAsked()
{
    if (!m_remake.testAndSetAcquire(1, 0))
        return;
    m_indexed.reset();
    reindex(m_notes ? m_notes() : m_lastNotes);
}

void NoteSearchIndex::written(bool ok)
{
    if (m_wordsLeft.testAndSetAcquire(1, 0))
        m_purgeTimer.start();
    remakeIfAsked();
    if (ok) {
        m_failures = 0;
        return;
    }
    // The failed write took the index away: the next one starts from the notes.
    m_indexed.reset();
    // The failed rebuild took the index away; a few more tries bring it back.
    if (m_failures < maxRetries && m_notes) {
        ++m_failures;
        m_timer.start();
    }
}

void NoteSearchIndex::purged(bool ok)
{
    if (ok) {
        m_purgeFailures = 0;
        return;
    }
    if (m_purgeFailures < maxRetries) {
        ++m_purgeFailures;
        m_purgeTimer.start();
    }
}

void NoteSearchIndex::waitForWrites()
{
    m_writer.waitForDone();
    // A file that did not read is made again; that write is waited for too.
    if (m_remake.loadAcquire()) {
        remakeIfAsked();
        m_writer.waitForDone();
    }
    // The words of rows taken out are not left in the file for the next run.
    if (m_wordsLeft.testAndSetAcquire(1, 0) || m_purgeTimer.isActive()) {
        m_purgeTimer.stop();
        if (const QString error = purge(m_path); !error.isEmpty())
            qCWarning(logData, "search index: %s", qUtf8Printable(error));
    }
}

void NoteSearchIndex::withhold(const QUuid& note)
{
    // Not in the file once the writes under way are done: nothing to take out.
    if (m_indexed && !m_indexed->contains(note))
        return;
    // A write under way may still put the note in; it finishes first.
    m_writer.waitForDone();
    if (!QFileInfo(m_path).isFile())
        return;
    Change change;
    change.removed << note.toString(QUuid::WithoutBraces).toUpper();
    bool unused = false;
    if (const QString error = apply(m_path, change, &unused); !error.isEmpty()) {
        // The file is gone (no answer is better than the locked note); it is made again later.
        qCWarning(logData, "search index: %s", qUtf8Printable(error));
        m_indexed.reset();
        if (m_notes)
            m_timer.start();
        return;
    }
    if (m_indexed)
        m_indexed->remove(note);
    m_purgeTimer.start();
}

namespace {

// Adds one row to `items` and its stamp to `notes`; the error, empty on success.
QString insertEntry(QSqlQuery& item, QSqlQuery& note, const NoteSearchIndex::Entry& entry)
{
    item.addBindValue(entry.item.id);
    item.addBindValue(NoteSearchIndex::domain);
    item.addBindValue(entry.item.title);
    item.addBindValue(entry.item.snippet);
    item.addBindValue(entry.item.keywords.join(keywordSeparator));
    item.addBindValue(entry.item.modified.toUTC().toString(Qt::ISODateWithMs));
    item.addBindValue(entry.item.url);
    if (!item.exec())
        return item.lastError().text();
    note.addBindValue(entry.item.id);
    note.addBindValue(item.lastInsertId());
    note.addBindValue(qint64(entry.stamp));
    if (!note.exec())
        return note.lastError().text();
    return {};
}

const QString insertItem = QStringLiteral(
    "INSERT INTO items (id, domain, title, snippet, keywords, modified, url) VALUES (?, ?, ?, ?, ?, ?, ?)");
const QString insertNote = QStringLiteral("INSERT OR REPLACE INTO notes (id, item, stamp) VALUES (?, ?, ?)");

// Builds a fresh index file at `path` holding the rows of `old` (an index file, or none) except
// those of `skipped`, then the entries; the error, empty on success. Rows come over one by one
// into the new file, so nothing of a skipped row reaches it.
QString build(const QString& path, const QString& old, const QSet<QString>& skipped,
    const QList<NoteSearchIndex::Entry>& entries, bool* oldUnread)
{
    for (const QString& leftover : QStringList{path, path + QStringLiteral("-journal")})
        QFile::remove(leftover);
    // Made empty first so SQLite (and its journal, which copies the mode) never widens it.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            return file.errorString();
    }
    Connection connection(path);
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return db.lastError().text();
    QSqlQuery query(db);
    if (!query.exec(createTable) || !query.exec(createNotes)
        || !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(indexFormat)))
        return query.lastError().text();
    // The old file not reading is told apart: the rows must then come from the notes.
    const auto unread = [oldUnread](const QString& error) {
        *oldUnread = true;
        return error;
    };
    if (!old.isEmpty()) {
        // Attaching would make a missing file.
        if (!QFileInfo(old).isFile())
            return unread(QStringLiteral("the index went away"));
        query.prepare(QStringLiteral("ATTACH DATABASE ? AS old"));
        query.addBindValue(old);
        if (!query.exec())
            return unread(query.lastError().text());
        if (!query.exec(QStringLiteral("PRAGMA old.user_version")) || !query.next() || query.value(0).toInt() != indexFormat)
            return unread(QStringLiteral("the index is of another format"));
        query.finish();
    }
    if (!db.transaction())
        return db.lastError().text();
    const auto fail = [&db](const QString& error) {
        db.rollback();
        return error;
    };
    QSqlQuery item(db);
    QSqlQuery note(db);
    if (!item.prepare(insertItem) || !note.prepare(insertNote))
        return fail(item.lastError().text() + note.lastError().text());
    if (!old.isEmpty()) {
        QSqlQuery kept(db);
        kept.setForwardOnly(true);
        // Driven by `notes`, each row looked up by its rowid: led by the full-text table SQLite
        // would scan `notes` once for every row.
        if (!kept.exec(QStringLiteral("SELECT n.stamp, i.id, i.title, i.snippet, i.keywords, i.modified, i.url "
                                      "FROM old.notes n CROSS JOIN old.items i ON i.rowid = n.item ORDER BY n.item")))
            return fail(unread(kept.lastError().text()));
        while (kept.next()) {
            if (skipped.contains(kept.value(1).toString()))
                continue;
            item.addBindValue(kept.value(1));
            item.addBindValue(NoteSearchIndex::domain);
            for (int column = 2; column <= 6; ++column)
                item.addBindValue(kept.value(column));
            if (!item.exec())
                return fail(item.lastError().text());
            note.addBindValue(kept.value(1));
            note.addBindValue(item.lastInsertId());
            note.addBindValue(kept.value(0));
            if (!note.exec())
                return fail(note.lastError().text());
        }
        if (kept.lastError().isValid())
            return fail(unread(kept.lastError().text()));
    }
    for (const NoteSearchIndex::Entry& entry : entries) {
        if (const QString error = insertEntry(item, note, entry); !error.isEmpty())
            return fail(error);
    }
    // One segment: the file holds nothing but these items.
    if (!query.exec(QStringLiteral("INSERT INTO items (items) VALUES ('optimize')")))
        return fail(query.lastError().text());
    if (!db.commit())
        return fail(db.lastError().text());
    return {};
}

// Writes new and changed rows into the index file as it is and takes out the rows of `removed`;
// the error, empty on success (the file is then as it was).
QString updateInPlace(const QString& path, const QList<NoteSearchIndex::Entry>& entries, const QStringList& removed)
{
    // Opening would make a missing file.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("the index went away");
    Connection connection(path, 250);
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return db.lastError().text();
    QSqlQuery query(db);
    // The text of a row taken out is overwritten in the file, not only let go.
    if (!query.exec(QStringLiteral("PRAGMA secure_delete = ON")) || !query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return query.lastError().text();
    const auto fail = [&db](const QString& error) {
        db.rollback();
        return error;
    };
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next() || query.value(0).toInt() != indexFormat)
        return fail(QStringLiteral("the index is of another format"));
    query.finish();
    QSqlQuery held(db);
    QSqlQuery drop(db);
    QSqlQuery forget(db);
    QSqlQuery item(db);
    QSqlQuery note(db);
    if (!held.prepare(QStringLiteral("SELECT item FROM notes WHERE id = ?"))
        || !drop.prepare(QStringLiteral("DELETE FROM items WHERE rowid = ?"))
        || !forget.prepare(QStringLiteral("DELETE FROM notes WHERE id = ?")) || !item.prepare(insertItem)
        || !note.prepare(insertNote))
        return fail(db.lastError().text());
    // Takes out the row a note has, if any.
    const auto dropRow = [&](const QString& id) {
        held.addBindValue(id);
        if (!held.exec())
            return held.lastError().text();
        if (held.next()) {
            drop.addBindValue(held.value(0));
            if (!drop.exec())
                return drop.lastError().text();
        }
        held.finish();
        return QString();
    };
    for (const QString& id : removed) {
        if (const QString error = dropRow(id); !error.isEmpty())
            return fail(error);
        forget.addBindValue(id);
        if (!forget.exec())
            return fail(forget.lastError().text());
    }
    for (const NoteSearchIndex::Entry& entry : entries) {
        if (const QString error = dropRow(entry.item.id); !error.isEmpty())
            return fail(error);
        if (const QString error = insertEntry(item, note, entry); !error.isEmpty())
            return fail(error);
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return {};
}

// The index file and what SQLite may keep beside it.
void removeIndex(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

// Something other than a file or a link holds the index's name (a folder): an empty one goes, any
// other is moved aside whole, so the index can take the name. The error, empty on success.
QString clearName(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || info.isFile())
        return {};
    if (info.isDir() && QDir().rmdir(path))
        return {};
    for (int n = 1; n <= 100; ++n) {
        const QString aside = path + QStringLiteral(".moved-%1").arg(n);
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        if (!QDir().rename(path, aside))
            break;
        qCWarning(logData, "search index: %s was not a file; moved it to %s to make the index",
                  qUtf8Printable(path), qUtf8Printable(aside));
        return {};
    }
    return QStringLiteral("%1 is not a file and cannot be moved aside").arg(path);
}

// Builds a new file (from the old one's rows but `skipped`, unless `old` is empty, and the
// entries) and puts it in the old one's place; on failure no index is left.
QString replace(const QString& path, const QString& old, const QSet<QString>& skipped,
    const QList<NoteSearchIndex::Entry>& entries, bool* oldUnread)
{
    // A new file takes the old one's place: no word of a note dropped since (locked, archived,
    // deleted) stays in the file, a file that cannot be written is simply replaced, and readers
    // holding the old file never hold up the write.
    const QString fresh = path + QStringLiteral(".new");
    QString error = build(fresh, old, skipped, entries, oldUnread);
    if (error.isEmpty()) {
        // A journal left by an older file would be played into the new one.
        for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        error = clearName(path);
        if (error.isEmpty() && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0)
            return {};
        if (error.isEmpty())
            error = QStringLiteral("cannot replace %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Fail closed: an index that may still hold notes it should not answers nothing at all.
    removeIndex(fresh);
    removeIndex(path);
    return error.isEmpty() ? QStringLiteral("unknown error") : error;
}

} // namespace

QString NoteSearchIndex::write(const QString& path, const QList<SearchItem>& items)
{
    QList<Entry> entries;
    entries.reserve(items.size());
    for (const SearchItem& item : items)
        entries.push_back(Entry{item, 0});
    bool unused = false;
    return replace(path, QString(), {}, entries, &unused);
}

QString NoteSearchIndex::apply(const QString& path, const Change& change, bool* oldUnread, bool* wordsLeft)
{
    *oldUnread = false;
    if (wordsLeft)
        *wordsLeft = false;
    if (!change.fromScratch) {
        // In place, unless the file cannot take it just now (a reader holds it, it is read-only or
        // does not read); then as a new file.
        if (updateInPlace(path, change.put, change.removed).isEmpty()) {
            if (wordsLeft)
                *wordsLeft = !change.removed.isEmpty();
            return {};
        }
    }
    QSet<QString> skipped(change.removed.cbegin(), change.removed.cend());
    for (const Entry& entry : change.put)
        skipped.insert(entry.item.id);
    return replace(path, change.fromScratch ? QString() : path, skipped, change.put, oldUnread);
}

QString NoteSearchIndex::purge(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    Connection connection(path);
    QSqlDatabase db = connection.db();
    if (!db.isOpen())
        return db.lastError().text();
    QSqlQuery query(db);
    // One segment again: the merge leaves out every entry of a row taken out, and the pages that
    // held them are overwritten.
    if (!query.exec(QStringLiteral("PRAGMA secure_delete = ON"))
        || !query.exec(QStringLiteral("INSERT INTO items (items) VALUES ('optimize')")))
        return query.lastError().text();
    return {};
}

std::optional<UuidHash<quint64>> NoteSearchIndex::stamps(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    Connection connection(path);
    QSqlQuery query(connection.db());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next() || query.value(0).toInt() != indexFormat)
        return std::nullopt;
    query.finish();
    if (!query.exec(QStringLiteral("SELECT id, stamp FROM notes")))
        return std::nullopt;
    UuidHash<quint64> stamps;
    while (query.next()) {
        const QUuid id = QUuid::fromString(query.value(0).toString());
        if (id.isNull())
            return std::nullopt;
        stamps.insert(id, quint64(query.value(1).toLongLong()));
    }
    if (query.lastError().isValid())
        return std::nullopt;
    return stamps;
}

QStringList NoteSearchIndex::words(const QString& text)
{
    return bounded(text.left(maxQueryLength).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
}

QStringList NoteSearchIndex::bounded(const QStringList& words)
{
    QStringList kept;
    qsizetype budget = maxQueryLength;
    for (const QString& word : words) {
        if (word.isEmpty())
            continue;
        if (kept.size() == maxQueryWords || budget <= 0)
            break;
        kept << word.left(budget);
        budget -= kept.constLast().size();
    }
    return kept;
}

QString NoteSearchIndex::matchExpression(const QStringList& words)
{
    QStringList quoted;
    for (QString word : bounded(words)) {
        word.replace(QLatin1String("\""), QLatin1String("\"\""));
        quoted << QLatin1Char('"') + word + QLatin1Char('"');
    }
    // The last word is still being typed: it matches as the start of a word.
    if (!quoted.isEmpty())
        quoted.last() += QLatin1Char('*');
    return quoted.join(QLatin1Char(' '));
}

QList<SearchItem> NoteSearchIndex::search(const QString& path, const QStringList& words, int limit, QString* error)
{
    const QString match = matchExpression(words);
    if (match.isEmpty())
        return {};
    if (const QFileInfo info(path); !info.isFile()) {
        // Something else in its place does not read as an index; the app puts one there.
        if (error)
            *error = info.exists() ? QStringLiteral("%1 is not a file").arg(path) : noIndex;
        return {};
    }
    Connection connection(path);
    QSqlQuery query(connection.db());
    query.prepare(selectColumns + QStringLiteral("WHERE items MATCH ? AND domain = ? ORDER BY rank LIMIT ?"));
    query.addBindValue(match);
    query.addBindValue(domain);
    query.addBindValue(limit);
    QList<SearchItem> found;
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return found;
    }
    while (query.next())
        found << readItem(query);
    return found;
}

QList<SearchItem> NoteSearchIndex::lookUp(const QString& path, const QStringList& ids)
{
    if (ids.isEmpty() || !QFileInfo(path).isFile())
        return {};
    Connection connection(path);
    QSqlQuery query(connection.db());
    query.prepare(selectColumns + QStringLiteral("WHERE id = ? AND domain = ?"));
    QList<SearchItem> found;
    // A search never hands out more ids than this.
    for (const QString& id : ids.mid(0, maxLookUps)) {
        query.addBindValue(id);
        query.addBindValue(domain);
        if (query.exec() && query.next())
            found << readItem(query);
    }
    return found;
}
