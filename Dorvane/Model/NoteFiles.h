#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The file system side of exporting and importing notes.
namespace NoteFiles {

// A title made safe as a file name without its extension: no slashes, colons, backslashes or
// control characters, no leading dots, at most 120 characters and 240 UTF-8 bytes (cut at a
// character boundary), "Untitled" when nothing is left.
QString baseName(const QString& title);

enum class WriteResult {
    written,
    nameTaken, // something already has that name; nothing was written
    failed,
};

// Writes a new file atomically and never replaces one: the content goes to a temporary file
// in the folder, which is then moved to the name only if the name is still free.
WriteResult writeNewFile(const QString& folder, const QString& name, const QByteArray& content, QString* error);

// One file to import; `root` is the canonical path of the chosen folder it was found in.
struct ImportSource {
    QString path;
    std::optional<QString> root;

    bool operator==(const ImportSource&) const = default;
};

// The chosen files as they are, and every Markdown, text and HTML file in the chosen folders
// and their subfolders (hidden ones too, links to folders not followed), at most `limit`. A
// folder's files come in their names' order in `locale`, numbers by value.
QList<ImportSource> gather(const QStringList& chosen, qsizetype limit, const QLocale& locale = QLocale());

// The text of a regular file of at most `maxBytes` bytes; none for anything else: another kind
// of file, a link that leads out of the chosen folder, a larger or unreadable file.
std::optional<QString> readText(const ImportSource& source, qint64 maxBytes);

// A byte order mark's encoding, else UTF-8, else UTF-16 (only where zero bytes show it), else Latin-1.
std::optional<QString> decode(const QByteArray& data);

bool isHtml(const QString& path);

} // namespace NoteFiles
