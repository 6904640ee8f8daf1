/*
 * Draws the yellow sheet and the progress ring with a painter the caller already has open. It
 * keeps no state: both paint functions take their geometry from the arguments and save and restore
 * the painter, so the caller's pen, brush and render hints come back unchanged.
 */
#include "WidgetPaper.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace WidgetColors {

// Sets the alpha outright instead of scaling the colour's own: a colour already at 0.5 faded to
// 0.25 ends at 0.25, not 0.125.
QColor faded(const QColor& color, double opacity)
{
    QColor result = color;
    result.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return result;
}

} // namespace WidgetColors

namespace WidgetPaper {

QColor background(bool dark)
{
    return dark ? WidgetColors::paperDark : WidgetColors::paper;
}

QPainterPath outline(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void paint(QPainter& painter, const QRectF& rect, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(rect), background(dark));
    painter.restore();
}

// A pixel size keeps the text in step with the fixed-size widgets whatever the screen's DPI. Qt
// wants a pixel size above zero, so 0.3, which rounds to 0, becomes 1.
QFont font(double size, QFont::Weight weight)
{
    QFont result;
    result.setPixelSize(std::max(1, qRound(size)));
    result.setWeight(weight);
    return result;
}

} // namespace WidgetPaper

namespace ProgressRing {

double lineWidth(double size)
{
    return size * 0.12;
}

void paint(QPainter& painter, const QRectF& rect, double size, double progress)
{
    // For a `size` of 50 the line is 6 wide, so the circle is inset by 3 to 44 across and the
    // stroke's outer edge lands exactly on the 50 pixel square.
    const double width = lineWidth(size);
    // The stroke is centred on the circle, so the circle sits half a line inside the square.
    const QRectF circle = QRectF(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size)
                              .adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen faint(WidgetColors::faded(WidgetColors::accent, 0.25), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    faint.setMiterLimit(10);
    painter.setPen(faint);
    painter.drawEllipse(circle);
    const double fraction = std::clamp(progress, 0.0, 1.0);
    // Nothing done draws no arc, as round caps could leave a dot at the top. A quarter done spans
    // -1440 sixteenths, 90 degrees clockwise from twelve to three o'clock.
    if (fraction > 0) {
        QPen arc(WidgetColors::accent, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        arc.setMiterLimit(10);
        painter.setPen(arc);
        // Qt's angles run anticlockwise from three o'clock, in sixteenths of a degree.
        painter.drawArc(circle, 90 * 16, -qRound(fraction * 360 * 16));
    }
    painter.restore();
}

} // namespace ProgressRing
