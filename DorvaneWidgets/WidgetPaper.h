#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;
class QPainterPath;

// The sticky-paper look both widgets share: a warm yellow sheet, dark brown-olive ink and an
// amber accent. The ink and the accent stay the same in the dark scheme, so text stays dark
// on its slightly darker paper.
namespace WidgetColors {

inline const QColor paper = QColor::fromRgbF(1.0f, 0.922f, 0.58f);
inline const QColor paperDark = QColor::fromRgbF(0.9f, 0.83f, 0.52f);
inline const QColor ink = QColor::fromRgbF(0.231f, 0.196f, 0.063f);
inline const QColor accent = QColor::fromRgbF(0.76f, 0.52f, 0.06f);
// "Now" of a ringing entry.
inline const QColor ringing = QColor::fromRgbF(0.75f, 0.16f, 0.1f);

// `color` at `opacity` (0 to 1).
QColor faded(const QColor& color, double opacity);

} // namespace WidgetColors

namespace WidgetPaper {

QColor background(bool dark);
// The sheet's corners, as the desk cards beside it have them.
inline constexpr double radius = 22;
// The sheet's outline in a widget's rectangle.
QPainterPath outline(const QRectF& rect);
// Fills the widget's sheet; its corners stay clear.
void paint(QPainter& painter, const QRectF& rect, bool dark);
// The system font at `size` points (one point a logical pixel), rounded where the design asks.
QFont font(double size, QFont::Weight weight = QFont::Normal);

} // namespace WidgetPaper

// The Today header's ring: a faint full circle with the done fraction over it, from the top
// and clockwise.
namespace ProgressRing {

double lineWidth(double size);
// The ring in a `size` × `size` square centred in `rect`; `progress` is clamped to 0...1.
void paint(QPainter& painter, const QRectF& rect, double size, double progress);

} // namespace ProgressRing
