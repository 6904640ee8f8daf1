#pragma once

#include <QList>
#include <QPointF>

// Geometry on a stroke's point list for the two erasers of the ink canvas. A polyline of
// one point is a dot; an empty one has no geometry. Callers copy the stroke's colour,
// width and highlighter flag onto the pieces they get back.
namespace Ink {

using Polyline = QList<QPointF>;

// Distance from p to the segment a–b (to a itself when the segment has no length).
double distance(QPointF p, QPointF a, QPointF b);

// Whether p lies within radius + strokeWidth / 2 of the stroke.
bool hits(const Polyline& points, QPointF p, double radius, double strokeWidth);

// Every segment cut into ceil(length / spacing) equal parts; repeated points stay.
// Unchanged for fewer than two points or a spacing that is not positive.
Polyline densified(const Polyline& points, double spacing);

// What remains after rubbing out everything within radius of p, in stroke order; pieces
// shorter than minLength (and single leftover points) are dropped. A stroke the eraser
// does not reach comes back unchanged as the only piece.
QList<Polyline> erase(const Polyline& points, QPointF p, double radius, double minLength);

double length(const Polyline& points);

} // namespace Ink
