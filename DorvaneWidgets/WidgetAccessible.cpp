/*
 * Gives screen readers one interface for a widget's view and one child for each row it draws.
 * install() hooks a factory into Qt; the view's interface then registers row interfaces as they
 * are asked for and keeps their ids until it is destroyed. A row holds just an index and a guarded
 * pointer and reads its name, place and role from the view at each call, so it stands for whatever
 * is drawn at that index now.
 */
#include "WidgetAccessible.h"

#include "WidgetView.h"

#include <QWidget>
#include <QWindow>

namespace WidgetAccessible {

namespace {

QAccessibleInterface* make(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<WidgetView*>(object))
        return new WidgetViewAccessible(view);
    // Null lets Qt go on to its other factories for objects that are not widget views.
    return nullptr;
}

} // namespace

void install()
{
    // The initialiser of a static runs at the first call only, so a repeated call does nothing.
    static const bool installed = [] {
        QAccessible::installFactory(&make);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace WidgetAccessible

WidgetViewAccessible::WidgetViewAccessible(WidgetView* view)
    : QAccessibleWidget(view, QAccessible::Client)
{
}

WidgetViewAccessible::~WidgetViewAccessible()
{
    // Qt's cache owns the rows, so they would stay registered after this interface is gone.
    for (QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

WidgetView* WidgetViewAccessible::view() const
{
    return static_cast<WidgetView*>(widget());
}

int WidgetViewAccessible::childCount() const
{
    return int(view()->rows().size());
}

QAccessibleInterface* WidgetViewAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Made on first asking and kept: the cache owns them and hands out their ids.
    while (m_rows.size() <= index)
        m_rows.append(QAccessible::registerAccessibleInterface(new WidgetRowAccessible(view(), int(m_rows.size()))));
    return QAccessible::accessibleInterface(m_rows[index]);
}

int WidgetViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const qsizetype index = m_rows.indexOf(QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)));
    // m_rows does not shrink with the list, so an id may belong to a row no longer drawn; that
    // gives -1. An id not found is already -1 and passes through.
    return index < childCount() ? int(index) : -1;
}

QAccessibleInterface* WidgetViewAccessible::childAt(int x, int y) const
{
    // Qt asks in screen coordinates, while the rows are in the view's own.
    const QPointF point = view()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i) {
        if (view()->rows()[i].contains(point))
            return child(i);
    }
    return nullptr;
}

bool WidgetRowAccessible::isValid() const
{
    // The pointer turns null when the view is destroyed. A row past the end of a shortened list is
    // invalid, and valid again if the list grows back.
    return m_view && m_index < m_view->rows().size();
}

QWindow* WidgetRowAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* WidgetRowAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString WidgetRowAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return {};
    switch (kind) {
    case QAccessible::Name:
        return m_view->rowName(m_index);
    case QAccessible::Value:
        return m_view->rowValue(m_index);
    default:
        return {};
    }
}

QRect WidgetRowAccessible::rect() const
{
    if (!isValid())
        return {};
    // Rounded outwards to whole pixels: a row from 37.5 to 54.5 becomes 37 to 55.
    const QRect row = m_view->rows()[m_index].toAlignedRect();
    return QRect(m_view->mapToGlobal(row.topLeft()), row.size());
}

QAccessible::Role WidgetRowAccessible::role() const
{
    return m_view ? m_view->rowRole() : QAccessible::NoRole;
}

QAccessible::State WidgetRowAccessible::state() const
{
    QAccessible::State state;
    state.invisible = !isValid() || !m_view->isVisible();
    return state;
}

void* WidgetRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast is needed before the pointer becomes void*: the action base lies at another address
    // in the object than the first base.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList WidgetRowAccessible::actionNames() const
{
    return {pressAction()};
}

void WidgetRowAccessible::doAction(const QString& actionName)
{
    // The rectangle is read at the press itself, so the point follows a row that has moved.
    if (actionName == pressAction() && isValid())
        m_view->click(m_view->rows()[m_index].center());
}
