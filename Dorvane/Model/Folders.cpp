/*
 * Folder paths are split, compared and moved as plain strings, and the store keeps the sidebar's
 * state about them. The full folder list is not stored: allPaths works it out on each call from
 * the saved paths, the notes' spaces and the roots these imply, and tree and reconcile build on
 * it. Settings are read once, in the constructor; later assignments write the setting first, then
 * update the field and signal only a difference. Of this state only the saved list is registered
 * with the undo manager.
 */
#include "Model/Folders.h"

#include "Model/NotesUI.h"
#include "Store/Note.h"
#include "Store/Prefs.h"
#include "Store/UndoManager.h"

#include <QCollator>
#include <QSettings>

namespace {
const QString kInbox = QStringLiteral("Inbox");

// The first component decides, so "Work/Plans" ranks 1 like "Work" and stays in its group. The
// match is exact: "work" ranks 99 with the rest.
int folderRank(const QString& path)
{
    const QStringList parts = folderComponents(path);
    const QString first = parts.isEmpty() ? path : parts.first();
    if (first == QLatin1String("Personal"))
        return 0;
    if (first == QLatin1String("Work"))
        return 1;
    return 99;
}

// A list stored by QSettings: its INI form reads a one-element list back as a string and writes
// an empty one as an invalid value, which must not read as "no value".
std::optional<QStringList> storedList(const Prefs& prefs, const QString& key)
{
    if (!prefs.isStored(key))
        return std::nullopt;
    const QVariant value = prefs.value(key);
    // A stored empty list must stay empty: a user who deleted every folder would otherwise get the
    // default ones back at the next start.
    if (!value.isValid())
        return QStringList();
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return QStringList{value.toString()};
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList list;
        for (const QVariant& item : value.toList()) {
            // One item that is not a string discards the whole list, and the caller falls back to
            // its default.
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            list << item.toString();
        }
        return list;
    }
    return std::nullopt;
}

QSet<QString> storedSet(const Prefs& prefs, const QString& key)
{
    const QStringList list = storedList(prefs, key).value_or(QStringList());
    return QSet<QString>(list.begin(), list.end());
}

QStringList sortedList(const QSet<QString>& set)
{
    // A QSet's order can differ from run to run; sorting gives the same set the same stored value.
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}
} // namespace

QStringList folderComponents(const QString& path)
{
    // Empty parts are skipped: "Work//Plans/" gives "Work" and "Plans", and "/" gives nothing, a
    // case the callers have to handle.
    return path.split(u'/', Qt::SkipEmptyParts);
}

QString folderDisplayName(const QString& path)
{
    if (path == kInbox)
        return QStringLiteral("Drawer");
    return folderComponents(path).join(QStringLiteral(" \u203A "));
}

QString folderLeafName(const QString& path)
{
    const QStringList parts = folderComponents(path);
    return parts.isEmpty() ? path : parts.last();
}

std::optional<QString> folderRoot(const QString& path)
{
    const QStringList parts = folderComponents(path);
    if (parts.size() < 2)
        return std::nullopt;
    return parts.first();
}

bool folderContains(const QString& folder, const QString& path)
{
    // The added slash keeps "Work" from containing "Workshop".
    return path == folder || path.startsWith(folder + u'/');
}

QString moveFolderPath(const QString& path, const QString& from, const QString& to)
{
    // Only the length of from is used, so the caller must check folderContains first. "Work/Plans"
    // without its first 4 characters leaves "/Plans"; a path equal to from leaves nothing and
    // becomes to.
    return to + path.mid(from.size());
}

void sortFolders(QStringList& paths, const QLocale& locale)
{
    QCollator collator(locale);
    // Digits compare by value, so "Plan 2" comes before "Plan 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) {
        const int rankA = folderRank(a);
        const int rankB = folderRank(b);
        if (rankA != rankB)
            return rankA < rankB;
        return collator.compare(a, b) < 0;
    });
}

