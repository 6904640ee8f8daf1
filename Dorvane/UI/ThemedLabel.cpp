/*
 * Writes a token's resolved colour into the label's own palette, and again after each palette
 * change. The token is held by pointer and must outlive the label; a null one leaves the palette
 * alone.
 */
#include "UI/ThemedLabel.h"

#include <QEvent>

ThemedLabel::ThemedLabel(const Theme::DynamicColor* color, QWidget* parent)
    : QLabel(parent)
    , m_color(color)
{
    applyColor();
}

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, const Theme::DynamicColor* color, QWidget* parent)
    : ThemedLabel(color, parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setWordWrap(true);
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
}

void ThemedLabel::applyColor()
{
    if (!m_color)
        return;
    // setPalette() sends PaletteChange straight back to changeEvent(), which would otherwise
    // recurse.
    m_applying = true;
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, m_color->resolve(Theme::appearanceOf(this)));
    setPalette(colors);
    m_applying = false;
}
