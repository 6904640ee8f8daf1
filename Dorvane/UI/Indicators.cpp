/*
 * Paints three small status widgets: a tick circle, a progress ring and a thin done-of-total bar.
 * Setters store plain values and schedule a repaint. Colours are resolved inside paintEvent, so a
 * change of AccessibilityOptions needs only the update() connected in the constructors. The ring
 * keeps the requested progress apart from the fraction on screen, and an animation moves the
 * second towards the first.
 */
#include "Indicators.h"

#include "AccessibilityOptions.h"
#include "ControlAccessibility.h"
#include "Icons.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// What the ring draws: the fraction within 0...1, and nothing for a fraction that is no number.
double drawnFraction(double progress)
{
    // NaN has to be caught first: both comparisons in std::clamp are false for it, so it would
    // pass through and reach the lround in paintEvent.
    return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

CheckCircle::CheckCircle(bool on, qreal size, const Theme::DynamicColor& tint, const Theme::DynamicColor& ink,
                         QWidget* parent)
    : QAbstractButton(parent), m_on(on), m_size(size), m_tint(tint), m_ink(ink)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setAccessibleName(on ? QStringLiteral("Done") : QStringLiteral("Not done"));
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));
}

void CheckCircle::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    setAccessibleName(on ? QStringLiteral("Done") : QStringLiteral("Not done"));
    update();
}

QSize CheckCircle::sizeHint() const
{
    // Rounded up so a fractional diameter is not cut off: 21.5 gives a side of 22.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

bool CheckCircle::hitButton(const QPoint& pos) const
{
    // Measured from the painted circle's centre, m_size / 2, even where the widget is rounded up.
    // The added 0.5 tests the middle of the pixel: at size 20, pixel (0, 0) gives 180.5 against
    // 100 and misses, while (10, 0) gives 90.5 and hits.
    const QPointF centre(m_size / 2, m_size / 2);
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - centre;
    return d.x() * d.x() + d.y() * d.y() <= (m_size / 2) * (m_size / 2);
}

void CheckCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QRectF circle(0, 0, m_size, m_size);
    if (!m_on) {
        constexpr qreal ring = 1.3; // stroked inside the edge
        painter.setPen(QPen(withOpacity(m_ink.resolve(appearance), 0.55), ring));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so an inset of 0.65 puts the stroke's outer edge on the
        // circle's edge.
        painter.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_tint.resolve(appearance));
    painter.drawEllipse(circle);
    Icons::paint(painter, circle, u"checkmark", symbolSize(), Theme::rgb(0xFFFFFF));
}

ProgressRing::ProgressRing(double progress, qreal lineWidth, const Theme::DynamicColor& tint, QWidget* parent)
    : QWidget(parent),
      m_progress(progress),
      m_shown(drawnFraction(progress)),
      m_lineWidth(lineWidth),
      m_tint(tint),
      m_animation(new QVariantAnimation(this))
{
    ControlAccessibility::install();
    m_animation->setDuration(500);
    m_animation->setEasingCurve(Theme::timingCurve(0, 0, 0.58, 1)); // ease-out
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));
}

void ProgressRing::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    const double target = drawnFraction(progress);
    // Stopped before either branch, as a running animation would go on overwriting m_shown after a
    // jump.
    m_animation->stop();
    if (AccessibilityOptions::shared().reduceMotion()) {
        m_shown = target;
        update();
        return;
    }
    // Starts from what is on screen, so a new target in mid-run causes no jump: interrupted at 0.5
    // on the way to 0.8, a call with 0.3 eases from 0.5 to 0.3.
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(target);
    m_animation->start();
}

bool ProgressRing::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = m_tint.resolve(Theme::appearanceOf(this));
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    const qreal half = m_lineWidth / 2;
    const QRectF circle = square.adjusted(half, half, -half, -half);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(tint, 0.2), m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // Without this return the round caps could leave a dot at zero progress.
    if (m_shown <= 0)
        return;
    // From twelve o'clock, clockwise (Qt's angles run counter-clockwise from three o'clock).
    painter.setPen(QPen(tint, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Sixteenths of a degree, negative for clockwise: 0.25 gives -1440. A full turn is drawn as a
    // closed ellipse, which has no ends to cap.
    const int span = -int(std::lround(m_shown * 360 * 16));
    if (span <= -360 * 16)
        painter.drawEllipse(circle);
    else
        painter.drawArc(circle, 90 * 16, span);
}

ProgressBar::ProgressBar(int done, int total, qreal width, QWidget* parent)
    : QWidget(parent), m_done(done), m_total(total), m_width(width)
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("%1 of %2 done").arg(done).arg(total));
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));
}

void ProgressBar::setCounts(int done, int total)
{
    m_done = done;
    m_total = total;
    setAccessibleName(QStringLiteral("%1 of %2 done").arg(done).arg(total));
    update();
}

qreal ProgressBar::fillWidth(int done, int total, qreal width)
{
    if (total <= 0)
        return 0;
    // Multiplied as floating point, so nothing truncates: 3 of 4 at width 60 gives 45, and 5 of 4
    // is held at 60. The width must not be negative, since std::clamp needs its bounds in order.
    return std::clamp(qreal(done) * width / qreal(total), 0.0, width);
}

QSize ProgressBar::sizeHint() const
{
    // The height of 4 is repeated in paintEvent's track and fill; change them together.
    return QSize(int(std::ceil(m_width)), 4);
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QRectF track(0, 0, m_width, 4);
    painter.fillPath(Theme::continuousRoundedRect(track, 2), Theme::controlFill().resolve(appearance));
    const qreal fill = fillWidth(m_done, m_total, m_width);
    if (fill > 0)
        painter.fillPath(Theme::continuousRoundedRect(QRectF(0, 0, fill, 4), 2), Theme::green().resolve(appearance));
}
