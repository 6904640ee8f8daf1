#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>

class PanelUI;
class QVariantAnimation;
class QSequentialAnimationGroup;

// How the whole paper (shadow, ring and labels included) is moved, scaled, turned and faded.
struct EffectTransform {
    double scale = 1;
    double rotation = 0;     // degrees about the centre, clockwise on screen
    double peelRotation = 0; // degrees about the top-left corner
    QPointF offset{};
    double opacity = 1;

    bool isIdentity() const;
    // Point by point, for animating from one look to another.
    static EffectTransform lerp(const EffectTransform& from, const EffectTransform& to, double t);
    // The matrix for a paper at this rectangle (y downward).
    QTransform matrix(const QRectF& paper) const;
    bool operator==(const EffectTransform&) const = default;
};

// What the paper's look is made from: the window's state and the two short motions.
struct EffectInputs {
    bool lifted = false;
    bool entering = false;
    bool peeling = false;
    double tilt = 0;
    double pulseScale = 1;
    double shakeX = 0;
    bool reduceMotion = false;
};

// Lifted wins over entering and entering over the pulse for the scale; a set tilt replaces the
// lifted one; peeling wins over entering for the opacity; no turn at all under Reduce Motion.
EffectTransform effectTarget(const EffectInputs& inputs);

// Plays the paper's effects from its window's state: follows `lifted`, `entering`, `peeling`,
// `tilt` and `pulse` of the PanelUI and whether the sticky shakes, animates between looks with the
// curve of whatever changed, and says when the look changes. Main thread only.
class StickyEffects : public QObject {
    Q_OBJECT
public:
    static constexpr int liftMs = 200;
    static constexpr int peelMs = 500;
    static constexpr int enterSettleMs = 800;

    explicit StickyEffects(PanelUI& ui, QObject* parent = nullptr);

    const EffectTransform& current() const { return m_current; }
    // Something is moved, scaled or faded, or about to be.
    bool active() const;

    void setShaking(bool shaking);
    // The spring of the entrance (0.42 s response, 0.6 damping) as progress from 0 towards 1.
    static double spring(double seconds);

Q_SIGNALS:
    void changed();

private:
    enum class Cause { lift, enter, peel, other };
    EffectInputs inputs() const;
    // Between two looks right now.
    bool moving() const;
    void retarget(Cause cause);
    void playPulse();
    void playShake();
    void set(const EffectTransform& value);

    PanelUI& m_ui;
    bool m_shaking = false;
    double m_pulseScale = 1;
    double m_shakeX = 0;
    EffectTransform m_current;
    EffectTransform m_from;
    EffectTransform m_to;
    QVariantAnimation* m_move = nullptr;
    QPointer<QSequentialAnimationGroup> m_pulse;
    QPointer<QSequentialAnimationGroup> m_shake;
};
