/*
 * Keeps the note list's rows in step with the notes, the filter, the search and the folded groups.
 * Every change ends in `rebuild`, which replaces all rows in one model reset: actions in the
 * window reach it at once, content changes through `changed` on the next turn of the event loop.
 * `m_visible` holds the chosen notes and `m_rows` their layout with headings, from which `data`
 * answers the view. A search that narrows the last one starts from `m_visible` instead of all
 * notes.
 */
#include "Notes/NoteListModel.h"

#include "DateText.h"
#include "Model/AppModel.h"
#include "Model/Folders.h"
#include "Model/NoteLockService.h"
#include "Model/NotesUI.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "UI/DragPayloads.h"

#include <QMimeData>
#include <QTimer>

NoteListModel::NoteListModel(AppModel& model, NotesUI& ui, FolderStore& folders, QObject* parent)
    : QAbstractListModel(parent), m_model(model), m_ui(ui), m_folders(folders)
{
    // What the user does in the window answers at once; changes of content arrive in bursts.
    connect(&m_ui, &NotesUI::filterChanged, this, &NoteListModel::refresh);
    connect(&m_ui, &NotesUI::searchChanged, this, &NoteListModel::searched);
    connect(&m_folders, &FolderStore::foldedGroupsChanged, this, &NoteListModel::refresh);
    connect(&m_model, &AppModel::notesChanged, this, &NoteListModel::changed);
    connect(&m_model, &AppModel::stickiesChanged, this, &NoteListModel::changed);
    connect(&m_model, &AppModel::deskRevisionChanged, this, &NoteListModel::changed);
    // An unlocked note is searched by its text, a locked one again by its title alone.
    connect(&NoteLockNotices::shared(), &NoteLockNotices::unlockedChanged, this, &NoteListModel::changed);
    refresh();
}

// The old rows stay in place until the queued rebuild. A key typed before then finds `m_current`
// false and searches all notes again.
void NoteListModel::changed()
{
    m_current = false;
    m_nextTurn.request();
}

void NoteListModel::searched()
{
    // Going from "m" to "me" looks only at the shown notes; going back to "m" could bring notes
    // in, so it starts over. The first key after an empty search narrows as well, since an empty
    // search has no words to satisfy, and so makes use of the texts read ahead.
    rebuild(m_current && searching() && m_filtered == m_ui.filter() && NoteSearch::narrows(m_searched, m_ui.search()));
}

bool NoteListModel::searching() const
{
    return !m_ui.search().isEmpty();
}

bool NoteListModel::readAheadForSearch(qsizetype part)
{
    // Rows about to be worked out again from scratch would not use the texts.
    if (!m_current)
        return true;
    // Texts are appended in the order of `m_visible`, so the text at an index belongs to the note
    // at that index; the narrowing search relies on this pairing.
    return NoteListRules::readSearchedTexts(m_model, m_visible, m_shownTexts, part, m_search);
}

void NoteListModel::refresh()
{
    rebuild(false);
}

void NoteListModel::rebuild(bool narrowing)
{
    m_nextTurn.drop();
    beginResetModel();
    // Kept for `data`, so that the dates drawn later are reckoned from the same moment as the
    // groups.
    m_now = Clock::now();
    m_onDesk = NoteListRules::notesOnDesk(m_model);
    if (!narrowing)
        m_shownTexts.clear();
    // `m_searched` must still hold the previous search here: it tells which words the kept texts
    // are known to contain. From "gro" to "gro li", only "li" is looked for in them. It is
    // therefore updated afterwards.
    m_visible = narrowing ? NoteListRules::narrowedNotes(m_model, m_visible, m_shownTexts, m_searched, m_ui.search(), m_search)
                          : NoteListRules::visibleNotes(m_model, m_ui.filter(), m_ui.search(), m_search);
    m_searched = m_ui.search();
    m_filtered = m_ui.filter();
    m_current = true;
    m_rows.clear();
    if (searching()) {
        m_rows.reserve(m_visible.size());
        // The group given to these rows is a filler; `data` reads a row's group for headings
        // alone.
        for (Note* note : std::as_const(m_visible))
            m_rows.push_back({RowKind::note, NoteGroup::pinned, note, 0});
    } else {
        const QSet<QString>& folded = m_folders.foldedGroups();
        m_rows.reserve(m_visible.size() + NoteGroups::count);
        for (const auto& [group, notes] : NoteListRules::groupedByDate(m_visible, m_now, m_model.calendar())) {
            // The heading carries the count because a folded group has no note rows to count.
            // Three pinned notes and five of today, with Today folded, make 1 + 3 + 1 = 5 rows,
            // while `m_visible` holds all eight.
            m_rows.push_back({RowKind::heading, group, nullptr, int(notes.size())});
            if (folded.contains(NoteGroups::title(group)))
                continue;
            for (Note* note : notes)
                m_rows.push_back({RowKind::note, group, note, 0});
        }
    }
    endResetModel();
}

int NoteListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Finds none for a note in a folded group, although `visibleNotes` includes it.
std::optional<int> NoteListModel::rowOf(const QUuid& id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].note && m_rows[row].note->uuid() == id)
            return row;
    }
    return std::nullopt;
}

Note* NoteListModel::noteAt(int row) const
{
    // Null for a heading as well as for a row out of range, such as the -1 of an invalid index.
    return row >= 0 && row < m_rows.size() ? m_rows[row].note : nullptr;
}

QVariant NoteListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[index.row()];
    if (role == KindRole)
        return int(row.kind);
    // Headings are answered completely in this branch, because their `note` is null and the code
    // below dereferences it.
    if (row.kind == RowKind::heading) {
        const QString title = NoteGroups::title(row.group);
        const bool folded = m_folders.foldedGroups().contains(title);
        switch (role) {
        case Qt::DisplayRole:
            return title;
        case GroupRole:
            return int(row.group);
        case FoldedRole:
            return folded;
        case CountRole:
            return row.count;
        case Qt::AccessibleTextRole:
            return QStringLiteral("%1, %2 note%3").arg(title).arg(row.count).arg(row.count == 1 ? "" : "s");
        case Qt::AccessibleDescriptionRole:
            return folded ? QStringLiteral("Collapsed") : QStringLiteral("Expanded");
        default:
            return {};
        }
    }
    const Note& note = *row.note;
    switch (role) {
    case Qt::DisplayRole: {
        const QString title = note.title();
        return title.isEmpty() ? QStringLiteral("Untitled") : title;
    }
    case NoteIdRole:
        return note.uuid();
    case LockedRole:
        return note.locked();
    case PinMarkRole:
        return note.pinned() || m_onDesk.contains(note.uuid());
    case DateRole:
        return DateText::relativeDay(note.updated(), m_now, m_model.calendar());
    case PreviewRole:
        // A locked note shows "Locked" whether or not it is open just now.
        return QString(DateText::relativeDay(note.updated(), m_now, m_model.calendar()) + QStringLiteral("  ")
            + (note.locked() ? QStringLiteral("Locked") : note.snippet()));
    case FolderRole:
        return folderDisplayName(note.space());
    case SpaceRole:
        return note.space();
    case Qt::AccessibleTextRole:
        return QString(data(index, Qt::DisplayRole).toString() + QStringLiteral(", ") + data(index, PreviewRole).toString()
            + QStringLiteral(", ") + folderDisplayName(note.space()));
    default:
        return {};
    }
}

Qt::ItemFlags NoteListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // Headings fold and unfold; they are never the selection.
    if (m_rows[index.row()].kind == RowKind::heading)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList NoteListModel::mimeTypes() const
{
    return {DragPayloads::mimeType(DragPayloadKind::noteRef)};
}

QMimeData* NoteListModel::mimeData(const QModelIndexList& indexes) const
{
    // A drag carries one note, the first among the indexes, and skips headings. Without a note the
    // result is null, and the view starts no drag.
    for (const QModelIndex& index : indexes) {
        if (Note* note = noteAt(index.row()))
            return DragPayloads::mimeData(DragPayloadKind::noteRef, note->uuid());
    }
    return nullptr;
}
