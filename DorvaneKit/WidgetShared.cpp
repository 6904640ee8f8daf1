#include "WidgetShared.h"

#include "AtomicFile.h"
#include "Identifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString WidgetAction::raw(Kind kind)
{
    switch (kind) {
    case Kind::setToday:
        return QStringLiteral("setToday");
    }
    return {};
}

std::optional<WidgetAction::Kind> WidgetAction::fromRaw(const QString& raw)
{
    if (raw == u"setToday")
        return Kind::setToday;
    return std::nullopt;
}

std::optional<QJsonObject> WidgetAction::toJson() const
{
    const std::optional<QString> madeText = ContainerJson::dateText(made);
    if (!madeText)
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("kind"), raw(kind)},
        {QStringLiteral("id"), ContainerJson::uuidText(id)},
        {QStringLiteral("done"), done},
        {QStringLiteral("made"), *madeText},
    };
}

std::optional<WidgetAction> WidgetAction::fromJson(const QJsonObject& object)
{
    const std::optional<QString> kindText = ContainerJson::readString(object.value(QLatin1StringView("kind")));
    const std::optional<Kind> kind = kindText ? fromRaw(*kindText) : std::nullopt;
    const std::optional<QUuid> id = ContainerJson::readUuid(object.value(QLatin1StringView("id")));
    const std::optional<bool> done = ContainerJson::readBool(object.value(QLatin1StringView("done")));
    const std::optional<QDateTime> made = ContainerJson::readDate(object.value(QLatin1StringView("made")));
    if (!kind || !id || !done || !made)
        return std::nullopt;
    return WidgetAction{*kind, *id, *done, *made};
}

namespace WidgetShared {

namespace {

// A real folder (not a link to one) that belongs to the user.
bool isOwnFolder(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid();
}

// A folder of the user's own, closed to everyone else; made (mode 0700) when missing. The
// folders it makes on the way, and `ownFolders`, must be the user's own real folders too:
// through a link the app would close and fill someone else's folder.
bool ensurePrivateFolder(const QString& path, const QStringList& ownFolders = {})
{
    QStringList made;
    for (QString missing = path; !QFileInfo::exists(missing) && !QFileInfo(missing).isSymLink();) {
        made.prepend(missing);
        const QString parent = QFileInfo(missing).absolutePath();
        if (parent == missing)
            break;
        missing = parent;
    }
    for (const QString& folder : std::as_const(made)) {
        if (::mkdir(QFile::encodeName(folder).constData(), folder == path ? 0700 : 0777) != 0 && errno != EEXIST)
            return false;
    }
    for (const QString& folder : made + ownFolders) {
        if (!isOwnFolder(folder))
            return false;
    }
    // Tightened through a descriptor of the folder itself, so a link swapped in meanwhile is not followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    const bool own = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && ((status.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return own;
}

// The mailbox folder when it exists as a real folder; a link could lead reads and deletions
// anywhere.
std::optional<QString> mailbox(const QString& folder)
{
    const QString path = folder + u'/' + actionsDir;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return std::nullopt;
    return path;
}

struct FileContents {
    QByteArray bytes;
    timespec modified{};
};

// Opens without following links and without blocking on a FIFO, then insists on a regular
// file; the size is checked on the open file, so a swapped-in file cannot slip past.
std::optional<FileContents> readRegularFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxFileSize) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    FileContents contents{file.read(maxFileSize + 1), status.st_mtim};
    if (file.error() != QFileDevice::NoError || contents.bytes.size() > maxFileSize)
        return std::nullopt;
    return contents;
}

// Paths of drained files that could not be removed; their actions were already returned once.
QMutex appliedMutex;
QSet<QString>& appliedPaths()
{
    static QSet<QString> paths;
    return paths;
}

bool wasApplied(const QString& path)
{
    const QMutexLocker lock(&appliedMutex);
    return appliedPaths().contains(path);
}

void rememberApplied(const QString& path)
{
    const QMutexLocker lock(&appliedMutex);
    appliedPaths().insert(path);
}

bool removeFile(const QString& path)
{
    return QFile::remove(path);
}

} // namespace

