#include "PrivateFiles.h"

#include "Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

// Clears the group's and others' bits of one entry that is not a link; true when it had any.
bool tightenOne(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return false;
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
        return false;
    if ((status.st_mode & 077) == 0)
        return false;
    return ::chmod(name.constData(), status.st_mode & 07700) == 0;
}

} // namespace

bool makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

void createFile(const QString& path)
{
    // O_EXCL: never opens (or truncates) whatever already has the name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

int tighten(const QStringList& paths)
{
    int changed = 0;
    for (const QString& path : paths) {
        changed += tightenOne(path);
        if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
            continue;
        QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            changed += tightenOne(entries.next());
    }
    return changed;
}

void tightenUserData(const QString& dataFolder, const QString& settingsFile)
{
    // The settings file alone: its folder may be shared with other programs.
    const int changed = tighten({dataFolder, settingsFile});
    if (changed > 0)
        qCInfo(logData, "data: %d files and folders were open to other users; now only this user's", changed);
}

} // namespace PrivateFiles
