/*
 * Keeps a pop-up on the screen it was opened from: place finds the screen and inside shifts the
 * rectangle without resizing it.
 */
#include "UI/PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace PopupPlacement {

QRect inside(const QRect& wanted, const QRect& area)
{
    QRect placed = wanted;
    // With an area of 0...999, a 200 px pop-up wanted at 950 lands at 800. The outer max lets the
    // left edge win.
    placed.moveLeft(std::max(area.left(), std::min(wanted.left(), area.right() + 1 - wanted.width())));
    placed.moveTop(std::max(area.top(), std::min(wanted.top(), area.bottom() + 1 - wanted.height())));
    return placed;
}

void place(QWidget& popup, const QPoint& topLeft, const QPoint& anchor)
{
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = popup.screen();
    const QRect wanted(topLeft, popup.size());
    popup.move(screen ? inside(wanted, screen->availableGeometry()).topLeft() : topLeft);
}

} // namespace PopupPlacement
