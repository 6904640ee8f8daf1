/*
 * Turns the app's notes, pads, folders, database blocks and tags into a two-level item model for
 * the sidebar. refresh() builds a whole new list of rows and swaps it in under one reset, so an
 * index from before must be looked up again with indexOf, folderIndex or headingIndex. Changes in
 * the app model ask for that through m_nextTurn, while a change to the saved folders refreshes
 * directly. During a name edit refresh() only marks the rows stale, and setEditing(false) catches
 * up. Drops go the other way: the target row becomes a folder path and FolderOps moves the note.
 */
#include "Notes/SidebarModel.h"

#include "Model/AppModel.h"
#include "Model/FolderOps.h"
#include "Model/Folders.h"
#include "Model/NoteIndex.h"
#include "Model/NoteOps.h"
#include "Store/Database.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "UI/DragPayloads.h"

#include <QMimeData>
#include <QTimer>

#include <algorithm>

namespace {

// Children of a top-level folder carry their parent's row plus one; top-level rows carry 0.
constexpr quintptr topLevel = 0;

} // namespace

// A library row stores only its place in this list, from 0 for All Notes to 4 for Canvas. Its
// symbol, filter and drop rule are all looked up by that place.
const QList<SidebarModel::Library>& SidebarModel::library()
{
    static const QList<Library> rows{
        {QStringLiteral("All Notes"), QStringLiteral("note.text"), NotesFilter::all()},
        {QStringLiteral("Drawer"), QStringLiteral("tray"), NotesFilter::inbox()},
        {QStringLiteral("Today"), QStringLiteral("sun.max"), NotesFilter::today()},
        {QStringLiteral("On Desktop"), QStringLiteral("pin"), NotesFilter::desk()},
        {QStringLiteral("Canvas"), QStringLiteral("rectangle.3.group"), NotesFilter::canvas()},
    };
    return rows;
}

// One pass over the notes for each call. refresh() calls it for every top-level folder and
// subfolder, so two folders with three subfolders between them cost five passes.
int SidebarModel::folderCount(const QList<Note*>& notes, const QString& path)
{
    return int(std::count_if(notes.begin(), notes.end(), [&](const Note* note) { return folderContains(path, note->space()); }));
}

QStringList SidebarModel::topTags(const QHash<QString, int>& counts)
{
    QList<std::pair<QString, int>> pairs;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        pairs.push_back({it.key(), it.value()});
    // A hash has no fixed order, so the names settle ties and equal counts come out the same way
    // each time: b 3, a 3 and c 5 give c, a, b.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
    QStringList names;
    for (const auto& pair : std::as_const(pairs)) {
        // Fewer than twelve tags are all returned; none gives an empty list, on which refresh()
        // leaves the section out.
        if (names.size() == 12)
            break;
        names.push_back(pair.first);
    }
    return names;
}

SidebarModel::SidebarModel(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, QObject* parent)
    : QAbstractItemModel(parent), m_model(model), m_ui(ui), m_folders(folders), m_folderOps(folderOps)
{
    // The braced list needs one common type, so a signal with other parameters has to be connected
    // on its own.
    for (auto signal : {&AppModel::notesChanged, &AppModel::padsChanged, &AppModel::stickiesChanged,
             &AppModel::todayChanged, &AppModel::deviceChanged, &AppModel::deskRevisionChanged, &AppModel::databasesChanged})
        connect(&m_model, signal, this, [this] { m_nextTurn.request(); });
    connect(&m_folders, &FolderStore::savedChanged, this, &SidebarModel::refresh);
    // A rename changes the database in place: its list stays the same.
    connect(&m_model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int attribute) {
        // The signal covers all kinds of objects, and an attribute number alone does not tell them
        // apart, hence the cast as well.
        if (attribute == Database::Attr::name && dynamic_cast<Database*>(object))
            m_nextTurn.request();
    });
    refresh();
}

