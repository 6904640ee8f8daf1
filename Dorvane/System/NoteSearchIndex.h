#pragma once

#include "Model/ModelServices.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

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
// index is always rebuilt whole: at launch, and a while after the last structural change. Rebuilds
// run one after another on one worker thread, each into a new file that then replaces the old one.
// A rebuild that fails removes the index (it may still hold notes since locked) and is tried again
// a few times.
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

    // A rebuild `rebuildDelay` ms after the last call; `notes` is asked then.
    void setNotes(std::function<QList<Note*>()> notes) { m_notes = std::move(notes); }
    void scheduleReindex() override;
    // Rebuilds at once from the notes `setNotes` gives.
    void reindexNow() override;
    // Rebuilds now from these notes; a waiting rebuild is dropped.
    void reindex(const QList<Note*>& notes);
    void setDelay(int milliseconds) { m_timer.setInterval(milliseconds); }
    bool waiting() const { return m_timer.isActive(); }
    // Waits for the rebuilds started so far (tests, quitting).
    void waitForWrites();
    int rebuildsStarted() const { return m_started; }
    const QString& path() const { return m_path; }

    // Makes the index hold exactly these items; the error, empty on success. On failure no index is
    // left behind.
    static QString write(const QString& path, const QList<SearchItem>& items);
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

    QString m_path;
    std::function<QList<Note*>()> m_notes;
    QTimer m_timer;
    QThreadPool m_writer;
    int m_started = 0;
    int m_failures = 0;
};
