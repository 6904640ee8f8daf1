/*
 * Draws a round check box whose look follows one number, m_fill. setOn flips the logical state at
 * once and sends m_fill towards 0 or 1, by animation or in one jump; each step stores the value
 * and asks for a repaint. paintEvent derives the ring's fade, the disc's size and the mark from
 * that number, so it never reads the on state itself.
 */
#include "UI/InkCheck.h"

#include "UI/AccessibilityOptions.h"
#include "UI/Icons.h"
#include "UI/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// A spring answering in about a quarter second with a little overshoot (damping just over half).
constexpr int springMs = 400;
constexpr qreal springOvershoot = 2.0;
constexpr qreal markSize = 8;

} // namespace

InkCheck::InkCheck(PaperColor color, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_spring(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(springOvershoot);
    m_spring->setEasingCurve(spring);
    m_spring->setDuration(springMs);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_fill = value.toReal();
        update();
    });
}

QSize InkCheck::sizeHint() const
{
    // 15 plus twice 4 gives a side of 23, so the margin that accepts clicks lies inside the
    // widget.
    const int side = int(std::ceil(diameter + 2 * hitMargin));
    return {side, side};
}

bool InkCheck::isAnimating() const
{
    return m_spring->state() == QAbstractAnimation::Running;
}

void InkCheck::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    const qreal target = on ? 1 : 0;
    // The spring is stopped and restarted from the fill drawn now, so a change halfway through
    // turns back without a jump.
    m_spring->stop();
    // A hidden check jumps too, so it does not appear later in mid-spring.
    if (AccessibilityOptions::shared().reduceMotion() || !isVisible()) {
        m_fill = target;
        update();
        return;
    }
    m_spring->setStartValue(m_fill);
    m_spring->setEndValue(target);
    m_spring->start();
}

void InkCheck::setColor(PaperColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

bool InkCheck::hitButton(const QPoint& pos) const
{
    // Half a pixel is added to measure from the pixel's middle. The reach is 7.5 + 4 = 11.5, so
    // the corner pixel, 11 away on both axes (242 against 132.25), misses.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - centre();
    const qreal reach = diameter / 2 + hitMargin;
    return d.x() * d.x() + d.y() * d.y() <= reach * reach;
}

void InkCheck::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance look = Theme::appearanceOf(this);
    const QColor ink = inkColor(m_color).resolve(look);
    const QRectF circle(hitMargin, hitMargin, diameter, diameter);
    // Opacities need 0 to 1, so they use the clamped value, while the disc takes m_fill itself to
    // keep the overshoot: at 1.1 it is 16.5 wide.
    const qreal shown = std::clamp<qreal>(m_fill, 0, 1);

    // The ring, stroked inside the circle's edge, fades out as the disc comes in.
    QColor ring = ink;
    ring.setAlphaF(float(openRingOpacity * (1 - shown)));
    if (ring.alpha() > 0) {
        painter.setPen(QPen(ring, ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
    }
    if (m_fill <= 0)
        return;
    const qreal scale = std::max<qreal>(0, m_fill);
    const QPointF middle = circle.center();
    const QRectF disc(middle.x() - diameter * scale / 2, middle.y() - diameter * scale / 2, diameter * scale,
                      diameter * scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(disc);
    painter.setOpacity(shown);
    Icons::paint(painter, disc, u"checkmark", markSize * scale, paperColor(m_color).resolve(look));
}