void SidebarModel::setEditing(bool editing)
{
    m_editing = editing;
    // m_stale is set only when a refresh was held back, so an edit during which nothing changed
    // costs no rebuild.
    if (!editing && m_stale)
        m_nextTurn.request();
}

void SidebarModel::refresh()
{
    // This run does the work of a request still waiting. If an edit is open, m_stale takes over
    // the memory of it.
    m_nextTurn.drop();
    if (m_editing) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const QList<Note*>& notes = m_model.notes();
    QList<Row> rows;
    rows.push_back(Row(RowKind::capture, QStringLiteral("Quick Capture")));
    const QList<Library>& libraryRows = library();
    for (int i = 0; i < libraryRows.size(); ++i) {
        Row row(RowKind::library, libraryRows[i].title);
        row.library = i;
        // Canvas reaches the default and keeps the count of -1, which data() turns into no count
        // at all.
        switch (libraryRows[i].filter.kind) {
        case NotesFilter::Kind::all:
            row.count = int(notes.size());
            break;
        case NotesFilter::Kind::inbox:
            row.count = int(std::count_if(notes.begin(), notes.end(), [](const Note* n) { return n->space() == QLatin1String("Inbox"); }));
            break;
        case NotesFilter::Kind::today:
            // Items already done are left out, so the number is what remains for today.
            row.count = int(std::count_if(m_model.today().begin(), m_model.today().end(), [](const TodayItem* t) { return !t->done(); }));
            break;
        case NotesFilter::Kind::desk:
            row.count = int(m_model.stickies().size());
            break;
        default:
            break;
        }
        rows.push_back(row);
    }
    if (!m_model.pads().isEmpty()) {
        rows.push_back(Row(RowKind::heading, QStringLiteral("Pads")));
        for (const Pad* pad : m_model.pads()) {
            Row row(RowKind::pad, pad->name());
            row.id = pad->uuid();
            row.hidden = pad->hidden();
            const QList<Sticky*> sheets = m_model.sheets(*pad);
            row.count = int(sheets.size());
            // A pad with five sheets shows a count of 5 but gives two colours; a pad with one
            // sheet gives one. The template argument is needed because the literal and size()
            // differ in type.
            for (int i = 0; i < std::min<qsizetype>(2, sheets.size()); ++i)
                row.colors.push_back(int(sheets[i]->color()));
            rows.push_back(row);
        }
    }
    // Added even when there are no folders, unlike the headings of the pads, databases and tags,
    // so headingIndex can find it after each rebuild.
    rows.push_back(Row(RowKind::heading, QStringLiteral("Folders")));
    for (const auto& [top, children] : m_folders.tree(notes)) {
        Row row(RowKind::folder, folderLeafName(top), folderCount(notes, top), top);
        row.children = children;
        // childCounts runs parallel to children: data() reads both with the same row number, so
        // they must keep the same length and order.
        for (const QString& child : children)
            row.childCounts.push_back(folderCount(notes, child));
        rows.push_back(row);
    }
    const NoteIndex& index = m_model.noteOps().noteIndex();
    // Gathered apart from the other rows, so that the heading is added only if at least one entry
    // passes the check below.
    QList<Row> databases;
    for (const NoteIndex::DatabaseBlock& entry : index.databaseBlocks) {
        const Note* note = m_model.note(entry.note);
        const Database* database = m_model.database(entry.db);
        // The index may name a note or a database that the model does not find; such an entry gets
        // no row.
        if (!note || !database)
            continue;
        Row row(RowKind::database, database->name());
        // The row is titled after the database but carries the id of the note that holds the
        // block.
        row.id = note->uuid();
        databases.push_back(row);
    }
    if (!databases.isEmpty()) {
        rows.push_back(Row(RowKind::heading, QStringLiteral("Databases")));
        rows += databases;
    }
    const QStringList tags = topTags(index.tagCounts);
    if (!tags.isEmpty()) {
        rows.push_back(Row(RowKind::heading, QStringLiteral("Tags")));
        // All the tags share this one row; TagsRole hands out their names in the order topTags
        // gave them.
        Row cloud(RowKind::tagCloud, QStringLiteral("Tags"));
        cloud.tags = tags;
        rows.push_back(cloud);
    }
    // The new rows are complete before the reset begins, so readers see either the old list or the
    // new one. The reset invalidates all indexes, persistent ones too, and views drop their
    // selection and expansion with it.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// For a subfolder this is the row of the folder above it, since subfolders have no Row of their
// own; the caller picks the child with index.row(). The pointer is good until the next refresh.
const SidebarModel::Row* SidebarModel::rowAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    if (index.internalId() == topLevel)
        return &m_rows[index.row()];
    return &m_rows[int(index.internalId() - 1)];
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_rows.size() ? createIndex(row, 0, topLevel) : QModelIndex();
    // Subfolders have no children, which keeps the tree at two levels.
    if (parent.internalId() != topLevel)
        return {};
    const Row& owner = m_rows[parent.row()];
    // The third subfolder of the folder at row 9 gets row 2 and id 10. Adding one keeps the
    // children of row 0 apart from the top level, whose id is 0.
    return row < owner.children.size() ? createIndex(row, 0, quintptr(parent.row() + 1)) : QModelIndex();
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == topLevel)
        return {};
    // Undoes the step in index(): id 10 leads back to top-level row 9.
    return createIndex(int(child.internalId() - 1), 0, topLevel);
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    if (parent.column() != 0 || parent.internalId() != topLevel)
        return 0;
    // Only folder rows are ever given children, so the other kinds answer 0 here.
    return int(m_rows[parent.row()].children.size());
}

int SidebarModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes, those of another model and those out of range, before the
    // unchecked list accesses below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (index.internalId() != topLevel) {
        const Row& owner = m_rows[int(index.internalId() - 1)];
        const QString& path = owner.children[index.row()];
        const int count = owner.childCounts[index.row()];
        switch (role) {
        case KindRole:
            return int(RowKind::folder);
        // Editing starts from the leaf name, not from the whole path, which PathRole gives.
        case Qt::DisplayRole:
        case Qt::EditRole:
            return folderLeafName(path);
        case CountRole:
            return count;
        case PathRole:
            return path;
        case CanNestRole:
            return false;
        case Qt::AccessibleTextRole:
            // The plural follows the count: 0 notes, 1 note, 2 notes.
            return QStringLiteral("%1, folder, %2 note%3").arg(folderLeafName(path), QString::number(count), count == 1 ? "" : "s");
        default:
            return {};
        }
    }
    const Row& row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.title;
    case SymbolRole:
        if (row.kind == RowKind::library)
            return library()[row.library].symbol;
        if (row.kind == RowKind::capture)
            return QStringLiteral("sparkles");
        if (row.kind == RowKind::database)
            return QStringLiteral("tablecells");
        return {};
    case CountRole:
        // A count of 0 is still a count and is returned; only negative values, the mark for none,
        // become an empty variant.
        return row.count >= 0 ? QVariant(row.count) : QVariant();
    case PathRole:
        return row.kind == RowKind::folder ? QVariant(row.path) : QVariant();
    case CanNestRole:
        return row.kind == RowKind::folder;
    case IdRole:
        return row.id.isNull() ? QVariant() : QVariant(row.id);
    case HiddenRole:
        return row.hidden;
    case PadColorsRole:
        return row.colors;
    case TagsRole:
        return row.tags;
    case FilterIndexRole:
        return row.library;
    case Qt::ToolTipRole:
        if (row.kind == RowKind::pad)
            return row.hidden ? QStringLiteral("Show on desktop") : QStringLiteral("Bring to front");
        return {};
    case Qt::AccessibleTextRole:
        if (row.kind == RowKind::folder)
            return QStringLiteral("%1, folder, %2 note%3").arg(row.title, QString::number(row.count), row.count == 1 ? "" : "s");
        return row.title;
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const
{
    // The list as a whole takes drags, so that the view asks each row whether it takes the drop.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Read through data() so that subfolders, which have no Row of their own, come out as folders
    // too.
    const RowKind kind = RowKind(data(index, KindRole).toInt());
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.internalId() != topLevel)
        flags |= Qt::ItemNeverHasChildren;
    if (kind == RowKind::library) {
        flags |= Qt::ItemIsSelectable;
        // The Drawer is the one library row that takes notes; the others can be selected but
        // refuse a drop.
        if (library()[rowAt(index)->library].filter.kind == NotesFilter::Kind::inbox)
            flags |= Qt::ItemIsDropEnabled;
    }
    if (kind == RowKind::folder)
        flags |= Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEditable;
    return flags;
}

