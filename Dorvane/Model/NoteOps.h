#pragma once

#include "BlockData.h"
#include "Model/NoteIndex.h"
#include "UuidKey.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class AppModel;
class FileChooserService;
class Note;
class NoteLockService;
class NotesWindowService;
class NoteVersion;
class Sticky;

// A note's life: shown, written, made, renamed, converted from a sticky and deleted; its
// versions, its lock, the Markdown files it is exported to and imported from, and the index of
// what the notes say about each other. Reached through `AppModel::noteOps`.
class NoteOps {
public:
    explicit NoteOps(AppModel& model);
    NoteOps(const NoteOps&) = delete;
    NoteOps& operator=(const NoteOps&) = delete;

    void setNotesWindow(NotesWindowService* window) { m_notesWindow = window; }
    void setNoteLock(NoteLockService* lock) { m_noteLock = lock; }
    void setFileChooser(FileChooserService* chooser) { m_fileChooser = chooser; }

    // Selects the note (also an unknown id) and shows the notes window; opening is never undoable.
    void showNote(const std::optional<QUuid>& id);
    // The one way a note's content is committed: a version first, then one undo step.
    void setBlocks(Note& note, const QList<BlockData>& blocks, const QString& actionName);
    // No folder means the folder the notes list is filtered to, else "Inbox".
    Note* newNote(const QString& title, const std::optional<QString>& folder, const QList<BlockData>& blocks,
        bool open);
    void deleteNote(Note& note);
    // Also what a toast's "Undo" of a new note calls.
    void deleteNoteByID(const QUuid& id);
    // Not undoable; wiki links elsewhere are not rewritten.
    void renameNote(Note& note, const QString& title);
    void convertToNote(Sticky& sticky);
    // Every word of the query, anywhere in the title and text (a locked note: its title only).
    QList<Note*> searchNotes(const QString& query) const;
    QString defaultFolder() const;

    // Called before a note's blocks are replaced; folds small, recent edits into the newest version.
    void snapshotVersion(Note& note, const QList<BlockData>& newBlocks);
    // Newest first.
    QList<NoteVersion*> versions(const QUuid& noteUUID) const;
    // At quit: the versions of notes deleted (and not restored) since launch.
    void purgeDeletedNoteVersions();
    // At launch: versions whose note is gone from the store, left by a run that did not quit cleanly.
    void purgeOrphanedVersions();
    UuidSet& pendingVersionCleanup() { return m_pendingVersionCleanup; }

    // Locked and not unlocked since launch.
    bool isNoteLocked(const Note& note) const;
    // All notes when none are given. Never replaces a file.
    void exportNotesAsMarkdown(const std::optional<QList<Note*>>& notes = std::nullopt);
    // The export's file name for a title, unique in `used` (lower-cased names) and in the folder.
    static QString markdownFileName(const QString& title, QSet<QString>& used, const QString& folder);
    void importNotes();

    // The index of wiki links, tags and database blocks, rebuilt at most once per desk revision.
    const NoteIndex& noteIndex();
    // The distinct link titles of a note, trimmed, in the letter case of their first occurrence.
    QStringList outgoingLinks(const Note& note) const;
    // The other notes that link to this note's title, in list order.
    QList<Note*> backlinks(const Note& note);
    // Opens the note a followed link names, creating it when there is none.
    void openWikiLink(const QString& title);

private:
    AppModel& m_model;
    NotesWindowService* m_notesWindow = nullptr;
    NoteLockService* m_noteLock = nullptr;
    FileChooserService* m_fileChooser = nullptr;
    std::optional<NoteIndex> m_noteIndexCache;
    // Notes deleted since launch, whose versions go at quit unless the note came back.
    UuidSet m_pendingVersionCleanup;
};
