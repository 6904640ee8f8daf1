/*
 * Turns a window's state into one transform for its paper and animates it. A state signal reaches
 * retarget, which sets the new look at once or runs a progress towards it from the look held at
 * that moment. Pulse and shake run beside that move and change only their own input. Each step
 * computes the target anew from the current inputs and passes the result to set, which signals
 * only a real difference.
 */
#include "Desk/StickyEffects.h"

#include "UI/PanelUI.h"
#include "UI/AccessibilityOptions.h"
#include "UI/Theme.h"

#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double liftScale = 1.02;
constexpr double enterScale = 0.86;
constexpr double liftTilt = -0.6;
constexpr double peelTurn = 18;
constexpr QPointF peelSlide{40, 140};
constexpr double enterOpacity = 0.4;
constexpr double pulsePeak = 1.06;

// The platform's named curves as cubic timing curves.
QEasingCurve easeOut()
{
    return Theme::timingCurve(0, 0, 0.58, 1);
}
QEasingCurve easeIn()
{
    return Theme::timingCurve(0.42, 0, 1, 1);
}
QEasingCurve easeInOut()
{
    return Theme::timingCurve(0.42, 0, 0.58, 1);
}

// Turns progress into seconds of the 800 ms entrance: 0.5 asks for the spring at 0.4 s.
qreal springCurve(qreal progress)
{
    return StickyEffects::spring(progress * StickyEffects::enterSettleMs / 1000.0);
}

QVariantAnimation* step(QObject* parent, double to, int ms, const QEasingCurve& curve)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    return animation;
}

} // namespace

bool EffectTransform::isIdentity() const
{
    return *this == EffectTransform{};
}

EffectTransform EffectTransform::lerp(const EffectTransform& from, const EffectTransform& to, double t)
{
    // t is not clamped, so the spring's overshoot carries through: a scale going from 0.86 to 1 is
    // 1.007 at t = 1.05.
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.scale, to.scale), mix(from.rotation, to.rotation), mix(from.peelRotation, to.peelRotation),
        QPointF(mix(from.offset.x(), to.offset.x()), mix(from.offset.y(), to.offset.y())),
        mix(from.opacity, to.opacity)};
}

QTransform EffectTransform::matrix(const QRectF& paper) const
{
    // Applied to the paper innermost first: scale and turn about the centre, turn about the
    // top-left corner, then slide.
    const QPointF centre = paper.center();
    // QTransform applies the latest call to a point first, so these read backwards. For a paper
    // from (0, 0) to (100, 100) with only a scale of 1.02, the corner (0, 0) goes to (-50, -50),
    // (-51, -51) and then (-1, -1).
    QTransform m;
    m.translate(offset.x(), offset.y());
    m.translate(paper.left(), paper.top());
    m.rotate(peelRotation);
    m.translate(-paper.left(), -paper.top());
    m.translate(centre.x(), centre.y());
    m.rotate(rotation);
    m.scale(scale, scale);
    m.translate(-centre.x(), -centre.y());
    return m;
}

EffectTransform effectTarget(const EffectInputs& in)
{
    EffectTransform t;
    t.scale = in.lifted ? liftScale : in.entering ? enterScale : in.pulseScale;
    if (!in.reduceMotion)
        t.rotation = in.tilt != 0 ? in.tilt : in.lifted ? liftTilt : 0;
    t.peelRotation = in.peeling ? peelTurn : 0;
    t.offset = QPointF((in.peeling ? peelSlide.x() : 0) + in.shakeX, in.peeling ? peelSlide.y() : 0);
    t.opacity = in.peeling ? 0 : in.entering ? enterOpacity : 1;
    return t;
}

StickyEffects::StickyEffects(PanelUI& ui, QObject* parent) : QObject(parent), m_ui(ui)
{
    // One link for all that moves the paper: a desk holds one of these per sticky.
    connect(&ui, &PanelUI::motionChanged, this, [this](PanelUI::Motion what) {
        switch (what) {
        case PanelUI::Motion::lifted:
            retarget(Cause::lift);
            break;
        case PanelUI::Motion::entering:
            retarget(Cause::enter);
            break;
        case PanelUI::Motion::peeling:
            retarget(Cause::peel);
            break;
        case PanelUI::Motion::tilt:
            retarget(Cause::other);
            break;
        case PanelUI::Motion::pulse:
            playPulse();
            break;
        }
    });
    m_current = effectTarget(inputs());
}

EffectInputs StickyEffects::inputs() const
{
    return {m_ui.lifted(), m_ui.entering(), m_ui.peeling(), m_ui.tilt(), m_pulseScale, m_shakeX,
        AccessibilityOptions::shared().reduceMotion()};
}

bool StickyEffects::moving() const
{
    return m_move && m_move->state() == QAbstractAnimation::Running;
}

bool StickyEffects::active() const
{
    const auto running = [](const QAbstractAnimation* animation) {
        return animation && animation->state() == QAbstractAnimation::Running;
    };
    // A motion can pass through the identity, as a shake does between -6 and 6, so running
    // animations count as well as the look.
    return !m_current.isIdentity() || running(m_move) || running(m_pulse) || running(m_shake);
}

