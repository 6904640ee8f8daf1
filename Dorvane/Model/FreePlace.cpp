#include "Model/FreePlace.h"

#include <QLineF>

#include <algorithm>

namespace {

// Enough for any real desk; beyond it only the nearest rectangles count, which keeps a search over
// a desk of thousands of windows quick (the place found may then lie on a far one).
constexpr qsizetype mostConsidered = 160;

} // namespace

std::optional<QRectF> nearestFreePlace(const QRectF& wanted, const QRectF& area, const QList<QRectF>& taken,
                                       double gap)
{
    const QSizeF size = wanted.size();
    if (size.width() > area.width() || size.height() > area.height())
        return std::nullopt;
    QList<QRectF> blocked;
    for (const QRectF& rect : taken) {
        if (!rect.isEmpty())
            blocked << rect.adjusted(-gap, -gap, gap, gap);
    }
    if (blocked.size() > mostConsidered) {
        const QPointF centre = wanted.center();
        std::partial_sort(blocked.begin(), blocked.begin() + mostConsidered, blocked.end(),
                          [&](const QRectF& a, const QRectF& b) {
                              return QLineF(a.center(), centre).length() < QLineF(b.center(), centre).length();
                          });
        blocked.resize(mostConsidered);
    }
    const auto isFree = [&](const QRectF& place) {
        return std::none_of(blocked.cbegin(), blocked.cend(), [&](const QRectF& rect) { return rect.intersects(place); });
    };
    const QPointF start(std::clamp(wanted.x(), area.left(), area.right() - size.width()),
                        std::clamp(wanted.y(), area.top(), area.bottom() - size.height()));
    if (isFree(QRectF(start, size)))
        return QRectF(start, size);

    // A nearest free place touches a blocked rectangle or the area's edge on each axis, or keeps
    // the wanted coordinate.
    QList<double> xs{start.x(), area.left(), area.right() - size.width()};
    QList<double> ys{start.y(), area.top(), area.bottom() - size.height()};
    for (const QRectF& rect : std::as_const(blocked)) {
        xs << rect.right() << rect.left() - size.width();
        ys << rect.bottom() << rect.top() - size.height();
    }
    struct Candidate {
        double distance;
        QPointF corner;
    };
    QList<Candidate> candidates;
    candidates.reserve(xs.size() * ys.size());
    for (const double x : std::as_const(xs)) {
        if (x < area.left() || x + size.width() > area.right())
            continue;
        for (const double y : std::as_const(ys)) {
            if (y < area.top() || y + size.height() > area.bottom())
                continue;
            const QPointF corner(x, y);
            candidates.append({QLineF(corner, start).length(), corner});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (const Candidate& candidate : std::as_const(candidates)) {
        const QRectF place(candidate.corner, size);
        if (isFree(place))
            return place;
    }
    return std::nullopt;
}
