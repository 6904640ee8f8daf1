#pragma once

#include "Stroke.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QSizeF>

class QPainter;

// Draws ink strokes the way the ink canvas shows them, for the canvas itself and for
// pictures made off screen. Colours are drawn as stored, but for the default ink on dark paper,
// which would all but vanish there: it is drawn in its light counterpart.
namespace InkRenderer {

// A stored stroke without a width is drawn as the medium pen.
inline constexpr double defaultWidth = 2.4;
inline constexpr double highlighterOpacity = 0.35;
// The default ink and what it is drawn as on dark paper.
inline constexpr quint32 defaultInk = 0x2E2050;
inline constexpr quint32 defaultInkOnDark = 0xE6DBFF;

enum class Paper { light, dark };

// The packed sRGB ink as the paper shows it.
inline constexpr quint32 shownInk(quint32 ink, Paper paper)
{
    return paper == Paper::dark && ink == defaultInk ? defaultInkOnDark : ink;
}

// The stroke's packed sRGB ink, at the highlighter's opacity when it is one.
QColor strokeColor(const Stroke& stroke, Paper paper = Paper::light);
double strokeWidth(const Stroke& stroke);
// Smoothed through the midpoints of the segments; empty below two points.
QPainterPath strokePath(const QList<QPointF>& points);

void drawStroke(QPainter& painter, const Stroke& stroke, Paper paper = Paper::light);
void drawStrokes(QPainter& painter, const QList<Stroke>& strokes, Paper paper = Paper::light);

// The strokes on a filled background, `size` points at `scale` pixels per point; a null image
// when the size is empty or too large to allocate.
QImage render(const QList<Stroke>& strokes, const QSizeF& size, const QColor& background, qreal scale);

} // namespace InkRenderer
