#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <array>

class QPainter;

// One drop shadow: its colour, blur radius in points and offset (y grows downward).
struct Shadow {
    QColor color;
    qreal radius = 0;
    QPointF offset;
    bool operator==(const Shadow&) const = default;
};

// Paints the blurred shadow of a rounded rectangle (continuous corners). The blur is Gaussian with
// a standard deviation of half the radius; blurred images are cached, so repeated paints are cheap.
void paintShadow(QPainter& painter, const QRectF& rect, qreal cornerRadius, const Shadow& shadow);

// The drop shadow under a sticky, heavier when `lifted` (the callers decide when it is).
struct StickyShadow {
    bool lifted = false;

    // Contact, main and ambient, in the order they are applied.
    std::array<Shadow, 3> layers() const;
    // Paints the three under a paper of this shape; the paper is drawn afterwards by the caller.
    void paint(QPainter& painter, const QRectF& paper, qreal cornerRadius) const;
};
