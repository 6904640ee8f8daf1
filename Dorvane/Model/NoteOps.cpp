/*
 * Carries out what the user does with notes: opening, editing, deleting, searching, exporting and
 * importing them, and following the links between them. A content edit first keeps a version of
 * the old blocks, then writes the new ones in a named undo step. Bookkeeping such as opened dates
 * and version upkeep runs outside undo. The desk revision ties edits to the link index, which is
 * rebuilt once its revision no longer matches. A deletion only records the note's id for cleanup;
 * its versions stay until a purge, so undo brings the note back with its history.
 */
#include "Model/NoteOps.h"

#include "Log.h"
#include "Markdown.h"
#include "Model/AppModel.h"
#include "Model/FileChooserService.h"
#include "Model/HtmlToMarkdown.h"
#include "Model/NoteBody.h"
#include "Model/NoteFiles.h"
#include "Model/NoteLockService.h"
#include "Model/NotesWindowService.h"
#include "Regex.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/NoteVersion.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

NoteOps::NoteOps(AppModel& model) : m_model(model) {}

// A note made without a folder lands in the one the notes window is filtered to; with no window or
// no filter it goes to the Inbox.
QString NoteOps::defaultFolder() const
{
    if (m_notesWindow) {
        if (std::optional<QString> folder = m_notesWindow->folderFilter())
            return *folder;
    }
    return QStringLiteral("Inbox");
}

// The selection changes and the window comes up even when the id is empty or names no note. The
// dates are written outside undo, so merely looking at a note leaves no step to undo.
void NoteOps::showNote(const std::optional<QUuid>& id)
{
    m_model.setSelectedNote(id);
    if (Note* shown = m_model.note(id)) {
        m_model.withoutUndo([&] {
            const QDateTime now = Clock::now();
            shown->setOpened(now);
            // Seen again: a "Later" date that has come no longer brings it back.
            if (shown->resurfaceAt() && *shown->resurfaceAt() <= now)
                shown->setResurfaceAt(std::nullopt);
        });
    }
    if (m_notesWindow)
        m_notesWindow->show();
}

void NoteOps::setBlocks(Note& note, const QList<BlockData>& blocks, const QString& actionName)
{
    // A deleted note would take the edit into an undo step nobody can see.
    if (note.isDeleted())
        return;
    // Must run before the blocks are replaced: the version is built from the note as it stands,
    // and the length comparison needs the old blocks.
    snapshotVersion(note, blocks);
    m_model.withUndoGroup(actionName, [&] { note.setBlocks(blocks); });
    m_model.bumpDeskRevision();
    m_model.scheduleSave();
}

Note* NoteOps::newNote(const QString& title, const std::optional<QString>& folder, const QList<BlockData>& blocks,
    bool open)
{
    const QString space = folder.value_or(defaultFolder());
    const QList<BlockData> body = blocks.isEmpty() ? emptyNoteBody() : blocks;
    // Filled inside the undo group, which therefore has to run its function before it returns; the
    // lines below use the pointer at once.
    Note* created = nullptr;
    m_model.withUndoGroup(QStringLiteral("New Note"),
        [&] { created = m_model.context().insert(std::make_unique<Note>(title, space, body)); });
    m_model.deskChanged();
    if (open) {
        if (m_notesWindow)
            m_notesWindow->focusTitleFor(created->uuid());
        showNote(created->uuid());
    }
    return created;
}

