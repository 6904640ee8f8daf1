#pragma once

class QRect;
class QWidget;

namespace CardMask {

// Without a compositor a clear margin would show black: the view's window is cut to the card
// (in the view's coordinates); with one, any cut is cleared.
void apply(QWidget* view, const QRect& card, double radius, bool translucent);

} // namespace CardMask
