#include "NoteSearchIndex.h"

#include "Identifier.h"
#include "Log.h"
#include "Model/AppModel.h"
#include "Model/Folders.h"
#include "Model/URLRouter.h"
#include "Store/Note.h"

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
    explicit Connection(const QString& path)
        : m_name(QStringLiteral("search-%1").arg(newIdentifier().toString(QUuid::Id128)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // A reader may meet a rebuild in progress.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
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

QList<SearchItem> NoteSearchIndex::items(const QList<Note*>& notes)
{
    QList<SearchItem> kept;
    for (const Note* note : notes) {
        if (!note->archived() && !note->locked())
            kept << item(*note);
    }
    return kept;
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
    // The notes are read here, on the main thread; the worker only writes.
    QList<SearchItem> built = items(notes);
    ++m_started;
    m_writer.start([this, path = m_path, built = std::move(built)] {
        const QString error = write(path, built);
        if (!error.isEmpty())
            qCWarning(logData, "search index: %s", qUtf8Printable(error));
        QMetaObject::invokeMethod(this, [this, ok = error.isEmpty()] { written(ok); }, Qt::QueuedConnection);
    });
}

void NoteSearchIndex::written(bool ok)
{
    if (ok) {
        m_failures = 0;
        return;
    }
    // The failed rebuild took the index away; a few more tries bring it back.
    if (m_failures < maxRetries && m_notes) {
        ++m_failures;
        m_timer.start();
    }
}

void NoteSearchIndex::waitForWrites()
{
    m_writer.waitForDone();
}

namespace {

// Builds a fresh index file at `path` holding the items; the error, empty on success.
QString build(const QString& path, const QList<SearchItem>& items)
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
    if (!query.exec(createTable))
        return query.lastError().text();
    if (!db.transaction())
        return db.lastError().text();
    const auto fail = [&db](const QString& error) {
        db.rollback();
        return error;
    };
    query.prepare(QStringLiteral(
        "INSERT INTO items (id, domain, title, snippet, keywords, modified, url) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const SearchItem& item : items) {
        query.addBindValue(item.id);
        query.addBindValue(NoteSearchIndex::domain);
        query.addBindValue(item.title);
        query.addBindValue(item.snippet);
        query.addBindValue(item.keywords.join(keywordSeparator));
        query.addBindValue(item.modified.toUTC().toString(Qt::ISODateWithMs));
        query.addBindValue(item.url);
        if (!query.exec())
            return fail(query.lastError().text());
    }
    // One segment: the file holds nothing but these items.
    if (!query.exec(QStringLiteral("INSERT INTO items (items) VALUES ('optimize')")))
        return fail(query.lastError().text());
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

} // namespace

QString NoteSearchIndex::write(const QString& path, const QList<SearchItem>& items)
{
    // Every rebuild is whole, so it goes to a new file that then takes the old one's place: no
    // word of a note dropped since (locked, archived, deleted) stays in the file, a file that does
    // not read or cannot be written is simply replaced, and readers holding the old file never
    // hold up the rebuild.
    const QString fresh = path + QStringLiteral(".new");
    QString error = build(fresh, items);
    if (error.isEmpty()) {
        // A journal left by an older file would be played into the new one.
        for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0)
            return {};
        error = QStringLiteral("cannot replace %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Fail closed: an index that may still hold notes it should not answers nothing at all.
    removeIndex(fresh);
    removeIndex(path);
    return error.isEmpty() ? QStringLiteral("unknown error") : error;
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
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = noIndex;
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