void NoteOps::deleteNote(Note& note)
{
    // Title and id are copied because the toast, the cleanup set and the selection need them after
    // the note is removed.
    const QString title = note.title();
    const QUuid id = note.uuid();
    // The model lets go of the editor first, so nothing reaches the removed note through it.
    if (m_model.activeEditor() && m_model.activeEditor()->note() == &note)
        m_model.setActiveEditor(nullptr);
    const QList<Note*> before = m_model.notes();

    ModelContext& ctx = m_model.context();
    const quint64 step = m_model.undoStep(QStringLiteral("Delete Note"), [&] {
        // Archived stickies too: none may be left pointing at a note that is gone.
        QList<Pad*> emptied;
        // A pad is collected once however many of its stickies link to the note, and is settled
        // only after all of them are gone.
        for (Sticky* sticky : ctx.fetch<Sticky>([&](const Sticky& s) { return s.noteUUID() == id; })) {
            if (Pad* owner = m_model.pad(sticky->padUUID()); owner && !emptied.contains(owner))
                emptied.push_back(owner);
            ctx.remove(sticky);
        }
        ctx.remove(&note);
        // The linked stickies may have been sheets; their pads close up (or go) in this same step.
        for (Pad* owner : std::as_const(emptied))
            m_model.settlePad(*owner);
    });
    // The versions are left in the store for now. The purge checks this id later and spares them
    // if undo has restored the note.
    m_pendingVersionCleanup.insert(id);

    if (m_model.selectedNote() == id) {
        // The first other note in list order takes over the selection: with A, B, C, deleting B
        // selects A, deleting A selects B, and deleting the only note selects none.
        std::optional<QUuid> next;
        for (Note* other : before) {
            if (other->uuid() != id) {
                next = other->uuid();
                break;
            }
        }
        m_model.setSelectedNote(next);
    }
    m_model.deskChanged();
    m_model.showToast(QStringLiteral("Note “%1” deleted").arg(title.isEmpty() ? QStringLiteral("Untitled") : title),
        QStringLiteral("Undo"), m_model.undoStepAction(step));
}

void NoteOps::deleteNoteByID(const QUuid& id)
{
    if (Note* found = m_model.note(id))
        deleteNote(*found);
}

// Outside undo, and without a version: the blocks are set on the note directly, not through this
// class's setBlocks. An unchanged title returns early, so it does not stamp the note as changed.
void NoteOps::renameNote(Note& note, const QString& title)
{
    if (title == note.title())
        return;
    m_model.withoutUndo([&] {
        note.setTitle(title);
        // Rebuilds the search text with the new title and stamps the change.
        note.setBlocks(note.blocks());
    });
    m_model.bumpDeskRevision();
    m_model.scheduleSave();
}

void NoteOps::convertToNote(Sticky& sticky)
{
    // A linked sticky already has its note, so that note is opened and no second one is made.
    if (sticky.kind() == StickyKind::linked) {
        showNote(sticky.noteUUID());
        return;
    }
    QList<BlockData> blocks;
    switch (sticky.kind()) {
    case StickyKind::draw:
        blocks << BlockData::make(BlockKind::drawing);
        break;
    case StickyKind::list:
        for (const CheckItem& item : sticky.items())
            blocks << BlockData::make(BlockKind::todo, item.text, item.done, item.indent);
        break;
    case StickyKind::text:
    case StickyKind::linked: {
        // "Trip\n\nTickets\nHotel" gives the lines Trip, Tickets and Hotel; the first is dropped
        // and two paragraphs remain. A single line leaves no blocks, and newNote then supplies the
        // empty paragraph.
        QStringList lines = nonEmptyLines(sticky.plainText());
        if (!lines.isEmpty())
            lines.removeFirst(); // the title
        for (const QString& line : std::as_const(lines))
            blocks << BlockData::make(BlockKind::paragraph, line);
        break;
    }
    }
    Note* created = newNote(m_model.displayTitle(sticky), std::nullopt, blocks, true);
    const QUuid id = created->uuid();
    // The toast may outlive the model, and the note may be gone before Undo is pressed. The
    // guarded pointer and the lookup by id make the action do nothing in either case.
    QPointer<AppModel> model(&m_model);
    m_model.showToast(QStringLiteral("Converted to note"), QStringLiteral("Undo"), [model, id] {
        if (model)
            model->noteOps().deleteNoteByID(id);
    });
}

// Every word of the query must occur somewhere in the text, in any order and also inside longer
// words: " Trip plan " finds "Planning a trip". The words are lower-cased and compared exactly, so
// the stored search text has to be lower case too. A locked note is matched by its title alone, so
// a hit reveals nothing of its content.
QList<Note*> NoteOps::searchNotes(const QString& query) const
{
    const QString wanted = trimmedSpacesAndTabs(query).toLower();
    if (wanted.isEmpty())
        return m_model.notes();
    const QStringList words = wanted.split(u' ', Qt::SkipEmptyParts);
    QList<Note*> found;
    for (Note* candidate : m_model.notes()) {
        const QString text = isNoteLocked(*candidate) ? candidate->title().toLower() : candidate->searchText();
        if (std::all_of(words.begin(), words.end(), [&](const QString& word) { return text.contains(word); }))
            found.push_back(candidate);
    }
    return found;
}

