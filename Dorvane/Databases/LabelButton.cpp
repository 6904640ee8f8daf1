/*
 * Measures and paints a button from one Look. sizeHint and paintEvent both take their font from
 * currentFont and lay out the same sequence: padding, a square symbol as tall as the font,
 * labelGap, then the title. A change to one needs the same change in the other, or the title no
 * longer fits.
 */
#include "Databases/LabelButton.h"

#include "UI/Icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal labelGap = 5;

} // namespace

LabelButton::LabelButton(const QString& symbol, const QString& title, const Look& look, QWidget* parent)
    : HoverButton(parent), m_symbol(symbol), m_look(look)
{
    setText(title);
    // A button without a title gets no name for screen readers here, so its maker has to set one,
    // as the options button's does.
    if (!title.isEmpty())
        setAccessibleName(title);
    setSizePolicy(look.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached with Tab, never taken by a click.
    setFocusPolicy(Qt::TabFocus);
}

const QFont& LabelButton::currentFont() const
{
    return isChecked() && m_look.checkedFont ? *m_look.checkedFont : m_look.font;
}

QSize LabelButton::sizeHint() const
{
    if (m_look.fixedSize.isValid())
        return m_look.fixedSize;
    const QFontMetricsF metrics(currentFont());
    // A title 40.2 wide in a font 15 high, with a symbol, needs 40.2 + 15 + 5 = 60.2, rounded up
    // to 61; side paddings of 10 make it 81.
    qreal width = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += metrics.height() + (text().isEmpty() ? 0 : labelGap);
    return QSize(int(std::ceil(width)) + m_look.padding.left() + m_look.padding.right(),
        int(std::ceil(metrics.height())) + m_look.padding.top() + m_look.padding.bottom());
}

QSize LabelButton::minimumSizeHint() const
{
    return sizeHint();
}

void LabelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance look = Theme::appearanceOf(this);
    const bool checked = isChecked();
    if (checked && m_look.checkedFill)
        painter.fillPath(Theme::continuousRoundedRect(QRectF(rect()), m_look.radius), m_look.checkedFill->resolve(look));
    const Theme::DynamicColor* inkToken = checked && m_look.checkedInk ? m_look.checkedInk : m_look.ink;
    QColor ink = inkToken ? inkToken->resolve(look) : palette().color(QPalette::ButtonText);
    // Scales the alpha instead of setting it, so an ink that is already translucent still fades
    // when pressed.
    if (isDown())
        ink.setAlphaF(ink.alphaF() * 0.6f);
    const QFont& font = currentFont();
    const QFontMetricsF metrics(font);
    const QRectF content = QRectF(rect()).marginsRemoved(m_look.padding.toMarginsF());
    qreal x = content.left();
    // Reached with Tab: the keyboard's mark, whatever the button shows.
    if (hasFocus())
        paintFocusMark(painter, QRectF(rect()), std::max<qreal>(m_look.radius, 5), look);
    // An icon-only button gives its symbol the whole rectangle and ignores the padding.
    if (m_look.fixedSize.isValid() && text().isEmpty()) {
        Icons::paint(painter, QRectF(rect()), m_symbol, font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(), ink);
        return;
    }
    if (!m_symbol.isEmpty()) {
        const qreal size = metrics.height();
        // A font sized in points reports a pixel size of -1, so the point size is used instead.
        Icons::paint(painter, QRectF(x, content.center().y() - size / 2, size, size), m_symbol,
            font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(), ink);
        x += size + labelGap;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, content.top(), content.right() - x, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
