/*
 * Writes notes out as Markdown files and reads Markdown, text and HTML files back in as notes.
 * Export leaves out locked notes, renders the others and has writeExport find a free name for
 * each, with one set of used names shared by the whole run. Import reads and parses every file
 * before it touches the store, then inserts all the notes in one undo step. Both end in a toast
 * with the counts.
 */
#include "Model/AppModel.h"

#include "Log.h"
#include "Markdown.h"
#include "Model/FileChooserService.h"
#include "Model/HtmlToMarkdown.h"
#include "Model/NoteBody.h"
#include "Model/NoteFiles.h"
#include "Model/NoteLockService.h"
#include "Regex.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"

#include <QDir>
#include <QFileInfo>

namespace {

// This limit is handed to gather for the import as a whole, while the byte limit below goes to
// readText for each file.
constexpr qsizetype maxImportFiles = 5000;
constexpr qint64 maxImportBytes = 5'000'000;
// Another name is tried when the chosen one is taken between choosing and writing.
constexpr int maxNameAttempts = 100;

const QString separator = QStringLiteral(" · ");

// Writes one note's file under a free name; false with `error` set when it could not be written.
bool writeExport(const QString& folder, const QString& title, const QByteArray& content, QSet<QString>& used,
    QString& error)
{
    // markdownFileName records each name it hands out, so after nameTaken the next round gets a
    // different name instead of the same one again. A real write failure ends the loop at once, as
    // another name would not help.
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        const QString name = AppModel::markdownFileName(title, used, folder);
        switch (NoteFiles::writeNewFile(folder, name, content, &error)) {
        case NoteFiles::WriteResult::written:
            return true;
        case NoteFiles::WriteResult::failed:
            return false;
        case NoteFiles::WriteResult::nameTaken:
            break;
        }
    }
    error = QStringLiteral("no free file name for “%1”").arg(title);
    return false;
}

// Some exporters put a page's identifier behind its name.
QString withoutExportIdentifier(const QString& title)
{
    // Just a tail of whitespace and exactly 32 lowercase hex digits at the very end is cut; a
    // title such as Budget 2024 stays whole.
    return cachedRegex(QStringLiteral("\\s[0-9a-f]{32}$")).replaceAll(title, QString());
}

} // namespace

bool AppModel::isNoteLocked(const Note& note) const
{
    // Without a lock service nothing can be unlocked, so a locked note then stays locked.
    return note.locked() && !(m_noteLock && m_noteLock->isUnlocked(note.uuid()));
}

QString AppModel::markdownFileName(const QString& title, QSet<QString>& used, const QString& folder)
{
    const QString base = NoteFiles::baseName(title);
    const QDir dir(folder);
    // Names from this run are compared in lower case, so Plan.md and plan.md count as the same
    // name and can't collide on a file system that ignores case. The disk is checked as well, for
    // files that were there before the run.
    const auto taken = [&](const QString& name) {
        if (used.contains(name.toLower()))
            return true;
        const QFileInfo existing(dir.filePath(name));
        return existing.exists() || existing.isSymLink(); // a dangling link holds its name too
    };
    QString candidate = base + QStringLiteral(".md");
    // Numbering starts at 2: with Plan.md and Plan 2.md taken, the result is Plan 3.md.
    for (int n = 2; taken(candidate); ++n)
        candidate = QStringLiteral("%1 %2.md").arg(base, QString::number(n));
    used.insert(candidate.toLower());
    return candidate;
}

void AppModel::exportNotesAsMarkdown(const std::optional<QList<Note*>>& notes)
{
    // No list means all notes, whereas an empty list exports none.
    const QList<Note*> chosen = notes.value_or(m_notes);
    if (!m_fileChooser)
        return;
    const std::optional<QString> folder = m_fileChooser->chooseFolder(
        QStringLiteral("Export"), QStringLiteral("Choose a folder for your notes as Markdown files"));
    if (!folder || folder->isEmpty())
        return;

    const auto lockedSkipped = std::count_if(chosen.begin(), chosen.end(), [&](Note* n) { return isNoteLocked(*n); });
    QSet<QString> used;
    int exported = 0;
    int failed = 0;
    for (Note* note : chosen) {
        if (isNoteLocked(*note))
            continue;
        const QByteArray content = Markdown::render(note->title(), note->blocks()).toUtf8();
        QString error;
        // A note that can't be written is counted and logged, and the loop goes on with the
        // others.
        if (writeExport(*folder, note->title(), content, used, error)) {
            ++exported;
        } else {
            ++failed;
            qCWarning(logApp, "export: %s", qUtf8Printable(error));
        }
    }

    // The folder is named only when nothing failed. cleanPath drops a trailing slash first, so
    // dirName has a last component to return: a folder ending in /Notes/ shows as Notes.
    QString text = failed > 0
        ? QStringLiteral("Exported %1 notes").arg(exported) + separator + QStringLiteral("%1 couldn’t be written").arg(failed)
        : QStringLiteral("Exported %1 notes to %2").arg(exported).arg(QDir(QDir::cleanPath(*folder)).dirName());
    if (lockedSkipped > 0)
        text += separator + QStringLiteral("%1 locked skipped").arg(lockedSkipped);
    showToast(text);
}

void AppModel::importNotes()
{
    if (!m_fileChooser)
        return;
    const std::optional<QStringList> chosen = m_fileChooser->chooseFilesAndFolders(
        QStringLiteral("Choose Markdown, text or HTML files, or a folder"),
        {QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("html"), QStringLiteral("htm")});
    if (!chosen)
        return;

    // Everything is read and parsed first, so the store takes one batch in one undo step.
    QList<Markdown::Document> pending;
    int skipped = 0;
    for (const NoteFiles::ImportSource& file : NoteFiles::gather(*chosen, maxImportFiles, calendar().locale())) {
        // No text means the file could not be taken; it is counted for the toast and the import
        // carries on.
        std::optional<QString> text = NoteFiles::readText(file, maxImportBytes);
        if (!text) {
            ++skipped;
            continue;
        }
        if (NoteFiles::isHtml(file.path))
            text = htmlToMarkdown(*text);
        Markdown::Document document = Markdown::parse(*text);
        // The file name steps in for a missing title and loses only its last extension: trip.v2.md
        // becomes trip.v2.
        if (document.title.isEmpty() || document.title == u"Untitled")
            document.title = QFileInfo(file.path).completeBaseName();
        // Runs after the fallback, so an identifier is removed from file names as well as from
        // titles found in the text.
        document.title = withoutExportIdentifier(document.title);
        pending.push_back(std::move(document));
    }

    ModelContext& ctx = context();
    const QDateTime now = Clock::now();
    const quint64 step = undoStep(QStringLiteral("Import"), [&] {
        // The list shows the newest first: each note is a millisecond older than the one before,
        // so the notes list in the files' order.
        qint64 older = 0;
        // With three files the notes are stamped now, now - 1 ms and now - 2 ms.
        for (const Markdown::Document& document : std::as_const(pending)) {
            Note* note = ctx.insert(std::make_unique<Note>(document.title, QStringLiteral("Inbox"),
                document.blocks.isEmpty() ? emptyNoteBody() : document.blocks));
            note->setUpdated(now.addMSecs(-older));
            note->setCreated(now.addMSecs(-older));
            ++older;
        }
    });
    deskChanged();
    QString text = QStringLiteral("Imported %1 notes").arg(pending.size());
    if (skipped > 0)
        text += separator + QStringLiteral("skipped %1").arg(skipped);
    showToast(text, QStringLiteral("Undo"), undoStepAction(step));
}