namespace {

// Within this long after the newest version, small edits fold into it.
constexpr qint64 foldSeconds = 300;
// A commit that changes the text length by more than this always keeps a version.
constexpr qint64 foldCharacters = 199;
constexpr qsizetype maxVersions = 50;

// User-perceived characters.
qsizetype characterCount(const QString& text)
{
    // Plain ASCII without carriage returns is one character per unit, and is most text.
    const bool simple = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
    // A carriage return rules out the short way, because "\r\n" is two units but one character.
    if (simple)
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at 0, so each boundary it reaches closes one character: "e" with a
    // combining accent is two units but counts 1.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qint64 textLength(const QList<BlockData>& blocks)
{
    qint64 total = 0;
    for (const BlockData& block : blocks)
        total += characterCount(block.text);
    return total;
}

// Archived notes included.
UuidSet liveNoteIDs(ModelContext& ctx)
{
    UuidSet ids;
    for (PersistentObject* object : ctx.objects(Note::entity()))
        ids.insert(static_cast<Note*>(object)->uuid());
    return ids;
}

// Removed outside undo, so no undo step can bring a purged version back.
void removeVersions(AppModel& model, const QList<PersistentObject*>& versions)
{
    if (versions.isEmpty())
        return;
    ModelContext& ctx = model.context();
    model.withoutUndo([&] {
        for (PersistentObject* version : versions)
            ctx.remove(version);
    });
}

} // namespace

QList<NoteVersion*> NoteOps::versions(const QUuid& noteUUID) const
{
    const auto& all = m_model.container().mainContext().objects(NoteVersion::entity());
    QList<NoteVersion*> result;
    // From the newest insert back, so versions taken in the same instant still come newest first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* version = static_cast<NoteVersion*>(*it);
        if (version->noteUUID() == noteUUID)
            result.push_back(version);
    }
    // The sort has to be stable to keep that order for equal dates. snapshotVersion relies on the
    // result: the first entry is the newest and the tail is the oldest.
    std::stable_sort(result.begin(), result.end(),
        [](const NoteVersion* a, const NoteVersion* b) { return a->created() > b->created(); });
    return result;
}

void NoteOps::snapshotVersion(Note& note, const QList<BlockData>& newBlocks)
{
    const QList<NoteVersion*> existing = versions(note.uuid());
    // Only the difference in length counts. Going from 1000 to 1150 characters is a change of 150
    // and may fold; 1000 to 1200 is 200, above the limit of 199, and keeps a version.
    const qint64 change = std::llabs(textLength(newBlocks) - textLength(note.blocks()));
    if (!existing.isEmpty()) {
        // Folding leaves the newest version's date alone, so steady small edits still get a new
        // version once 300 seconds have passed since it was taken.
        const qint64 age = existing.first()->created().msecsTo(Clock::now());
        if (age < foldSeconds * 1000 && change <= foldCharacters)
            return;
    }

    ModelContext& ctx = m_model.context();
    ctx.processPendingChanges();
    m_model.withoutUndo([&] {
        ctx.insert(std::make_unique<NoteVersion>(note));
        // `existing` was read before the insert and lacks the new version. Keeping its first 49
        // entries and the new one makes 50; with 50 old ones, only index 49, the oldest, goes.
        for (qsizetype i = maxVersions - 1; i < existing.size(); ++i)
            ctx.remove(existing[i]);
    });
}

// Removes the versions of notes deleted since the last purge. It cannot be undone, so a deletion
// undone afterwards brings the note back without its history.
void NoteOps::purgeDeletedNoteVersions()
{
    // The store decides, not the note list: a restored note may be archived or not yet refetched.
    const UuidSet live = liveNoteIDs(m_model.context());
    QList<PersistentObject*> gone;
    for (const QUuid& id : std::as_const(m_pendingVersionCleanup)) {
        if (!live.contains(id)) {
            for (NoteVersion* version : versions(id))
                gone.push_back(version);
        }
    }
    // Ids of restored notes are dropped as well; deleting such a note again puts its id back.
    m_pendingVersionCleanup.clear();
    removeVersions(m_model, gone);
}

// Checks every version in the store against the live notes, without asking the pending set.
// Versions of a note whose deletion could still be undone go too.
void NoteOps::purgeOrphanedVersions()
{
    const UuidSet live = liveNoteIDs(m_model.context());
    QList<PersistentObject*> orphans;
    // Collected first and removed after the loop, so the list is not changed while it is walked.
    for (PersistentObject* object : m_model.context().objects(NoteVersion::entity())) {
        if (!live.contains(static_cast<NoteVersion*>(object)->noteUUID()))
            orphans.push_back(object);
    }
    if (orphans.isEmpty())
        return;
    removeVersions(m_model, orphans);
    m_model.scheduleSave();
}