double StickyEffects::spring(double seconds)
{
    // A damped spring released from 0 towards 1.
    constexpr double pi = 3.14159265358979323846;
    constexpr double response = 0.42;
    constexpr double damping = 0.6;
    // Gives an omega of about 14.96, a decay of 8.98 and a ringing of 11.97 per second. The result
    // peaks near 1.095 at 0.26 s and is within 0.001 of 1 at 0.8 s, where the entrance ends.
    const double omega = 2 * pi / response;
    const double decay = damping * omega;
    const double ringing = omega * std::sqrt(1 - damping * damping);
    if (seconds <= 0)
        return 0;
    return 1 - std::exp(-decay * seconds) * (std::cos(ringing * seconds) + decay / ringing * std::sin(ringing * seconds));
}

void StickyEffects::retarget(Cause cause)
{
    const bool reduceMotion = AccessibilityOptions::shared().reduceMotion();
    // A lift animates even under Reduce Motion, enter and peel only without it, and a tilt is
    // applied at once.
    const bool animate = cause == Cause::lift || (!reduceMotion && (cause == Cause::enter || cause == Cause::peel));
    if (m_move)
        m_move->stop();
    if (!animate) {
        set(effectTarget(inputs()));
        return;
    }
    if (!m_move) {
        // Made on the first move: most papers are never lifted, peeled or brought in.
        m_move = new QVariantAnimation(this);
        m_move->setStartValue(0.0);
        m_move->setEndValue(1.0);
        // Only m_from is fixed for the move; the target is read at each step, so a pulse or shake
        // running meanwhile is blended in.
        connect(m_move, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { set(EffectTransform::lerp(m_from, effectTarget(inputs()), value.toDouble())); });
        connect(m_move, &QVariantAnimation::finished, this, [this] {
            set(effectTarget(inputs()));
            // The look may already be at its target, leaving set silent, but active() can have
            // turned false, and listeners must hear of that.
            Q_EMIT changed();
        });
    }
    // A move cut short goes on from where the paper is: let go at scale 1.01, it shrinks from
    // 1.01, not 1.02.
    m_from = m_current;
    switch (cause) {
    case Cause::lift:
        m_move->setDuration(liftMs);
        m_move->setEasingCurve(easeOut());
        break;
    case Cause::enter: {
        QEasingCurve curve;
        curve.setCustomType(springCurve);
        m_move->setDuration(enterSettleMs);
        m_move->setEasingCurve(curve);
        break;
    }
    case Cause::peel:
    case Cause::other:
        m_move->setDuration(peelMs);
        m_move->setEasingCurve(easeIn());
        break;
    }
    m_move->start();
    // At progress 0 the look still equals m_from, so set stays silent; this signal announces that
    // active() is now true.
    Q_EMIT changed();
}

void StickyEffects::set(const EffectTransform& value)
{
    if (value == m_current)
        return;
    m_current = value;
    Q_EMIT changed();
}

void StickyEffects::playPulse()
{
    if (AccessibilityOptions::shared().reduceMotion())
        return;
    if (m_pulse)
        m_pulse->stop();
    auto* group = new QSequentialAnimationGroup(this);
    QVariantAnimation* up = step(group, pulsePeak, 180, easeOut());
    // A pulse stopped at 1.03 leaves that value behind, and the new one rises from there without a
    // jump.
    up->setStartValue(m_pulseScale);
    QVariantAnimation* down = step(group, 1.0, 220, easeIn());
    down->setStartValue(pulsePeak);
    for (QVariantAnimation* animation : {up, down}) {
        group->addAnimation(animation);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_pulseScale = value.toDouble();
            // While a move runs, its own steps pick up m_pulseScale; setting the full target here
            // would make the paper jump ahead of the move.
            if (!moving())
                set(effectTarget(inputs()));
        });
    }
    m_pulse = group;
    connect(group, &QAbstractAnimation::finished, this, &StickyEffects::changed);
    group->start(QAbstractAnimation::DeleteWhenStopped);
    Q_EMIT changed();
}

void StickyEffects::setShaking(bool shaking)
{
    if (shaking == m_shaking)
        return;
    // Turning this off doesn't cut a shake short; it only lets the next true play a new one.
    m_shaking = shaking;
    if (shaking)
        playShake();
}

void StickyEffects::playShake()
{
    if (AccessibilityOptions::shared().reduceMotion())
        return;
    if (m_shake)
        m_shake->stop();
    auto* group = new QSequentialAnimationGroup(this);
    double from = m_shakeX;
    // Six swings of 80 ms, 480 ms in all, each starting where the last ended. The final 0 brings
    // the paper back to rest.
    for (double to : {-6.0, 6.0, -4.0, 4.0, -2.0, 0.0}) {
        QVariantAnimation* animation = step(group, to, 80, easeInOut());
        animation->setStartValue(from);
        from = to;
        group->addAnimation(animation);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_shakeX = value.toDouble();
            if (!moving())
                set(effectTarget(inputs()));
        });
    }
    m_shake = group;
    connect(group, &QAbstractAnimation::finished, this, &StickyEffects::changed);
    group->start(QAbstractAnimation::DeleteWhenStopped);
    Q_EMIT changed();
}
