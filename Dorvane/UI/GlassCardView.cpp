/*
 * Paints a glass card inset by clear margins, with its shadow falling into them while the view is
 * translucent. cardRect() depends on the card-only mode and feeds both the mask and the painting,
 * so a change of size or mode has to renew the mask as well as the picture.
 */
#include "UI/GlassCardView.h"

#include "UI/AccessibilityOptions.h"
#include "UI/CardMask.h"
#include "UI/GlassSurface.h"
#include "UI/Theme.h"

#include <QLayout>
#include <QPainter>

GlassCardView::GlassCardView(const QMargins& margins, qreal radius, const Shadow& shadow, QWidget* parent)
    : QWidget(parent), m_margins(margins), m_radius(radius), m_shadow(shadow)
{
}

QRect GlassCardView::cardRect() const
{
    return rect().marginsRemoved(clearMargins());
}

void GlassCardView::setCardOnly(bool cardOnly)
{
    if (cardOnly == m_cardOnly)
        return;
    // Read before the flag flips, since clearMargins() answers from it. With clear margins of 20
    // and layout margins of 32, turning card-only on gives 32 - 20 + 0 = 12, and turning it off
    // gives 12 - 0 + 20 = 32 again.
    const QMargins before = clearMargins();
    m_cardOnly = cardOnly;
    // The layout keeps its own padding inside the card.
    if (QLayout* content = layout())
        content->setContentsMargins(content->contentsMargins() - before + clearMargins());
    updateMask();
    update();
}

void GlassCardView::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    updateMask();
    update();
}

void GlassCardView::updateMask()
{
    CardMask::apply(this, cardRect(), m_radius, m_translucent);
}

void GlassCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void GlassCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(cardRect());
    if (m_translucent)
        paintShadow(painter, card, m_radius, m_shadow);
    const AccessibilityOptions& options = AccessibilityOptions::shared();
    const GlassSurface::Look look = GlassSurface::look(options.increaseContrast(), options.reduceTransparency());
    GlassSurface::paint(painter, card, m_radius, scrim, Theme::appearanceOf(this), look);
}