namespace {

// Gathering stops at this number; files beyond it are neither read nor counted as skipped.
constexpr qsizetype maxImportFiles = 5000;
// A file of exactly this size is still read; one byte more and it counts as skipped.
constexpr qint64 maxImportBytes = 5'000'000;
// Another name is tried when the chosen one is taken between choosing and writing.
constexpr int maxNameAttempts = 100;

const QString separator = QStringLiteral(" · ");

// Writes one note's file under a free name; false with `error` set when it could not be written.
bool writeExport(const QString& folder, const QString& title, const QByteArray& content, QSet<QString>& used,
    QString& error)
{
    // Each round reserves its name in `used`, so a retry moves on by itself: if "Plan.md" appears
    // on disk just before the write, the next round tries "Plan 2.md". Any other failure ends the
    // loop at once with the writer's error.
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt) {
        const QString name = NoteOps::markdownFileName(title, used, folder);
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
    // Needs white space and then 32 hexadecimal digits at the very end, and removes both, so an
    // ordinary title ending in a short number stays whole.
    return cachedRegex(QStringLiteral("\\s[0-9a-f]{32}$")).replaceAll(title, QString());
}

} // namespace

// Without a lock service nothing can count as unlocked, so the stored flag alone decides.
bool NoteOps::isNoteLocked(const Note& note) const
{
    return note.locked() && !(m_noteLock && m_noteLock->isUnlocked(note.uuid()));
}

// Picks the first free name and reserves it in `used`, before any file exists. Names are compared
// there in lower case, so notes "Plan" and "plan" become "Plan.md" and "plan 2.md" and do not
// collide in a folder that ignores case.
QString NoteOps::markdownFileName(const QString& title, QSet<QString>& used, const QString& folder)
{
    const QString base = NoteFiles::baseName(title);
    const QDir dir(folder);
    const auto taken = [&](const QString& name) {
        if (used.contains(name.toLower()))
            return true;
        const QFileInfo existing(dir.filePath(name));
        return existing.exists() || existing.isSymLink(); // a dangling link holds its name too
    };
    QString candidate = base + QStringLiteral(".md");
    for (int n = 2; taken(candidate); ++n)
        candidate = QStringLiteral("%1 %2.md").arg(base, QString::number(n));
    used.insert(candidate.toLower());
    return candidate;
}

void NoteOps::exportNotesAsMarkdown(const std::optional<QList<Note*>>& notes)
{
    // No list means all notes of the model; an empty list exports nothing.
    const QList<Note*> chosen = notes.value_or(m_model.notes());
    if (!m_fileChooser)
        return;
    const std::optional<QString> folder = m_fileChooser->chooseFolder(
        QStringLiteral("Export"), QStringLiteral("Choose a folder for your notes as Markdown files"));
    if (!folder || folder->isEmpty())
        return;

    const auto lockedSkipped = std::count_if(chosen.begin(), chosen.end(), [&](Note* n) { return isNoteLocked(*n); });
    // Shared by the whole run, so notes with equal titles get different names.
    QSet<QString> used;
    int exported = 0;
    int failed = 0;
    for (Note* note : chosen) {
        if (isNoteLocked(*note))
            continue;
        const QByteArray content = Markdown::render(note->title(), note->blocks()).toUtf8();
        QString error;
        if (writeExport(*folder, note->title(), content, used, error)) {
            ++exported;
        } else {
            ++failed;
            qCWarning(logApp, "export: %s", qUtf8Printable(error));
        }
    }

    // The folder is named only when nothing failed. With 12 written, 1 failed and 2 locked the
    // toast reads "Exported 12 notes · 1 couldn’t be written · 2 locked skipped".
    QString text = failed > 0
        ? QStringLiteral("Exported %1 notes").arg(exported) + separator + QStringLiteral("%1 couldn’t be written").arg(failed)
        : QStringLiteral("Exported %1 notes to %2").arg(QString::number(exported), QDir(QDir::cleanPath(*folder)).dirName());
    if (lockedSkipped > 0)
        text += separator + QStringLiteral("%1 locked skipped").arg(lockedSkipped);
    m_model.showToast(text);
}

