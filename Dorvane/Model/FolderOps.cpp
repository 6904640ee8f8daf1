/*
 * A folder is only a path: notes name theirs in their space, and the store keeps a list of paths
 * that exist even without notes. Renaming and deleting therefore change the notes and the saved
 * list inside one undo step, so a single undo brings both back. The view state, such as the notes
 * filter, is adjusted after that step, and the desk is told last.
 */
#include "Model/FolderOps.h"

#include "Model/AppModel.h"
#include "Model/Folders.h"
#include "Model/NotesUI.h"
#include "Store/Note.h"

namespace {
// The stored name for notes in no folder. The user sees it as "Drawer", which is why renameFolder
// refuses both words.
const QString kInbox = QStringLiteral("Inbox");
} // namespace

FolderOps::FolderOps(AppModel& model, FolderStore& folders, NotesUI& ui, std::function<void()> showWindow)
    : m_model(model)
    , m_folders(folders)
    , m_ui(ui)
    , m_showWindow(std::move(showWindow))
{
}

QString FolderOps::newFolder(const std::optional<QString>& parent)
{
    const QStringList paths = m_folders.allPaths(m_model.notes());
    const QSet<QString> existing(paths.begin(), paths.end());
    const QString base = parent ? *parent + QStringLiteral("/New Folder") : QStringLiteral("New Folder");
    QString candidate = base;
    // Counting starts at 2: with "Work/New Folder" and "Work/New Folder 2" present, the result is
    // "Work/New Folder 3".
    for (int n = 2; existing.contains(candidate); ++n)
        candidate = base + u' ' + QString::number(n);
    m_model.withUndoGroup(QStringLiteral("New Folder"), [&] { m_folders.setSaved(m_folders.saved() + QStringList{candidate}); });
    if (parent) {
        // A folded parent would hide the new folder and its name field.
        QSet<QString> folded = m_folders.folded();
        folded.remove(*parent);
        m_folders.setFolded(folded);
    }
    if (m_showWindow)
        m_showWindow();
    // Comes after the path is saved, because FolderStore::reconcile drops a renaming path that
    // allPaths does not know.
    m_folders.setRenaming(candidate);
    return candidate;
}

bool FolderOps::renameFolder(const QString& path, const QString& input)
{
    QString name = input.trimmed();
    // A slash would split the name into two levels, so "Plans/Old" becomes "Plans-Old".
    name.replace(u'/', u'-');
    if (name.isEmpty() || name == folderLeafName(path))
        return true;
    const std::optional<QString> root = folderRoot(path);
    // A subfolder keeps its root: "Work/Plans" renamed to "Ideas" becomes "Work/Ideas", while
    // "Work" renamed to "Jobs" is just "Jobs".
    const QString newPath = root ? *root + u'/' + name : name;
    const QStringList paths = m_folders.allPaths(m_model.notes());
    // Tested on the name alone, so these words are refused below a parent as well as at the top
    // level.
    const bool reserved = name.compare(kInbox, Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Drawer"), Qt::CaseInsensitive) == 0;
    const bool taken = std::any_of(paths.begin(), paths.end(),
        [&](const QString& other) { return other.compare(newPath, Qt::CaseInsensitive) == 0; });
    if (reserved || taken) {
        m_model.showToast(QStringLiteral("There\u2019s already a folder called \u201C%1\u201D").arg(name));
        return false;
    }
    m_model.withUndoGroup(QStringLiteral("Rename Folder"), [&] {
        for (Note* note : m_model.notes()) {
            if (folderContains(path, note->space()))
                note->setSpace(moveFolderPath(note->space(), path, newPath));
        }
        QStringList saved = m_folders.saved();
        for (QString& entry : saved) {
            if (folderContains(path, entry))
                entry = moveFolderPath(entry, path, newPath);
        }
        // A folder known only through its notes has no saved entry to rewrite. Adding one keeps
        // the folder when its last note leaves.
        if (!saved.contains(newPath))
            saved << newPath;
        m_folders.setSaved(saved);
    });
    // Folded folders are remembered by path, so without this a folded folder would open when
    // renamed.
    QSet<QString> folded;
    for (const QString& entry : m_folders.folded())
        folded.insert(folderContains(path, entry) ? moveFolderPath(entry, path, newPath) : entry);
    m_folders.setFolded(folded);
    if (std::optional<QString> filtered = m_ui.filter().folder(); filtered && folderContains(path, *filtered))
        m_ui.setFilter(NotesFilter::space(moveFolderPath(*filtered, path, newPath)));
    m_model.deskChanged();
    return true;
}

void FolderOps::deleteFolder(const QString& path)
{
    // Gathered before the step changes any space, and kept for the count in the toast.
    QList<Note*> affected;
    for (Note* note : m_model.notes()) {
        if (folderContains(path, note->space()))
            affected << note;
    }
    const quint64 step = m_model.undoStep(QStringLiteral("Delete Folder"), [&] {
        for (Note* note : affected)
            note->setSpace(kInbox);
        QStringList saved = m_folders.saved();
        // folderContains also matches everything below the path, so subfolders leave the list
        // together with their parent.
        saved.removeIf([&](const QString& entry) { return folderContains(path, entry); });
        m_folders.setSaved(saved);
    });
    if (std::optional<QString> filtered = m_ui.filter().folder(); filtered && folderContains(path, *filtered))
        m_ui.setFilter(NotesFilter::all());
    m_model.deskChanged();
    const qsizetype n = affected.size();
    const QString text = n == 0 ? QStringLiteral("Folder deleted")
                                : QStringLiteral("Folder deleted \u00B7 %1 note%2 moved to the Drawer")
                                      .arg(n)
                                      .arg(n == 1 ? QString() : QStringLiteral("s"));
    // The step's number goes to the toast's button, so that Undo there refers to this deletion.
    m_model.showToast(text, QStringLiteral("Undo"), m_model.undoStepAction(step));
}

void FolderOps::moveNotes(const QList<QUuid>& ids, const QString& folder)
{
    QList<Note*> moving;
    for (const QUuid& id : ids) {
        Note* note = m_model.note(id);
        // An id given twice counts once. Filtering before the undo group opens is what keeps a
        // move without effect from recording a step.
        if (note && note->space() != folder && !moving.contains(note))
            moving << note;
    }
    if (moving.isEmpty())
        return;
    m_model.withUndoGroup(QStringLiteral("Move Note"), [&] {
        for (Note* note : moving)
            note->setSpace(folder);
    });
    m_model.deskChanged();
}
