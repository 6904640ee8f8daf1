#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

// The canvas view's transform: a canvas point p shows at p × zoom + offset in the view.
// Canvas and view coordinates both have the origin at the top left, y growing down.
struct CanvasCamera {
    struct Range {
        double lower;
        double upper;
        constexpr double clamped(double value) const { return value < lower ? lower : (value > upper ? upper : value); }
    };
    static constexpr Range zoomRange{0.25, 2.5};

    // Screen points per canvas point. Assigning it directly does not clamp.
    double zoom = 1;
    // Screen position of the canvas origin.
    QPointF offset;

    CanvasCamera() = default;
    // Clamps the zoom into zoomRange; every operation returning a camera goes through here.
    CanvasCamera(double zoom, QPointF offset);

    QPointF toScreen(QPointF canvasPoint) const;
    QPointF toCanvas(QPointF screenPoint) const;
    // The origin is converted as a point (a negative size is not normalised first); the
    // size is taken as absolute values.
    QRectF toCanvas(const QRectF& screenRect) const;

    CanvasCamera panned(QSizeF by) const;
    // The canvas point under the anchor stays under it.
    CanvasCamera zoomedTo(double zoom, QPointF anchor) const;
    CanvasCamera zoomedBy(double factor, QPointF anchor) const;

    // Shows the union of the rectangles centred in the view, less padding on every side;
    // never magnifies beyond 1.
    static CanvasCamera fitting(const QList<QRectF>& rects, QSizeF size, double padding);

    // The elements whose rectangle intersects the query, in input order; a query dragged
    // up or left selects the same as the same box dragged down and right.
    template <typename Element>
    static QList<Element> hits(const QList<std::pair<Element, QRectF>>& items, const QRectF& query)
    {
        const QRectF box = query.normalized();
        QList<Element> result;
        for (const auto& [element, rect] : items) {
            if (rect.intersects(box))
                result.append(element);
        }
        return result;
    }

    // {"zoom": number, "offset": [x, y]}
    QJsonObject toJson() const;
    // Both keys required; the zoom is kept as stored (not clamped), but a camera that is not
    // usable is refused: every conversion divides by the zoom, and a NaN would be saved again.
    static std::optional<CanvasCamera> fromJson(const QJsonValue& json);
    // A positive, finite zoom and a finite offset.
    bool isUsable() const;

    bool operator==(const CanvasCamera&) const = default;
};
