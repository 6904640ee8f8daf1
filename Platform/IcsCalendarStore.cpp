/*
 * Answers event queries from a folder of calendar files, keeping the parsed files in a cache. A
 * query passes status() first; then readEvents() lists the folder under m_lock, and calendarAt()
 * parses a file again when its stamp has changed. After startObserving(), watcher events restart a
 * short timer, whose timeout renews the watches and emits changed(). Consent is read on the
 * calling thread while the file work may run on another, which is why the addresses and the cache
 * are touched with the lock held.
 */
#include "IcsCalendarStore.h"

#include "Log.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IcsCalendarStore::IcsCalendarStore(Consent consent, QString folder, QObject* parent)
    : CalendarStore(parent)
    , m_consent(std::move(consent))
    , m_folder(std::move(folder))
{
    // An editor's save is several file events; the calendars are read again once they settle.
    m_settle.setSingleShot(true);
    // Each event restarts the timer: events at 0, 100 and 200 ms give one changed() at about 350
    // ms.
    m_settle.setInterval(150);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        // A file replaced by a rename drops out of the watcher, so the watches are renewed before
        // listeners read; a write that follows their read is then noticed.
        watchFiles();
        Q_EMIT changed();
    });
}

IcsCalendarStore::~IcsCalendarStore() = default;

QString IcsCalendarStore::defaultFolder()
{
    // A variable that is set but empty counts as unset.
    const QString own = qEnvironmentVariable(folderVariable);
    if (!own.isEmpty())
        return own;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dorvane/calendars");
}

// Lower-casing comes before the prefix test, so " MAILTO:Ann " turns into "mailto:ann" and then
// "ann"; a bare "mailto:" leaves nothing and is dropped. Cached calendars stay valid, because the
// addresses are handed over with each query.
void IcsCalendarStore::setOwnAddresses(const QStringList& addresses)
{
    const QMutexLocker locked(&m_lock);
    m_ownAddresses.clear();
    for (QString address : addresses) {
        address = address.trimmed().toLower();
        if (address.startsWith(QLatin1String("mailto:")))
            address = address.mid(7);
        if (!address.isEmpty())
            m_ownAddresses << address;
    }
}

// Without a read function the user counts as not asked. A folder that does not exist still gives
// full access; a query then finds no files.
CalendarStore::Status IcsCalendarStore::status() const
{
    const std::optional<bool> answer = m_consent.read ? m_consent.read() : std::nullopt;
    if (!answer)
        return Status::notDetermined;
    if (!*answer)
        return Status::denied;
    const QFileInfo info(m_folder);
    // Listing a folder takes read permission and opening the files in it takes execute permission,
    // so both are tested.
    if (info.exists() && (!info.isDir() || !info.isReadable() || !info.isExecutable()))
        return Status::restricted;
    return Status::fullAccess;
}

void IcsCalendarStore::requestFullAccess(std::function<void(bool, std::optional<QString>)> answer)
{
    if (!m_consent.ask) {
        answer(false, QStringLiteral("nobody can be asked"));
        return;
    }
    // The answer is written before the caller hears it. The lambda holds a plain `this`, so the
    // store must outlive the open question.
    m_consent.ask([this, answer = std::move(answer)](bool granted) {
        if (m_consent.write)
            m_consent.write(granted);
        answer(granted, std::nullopt);
    });
}

// `why` must be empty on entry, since after the read loop an empty text is what marks success.
std::optional<QByteArray> IcsCalendarStore::readFile(const QString& path, qint64 maxSize, QString* why)
{
    // Non-blocking, so a pipe named like a calendar cannot stall the app; only regular files count.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    std::optional<QByteArray> bytes;
    // The checks go through the open descriptor, so they concern the very file that is read, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        *why = QString::fromLocal8Bit(strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        *why = QStringLiteral("not a regular file");
    } else if (info.st_size > maxSize) {
        *why = QStringLiteral("larger than %1 bytes").arg(maxSize);
    } else {
        // Read at most one byte past the limit: the size may have grown since fstat.
        QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
        // The spare byte lets the end show without growing the buffer: a 100-byte file gets 101
        // bytes, the first read can return 100 and the next returns 0.
        qsizetype used = 0;
        while (true) {
            if (used == data.size()) {
                if (used > maxSize)
                    break;
                // Capped at maxSize + 1, the buffer still gains at least one byte here, so read()
                // is not handed a zero length that would look like the end of the file.
                data.resize(std::min<qsizetype>(data.size() * 2, maxSize + 1));
            }
            const ssize_t got = ::read(fd, data.data() + used, size_t(data.size() - used));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got < 0)
                    *why = QString::fromLocal8Bit(strerror(errno));
                break;
            }
            used += got;
        }
        if (used > maxSize)
            *why = QStringLiteral("larger than %1 bytes").arg(maxSize);
        else if (why->isEmpty())
            bytes = data.left(used);
    }
    ::close(fd);
    return bytes;
}

