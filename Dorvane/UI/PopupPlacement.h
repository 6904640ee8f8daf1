#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Small pop-up windows of our own (QMenu keeps itself on screen) stay on the screen of what
// opened them, however near its edge that lies.
namespace PopupPlacement {

// `wanted` moved as little as it takes to lie inside `area`; one larger than the area keeps its
// top or left edge on the area's.
QRect inside(const QRect& wanted, const QRect& area);
// Moves `popup` to `topLeft` (global), kept on the available area of the screen holding `anchor`.
void place(QWidget& popup, const QPoint& topLeft, const QPoint& anchor);

} // namespace PopupPlacement
