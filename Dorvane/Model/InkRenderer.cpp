/*
 * Paints strokes through QPainter, into a caller's painter or a fresh image. drawStrokes() sets
 * the painter up, lets drawStroke() build a path and pen for each stroke in list order, and
 * restores the painter. render() runs the same code on a scaled image, with the light paper's
 * colours.
 */
#include "Model/InkRenderer.h"

#include <QColorSpace>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace InkRenderer {

QColor strokeColor(const Stroke& stroke, Paper paper)
{
    // The paper's substitution comes before unpacking; 0x2E2050 then splits into red 46, green 32,
    // blue 80.
    const quint32 ink = shownInk(stroke.color, paper);
    QColor color = QColor::fromRgb((ink >> 16) & 0xFF, (ink >> 8) & 0xFF, ink & 0xFF);
    if (stroke.highlight.value_or(false))
        color.setAlphaF(highlighterOpacity);
    return color;
}

double strokeWidth(const Stroke& stroke)
{
    return stroke.width.value_or(defaultWidth);
}

QPainterPath strokePath(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.size() < 2)
        return path;
    path.moveTo(points.first());
    for (qsizetype k = 1; k < points.size(); ++k) {
        const QPointF& control = points[k - 1];
        // Points serve as controls and the curve ends at midpoints: (0,0), (10,0), (10,10) gives
        // ends (5,0) and (10,5), and the closing line reaches (10,10).
        path.quadTo(control, (control + points[k]) / 2);
    }
    path.lineTo(points.last());
    return path;
}

void drawStroke(QPainter& painter, const Stroke& stroke, Paper paper)
{
    if (stroke.points.size() < 2)
        return;
    QPen pen(strokeColor(stroke, paper), strokeWidth(stroke), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    // One stroke of the whole path, so a highlighter does not darken where it crosses itself.
    painter.strokePath(strokePath(stroke.points), pen);
}

void drawStrokes(QPainter& painter, const QList<Stroke>& strokes, Paper paper)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const Stroke& stroke : strokes)
        drawStroke(painter, stroke, paper);
    painter.restore();
}

QImage render(const QList<Stroke>& strokes, const QSizeF& size, const QColor& background, qreal scale)
{
    const QSize pixels(qRound(size.width() * scale), qRound(size.height() * scale));
    if (pixels.isEmpty() || scale <= 0)
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setColorSpace(QColorSpace::SRgb);
    image.fill(background);
    QPainter painter(&image);
    painter.scale(scale, scale);
    drawStrokes(painter, strokes);
    painter.end();
    // Set after painting, because QPainter applies an image's pixel ratio itself and would scale a
    // second time.
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace InkRenderer