// The caller must hold m_lock and be done with the returned reference before the next call, as
// adding an entry to m_files can move the others.
const std::optional<IcsCalendar>& IcsCalendarStore::calendarAt(const QString& path)
{
    struct stat info {};
    QByteArray stamp;
    // The stamp is taken before the content is read. If the file changes in between, the older
    // stamp is kept and the next query reads the file again. The mode is part of it because a
    // change of permissions leaves the modification time alone.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        stamp = QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':'
            + QByteArray::number(qlonglong(info.st_size)) + ':' + QByteArray::number(qlonglong(info.st_mtim.tv_sec))
            + '.' + QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + ':' + QByteArray::number(uint(info.st_mode));
    } else {
        stamp = QByteArrayLiteral("unreadable"); // a dangling link: logged once, until it points somewhere
    }
    Cached& cached = m_files[path];
    // A new entry has an empty stamp, which equals none of those built above, so it goes on to be
    // read.
    if (cached.stamp == stamp)
        return cached.calendar;
    // Stored before reading, so a failure is remembered too: an unchanged bad file returns early
    // above, without another read or log line.
    cached.stamp = stamp;
    cached.calendar.reset();
    const QString name = QFileInfo(path).fileName();
    QString why;
    const std::optional<QByteArray> bytes = readFile(path, maxFileSize, &why);
    if (!bytes) {
        qCWarning(logData, "calendar %s skipped: %s", qUtf8Printable(name), qUtf8Printable(why));
        return cached.calendar;
    }
    cached.calendar = IcsCalendar::parse(*bytes, name);
    if (!cached.calendar)
        qCWarning(logData, "calendar %s skipped: not an iCalendar file", qUtf8Printable(name));
    return cached.calendar;
}

QList<CalendarStore::Event> IcsCalendarStore::events(const QDateTime& from, const QDateTime& to, const QTimeZone& zone)
{
    if (status() != Status::fullAccess)
        return {};
    return readEvents(from, to, zone);
}

// The task holds a plain `this`, so the store must outlive it. It calls readEvents() rather than
// events(), which would read the consent again on the thread that runs it.
std::function<QList<CalendarStore::Event>()> IcsCalendarStore::eventsTask(const QDateTime& from, const QDateTime& to,
                                                                           const QTimeZone& zone)
{
    // The consent is the app's settings, which belong to this thread: it is asked here.
    if (status() != Status::fullAccess)
        return [] { return QList<Event>(); };
    return [this, from, to, zone] { return readEvents(from, to, zone); };
}

QList<CalendarStore::Event> IcsCalendarStore::readEvents(const QDateTime& from, const QDateTime& to, const QTimeZone& zone)
{
    const QMutexLocker locked(&m_lock);
    QList<Event> found;
    // QDir::System also lists pipes, sockets and dangling links, so these reach calendarAt() and
    // are logged as skipped. Sorting by name keeps the order of events the same between queries.
    const QFileInfoList files = QDir(m_folder).entryInfoList({QStringLiteral("*.ics")},
                                                             QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    QSet<QString> present;
    for (const QFileInfo& file : files) {
        const QString path = file.filePath();
        present.insert(path);
        if (const std::optional<IcsCalendar>& calendar = calendarAt(path))
            found += calendar->events(from, to, zone, m_ownAddresses);
    }
    // Files that went away are forgotten.
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = m_files.erase(it);
    }
    return found;
}

void IcsCalendarStore::startObserving()
{
    if (m_watcher)
        return;
    // The folder is made (private to the user) so that there is somewhere to put calendars.
    if (!QFileInfo::exists(m_folder) && QDir().mkpath(m_folder))
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    watchFiles();
}

void IcsCalendarStore::watchFiles()
{
    if (!m_watcher)
        return;
    // The folder tells of files added, removed or renamed over; each file of writes in place.
    QStringList wanted{m_folder};
    for (const QFileInfo& file : QDir(m_folder).entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name))
        wanted << file.filePath();
    // A snapshot from before any change, so both passes below compare the same two lists and paths
    // that stay wanted keep their watch.
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    QStringList gone;
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList fresh;
    for (const QString& path : std::as_const(wanted)) {
        if (!watched.contains(path) && QFileInfo::exists(path))
            fresh << path;
    }
    if (!fresh.isEmpty())
        m_watcher->addPaths(fresh);
}
