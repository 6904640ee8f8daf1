#pragma once

#include "CalendarStore.h"
#include "IcsCalendar.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QTimer>

class QFileSystemWatcher;

// The user's calendars as iCalendar files, one calendar per "*.ics" file in one folder
// ($DORVANE_CALENDARS_DIR, else "dorvane/calendars" in the user's data folder). Whether the app
// may read them is the app's own question, asked once and remembered by the caller's functions.
// A file that is not a regular file, is larger than maxFileSize or holds no calendar is skipped,
// with one log line per version of the file.
class IcsCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;
    static constexpr char folderVariable[] = "DORVANE_CALENDARS_DIR";

    struct Consent {
        // The user's earlier answer; none before they were asked.
        std::function<std::optional<bool>()> read;
        std::function<void(bool)> write;
        // Puts the question; calls back once with the answer. Absent where nobody can be asked.
        std::function<void(std::function<void(bool)>)> ask;
    };

    explicit IcsCalendarStore(Consent consent, QString folder = defaultFolder(), QObject* parent = nullptr);
    ~IcsCalendarStore() override;

    static QString defaultFolder();
    const QString& folder() const { return m_folder; }
    // The user's own addresses, for declined invitations; any letter case, "mailto:" optional.
    void setOwnAddresses(const QStringList& addresses);

    Status status() const override;
    void requestFullAccess(std::function<void(bool, std::optional<QString>)> answer) override;
    QList<Event> events(const QDateTime& from, const QDateTime& to, const QTimeZone& zone) override;
    // Safe beside calls on this thread: the files and their parsed calendars are kept under a lock.
    std::function<QList<Event>()> eventsTask(const QDateTime& from, const QDateTime& to, const QTimeZone& zone) override;
    void startObserving() override;

    // The bytes of a calendar file, or why it is skipped. Never blocks on a pipe or device.
    static std::optional<QByteArray> readFile(const QString& path, qint64 maxSize, QString* why);

private:
    struct Cached {
        QByteArray stamp; // device, inode, size and modification time
        std::optional<IcsCalendar> calendar;
    };
    const std::optional<IcsCalendar>& calendarAt(const QString& path);
    QList<Event> readEvents(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);
    void watchFiles();

    Consent m_consent;
    QString m_folder;
    QMutex m_lock; // over the addresses and the files
    QStringList m_ownAddresses;
    QHash<QString, Cached> m_files;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_settle;
};
