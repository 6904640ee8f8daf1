/*
 * Presents the sidebar's tree to assistive technology as a flat run of row elements followed by
 * the tree's real child widgets. A row element holds no index, only a key for what its row stands
 * for, and finds the row again for each question, so it outlives the model resets that invalidate
 * indexes. The tree element makes row elements on demand, registers them with QAccessible and
 * hands back the same one for the same key. Presses and renames are passed on to the tree, which
 * carries them out.
 */
#include "Notes/SidebarAccessible.h"

#include "Notes/NotesSidebar.h"
#include "Notes/SidebarModel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>

namespace {

using RowKind = SidebarModel::RowKind;

// An invalid index gives an empty variant, which reads as 0, the value of capture. Where a
// vanished row matters, test the index before asking its kind.
RowKind kindOf(const QModelIndex& index)
{
    return RowKind(index.data(SidebarModel::KindRole).toInt());
}

// What a row stands for, so its element stays the same while the rows are worked out again.
QString keyOf(const QModelIndex& index)
{
    const RowKind kind = kindOf(index);
    QString which;
    // Folders go by path, since two parents may hold subfolders with the same leaf name. A renamed
    // folder therefore gets a new key, while a pad goes by id and keeps its key through a rename.
    if (kind == RowKind::folder)
        which = index.data(SidebarModel::PathRole).toString();
    else if (kind == RowKind::pad || kind == RowKind::database)
        which = index.data(SidebarModel::IdRole).toUuid().toString();
    else
        which = index.data(Qt::DisplayRole).toString();
    // The kind leads so that rows of different kinds with the same text stay apart: the library
    // row Today starts with 1, a folder whose path is Today with 4.
    return QString::number(int(kind)) + u'\x1f' + which;
}

// The rows on show, top to bottom: the subfolders of an expanded folder under it.
QList<QModelIndex> shownRows(const SidebarTree& tree)
{
    // These are plain indexes, good only until the next model reset. Callers use them at once and
    // keep keys instead.
    QList<QModelIndex> rows;
    const QAbstractItemModel* model = tree.model();
    if (!model)
        return rows;
    // A std::function lets the lambda call itself. A row is added before its children, so an
    // expanded Work holding A and B, followed by Home, gives Work, A, B, Home.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int i = 0; i < model->rowCount(parent); ++i) {
            const QModelIndex row = model->index(i, 0, parent);
            // The continue also skips the descent below, so a hidden row takes its subfolders with
            // it.
            if (tree.isRowHidden(i, parent))
                continue;
            // The tag cloud is its chips, which are elements of their own.
            if (kindOf(row) != RowKind::tagCloud)
                rows << row;
            if (tree.isExpanded(row))
                walk(row);
        }
    };
    walk(QModelIndex());
    return rows;
}

