#include "Canvas/CanvasZoom.h"

#include <cmath>

namespace CanvasZoom {

CanvasCamera stepped(const CanvasCamera& camera, ZoomCommand command, QSizeF size)
{
    const double z = camera.zoom;
    double target = z;
    switch (command) {
    case ZoomCommand::zoomOut:
        target = CanvasCamera::zoomRange.clamped(0.8 * z);
        break;
    case ZoomCommand::actualSize:
        target = 1;
        break;
    case ZoomCommand::zoomIn:
        target = CanvasCamera::zoomRange.clamped(1.25 * z);
        break;
    case ZoomCommand::zoomToFit:
        return camera;
    }
    // Rounding in o' = c − z'(c − o)/z would nudge the canvas at a limit, where nothing moves.
    if (target == z)
        return camera;
    const QPointF c(size.width() / 2, size.height() / 2);
    const QPointF o = camera.offset;
    CanvasCamera result;
    result.zoom = target;
    result.offset = QPointF(c.x() - target * (c.x() - o.x()) / z, c.y() - target * (c.y() - o.y()) / z);
    return result;
}

long long percent(double zoom)
{
    return std::llround(zoom * 100);
}

QKeyCombination shortcut(ZoomCommand command)
{
    switch (command) {
    case ZoomCommand::zoomOut:
        return Qt::ControlModifier | Qt::Key_Minus;
    case ZoomCommand::actualSize:
        return Qt::ControlModifier | Qt::Key_0;
    case ZoomCommand::zoomIn:
        return Qt::ControlModifier | Qt::Key_Equal;
    case ZoomCommand::zoomToFit:
        break;
    }
    return Qt::ControlModifier | Qt::Key_1;
}

QString toolTip(ZoomCommand command)
{
    switch (command) {
    case ZoomCommand::zoomOut:
        return QStringLiteral("Zoom Out (Ctrl+\u2212)");
    case ZoomCommand::actualSize:
        return QStringLiteral("Actual Size (Ctrl+0)");
    case ZoomCommand::zoomIn:
        return QStringLiteral("Zoom In (Ctrl+=)");
    case ZoomCommand::zoomToFit:
        break;
    }
    return QStringLiteral("Zoom to Fit (Ctrl+1)");
}

QString accessibleName(ZoomCommand command, double zoom)
{
    switch (command) {
    case ZoomCommand::zoomOut:
        return QStringLiteral("Zoom out");
    case ZoomCommand::actualSize:
        return QStringLiteral("Zoom %1 percent, actual size").arg(percent(zoom));
    case ZoomCommand::zoomIn:
        return QStringLiteral("Zoom in");
    case ZoomCommand::zoomToFit:
        break;
    }
    return QStringLiteral("Zoom to fit");
}

} // namespace CanvasZoom
