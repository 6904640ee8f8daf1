/*
 * Lays out and paints a one-line caption with its symbol in a square to the left. The square is as
 * high as the font's line, and sizeHint() and paintEvent() each work that side out from the font,
 * so the two must change together. A new text asks for layout and a repaint, while a new ink only
 * repaints.
 */
#include "UI/SymbolLabel.h"

#include "UI/Icons.h"

#include <QPainter>

#include <cmath>

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, const QFont& font, qreal opacity, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_text(text), m_font(font), m_opacity(opacity)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text);
}

QFont SymbolLabel::captionFont()
{
    QFont font = Theme::systemFont(10.5, QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

void SymbolLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void SymbolLabel::setInk(const Theme::DynamicColor& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

QSize SymbolLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const qreal side = std::ceil(metrics.height());
    // With a line height of 12.6 and a text 40.3 wide this gives 13 + 4 + 41 + 1 = 59, so rounding
    // does not elide text that should fit.
    return QSizeF(side + gap + std::ceil(metrics.horizontalAdvance(m_text)) + 1, side).toSize();
}

QSize SymbolLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // At its narrowest only the symbol's square is left.
    return QSizeF(std::ceil(metrics.height()), std::ceil(metrics.height())).toSize();
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QColor ink = m_ink.resolve(Theme::appearanceOf(this));
    const QFontMetricsF metrics(m_font);
    const qreal side = std::ceil(metrics.height());
    // A font sized in points, such as captionFont() at 10.5, reports a pixel size of -1.
    const qreal size = m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF();
    Icons::paint(painter, QRectF(0, (height() - side) / 2, side, side), m_symbol, size, ink);
    painter.setFont(m_font);
    painter.setPen(ink);
    const QRectF box(side + gap, 0, std::max<qreal>(0, width() - side - gap), height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(m_text, Qt::ElideRight, box.width()));
}
