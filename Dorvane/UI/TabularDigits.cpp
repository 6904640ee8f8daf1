/*
 * Measures and draws one line of text with an equal room for each digit, while other characters
 * keep their own advance. Both width() and draw() go through advance(), so a box sized by one fits
 * what the other paints. The font comes from the painter when drawing.
 */
#include "UI/TabularDigits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace TabularDigits {

namespace {

qreal digitWidth(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

qreal advance(const QFontMetricsF& metrics, qreal digit, QChar c)
{
    return c.isDigit() ? digit : metrics.horizontalAdvance(c);
}

} // namespace

qreal width(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const qreal digit = digitWidth(metrics);
    qreal total = 0;
    for (const QChar c : text)
        total += advance(metrics, digit, c);
    return total;
}

void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    const qreal digit = digitWidth(metrics);
    const qreal total = width(painter.font(), text);
    qreal x = box.left();
    // Without a horizontal flag the text starts at the left edge, and without a vertical one it
    // hangs from the top.
    if (alignment & Qt::AlignHCenter)
        x = box.center().x() - total / 2;
    else if (alignment & Qt::AlignRight)
        x = box.right() - total;
    qreal baseline = box.top() + metrics.ascent();
    // Centres ascent and descent together: with 10 and 3 around a middle of 20, the baseline is
    // 23.5 and the line spans 13.5 to 26.5.
    if (alignment & Qt::AlignVCenter)
        baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    else if (alignment & Qt::AlignBottom)
        baseline = box.bottom() - metrics.descent();
    for (const QChar c : text) {
        const qreal room = advance(metrics, digit, c);
        // A digit sits in the middle of its room.
        const qreal inset = c.isDigit() ? (room - metrics.horizontalAdvance(c)) / 2 : 0;
        painter.drawText(QPointF(x + inset, baseline), QString(c));
        x += room;
    }
}

} // namespace TabularDigits
