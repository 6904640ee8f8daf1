/*
 * Converts between canvas and view coordinates and derives new cameras for panning, zooming and
 * fitting. Each operation returns a new camera, leaves the old one as it was, and passes its zoom
 * through the clamping constructor. Loading from JSON is the exception: it assigns the fields
 * directly and then refuses what isUsable rejects.
 */
#include "CanvasCamera.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

// The NaN test is needed because clamped would let NaN through: both of its comparisons are false
// for it.
CanvasCamera::CanvasCamera(double zoom, QPointF offset)
    // A NaN zoom would poison every later conversion; treat it as the neutral zoom.
    : zoom(std::isnan(zoom) ? 1.0 : zoomRange.clamped(zoom))
    , offset(offset)
{
}

QPointF CanvasCamera::toScreen(QPointF p) const
{
    return {p.x() * zoom + offset.x(), p.y() * zoom + offset.y()};
}

QPointF CanvasCamera::toCanvas(QPointF p) const
{
    return {(p.x() - offset.x()) / zoom, (p.y() - offset.y()) / zoom};
}

QRectF CanvasCamera::toCanvas(const QRectF& r) const
{
    return {toCanvas(r.topLeft()), QSizeF(std::abs(r.width()) / zoom, std::abs(r.height()) / zoom)};
}

CanvasCamera CanvasCamera::panned(QSizeF by) const
{
    return {zoom, QPointF(offset.x() + by.width(), offset.y() + by.height())};
}

CanvasCamera CanvasCamera::zoomedTo(double target, QPointF anchor) const
{
    // Built only to get the clamped zoom. The offset must use that z and not the target, or the
    // view would slide at the limits. From zoom 1 and offset 0, anchor x 100 and target 4 give z
    // 2.5 and x -150; canvas x 100 still shows at 250 - 150 = 100.
    const CanvasCamera result(target, offset);
    const double z = result.zoom;
    const double x = anchor.x() - (anchor.x() - offset.x()) / zoom * z;
    const double y = anchor.y() - (anchor.y() - offset.y()) / zoom * z;
    return {z, QPointF(x, y)};
}

CanvasCamera CanvasCamera::zoomedBy(double factor, QPointF anchor) const
{
    return zoomedTo(zoom * factor, anchor);
}

CanvasCamera CanvasCamera::fitting(const QList<QRectF>& rects, QSizeF size, double padding)
{
    // Negated tests, so that a NaN size is caught too.
    if (rects.isEmpty() || !(size.width() > 0) || !(size.height() > 0))
        return {1, QPointF(0, 0)};

    // By hand: QRectF::united skips zero-sized rectangles, which still count here.
    double left = rects.first().normalized().left();
    double top = rects.first().normalized().top();
    double right = rects.first().normalized().right();
    double bottom = rects.first().normalized().bottom();
    for (const QRectF& rect : rects) {
        const QRectF r = rect.normalized();
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    const QRectF unionRect(QPointF(left, top), QPointF(right, bottom));

    const double availableWidth = size.width() - 2 * padding;
    const double availableHeight = std::max(1.0, size.height() - 2 * padding);
    // The floors of 1 prevent a division by zero for a point-sized union and a negative scale when
    // the padding exceeds the view. A view 800 wide with padding 50 leaves 700, so a union 1400
    // wide gives 0.5.
    const double zx = std::max(1.0, availableWidth) / std::max(1.0, unionRect.width());
    const double zy = availableHeight / std::max(1.0, unionRect.height());
    // A union too large for the lower limit stays centred and runs past the view's edges.
    const double z = std::clamp(std::min(zx, zy), zoomRange.lower, 1.0);
    const QPointF centre = unionRect.center();
    return {z, QPointF(size.width() / 2 - centre.x() * z, size.height() / 2 - centre.y() * z)};
}

bool CanvasCamera::isUsable() const
{
    return std::isfinite(zoom) && zoom > 0 && std::isfinite(offset.x()) && std::isfinite(offset.y());
}

QJsonObject CanvasCamera::toJson() const
{
    return {{QStringLiteral("zoom"), zoom}, {QStringLiteral("offset"), QJsonArray{offset.x(), offset.y()}}};
}

std::optional<CanvasCamera> CanvasCamera::fromJson(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    const QJsonValue zoom = object.value(QStringLiteral("zoom"));
    const QJsonValue offset = object.value(QStringLiteral("offset"));
    if (!zoom.isDouble() || !offset.isArray())
        return std::nullopt;
    const QJsonArray xy = offset.toArray();
    if (xy.size() != 2 || !xy.at(0).isDouble() || !xy.at(1).isDouble())
        return std::nullopt;
    // Filled field by field because the two-argument constructor would clamp the stored zoom.
    CanvasCamera camera;
    camera.zoom = zoom.toDouble();
    camera.offset = QPointF(xy.at(0).toDouble(), xy.at(1).toDouble());
    if (!camera.isUsable())
        return std::nullopt;
    return camera;
}
