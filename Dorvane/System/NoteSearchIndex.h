#pragma once

#include "Model/ModelServices.h"
#include "UuidKey.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <optional>

class Note;

// One note as the desktop's search knows it.
struct SearchItem {
    QString id;
    QString title;
    QString snippet;
    QStringList keywords;
    QDateTime modified;
    QString url;
    bool operator==(const SearchItem&) const = default;
};

// The notes the desktop's search finds, kept in an SQLite full-text file in the data folder. The
// index is brought up to date at launch and a while after the last structural change: beside each
// note's row the file keeps a stamp of what the row was made from, and only notes whose stamp
// differs are read and written again, so an unchanged store leaves the file untouched. Rows come,
// change and go in place, each at about the cost of one row; the text of a row taken out is
// overwritten at once, and a while after the last removal the word lists are merged, so no word
// of the note stays behind. A note that is locked is taken out before the lock can be stored.
// Writes run one after another on one worker thread. A write that fails removes the index (it may
// still hold notes since locked) and is tried again a few times, from the notes themselves.
class NoteSearchIndex : public QObject, public SearchIndexService {
    Q_OBJECT

public:
    static inline const QString domain = QStringLiteral("com.brenvik.dorvane.notes");
    static constexpr int rebuildDelay = 5000;
    // Tries after a failed rebuild, `rebuildDelay` apart, before waiting for the next change.
    static constexpr int maxRetries = 3;
    // What a search reads of a query: enough for any phrase typed into a search box.
    static constexpr int maxQueryWords = 32;
    static constexpr qsizetype maxQueryLength = 1024;
    static constexpr qsizetype maxLookUps = 100;
    // The error of a search when there is no index file.
    static inline const QString noIndex = QStringLiteral("no search index");

    explicit NoteSearchIndex(QString path, QObject* parent = nullptr);
    ~NoteSearchIndex() override;

    // "<data folder>/search.sqlite".
    static QString pathIn(const QString& dataFolder);
    // The item of one note; every note gets one, eligible or not.
    static SearchItem item(const Note& note);
    // Those neither archived nor locked, in the given order.
    static QList<SearchItem> items(const QList<Note*>& notes);
    // Whether the note belongs in the index: neither archived nor locked.
    static bool eligible(const Note& note);
    // What a note's row is made from besides its blocks, whose every change moves `updated`: equal
    // stamps, equal rows. Never 0, which marks a row of unknown origin.
    static quint64 stamp(const Note& note);
    // The stamps of the notes the file holds; none when there is no file, it does not read, or it
    // is of another format (it is then made anew).
    static std::optional<UuidHash<quint64>> stamps(const QString& path);

    // A rebuild `rebuildDelay` ms after the last call; `notes` is asked then.
    void setNotes(std::function<QList<Note*>()> notes) { m_notes = std::move(notes); }
    void scheduleReindex() override;
    // Rebuilds at once from the notes `setNotes` gives.
    void reindexNow() override;
    // Takes the note out of the file before returning (after the writes under way); when that
    // cannot be done the index is removed and made again later.
    void withhold(const QUuid& note) override;
    // Brings the index up to date with these notes now; a waiting update is dropped.
    void reindex(const QList<Note*>& notes);
    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    bool waiting() const { return m_timer.isActive(); }
    // Waits for the rebuilds started so far, and merges away the words of rows taken out (tests,
    // quitting).
    void waitForWrites();
    // Whether the words of rows taken out still wait to be merged away.
    bool purgeWaiting() const { return m_purgeTimer.isActive(); }
    int rebuildsStarted() const { return m_started; }
    const QString& path() const { return m_path; }

    // Makes the index hold exactly these items; the error, empty on success. On failure no index is
    // left behind.
    static QString write(const QString& path, const QList<SearchItem>& items);

    // One note's row and its stamp.
    struct Entry {
        SearchItem item;
        quint64 stamp = 0;
    };
    // What a write changes: rows added or replaced, ids of rows that go, and whether the old file
    // is left out altogether (it is missing, does not read or is of another format).
    struct Change {
        QList<Entry> put;
        QStringList removed;
        bool fromScratch = false;
    };
    // Applies the change to the file: in place, or into a new file of the rows that stay when the
    // file cannot take it just now. The error, empty on success; on failure no index is left
    // behind. `oldUnread` tells whether it failed because the old file did not read (its rows must
    // then come from the notes); `wordsLeft` whether rows went in place, whose words wait for
    // `purge`.
    static QString apply(const QString& path, const Change& change, bool* oldUnread, bool* wordsLeft = nullptr);
    // Merges the file's word lists into one, which drops every word of the rows taken out. The
    // error, empty on success or when there is no file.
    static QString purge(const QString& path);
    // The full-text query: every word quoted, so nothing typed is read as query syntax; the last
    // word, still being typed, matches the start of a word.
    static QString matchExpression(const QStringList& words);
    // The words of a typed search, bounded.
    static QStringList words(const QString& text);
    // At most `maxQueryWords` non-empty words of `maxQueryLength` characters together.
    static QStringList bounded(const QStringList& words);
    // Up to `limit` items matching every word, best first; none when there are no words or no index
    // (`noIndex` as the error).
    static QList<SearchItem> search(const QString& path, const QStringList& words, int limit = 50,
                                    QString* error = nullptr);
    // The items of these ids, in the order asked; unknown ids are left out.
    static QList<SearchItem> lookUp(const QString& path, const QStringList& ids);

private:
    void written(bool ok);
    void purged(bool ok);
    // Makes the index anew from the notes when a write found the file unreadable.
    void remakeIfAsked();

    QString m_path;
    std::function<QList<Note*>()> m_notes;
    QTimer m_timer;
    // Started by each removal in place; merges the word lists once removals pause.
    QTimer m_purgeTimer;
    int m_purgeFailures = 0;
    QAtomicInt m_wordsLeft;
    QThreadPool m_writer;
    // The stamps the file will hold once the writes started so far are done; none when unknown
    // (before the first update, after a failure).
    std::optional<UuidHash<quint64>> m_indexed;
    // The notes of the last update, for a remake when no `setNotes` source is given.
    QList<Note*> m_lastNotes;
    QAtomicInt m_remake;
    int m_started = 0;
    int m_failures = 0;
};