// The two default folders apply only when no usable list is stored, and they are not written to
// the settings until the first assignment.
FolderStore::FolderStore(Prefs& prefs, std::function<UndoManager*()> undoManager, QLocale locale, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_undoManager(std::move(undoManager))
    , m_locale(std::move(locale))
    , m_saved(storedList(prefs, savedKey).value_or(QStringList{QStringLiteral("Personal"), QStringLiteral("Work")}))
    , m_folded(storedSet(prefs, foldedKey))
    , m_foldedGroups(storedSet(prefs, foldedGroupsKey))
{
}

FolderStore::~FolderStore()
{
    // The undo steps that would call back into this store go with it.
    if (UndoManager* manager = m_undoManager ? m_undoManager() : nullptr)
        manager->removeAllActions(this);
}

void FolderStore::setSaved(const QStringList& saved)
{
    if (UndoManager* manager = m_undoManager ? m_undoManager() : nullptr) {
        // Registered before the assignment, while m_saved still holds the old list. Passing this
        // as the target lets the destructor remove the step.
        manager->registerUndo([this, before = m_saved] { setSaved(before); }, this);
    }
    assignSaved(saved);
}

void FolderStore::assignSaved(const QStringList& saved)
{
    // Written before the comparison, so assigning the defaults to a fresh store still puts them in
    // the settings although no signal follows.
    m_prefs.setValue(savedKey, saved);
    if (saved == m_saved)
        return;
    m_saved = saved;
    Q_EMIT savedChanged();
}

void FolderStore::setFolded(const QSet<QString>& folded)
{
    assignSet(foldedKey, m_folded, folded, &FolderStore::foldedChanged);
}

void FolderStore::setFoldedGroups(const QSet<QString>& groups)
{
    assignSet(foldedGroupsKey, m_foldedGroups, groups, &FolderStore::foldedGroupsChanged);
}

// The setters of both folded sets share this by passing their own field and signal.
void FolderStore::assignSet(const QString& key, QSet<QString>& field, const QSet<QString>& value,
    void (FolderStore::*changed)())
{
    m_prefs.setValue(key, sortedList(value));
    if (value == field)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

void FolderStore::setRenaming(const std::optional<QString>& path)
{
    if (path == m_renaming)
        return;
    m_renaming = path;
    Q_EMIT renamingChanged();
}

QStringList FolderStore::allPaths(const QList<Note*>& notes) const
{
    QSet<QString> paths(m_saved.begin(), m_saved.end());
    for (const Note* note : notes) {
        const QString space = note->space();
        if (space != kInbox)
            paths.insert(space);
    }
    // A copy to loop over, because inserting into a QSet while iterating over it invalidates the
    // iterators. A note in "Work/Plans" adds "Work" here even if no one saved it.
    const QSet<QString> named = paths;
    for (const QString& path : named) {
        if (std::optional<QString> root = folderRoot(path))
            paths.insert(*root);
    }
    // The loop over the notes skips only the exact name; a saved entry or the root of a path such
    // as "Inbox/Old" can still bring it in.
    paths.remove(kInbox);
    QStringList list(paths.begin(), paths.end());
    sortFolders(list, m_locale);
    return list;
}

QList<std::pair<QString, QStringList>> FolderStore::tree(const QList<Note*>& notes) const
{
    const QStringList paths = allPaths(notes);
    QList<std::pair<QString, QStringList>> roots;
    for (const QString& path : paths) {
        if (folderComponents(path).size() < 2)
            roots.append({path, {}});
    }
    for (auto& [root, children] : roots) {
        for (const QString& path : paths) {
            // folderRoot gives none for a top-level path, so a root is never its own child. A
            // deeper path such as "Work/Plans/Old" is listed directly under "Work".
            if (folderRoot(path) == root)
                children << path;
        }
    }
    return roots;
}

void FolderStore::reconcile(const QList<Note*>& notes, NotesUI& ui)
{
    const QStringList list = allPaths(notes);
    const QSet<QString> paths(list.begin(), list.end());
    if (std::optional<QString> folder = ui.filter().folder(); folder && !paths.contains(*folder))
        ui.setFilter(NotesFilter::all());
    // Undoing "New Folder" while its name field is open removes the path, and the field must not
    // stay on it.
    if (m_renaming && !paths.contains(*m_renaming))
        setRenaming(std::nullopt);
}
