/*
 * Turns a plain widget into a menu button. The left mouse press, Space, Return, Enter and the
 * assistive press all end in press(), which hands the anchor to its action. Drawing goes to the
 * owner's callback along with the hover state.
 */
#include "UI/MenuAnchor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A push button to assistive technology whose press runs the anchor's action.
class AnchorAccessible : public QAccessibleWidget {
public:
    explicit AnchorAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<MenuAnchor*>(widget())->press();
    }
};

QAccessibleInterface* anchorAccessible(const QString& className, QObject* object)
{
    // Qt asks again with each base class name, so subclasses of the anchor match too; null lets it
    // try other factories.
    if (className == QLatin1String("MenuAnchor") && object && object->isWidgetType())
        return new AnchorAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

MenuAnchor::MenuAnchor(const QString& accessibleLabel, QWidget* parent) : QWidget(parent)
{
    // The static makes the first anchor install the factory once for all of them.
    static const bool installed = [] {
        QAccessible::installFactory(anchorAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(accessibleLabel);
    setAttribute(Qt::WA_Hover);
    // Tab reaches the anchor, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
}

void MenuAnchor::press()
{
    // The default action does nothing, so pressing before the owner sets one is harmless; an empty
    // function assigned here would throw.
    action(*this);
}

void MenuAnchor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // On the press, not the release: the menu is open while the button is still down.
    press();
}

void MenuAnchor::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void MenuAnchor::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void MenuAnchor::paintEvent(QPaintEvent*)
{
    if (!paint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, rect(), m_hovering);
}

void MenuAnchor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        press();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only direct children arrive here, which is enough because the attribute also covers everything
// inside them.
void MenuAnchor::childEvent(QChildEvent* event)
{
    // The label never takes the mouse: every press is the anchor's.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget::childEvent(event);
}
