#pragma once

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

// A left-button drag through the given points, sent straight to the widget as synthesised events.
namespace MouseDrag {

inline void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void drag(QWidget* widget, const QList<QPointF>& points)
{
    send(widget, QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    for (qsizetype i = 1; i < points.size(); ++i)
        send(widget, QEvent::MouseMove, points[i], Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

} // namespace MouseDrag
