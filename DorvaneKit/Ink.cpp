/*
 * Measures distances from a point to a stroke and cuts strokes where an eraser passes. distance()
 * is the base of the hit tests, and erase() first checks for contact, then adds points near the
 * eraser, then splits the stroke at the points within reach. hits() widens the reach by half the
 * stroke's width, while erase() uses the bare radius. Input strokes are never modified.
 */
#include "Ink.h"

#include <algorithm>
#include <cmath>

namespace Ink {

namespace {

double pointDistance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Stops at the first segment within reach: the eraser asks on every pointer movement.
bool touches(const Polyline& points, QPointF p, double reach)
{
    if (points.isEmpty())
        return false;
    if (points.size() == 1)
        return pointDistance(p, points.first()) <= reach;
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (distance(p, points.at(i - 1), points.at(i)) <= reach)
            return true;
    }
    return false;
}

} // namespace

double distance(QPointF p, QPointF a, QPointF b)
{
    const QPointF v = b - a;
    const double lengthSquared = QPointF::dotProduct(v, v);
    // Written as a negation so that NaN also takes this branch, and the division below never sees
    // zero.
    if (!(lengthSquared > 0))
        return pointDistance(p, a);
    // Clamping keeps the nearest point on the segment. For a (0,0), b (10,0) and p (14,3), t is
    // cut from 1.4 to 1 and the distance is 5.
    const double t = std::clamp(QPointF::dotProduct(p - a, v) / lengthSquared, 0.0, 1.0);
    return pointDistance(p, a + t * v);
}

bool hits(const Polyline& points, QPointF p, double radius, double strokeWidth)
{
    return touches(points, p, radius + strokeWidth / 2);
}

Polyline densified(const Polyline& points, double spacing)
{
    if (points.size() <= 1 || !(spacing > 0))
        return points;
    Polyline result{points.first()};
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF a = points.at(i - 1);
        const QPointF b = points.at(i);
        // A length of 10 with spacing 4 gives 3 parts, so two points go in between. The end point
        // is appended as it is, free of rounding.
        const double parts = std::ceil(pointDistance(a, b) / spacing);
        // A non-finite count (a point at infinity, or NaN) cannot be subdivided.
        if (std::isfinite(parts)) {
            for (double k = 1; k < parts; ++k)
                result.append(a + (b - a) * (k / parts));
        }
        result.append(b);
    }
    return result;
}

QList<Polyline> erase(const Polyline& points, QPointF p, double radius, double minLength)
{
    if (points.isEmpty())
        return {points};
    if (!touches(points, p, radius))
        return {points};

    // Subdivide only the segments near the eraser, so a stroke grows only where rubbed.
    const double spacing = std::max(0.5, radius / 2);
    Polyline working{points.first()};
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF a = points.at(i - 1);
        const QPointF b = points.at(i);
        // With radius 8, segments within 12 of p get points at most 4 apart. The first densified
        // point is dropped because the previous step already added it.
        if (distance(p, a, b) <= 1.5 * radius)
            working.append(densified({a, b}, spacing).sliced(1));
        else
            working.append(b);
    }

    QList<Polyline> pieces;
    Polyline current;
    // Closes the current piece. Runs of erased points call this with nothing collected, which adds
    // no piece, so a stroke rubbed out entirely gives an empty list.
    const auto keep = [&] {
        if (current.size() >= 2 && length(current) >= minLength)
            pieces.append(current);
        current.clear();
    };
    for (QPointF point : working) {
        if (pointDistance(p, point) <= radius)
            keep();
        else
            current.append(point);
    }
    keep();
    return pieces;
}

double length(const Polyline& points)
{
    double total = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        total += pointDistance(points.at(i - 1), points.at(i));
    return total;
}

} // namespace Ink
