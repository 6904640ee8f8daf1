/*
 * Answers assistive technology by running the spec's callbacks anew at each query, keeping no copy
 * of their results. Validity gates the text, rectangle and press, but not whether a press is
 * offered.
 */
#include "UI/DrawnElementAccessible.h"

#include <QWindow>

DrawnElementAccessible::DrawnElementAccessible(QWidget* host, std::function<QAccessibleInterface*()> parent, Spec spec)
    : m_host(host), m_parent(std::move(parent)), m_spec(std::move(spec))
{
}

bool DrawnElementAccessible::isValid() const
{
    // The pointer turns null once the host is destroyed, which makes the element invalid.
    return m_host && (!m_spec.shown || m_spec.shown());
}

QWindow* DrawnElementAccessible::window() const
{
    return m_host ? m_host->window()->windowHandle() : nullptr;
}

QString DrawnElementAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return {};
    if (kind == QAccessible::Name && m_spec.name)
        return m_spec.name();
    if (kind == QAccessible::Help && m_spec.help)
        return m_spec.help();
    return {};
}

QRect DrawnElementAccessible::rect() const
{
    if (!isValid() || !m_spec.rect)
        return {};
    const QRect local = m_spec.rect();
    // A local corner (10, 5) in a host at (100, 200) on screen becomes (110, 205).
    return QRect(m_host->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State DrawnElementAccessible::state() const
{
    QAccessible::State state;
    state.invalid = !isValid();
    return state;
}

void* DrawnElementAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The caller gets an untyped pointer, so it must already point at the action base.
    return type == QAccessible::ActionInterface && m_spec.press ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList DrawnElementAccessible::actionNames() const
{
    return m_spec.press ? QStringList{pressAction()} : QStringList();
}

void DrawnElementAccessible::doAction(const QString& name)
{
    // The control may have vanished since its actions were listed.
    if (name == pressAction() && m_spec.press && isValid())
        m_spec.press();
}
