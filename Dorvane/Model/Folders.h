#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class Note;
class NotesUI;
class Prefs;
class UndoManager;

// A folder is a "/"-separated path named by a note's `space`; "Inbox" is no folder (the Drawer).
QStringList folderComponents(const QString& path);
// "Drawer" for "Inbox", else the components joined with " › ".
QString folderDisplayName(const QString& path);
// The last component; the path itself when it has none.
QString folderLeafName(const QString& path);
// The first component of a path with two or more; none otherwise.
std::optional<QString> folderRoot(const QString& path);
// The path equals the folder or lies below it (exact comparison).
bool folderContains(const QString& folder, const QString& path);
// A path at or below `from` moved under `to`: "Work/Plans" from "Work" to "Jobs" is "Jobs/Plans".
QString moveFolderPath(const QString& path, const QString& from, const QString& to);
// Personal first, then Work, then the rest by the locale's natural order (case ignored, numbers by value).
void sortFolders(QStringList& paths, const QLocale& locale);

// The folders the user made (they exist without notes), the folded sidebar folders and note-list
// groups, and the folder whose name is being edited. The first three are written to the settings
// on every assignment; observers hear only of real changes. Main thread only.
class FolderStore : public QObject {
    Q_OBJECT
public:
    // `undoManager` answers the store's undo manager, or null without one.
    FolderStore(Prefs& prefs, std::function<UndoManager*()> undoManager, QLocale locale = QLocale(),
        QObject* parent = nullptr);
    ~FolderStore() override;

    static inline const QString savedKey = QStringLiteral("folders");
    static inline const QString foldedKey = QStringLiteral("foldedFolders");
    static inline const QString foldedGroupsKey = QStringLiteral("foldedNoteGroups");

    const QStringList& saved() const { return m_saved; }
    // Assigns `saved` as one undoable change; undoing it registers the redo through here again.
    void setSaved(const QStringList& saved);
    const QSet<QString>& folded() const { return m_folded; }
    void setFolded(const QSet<QString>& folded);
    const QSet<QString>& foldedGroups() const { return m_foldedGroups; }
    void setFoldedGroups(const QSet<QString>& groups);
    const std::optional<QString>& renaming() const { return m_renaming; }
    void setRenaming(const std::optional<QString>& path);

    // Every folder: the saved ones, those the notes name and the roots of subfolders, in folder order.
    QStringList allPaths(const QList<Note*>& notes) const;
    // Each top-level folder with its subfolders, in folder order.
    QList<std::pair<QString, QStringList>> tree(const QList<Note*>& notes) const;
    // After undo and redo: a filter or a name field on a folder that is gone lets go of it.
    void reconcile(const QList<Note*>& notes, NotesUI& ui);

Q_SIGNALS:
    void savedChanged();
    void foldedChanged();
    void foldedGroupsChanged();
    void renamingChanged();

private:
    void assignSaved(const QStringList& saved);
    // Writes the set under its key, then stores and announces it when it differs.
    void assignSet(const QString& key, QSet<QString>& field, const QSet<QString>& value, void (FolderStore::*changed)());

    Prefs& m_prefs;
    std::function<UndoManager*()> m_undoManager;
    QLocale m_locale;
    QStringList m_saved;
    QSet<QString> m_folded;
    QSet<QString> m_foldedGroups;
    std::optional<QString> m_renaming;
};