std::optional<QString> container()
{
    QString path = qEnvironmentVariable(containerVariable);
    QStringList ownFolders;
    if (path.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (data.isEmpty())
            return std::nullopt;
        path = data + QLatin1StringView("/dorvane/group");
        // The app's own folder, which holds the container.
        ownFolders.append(QDir::cleanPath(QDir(data).absolutePath() + QLatin1StringView("/dorvane")));
    }
    path = QDir::cleanPath(QDir(path).absolutePath());
    if (!ensurePrivateFolder(path, ownFolders))
        return std::nullopt;
    return path;
}

std::optional<QByteArray> readFile(const QString& name, const std::optional<QString>& folder)
{
    if (!folder)
        return std::nullopt;
    std::optional<FileContents> contents = readRegularFile(*folder + u'/' + name);
    if (!contents)
        return std::nullopt;
    return std::move(contents->bytes);
}

bool writeFile(const QByteArray& bytes, const QString& name, const std::optional<QString>& folder)
{
    if (!folder)
        return false;
    const QString path = *folder + u'/' + name;
    // Only a plain file is ever replaced: a link there is someone else's doing.
    const QFileInfo target(path);
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        return false;
    // The temporary file's name never ends in ".json", so the mailbox never reads one half-written.
    // The container is the user's alone, and so is each file made in it.
    return AtomicFile::replacePrivate(path, bytes);
}

bool enqueue(const WidgetAction& action, const std::optional<QString>& folder)
{
    if (!folder)
        return false;
    const QString box = *folder + u'/' + actionsDir;
    if (!ensurePrivateFolder(*folder) || !ensurePrivateFolder(box))
        return false;
    const QString name = ContainerJson::uuidText(newIdentifier()) + QLatin1StringView(".json");
    return write(action, name, std::optional<QString>(box));
}

MailboxScan scanMailbox(const std::optional<QString>& folder)
{
    if (!folder)
        return {};
    const std::optional<QString> box = mailbox(*folder);
    if (!box)
        return {};

    struct Found {
        Pending pending;
        timespec modified;
        QString name;
    };
    QList<Found> found;
    MailboxScan scan;
    const QStringList names = QDir(*box).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        // Exactly ".json", case-sensitive; a bare ".json" has no name before the extension.
        if (name.size() <= 5 || !name.endsWith(QLatin1StringView(".json")))
            continue;
        const QString path = *box + u'/' + name;
        if (wasApplied(path))
            continue;
        const std::optional<FileContents> contents = readRegularFile(path);
        if (!contents) {
            // Unreadable now is no proof of a bad file; a regular file too large always is.
            struct stat status = {};
            if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
                && status.st_size > maxFileSize)
                scan.undecodable.append(path);
            continue;
        }
        const std::optional<QJsonObject> object = ContainerJson::decode(contents->bytes);
        const std::optional<WidgetAction> action = object ? WidgetAction::fromJson(*object) : std::nullopt;
        if (!action) {
            scan.undecodable.append(path);
            continue;
        }
        found.append({{path, *action}, contents->modified, name});
    }

    // Dates are whole seconds, so a tick and an untick in one second tie on `made`; the
    // file times keep them in the order they were written.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const qint64 aMade = a.pending.action.made.toMSecsSinceEpoch();
        const qint64 bMade = b.pending.action.made.toMSecsSinceEpoch();
        return std::tie(aMade, a.modified.tv_sec, a.modified.tv_nsec, a.name)
            < std::tie(bMade, b.modified.tv_sec, b.modified.tv_nsec, b.name);
    });
    scan.pending.reserve(found.size());
    for (Found& entry : found)
        scan.pending.append(std::move(entry.pending));
    scan.undecodable.sort();
    return scan;
}

QList<Pending> pending(const std::optional<QString>& folder)
{
    return scanMailbox(folder).pending;
}

void removeTaken(const QList<Pending>& taken)
{
    removeTaken(taken, removeFile);
}

void removeTaken(const QList<Pending>& taken, const FileRemover& remove)
{
    for (const Pending& entry : taken) {
        if (!remove(entry.url))
            rememberApplied(entry.url);
    }
}

QList<WidgetAction> drain(const std::optional<QString>& folder)
{
    return drain(folder, removeFile);
}

QList<WidgetAction> drain(const std::optional<QString>& folder, const FileRemover& remove)
{
    const QList<Pending> taken = pending(folder);
    removeTaken(taken, remove);
    QList<WidgetAction> actions;
    actions.reserve(taken.size());
    for (const Pending& entry : taken)
        actions.append(entry.action);
    return actions;
}

} // namespace WidgetShared