QStringList SidebarModel::mimeTypes() const
{
    return {DragPayloads::mimeType(DragPayloadKind::noteRef)};
}

bool SidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const
{
    // Onto a row, never between rows.
    if (row != -1 || !parent.isValid() || !(flags(parent) & Qt::ItemIsDropEnabled))
        return false;
    return DragPayloads::read(data, DragPayloadKind::noteRef).has_value();
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent)
{
    // Checked again because the lines below rely on it: the id is dereferenced without a test of
    // its own.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const std::optional<QUuid> id = DragPayloads::read(data, DragPayloadKind::noteRef);
    const std::optional<NotesFilter> target = filterOf(parent);
    // A drop on a folder moves the note to that folder's path. The other row that takes drops is
    // the Drawer, whose filter is not a space, so it becomes Inbox.
    const QString folder = target && target->kind == NotesFilter::Kind::space ? target->text : QStringLiteral("Inbox");
    // Taken on the next turn: the move rebuilds the rows the drop is still being delivered to.
    QTimer::singleShot(0, this, [this, ids = QList<QUuid>{*id}, folder] { m_folderOps.moveNotes(ids, folder); });
    // Reports the drop as taken although the move has yet to run.
    return true;
}

std::optional<NotesFilter> SidebarModel::filterOf(const QModelIndex& index) const
{
    const Row* row = rowAt(index);
    if (!row)
        return std::nullopt;
    // Must come before the tests of the kind: row is the parent folder here, so a subfolder would
    // otherwise answer with its parent's path.
    if (index.internalId() != topLevel)
        return NotesFilter::space(row->children[index.row()]);
    if (row->kind == RowKind::library)
        return library()[row->library].filter;
    if (row->kind == RowKind::folder)
        return NotesFilter::space(row->path);
    return std::nullopt;
}

QModelIndex SidebarModel::indexOf(const NotesFilter& filter) const
{
    // Folder filters are found by path; the rest are compared with the library rows, so a tag
    // filter matches nothing and ends in an invalid index.
    if (filter.kind == NotesFilter::Kind::space)
        return folderIndex(filter.text);
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == RowKind::library && library()[m_rows[i].library].filter == filter)
            return index(i, 0);
    }
    return {};
}

QModelIndex SidebarModel::folderIndex(const QString& path) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        if (row.kind != RowKind::folder)
            continue;
        if (row.path == path)
            return index(i, 0);
        // A subfolder's index is built from its parent's index, because its id is derived from the
        // parent's row.
        if (const qsizetype child = row.children.indexOf(path); child >= 0)
            return index(int(child), 0, index(i, 0));
    }
    return {};
}

QModelIndex SidebarModel::headingIndex(const QString& title) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // The kind is checked too, since the title alone is not enough: the tag cloud is also
        // titled Tags, and a folder can share a heading's name.
        if (m_rows[i].kind == RowKind::heading && m_rows[i].title == title)
            return index(i, 0);
    }
    return {};
}
