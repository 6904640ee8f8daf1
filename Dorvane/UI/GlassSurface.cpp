#include "GlassSurface.h"

#include "AccessibilityOptions.h"

#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool g_blurredBehind = false;

} // namespace

void GlassSurface::setBlurredBehind(bool blurred)
{
    g_blurredBehind = blurred;
}

bool GlassSurface::blurredBehind()
{
    return g_blurredBehind;
}

GlassSurface::Look GlassSurface::look(bool increaseContrast, bool reduceTransparency)
{
    if (increaseContrast)
        return Look::opaqueHighContrast;
    if (reduceTransparency)
        return Look::opaque;
    return Look::glass;
}

qreal GlassSurface::borderWidth(Look look)
{
    switch (look) {
    case Look::glass:
        return 0;
    case Look::opaque:
        return 0.5;
    case Look::opaqueHighContrast:
        return 1.0;
    }
    return 0;
}

void GlassSurface::paint(QPainter& painter, const QRectF& rect, qreal radius, qreal scrim,
                         Theme::Appearance appearance, Look look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = Theme::continuousRoundedRect(rect, radius);
    QColor surface = Theme::surface().resolve(appearance);
    if (look == Look::glass) {
        // A frosted veil of the appearance's own tone, with the caller's tint laid over it; where
        // the compositor does not blur behind it, nearly opaque so what lies behind stays quiet.
        const qreal veilAlpha = g_blurredBehind ? 0.62 : 0.94;
        const QColor veil = Theme::isDark(appearance) ? Theme::rgb(0x28282C, veilAlpha) : Theme::rgb(0xFFFFFF, veilAlpha);
        painter.fillPath(shape, veil);
        surface.setAlphaF(float(surface.alphaF() * std::clamp(scrim, 0.0, 1.0)));
        painter.fillPath(shape, surface);
    } else {
        painter.fillPath(shape, surface);
        // Stroked inside the edge, so the border never grows the surface.
        const qreal width = borderWidth(look);
        const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPen pen(Theme::hairline().resolve(appearance), width);
        painter.strokePath(Theme::continuousRoundedRect(inner, std::max(0.0, radius - width / 2)), pen);
    }
    painter.restore();
}

GlassSurface::GlassSurface(qreal radius, qreal scrim, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_scrim(scrim)
{
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));
}

GlassSurface::Look GlassSurface::currentLook() const
{
    const AccessibilityOptions& options = AccessibilityOptions::shared();
    return look(options.increaseContrast(), options.reduceTransparency());
}

void GlassSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A window cut to its card (where no compositor draws clear margins) has its corners from the
    // cut: a rounded edge drawn smooth would leave its half-covered pixels dark inside the cut.
    const QRegion mask = window() != this ? window()->mask() : QRegion();
    const bool cut = !mask.isEmpty() && mask.boundingRect() == QRect(mapTo(window(), QPoint()), size());
    paint(painter, QRectF(rect()), cut ? 0 : m_radius, m_scrim, Theme::appearanceOf(this), currentLook());
}

GlassSurface* glass(QWidget* content, qreal radius, qreal scrim)
{
    auto* surface = new GlassSurface(radius, scrim, content->parentWidget());
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return surface;
}