// The element of one row. A row has no QObject behind it, so Qt cannot make or free this by
// itself: the tree's element registers it and deletes it.
class SidebarRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SidebarRowAccessible(SidebarTree* tree, QString key) : m_tree(tree), m_key(std::move(key)) {}

    const QString& key() const { return m_key; }

    // False while the row is gone, hidden or inside a collapsed folder. The element becomes valid
    // again if a row with the same key comes back on show.
    bool isValid() const override { return current().isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_tree ? m_tree->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_tree.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        const QModelIndex row = current();
        if (!row.isValid())
            return {};
        if (kind == QAccessible::Name) {
            // The accessible text carries more than the title, such as "Work, folder, 3 notes" for
            // Work. The title stands in when there is none.
            const QString label = row.data(Qt::AccessibleTextRole).toString();
            return label.isEmpty() ? row.data(Qt::DisplayRole).toString() : label;
        }
        if (kind == QAccessible::Help)
            return row.data(Qt::ToolTipRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const QModelIndex row = current();
        if (!row.isValid())
            return {};
        // visualRect answers in viewport coordinates, so the viewport does the mapping; the tree's
        // own origin can differ from it.
        const QRect local = m_tree->visualRect(row);
        return QRect(m_tree->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        // Pads, databases and Quick Capture fall to the default and read as buttons. So does a row
        // that is gone, because its kind reads as capture.
        switch (kindOf(current())) {
        case RowKind::library:
        case RowKind::folder:
            return QAccessible::TreeItem;
        case RowKind::heading:
            return QAccessible::StaticText;
        default:
            return QAccessible::Button;
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex row = current();
        if (!row.isValid()) {
            state.invalid = true;
            return state;
        }
        const bool selectable = row.flags() & Qt::ItemIsSelectable;
        state.selectable = selectable;
        state.selected = selectable && m_tree->selectionModel()->isSelected(row);
        state.focusable = true;
        // The keyboard focus belongs to the tree widget; a row counts as focused when it is the
        // tree's current row at that time.
        state.focused = m_tree->hasFocus() && m_tree->currentIndex() == row;
        // A folder without subfolders reports neither expanded nor collapsed.
        if (m_tree->model()->hasChildren(row)) {
            state.expandable = true;
            state.expanded = m_tree->isExpanded(row);
            state.collapsed = !state.expanded;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The result travels as a void pointer, so it must already point at the action base, which
        // lies at another address than the first base. Headings get null and so offer no actions.
        return type == QAccessible::ActionInterface && role() != QAccessible::StaticText
            ? static_cast<QAccessibleActionInterface*>(this)
            : nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (kindOf(current()) == RowKind::folder)
            names << QString::fromLatin1(SidebarAccessibility::renameAction);
        return names;
    }
    void doAction(const QString& name) override
    {
        // Looked up afresh, since the row may have gone between the listing of the actions and
        // this call.
        const QModelIndex row = current();
        if (!row.isValid())
            return;
        if (name == QLatin1String(SidebarAccessibility::renameAction) && kindOf(row) == RowKind::folder)
            Q_EMIT m_tree->renameRequested(row);
        else if (name == pressAction())
            m_tree->press(row);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The row as the list shows it now; invalid once it went.
    QModelIndex current() const
    {
        if (!m_tree)
            return {};
        // Each lookup walks the rows on show, so nothing here has to be updated when the model
        // changes.
        for (const QModelIndex& row : shownRows(*m_tree)) {
            if (keyOf(row) == m_key)
                return row;
        }
        return {};
    }

private:
    QPointer<SidebarTree> m_tree;
    QString m_key;
};

// The list: its rows on show first (in the places the view announces focus by), then its real
// children.
class SidebarTreeAccessible : public QAccessibleWidget {
public:
    explicit SidebarTreeAccessible(SidebarTree* tree) : QAccessibleWidget(tree, QAccessible::Tree) {}
    // The elements belong to QAccessible's cache, and with no QObject behind them nothing else
    // removes them when the list goes.
    ~SidebarTreeAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_elements))
            QAccessible::deleteAccessibleInterface(id);
    }

    SidebarTree* tree() const { return static_cast<SidebarTree*>(widget()); }

    int childCount() const override { return int(shownRows(*tree()).size()) + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QModelIndex> rows = shownRows(*tree());
        if (index < 0)
            return nullptr;
        if (index < rows.size())
            return element(rows[index]);
        // Indexes past the rows belong to the widgets: with 10 rows, child 12 is widget child 2.
        // indexOfChild adds the same offset back.
        return QAccessibleWidget::child(index - int(rows.size()));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<QModelIndex> rows = shownRows(*tree());
        // Compared by key, as the element keeps no position. One whose row is not on show gets -1.
        if (const auto* row = dynamic_cast<const SidebarRowAccessible*>(child)) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (keyOf(rows[i]) == row->key())
                    return int(i);
            }
            return -1;
        }
        const int widgets = QAccessibleWidget::childCount();
        for (int i = 0; i < widgets; ++i) {
            if (QAccessibleWidget::child(i) == child)
                return int(rows.size()) + i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QWidget* viewport = tree()->viewport();
        const QPoint local = viewport->mapFromGlobal(QPoint(x, y));
        // Widgets lying over the rows come first, so a point on a tag chip gives the chip and not
        // the row under it.
        if (QWidget* real = viewport->childAt(local))
            return QAccessible::queryAccessibleInterface(real);
        const QModelIndex row = tree()->indexAt(local);
        if (row.isValid() && kindOf(row) != RowKind::tagCloud)
            return element(row);
        return QAccessibleWidget::childAt(x, y);
    }

private:
    QAccessibleInterface* element(const QModelIndex& row) const
    {
        const QString key = keyOf(row);
        if (const auto found = m_elements.constFind(key); found != m_elements.constEnd())
            return QAccessible::accessibleInterface(*found);
        // Registering hands ownership to QAccessible; only the id is kept here.
        auto* made = new SidebarRowAccessible(tree(), key);
        m_elements.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Entries stay after their row goes, so a folder that is collapsed and expanded again gets its
    // old elements back. Mutable because the const lookups fill it.
    mutable QHash<QString, QAccessible::Id> m_elements;
};

// Null for other objects lets Qt go on to the next factory.
QAccessibleInterface* sidebarAccessible(const QString&, QObject* object)
{
    if (auto* tree = qobject_cast<SidebarTree*>(object))
        return new SidebarTreeAccessible(tree);
    return nullptr;
}

} // namespace

namespace SidebarAccessibility {

void install()
{
    // The initialiser runs on the first call only, which keeps later calls from adding the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(sidebarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace SidebarAccessibility
