#include "Model/NoteFiles.h"

#include "AtomicFile.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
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

private:
    int m_fd;
};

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
    switch (AtomicFile::write(QDir(folder).filePath(name), content, AtomicFile::Mode::createNew, error)) {
    case AtomicFile::Result::written:
        return WriteResult::written;
    case AtomicFile::Result::nameTaken:
        return WriteResult::nameTaken;
    case AtomicFile::Result::failed:
        break;
    }
    return WriteResult::failed;
}

QList<ImportSource> gather(const QStringList& chosen, qsizetype limit, const QLocale& locale)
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
        QStringList found;
        while (it.hasNext() && files.size() + found.size() < limit) {
            const QString entry = it.next();
            if (importable.contains(it.fileInfo().suffix().toLower()))
                found.push_back(entry);
        }
        // A folder lists in no particular order; its files come in their names' order, as a file
        // manager shows them ("Note 2" before "Note 10").
        QCollator collator(locale);
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(found.begin(), found.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        for (const QString& entry : std::as_const(found))
            files.push_back(ImportSource{entry, root});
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