void NoteOps::importNotes()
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
    for (const NoteFiles::ImportSource& file : NoteFiles::gather(*chosen, maxImportFiles, m_model.calendar().locale())) {
        std::optional<QString> text = NoteFiles::readText(file, maxImportBytes);
        if (!text) {
            ++skipped;
            continue;
        }
        if (NoteFiles::isHtml(file.path))
            text = htmlToMarkdown(*text);
        Markdown::Document document = Markdown::parse(*text);
        // A document without a title of its own takes the file's name up to the last dot:
        // "trip.notes.md" becomes "trip.notes".
        if (document.title.isEmpty() || document.title == u"Untitled")
            document.title = QFileInfo(file.path).completeBaseName();
        // Comes after the fallback, so an identifier in a file name is removed too.
        document.title = withoutExportIdentifier(document.title);
        pending.push_back(std::move(document));
    }

    ModelContext& ctx = m_model.context();
    const QDateTime now = Clock::now();
    const quint64 step = m_model.undoStep(QStringLiteral("Import"), [&] {
        // The list shows the newest first: each note is a millisecond older than the one before,
        // so the notes list in the files' order.
        qint64 older = 0;
        for (const Markdown::Document& document : std::as_const(pending)) {
            Note* note = ctx.insert(std::make_unique<Note>(document.title, QStringLiteral("Inbox"),
                document.blocks.isEmpty() ? emptyNoteBody() : document.blocks));
            // Three files get now, now minus 1 ms and now minus 2 ms.
            note->setUpdated(now.addMSecs(-older));
            note->setCreated(now.addMSecs(-older));
            ++older;
        }
    });
    m_model.deskChanged();
    QString text = QStringLiteral("Imported %1 notes").arg(pending.size());
    if (skipped > 0)
        text += separator + QStringLiteral("skipped %1").arg(skipped);
    m_model.showToast(text, QStringLiteral("Undo"), m_model.undoStepAction(step));
}

// The cache holds for one desk revision, so a change to titles, blocks or lock flags has to raise
// the revision or the index goes stale. The returned reference is to the cache; a later call may
// replace its contents.
const NoteIndex& NoteOps::noteIndex()
{
    if (!m_noteIndexCache || m_noteIndexCache->revision != m_model.deskRevision()) {
        m_model.context().readAhead(Note::entity(), Note::Attr::blocksData);
        m_noteIndexCache = NoteIndex::build(m_model.notes(), m_model.deskRevision());
    }
    return *m_noteIndexCache;
}

// Titles come in order of first appearance, in their first spelling: "[[Plan]]" followed by "[[
// plan ]]" gives just "Plan".
QStringList NoteOps::outgoingLinks(const Note& note) const
{
    QStringList titles;
    QSet<QString> seen;
    for (const BlockData& block : note.blocks()) {
        if (!block.text.contains(QLatin1String("[[")))
            continue;
        for (const QString& link : Markdown::wikiLinks(block.text)) {
            const QString title = trimmedSpacesAndTabs(link);
            const QString key = title.toLower();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            titles.append(title);
        }
    }
    return titles;
}

QList<Note*> NoteOps::backlinks(const Note& note)
{
    const QString key = linkKey(note.title());
    if (key.isEmpty())
        return {};
    const QUuid self = note.uuid();
    // The index also lists links from locked notes. The lock is checked below on each call, so
    // unlocking a note shows its links without a rebuild.
    const UuidSet ids = noteIndex().linkers.value(key);
    QList<Note*> result;
    if (ids.isEmpty())
        return result;
    for (Note* other : m_model.notes()) {
        // A hidden note's links are part of its content.
        if (other->uuid() != self && ids.contains(other->uuid()) && !isNoteLocked(*other))
            result.append(other);
    }
    return result;
}

void NoteOps::openWikiLink(const QString& title)
{
    const QString wanted = trimmedSpacesAndTabs(title);
    if (wanted.isEmpty())
        return;
    // When several notes share the title, the first in list order opens.
    for (Note* note : m_model.notes()) {
        if (note->title().compare(wanted, Qt::CaseInsensitive) == 0) {
            showNote(note->uuid());
            return;
        }
    }
    // The new note takes the trimmed link text as its title, so following the same link again
    // finds it.
    newNote(wanted, std::nullopt, {}, true);
    m_model.showToast(QStringLiteral("Created linked note"));
}
