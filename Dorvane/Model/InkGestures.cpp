/*
 * Turns a run of pointer events into one change to a stroke list. drag() fixes the mode on its
 * first event, then either collects points or passes the last and the new location to rub(), which
 * yields the next working copy. end() builds the Outcome from that state and clears it through
 * reset(). The erase helpers hand back their input list when no stroke was hit, and rub() relies
 * on the point data staying shared to tell touched strokes from untouched ones.
 */
#include "Model/InkGestures.h"

#include "Ink.h"

#include <algorithm>

namespace {

double widthOf(const Stroke& stroke)
{
    return stroke.width.value_or(InkGestures::defaultWidth);
}

// Pieces shorter than this are rubbed away entirely rather than left as specks.
double minimumPiece(const Stroke& stroke)
{
    // A stored width counts only from 1.5 up: 1.0 gives 1.5, while 4.5 stays 4.5.
    return stroke.width ? std::max(*stroke.width, 1.5) : InkGestures::defaultWidth;
}

QRectF bounds(const QList<QPointF>& points)
{
    // first() below needs an element, so an empty list gives a null rectangle.
    if (points.isEmpty())
        return {};
    // All edges start at the first point rather than at zero, which would pull the origin into the
    // bounds. Points (3,5) and (7,2) give left 3, top 2, right 7, bottom 5.
    double left = points.first().x(), right = left, top = points.first().y(), bottom = top;
    for (const QPointF& point : points) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

std::optional<Stroke> InkGestures::inProgress(const InkTool& tool, quint32 ink) const
{
    if (!m_mode || *m_mode == InkTool::Mode::eraser || m_current.isEmpty())
        return std::nullopt;
    // The drag keeps the kind it began with, even when the tool changes under it.
    InkTool drawn = tool;
    // Must come before strokeWidth(), which chooses its table by mode.
    drawn.mode = *m_mode;
    Stroke stroke;
    stroke.color = ink;
    stroke.points = m_current;
    stroke.width = drawn.strokeWidth();
    if (drawn.mode == InkTool::Mode::highlighter)
        stroke.highlight = true;
    return stroke;
}

bool InkGestures::drag(QPointF location, const InkTool& tool, const QList<Stroke>& strokes)
{
    // An unset mode is the only mark of a drag not yet begun, so reset() has to clear it.
    const bool first = !m_mode;
    if (first) {
        m_mode = tool.mode;
        m_base = strokes;
    }
    if (*m_mode == InkTool::Mode::eraser) {
        const QList<Stroke>& working = m_erasing ? *m_erasing : strokes;
        // The first event rubs from the location to itself; later ones start where the previous
        // one ended, so the steps join up.
        m_erasing = rub(working, m_lastRub.value_or(location), location, tool);
        m_lastRub = location;
    } else {
        m_current.append(location);
    }
    return first;
}

InkGestures::Outcome InkGestures::end(const InkTool& tool, quint32 ink, const QList<Stroke>& strokes)
{
    Outcome outcome;
    if (m_mode && *m_mode != InkTool::Mode::eraser) {
        // A press without movement leaves a single point, which adds no stroke.
        if (m_current.size() > 1)
            outcome.added = inProgress(tool, ink);
    } else if (m_erasing && m_base && *m_base == strokes && *m_erasing != strokes) {
        // If the host's list changed during the drag, the working copy is dropped, since storing
        // it would undo that change.
        outcome.replaced = *m_erasing;
    }
    // Only now, because inProgress() and the comparison above read the state this clears.
    reset();
    return outcome;
}

void InkGestures::reset()
{
    m_mode.reset();
    m_current.clear();
    m_erasing.reset();
    m_base.reset();
    m_lastRub.reset();
}

QList<Stroke> InkGestures::rub(const QList<Stroke>& strokes, QPointF from, QPointF to, const InkTool& tool)
{
    const double radius = tool.eraserRadius();
    const Ink::Polyline samples = Ink::densified({from, to}, radius / 2);
    // Strokes do not affect each other, so each is rubbed on its own, and only strokes whose bounds
    // come near the eraser's path are looked at point by point.
    const QRectF swept = QRectF(from, to).normalized().adjusted(-radius, -radius, radius, radius);
    QList<Stroke> result;
    bool changed = false;
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        const Stroke& stroke = strokes[i];
        QList<Stroke> pieces;
        bool same = !strokeBounds(stroke).intersects(swept);
        if (!same) {
            pieces = {stroke};
            for (qsizetype k = 0; k < samples.size() && !pieces.isEmpty(); ++k)
                pieces = tool.eraseWhole ? eraseWholeAt(pieces, samples[k], radius) : erasePartAt(pieces, samples[k], radius);
            // One piece alone proves nothing, as rubbing off an end leaves one too. Point data
            // still shared with the stroke shows that no sample replaced it.
            same = pieces.size() == 1 && pieces.first().points.isSharedWith(stroke.points);
        }
        if (same) {
            if (changed)
                result << stroke;
            continue;
        }
        // The new list is started at the first changed stroke: a first hit at index 3 brings over
        // strokes 0 to 2 before the pieces follow.
        if (!changed) {
            changed = true;
            result.reserve(strokes.size() + 1);
            for (qsizetype k = 0; k < i; ++k)
                result << strokes[k];
        }
        // With no pieces left, this adds nothing and the stroke is gone.
        result << pieces;
    }
    return changed ? result : strokes;
}

QRectF InkGestures::strokeBounds(const Stroke& stroke)
{
    // The growth also gives a straight horizontal or vertical stroke an area; QRectF::intersects()
    // reports no hit for a rectangle without width or height.
    const double half = widthOf(stroke) / 2;
    return bounds(stroke.points).adjusted(-half, -half, half, half);
}

QList<Stroke> InkGestures::eraseWholeAt(const QList<Stroke>& strokes, QPointF sample, double radius)
{
    QList<Stroke> kept;
    kept.reserve(strokes.size());
    for (const Stroke& stroke : strokes) {
        if (!Ink::hits(stroke.points, sample, radius, widthOf(stroke)))
            kept.append(stroke);
    }
    // The unchanged list keeps sharing its data.
    return kept.size() == strokes.size() ? strokes : kept;
}

QList<Stroke> InkGestures::erasePartAt(const QList<Stroke>& strokes, QPointF sample, double radius)
{
    QList<Stroke> result;
    bool changed = false;
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        const Stroke& stroke = strokes[i];
        const double width = widthOf(stroke);
        // A stroke the eraser cannot reach stays as it is, without being cut apart.
        if (!Ink::hits(stroke.points, sample, radius, width)) {
            if (changed)
                result.append(stroke);
            continue;
        }
        // The cut distance includes half the stroke's width: radius 9 on a stroke 2.4 wide cuts at
        // 10.2 from its centre line.
        const QList<Ink::Polyline> pieces = Ink::erase(stroke.points, sample, radius + width / 2, minimumPiece(stroke));
        if (!changed) {
            changed = true;
            result.reserve(strokes.size() + 1);
            for (qsizetype k = 0; k < i; ++k)
                result.append(strokes[k]);
        }
        for (const Ink::Polyline& piece : pieces) {
            // Copying the stroke first lets each piece keep everything but the points.
            Stroke part = stroke;
            part.points = piece;
            result.append(part);
        }
    }
    return changed ? result : strokes;
}
