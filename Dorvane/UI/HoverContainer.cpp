#include "UI/HoverContainer.h"

#include "UI/FloatingPanel.h"
#include "UI/PanelUI.h"

#include <QMouseEvent>
#include <QWindow>

namespace {
// Around the content, this much of the margin still takes clicks.
constexpr int clickBand = 2;

int clearMarginOf(const QWidget* parent)
{
    const auto* panel = qobject_cast<const FloatingPanel*>(parent);
    return panel ? panel->clearMargin() : FloatingPanel::inset;
}
} // namespace

HoverContainer::HoverContainer(PanelUI& ui, QWidget* content, QWidget* parent)
    : QWidget(parent), m_ui(ui), m_content(content)
{
    // Keeps a freshly shown window from handing the keyboard to a text field of its own accord.
    setFocusPolicy(Qt::ClickFocus);
    if (m_content) {
        m_content->setParent(this);
        m_content->show();
    }
}

QRect HoverContainer::contentArea() const
{
    const int margin = m_extra + clearMarginOf(parentWidget());
    return rect().adjusted(margin, margin, -margin, -margin);
}

QRect HoverContainer::clickableArea() const
{
    const int margin = m_extra + clearMarginOf(parentWidget()) - clickBand;
    return rect().adjusted(margin, margin, -margin, -margin);
}

void HoverContainer::setExtra(int extra)
{
    if (extra == m_extra)
        return;
    m_extra = extra;
    place();
}

void HoverContainer::watch(QWindow* window)
{
    if (window)
        window->installEventFilter(this);
}

void HoverContainer::pointerAt(const std::optional<QPointF>& point)
{
    const QRect area = contentArea();
    if (point && QRectF(area).contains(*point)) {
        m_ui.setHovered(true);
        m_ui.setHoverPoint(*point - QPointF(area.topLeft()));
    } else {
        m_ui.setHovered(false);
        m_ui.setHoverPoint(std::nullopt);
    }
}

bool HoverContainer::eventFilter(QObject* watched, QEvent* event)
{
    // The native window sees every pointer move, whichever child is under it.
    switch (event->type()) {
    case QEvent::MouseMove:
        pointerAt(static_cast<QMouseEvent*>(event)->position());
        break;
    case QEvent::Enter:
        if (auto* enter = dynamic_cast<QEnterEvent*>(event))
            pointerAt(enter->position());
        break;
    case QEvent::Leave:
        pointerAt(std::nullopt);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HoverContainer::resizeEvent(QResizeEvent*)
{
    place();
}

void HoverContainer::mousePressEvent(QMouseEvent* event)
{
    // A press in the margin belongs to no view of this window.
    if (!hits(event->position().toPoint())) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
}

void HoverContainer::place()
{
    if (m_content)
        m_content->setGeometry(contentArea());
}
