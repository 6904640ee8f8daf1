#include "UI/DragBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include <cmath>

DragBarView::DragBarView(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_NoMousePropagation);
}

void DragBarView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Qt reports the second press of a double click as its own event; count presses ourselves so a
    // third press in a row is an ordinary press whose release is not a click.
    const QPointF point = event->globalPosition();
    const QPointF travel = point - m_lastPressPoint;
    const bool inRow = m_clickCount > 0
        && event->timestamp() - m_lastPressTime <= ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval())
        && std::hypot(travel.x(), travel.y()) <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
    m_clickCount = inRow ? m_clickCount + 1 : 1;
    m_lastPressTime = event->timestamp();
    m_lastPressPoint = point;
    if (m_clickCount == 2) {
        onDoubleClick();
        return;
    }
    m_startMouse = point;
    m_startOrigin = window() ? window()->pos() : QPoint();
    m_moved = false;
}

void DragBarView::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse events stop at the bar so a drag stays its own, which would stop the menu request
    // too: it goes on to what holds the bar, whose menu it is.
    QWidget* owner = parentWidget();
    if (!owner) {
        event->ignore();
        return;
    }
    QContextMenuEvent forwarded(event->reason(), owner->mapFromGlobal(event->globalPos()), event->globalPos(),
                                event->modifiers());
    QCoreApplication::sendEvent(owner, &forwarded);
    event->setAccepted(forwarded.isAccepted());
}

void DragBarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Already handled as the second press; a platform that sends only this event counts it here.
    if (m_clickCount == 2)
        return;
    m_clickCount = 2;
    m_lastPressTime = event->timestamp();
    m_lastPressPoint = event->globalPosition();
    onDoubleClick();
}

void DragBarView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* target = window();
    if (!target || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->globalPosition();
    if (!m_moved) {
        const QPointF travel = point - m_startMouse;
        if (std::hypot(travel.x(), travel.y()) <= threshold)
            return;
        m_moved = true;
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
        // The owner may widen the window's margin as the drag begins; the paper stays under the pointer.
        const QPoint before = target->pos();
        onBegin();
        m_startOrigin += target->pos() - before;
    }
    if (movesWindow)
        target->move(m_startOrigin + (point - m_startMouse).toPoint());
    onMove(point);
}

void DragBarView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool wasMoved = m_moved;
    if (wasMoved)
        QApplication::restoreOverrideCursor();
    else if (m_clickCount <= 1)
        onClick();
    onEnd(event->globalPosition(), wasMoved);
    m_moved = false;
}

void DragBar::apply(DragBarView& view) const
{
    view.movesWindow = movesWindow;
    view.onBegin = onBegin ? onBegin : [] {};
    view.onMove = onMove ? onMove : [](QPointF) {};
    view.onEnd = onEnd ? onEnd : [](QPointF, bool) {};
    view.onDoubleClick = onDoubleClick ? onDoubleClick : [] {};
    view.onClick = onClick ? onClick : [] {};
}
