#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Numbers whose digits all take the widest digit's room, so a number that changes does not shift
// sideways. Qt 6.4 cannot ask a font for its tabular figures, and many fonts' default figures are
// proportional.
namespace TabularDigits {

qreal width(const QFont& font, const QString& text);
// Draws the text on one line in the box, aligned as `alignment` says (horizontal and vertical).
void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

} // namespace TabularDigits
