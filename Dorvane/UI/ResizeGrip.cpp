/*
 * Turns a left-button drag on a corner handle into a new size. The press records the pointer and
 * the starting sizes, and the moves measure from that start, so rounding does not add up over a
 * drag. A move either reports to onSize or resizes the window itself. ResizeGrip::apply supplies
 * the callbacks.
 */
#include "UI/ResizeGrip.h"

#include "UI/FloatingPanel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ResizeGripView::ResizeGripView(QWidget* parent) : QWidget(parent), m_tint(palette().color(QPalette::WindowText))
{
    setCursor(Qt::SizeFDiagCursor);
    setAttribute(Qt::WA_NoMousePropagation);
}

void ResizeGripView::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void ResizeGripView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Global, because the grip travels with the corner it drags and local positions would shift
    // under the pointer.
    m_startMouse = event->globalPosition();
    m_startFrame = window() ? window()->geometry() : QRect();
    m_startSize = sheetSize.value_or(QSizeF());
    onBegin();
}

void ResizeGripView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Qt's y grows downward, so dragging down makes the window taller.
    const QPointF delta = event->globalPosition() - m_startMouse;
    if (onSize) {
        // A sheet of 300 x 200 dragged by (-200, 10.4) reports 160 x 210: the width stops at the
        // minimum and the height is rounded.
        const double width = std::max(std::round(m_startSize.width() + delta.x()), minSize.width());
        const double height = std::max(std::round(m_startSize.height() + delta.y()), minSize.height());
        (*onSize)(QSizeF(width, height));
        return;
    }
    QWidget* target = window();
    if (!target)
        return;
    const auto* panel = qobject_cast<const FloatingPanel*>(target);
    // The margin lies on both sides, so with a margin of 20 the narrowest window is 160 + 40 =
    // 200.
    const double margins = 2 * (panel ? panel->clearMargin() : FloatingPanel::inset);
    const int width = int(std::max(m_startFrame.width() + delta.x(), minSize.width() + margins));
    const int height = int(std::max(m_startFrame.height() + delta.y(), minSize.height() + margins));
    target->setGeometry(m_startFrame.x(), m_startFrame.y(), width, height);
}

void ResizeGripView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    onEnd();
}

void ResizeGripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor stroke = m_tint;
    stroke.setAlphaF(stroke.alphaF() * 0.4f);
    painter.setPen(QPen(stroke, 1.1));
    // Two parallel diagonals in the bottom-right corner (y downward here).
    const double w = width();
    const double h = height();
    painter.drawLine(QPointF(0.5 * w, h - 1), QPointF(w - 1, h - (0.5 * h + 1)));
    painter.drawLine(QPointF(0.75 * w, h - 1), QPointF(w - 1, h - (0.25 * h + 1)));
}

void ResizeGrip::apply(ResizeGripView& view) const
{
    // The mouse handlers call both without a test, and calling an empty std::function throws, so a
    // missing one becomes a no-op.
    view.onBegin = onBegin ? onBegin : [] {};
    view.onEnd = onEnd ? onEnd : [] {};
    view.sheetSize = sheetSize;
    view.onSize = onSize;
    if (tint.isValid())
        view.setTint(tint);
}
