/*
 * Builds the accessibility tree for a surface that paints its own rows: the factory gives Qt an
 * interface for the surface, which lists the real child widgets first and then an element for each
 * drawn control. An element holds no geometry or row number, just a key of row id, control and
 * column, and asks the surface for its current place whenever it is queried. The surface's
 * interface keeps the elements it has made under that key, so the same control keeps the same
 * element until that interface is destroyed.
 */
#include "Databases/RowsAccessible.h"

#include "Databases/BoardView.h"
#include "Databases/RowsSurface.h"
#include "Databases/TableView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

using Control = RowsSurface::Control;

// Which element: a control of a row (by id, so it stays the same element while rows move) or a
// column's "+".
struct ElementKey {
    // Null when the hit names no row in the list.
    QUuid row;
    Control control = Control::none;
    // Set for a "+" and -1 otherwise, so a row's control keeps its key when the row moves to
    // another column.
    int column = -1;

    bool operator==(const ElementKey&) const = default;
};

size_t qHash(const ElementKey& key, size_t seed = 0) noexcept
{
    // Mixes in the same three fields that equality compares, so equal keys hash alike and
    // m_elements can find them.
    return qHashMulti(seed, key.row, int(key.control), key.column);
}

// Turns a hit, whose row is an index that shifts as rows come and go, into a key that stays the
// same while the row exists.
ElementKey keyOf(const RowsSurface& surface, const RowsSurface::Hit& hit)
{
    const QUuid row = hit.row >= 0 && hit.row < surface.rows().size() ? surface.rows().at(hit.row).id : QUuid();
    return ElementKey{row, hit.control, hit.control == Control::add ? hit.column : -1};
}

// One control drawn by a surface.
class RowElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowElementAccessible(RowsSurface* surface, const ElementKey& key) : m_surface(surface), m_key(key) {}

    // Turns false once the surface is destroyed or the control is no longer laid out. The element
    // can outlive both, as m_elements still holds it, so text(), rect() and doAction() check this
    // first.
    bool isValid() const override { return m_surface && current().control != Control::none; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_surface ? m_surface->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_surface.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const RowsSurface::Hit hit = current();
        switch (kind) {
        case QAccessible::Name:
            return m_surface->accessibleLabel(hit);
        case QAccessible::Help:
            // helpFor() returns nothing for a name, so hovering shows no tip there, but assistive
            // technology is still told what a press does.
            return hit.control == Control::name ? QStringLiteral("Rename") : m_surface->helpFor(hit);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = current().rect;
        return QRect(m_surface->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        // activate() does nothing for a card, so a card is a group: it is not focusable and offers
        // no action interface.
        return m_key.control == Control::card ? QAccessible::Grouping : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        if (state.invalid || m_key.control == Control::card)
            return state;
        // The control the surface's keyboard is on.
        state.focusable = true;
        // Compared by key, so the hits' row index and rectangle play no part.
        state.focused = m_surface->hasFocus() && keyOf(*m_surface, m_surface->keyboardHit()) == m_key;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface && m_key.control != Control::card
            ? static_cast<QAccessibleActionInterface*>(this)
            : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // The hit is looked up at the moment of the press, so the action reaches the row with this
        // id even if it has moved since the element was made.
        if (name == pressAction() && isValid())
            m_surface->activate(current());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const ElementKey& key() const { return m_key; }

private:
    // The element as the surface lays it out now; none when its row or control is gone.
    RowsSurface::Hit current() const
    {
        if (!m_surface)
            return {};
        // The column serves as the index among the drawn controls, which requires a surface with
        // "+" controls to list them first, in column order.
        if (m_key.control == Control::add)
            return m_surface->accessibleHit(m_key.column);
        const QRect rect = m_surface->controlRect(m_key.row, m_key.control);
        if (rect.isEmpty())
            return {};
        int row = -1;
        for (qsizetype i = 0; i < m_surface->rows().size(); ++i) {
            if (m_surface->rows().at(i).id == m_key.row)
                row = int(i);
        }
        return RowsSurface::Hit{m_key.control, row, -1, rect};
    }

    QPointer<RowsSurface> m_surface;
    ElementKey m_key;
};

// The surface: its real children (the name field while renaming) and then its drawn controls.
class RowsSurfaceAccessible : public QAccessibleWidget {
public:
    explicit RowsSurfaceAccessible(RowsSurface* surface)
        : QAccessibleWidget(surface, qobject_cast<TableView*>(surface) ? QAccessible::Table : QAccessible::Pane)
    {
    }
    ~RowsSurfaceAccessible() override
    {
        // Registering handed the elements to Qt's accessibility cache, so they are removed through
        // it by id; without this they would stay there after the surface's interface is gone.
        for (const QAccessible::Id id : std::as_const(m_elements))
            QAccessible::deleteAccessibleInterface(id);
    }

    RowsSurface* surface() const { return static_cast<RowsSurface*>(widget()); }

    int childCount() const override { return QAccessibleWidget::childCount() + surface()->accessibleCount(); }
    QAccessibleInterface* child(int index) const override
    {
        // Indexes below this belong to real widgets and the rest to drawn controls. With one name
        // field open, child 0 is the field and child 3 is drawn control 2.
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        if (index - widgets >= surface()->accessibleCount())
            return nullptr;
        return element(surface()->accessibleHit(index - widgets));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        for (int i = 0; i < widgets; ++i) {
            if (QAccessibleWidget::child(i) == child)
                return i;
        }
        const auto* drawn = dynamic_cast<const RowElementAccessible*>(child);
        if (!drawn)
            return -1;
        // Compared by key, so asking makes no elements.
        const int count = surface()->accessibleCount();
        for (int i = 0; i < count; ++i) {
            if (keyOf(*surface(), surface()->accessibleHit(i)) == drawn->key())
                return widgets + i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = surface()->mapFromGlobal(QPoint(x, y));
        // A real widget wins over what is painted beneath it: while a row is renamed, its name
        // field covers the drawn name.
        if (QWidget* real = surface()->childAt(local))
            return QAccessible::queryAccessibleInterface(real);
        const RowsSurface::Hit hit = surface()->hitAt(local);
        return hit.control == Control::none ? nullptr : element(hit);
    }

private:
    QAccessibleInterface* element(const RowsSurface::Hit& hit) const
    {
        const ElementKey key = keyOf(*surface(), hit);
        // Reusing the element matters because assistive technology holds on to interfaces and
        // would take a second one for a different control.
        if (const auto found = m_elements.constFind(key); found != m_elements.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* made = new RowElementAccessible(surface(), key);
        // Registration passes ownership to Qt, so just the id is kept here.
        m_elements.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    mutable QHash<ElementKey, QAccessible::Id> m_elements;
};

QAccessibleInterface* rowsAccessible(const QString&, QObject* object)
{
    if (auto* surface = qobject_cast<RowsSurface*>(object))
        return new RowsSurfaceAccessible(surface);
    // Null tells Qt that this factory does not handle the object, so it goes on to its other
    // factories.
    return nullptr;
}

} // namespace

namespace RowsAccessibility {

void install()
{
    // A static local is initialised once, so the factory is installed a single time however many
    // surfaces call this.
    static const bool installed = [] {
        QAccessible::installFactory(rowsAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace RowsAccessibility
