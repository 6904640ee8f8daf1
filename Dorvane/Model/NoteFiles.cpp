#include "Model/NoteFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace NoteFiles {

namespace {

constexpr int maxCharacters = 120;
// Linux names hold 255 bytes; this leaves room for " 9999.md".
constexpr qsizetype maxNameBytes = 240;

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3; // a surrogate pair makes 4
    }
    return bytes;
}

QString errnoText(int error)
{
    return qt_error_string(error);
}

mode_t creationMode()
{
    // Like any new file: read-write as the user's umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray& content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Last resort where the file system has neither a no-replace rename nor hard links: the
// name is claimed exclusively and written in place; a failed write takes the file away again.
WriteResult writeInPlace(const QByteArray& target, const QByteArray& content, QString* error)
{
    FileDescriptor fd(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.get() < 0) {
        if (errno == EEXIST)
            return WriteResult::nameTaken;
        *error = errnoText(errno);
        return WriteResult::failed;
    }
    if (!writeAll(fd.get(), content) || ::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        *error = errnoText(errno);
        ::unlink(target.constData());
        return WriteResult::failed;
    }
    return WriteResult::written;
}

bool isInside(const QString& path, const QString& root)
{
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(prefix);
}

} // namespace

QString baseName(const QString& title)
{
    QString text = title.isEmpty() ? QStringLiteral("Untitled") : title;
    for (QChar& c : text) {
        if (c == u'/' || c == u':' || c == u'\\' || c.unicode() < 0x20)
            c = u'-';
    }
    text = text.trimmed();
    qsizetype dots = 0;
    while (dots < text.size() && text[dots] == u'.')
        ++dots;
    text.remove(0, dots);
    if (text.isEmpty())
        return QStringLiteral("Untitled");

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (int count = 0; count < maxCharacters; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        bytes += utf8Length(QStringView(text).mid(end, next - end));
        if (bytes > maxNameBytes)
            break;
        end = next;
    }
    // Only a single character of more than 240 bytes leaves nothing.
    return end == 0 ? QStringLiteral("Untitled") : text.left(end);
}

WriteResult writeNewFile(const QString& folder, const QString& name, const QByteArray& content, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QDir dir(folder);
    QTemporaryFile temp(dir.filePath(QStringLiteral(".export-XXXXXX")));
    if (!temp.open()) {
        *error = temp.errorString();
        return WriteResult::failed;
    }
    if (temp.write(content) != content.size() || !temp.flush() || ::fsync(temp.handle()) != 0) {
        *error = temp.error() != QFile::NoError ? temp.errorString() : errnoText(errno);
        return WriteResult::failed;
    }
    // Best effort: FAT sticks and some network shares refuse modes their mount does not give,
    // and the temporary file's own mode is only stricter.
    (void)::fchmod(temp.handle(), creationMode());
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray target = QFile::encodeName(dir.filePath(name));

    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        temp.setAutoRemove(false);
        return WriteResult::written;
    }
    if (errno == EEXIST)
        return WriteResult::nameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        *error = errnoText(errno);
        return WriteResult::failed;
    }
    // No no-replace rename here: a hard link also refuses a taken name; the temporary name goes with `temp`.
    if (::link(from.constData(), target.constData()) == 0)
        return WriteResult::written;
    if (errno == EEXIST)
        return WriteResult::nameTaken;
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) {
        *error = errnoText(errno);
        return WriteResult::failed;
    }
    return writeInPlace(target, content, error);
}

QList<ImportSource> gather(const QStringList& chosen, qsizetype limit)
{
    static const QStringList importable{
        QStringLiteral("md"), QStringLiteral("txt"), QStringLiteral("html"), QStringLiteral("htm")};
    QList<ImportSource> files;
    for (const QString& path : chosen) {
        if (files.size() >= limit)
            break;
        const QFileInfo info(path);
        if (!info.isDir() || !info.isReadable()) {
            // A folder that cannot be listed is tried as a file, and counts as skipped.
            files.push_back(ImportSource{path, std::nullopt});
            continue;
        }
        const QString root = info.canonicalFilePath();
        // Sockets, pipes and dangling links are listed too, so that refusing them counts them as skipped.
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext() && files.size() < limit) {
            const QString entry = it.next();
            if (importable.contains(it.fileInfo().suffix().toLower()))
                files.push_back(ImportSource{entry, root});
        }
    }
    return files;
}

std::optional<QString> readText(const ImportSource& source, qint64 maxBytes)
{
    QByteArray path = QFile::encodeName(source.path);
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK; // a pipe must not block the open
    if (source.root) {
        const QFileInfo info(source.path);
        if (info.isSymLink()) {
            const QString target = info.canonicalFilePath(); // empty when the link dangles
            if (target.isEmpty() || !isInside(target, *source.root))
                return std::nullopt;
            path = QFile::encodeName(target);
        }
        flags |= O_NOFOLLOW;
    }
    FileDescriptor fd(::open(path.constData(), flags));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
        return std::nullopt;

    // Read one byte past the limit, so a file that grew meanwhile is still caught.
    QByteArray data(qsizetype(std::min<qint64>(status.st_size, maxBytes)) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (true) {
        if (total == data.size()) {
            if (total > maxBytes)
                return std::nullopt;
            data.resize(std::min<qsizetype>(qsizetype(maxBytes) + 1, total * 2 + 4096));
        }
        const ssize_t n = ::read(fd.get(), data.data() + total, size_t(data.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return std::nullopt;
    data.truncate(total);
    return decode(data);
}

std::optional<QString> decode(const QByteArray& data)
{
    if (const auto marked = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*marked, QStringDecoder::Flag::Stateless);
        QString text = decoder(data);
        if (!decoder.hasError())
            return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    // Nearly any even run of bytes decodes as UTF-16, so a Latin-1 file would come out as
    // CJK text; UTF-16 without a mark shows itself by the zero high bytes of its ASCII
    // (spaces, line breaks), which text in a single-byte encoding never has.
    if (data.size() % 2 == 0) {
        qsizetype evenZeros = 0;
        qsizetype oddZeros = 0;
        for (qsizetype i = 0; i < data.size(); ++i) {
            if (data[i] == '\0')
                ++(i % 2 == 0 ? evenZeros : oddZeros);
        }
        if (evenZeros + oddZeros > 0) {
            QStringDecoder utf16(oddZeros >= evenZeros ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                QStringDecoder::Flag::Stateless);
            text = utf16(data);
            if (!utf16.hasError())
                return text;
        }
    }
    return QString::fromLatin1(data);
}

bool isHtml(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"html" || suffix == u"htm";
}

} // namespace NoteFiles
