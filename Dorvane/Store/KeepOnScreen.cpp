#include "Store/KeepOnScreen.h"

#include <algorithm>

namespace {

constexpr double grabStrip = 13; // below the top edge, where a window is taken hold of
constexpr double slack = 20;
constexpr double margin = 8;

// Half-open, unlike QRectF::contains: the right and top edges are outside.
bool holds(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

} // namespace

QRectF keepOnScreen(const QRectF& frame, const QList<QRectF>& visibleFrames, const QRectF& target)
{
    // Stored coordinates grow upward, so QRectF's bottom() is the frame's top edge.
    const QPointF grabPoint(frame.center().x(), frame.bottom() - grabStrip);
    for (const QRectF& visible : visibleFrames) {
        if (holds(visible.adjusted(-slack, -slack, slack, slack), grabPoint))
            return frame;
    }
    // The upper bound wins when the frame is larger than the target.
    const double x = std::min(target.right() - frame.width() - margin, std::max(target.left() + margin, frame.x()));
    const double y = std::min(target.bottom() - frame.height() - margin, std::max(target.top() + margin, frame.y()));
    return QRectF(x, y, frame.width(), frame.height());
}

QRectF keepOnScreen(const QRectF& frame, const std::optional<Screens::Screen>& preferred, const Screens& screens)
{
    const QList<Screens::Screen> current = screens.screens();
    std::optional<Screens::Screen> target = preferred;
    if (!target)
        target = screens.mainScreen();
    if (!target && !current.isEmpty())
        target = current.first();
    if (!target)
        return frame;
    QList<QRectF> visibleFrames;
    for (const Screens::Screen& screen : current)
        visibleFrames.append(screen.visibleFrame);
    return keepOnScreen(frame, visibleFrames, target->visibleFrame);
}
