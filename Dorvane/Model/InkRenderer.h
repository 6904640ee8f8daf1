#pragma once

#include "Stroke.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QSizeF>

class QPainter;

// Draws ink strokes the way the ink canvas shows them, for the canvas itself and for
// pictures made off screen. Colours are drawn as stored in every appearance.
namespace InkRenderer {

// A stored stroke without a width is drawn as the medium pen.
inline constexpr double defaultWidth = 2.4;
inline constexpr double highlighterOpacity = 0.35;

// The stroke's packed sRGB ink, at the highlighter's opacity when it is one.
QColor strokeColor(const Stroke& stroke);
double strokeWidth(const Stroke& stroke);
// Smoothed through the midpoints of the segments; empty below two points.
QPainterPath strokePath(const QList<QPointF>& points);

void drawStroke(QPainter& painter, const Stroke& stroke);
void drawStrokes(QPainter& painter, const QList<Stroke>& strokes);

// The strokes on a filled background, `size` points at `scale` pixels per point; a null image
// when the size is empty or too large to allocate.
QImage render(const QList<Stroke>& strokes, const QSizeF& size, const QColor& background, qreal scale);

} // namespace InkRenderer
