#pragma once

#include <QWidget>

// Takes a child widget out of sight at once and frees it once the event loop is back: the widget,
// or one of its children, may be the one whose event or signal led to its replacement. Whoever
// listens to it should cut their connections first.
inline void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}
