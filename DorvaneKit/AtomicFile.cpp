#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

mode_t creationMode()
{
    // What any new file gets: read-write as the user's umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes everything or reports why not; a write that takes nothing counts as a full disk.
bool writeAll(int fd, const QByteArray& bytes, int* failure)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *failure = errno;
            return false;
        }
        if (n == 0) {
            *failure = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

QByteArray temporaryName(const QByteArray& name)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Hidden, within a name's 255 bytes, and never ending like the target (".json" readers skip it).
    QByteArray temp = '.' + name.left(200) + '.';
    for (int i = 0; i < 6; ++i)
        temp += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return temp;
}

// Where the file system has neither a no-replace rename nor hard links: the name is claimed
// exclusively and written in place; a failed write takes the file away again.
Result writeInPlace(int folder, const QByteArray& name, const QByteArray& bytes, mode_t mode, QString* error)
{
    Descriptor fd(::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (fd.get() < 0) {
        if (errno == EEXIST)
            return Result::nameTaken;
        *error = qt_error_string(errno);
        return Result::failed;
    }
    int failure = 0;
    if (!writeAll(fd.get(), bytes, &failure) || (::fsync(fd.get()) != 0 && (failure = errno))
        || (::close(fd.release()) != 0 && (failure = errno))) {
        *error = qt_error_string(failure);
        ::unlinkat(folder, name.constData(), 0);
        return Result::failed;
    }
    return Result::written;
}

} // namespace

Result write(const QString& path, const QByteArray& bytes, Mode mode, QString* error, bool ownerOnly)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty()) {
        *error = QStringLiteral("no file name");
        return Result::failed;
    }
    const Descriptor folder(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        *error = qt_error_string(errno);
        return Result::failed;
    }

    mode_t fileMode = ownerOnly ? mode_t(S_IRUSR | S_IWUSR) : creationMode();
    struct stat existing = {};
    if (mode == Mode::replace && ::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(existing.st_mode))
        // The owner can always read and write it back: a file of mode 000 replaced by another
        // would lose what was written at every later start.
        fileMode = (existing.st_mode & 07777) | S_IRUSR | S_IWUSR;

    QByteArray temp;
    Descriptor file;
    for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
        temp = temporaryName(name);
        file.reset(::openat(folder.get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (file.get() < 0 && errno != EEXIST) {
            *error = qt_error_string(errno);
            return Result::failed;
        }
    }
    if (file.get() < 0) {
        *error = QStringLiteral("no free temporary name");
        return Result::failed;
    }
    auto fail = [&](int failure) {
        *error = qt_error_string(failure);
        ::unlinkat(folder.get(), temp.constData(), 0);
        return Result::failed;
    };

    int failure = 0;
    if (!writeAll(file.get(), bytes, &failure))
        return fail(failure);
    struct stat written = {};
    if (::fstat(file.get(), &written) != 0)
        return fail(errno);
    if (written.st_size != bytes.size())
        return fail(ENOSPC);
    // Best effort: some mounts refuse modes they do not give, and 0600 is only stricter.
    (void)::fchmod(file.get(), fileMode);
    if (::fsync(file.get()) != 0)
        return fail(errno);
    if (::close(file.release()) != 0)
        return fail(errno);

    if (mode == Mode::replace) {
        if (::renameat(folder.get(), temp.constData(), folder.get(), name.constData()) != 0)
            return fail(errno);
    } else if (::renameat2(folder.get(), temp.constData(), folder.get(), name.constData(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) {
            ::unlinkat(folder.get(), temp.constData(), 0);
            return Result::nameTaken;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return fail(errno);
        // No no-replace rename here: a hard link refuses a taken name too.
        if (::linkat(folder.get(), temp.constData(), folder.get(), name.constData(), 0) == 0) {
            ::unlinkat(folder.get(), temp.constData(), 0);
        } else {
            const int linkFailure = errno;
            ::unlinkat(folder.get(), temp.constData(), 0);
            if (linkFailure == EEXIST)
                return Result::nameTaken;
            if (linkFailure != EPERM && linkFailure != ENOTSUP && linkFailure != EMLINK) {
                *error = qt_error_string(linkFailure);
                return Result::failed;
            }
            const Result result = writeInPlace(folder.get(), name, bytes, fileMode, error);
            if (result != Result::written)
                return result;
        }
    }
    // The new name reaches the disk only with its folder; file systems that cannot sync a folder say EINVAL.
    if (::fsync(folder.get()) != 0 && errno != EINVAL) {
        *error = qt_error_string(errno);
        return Result::failed;
    }
    return Result::written;
}

} // namespace AtomicFile
