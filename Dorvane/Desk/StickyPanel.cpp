#include "Desk/StickyPanel.h"

#include "Desk/DeskController.h"
#include "Desk/DeskHooks.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "UI/StickyBar.h"
#include "UI/StickyDecor.h"
#include "UI/StickyView.h"
#include "Model/AppModel.h"
#include "Model/HintBox.h"
#include "UI/AccessibilityOptions.h"
#include "UI/StickyShadow.h"
#include "UI/Theme.h"
#include "Store/Sticky.h"

#include <QGraphicsEffect>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int rippleMs = 900;
constexpr int fadeMs = 200;
// The hint comes down this far into place as it fades in.
constexpr double hintDrop = 4;

} // namespace

// Draws the paper and everything around it as one picture under the effects' transform: a
// snapshot of the live paper, moved, scaled, turned and faded, over its shadow and hints.
class StickyPanel::PaperEffect : public QGraphicsEffect {
public:
    explicit PaperEffect(StickyPanel& panel) : QGraphicsEffect(&panel), m_panel(panel) {}

    // The window's margin changed size.
    void marginChanged() { updateBoundingRect(); }

    QRectF boundingRectFor(const QRectF& rect) const override
    {
        // The whole window: a turned or slid paper may reach anywhere in its margin.
        const int margin = m_panel.clearMargin() + (m_panel.container() ? m_panel.container()->extra() : 0);
        return rect.adjusted(-margin, -margin, margin, margin);
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF paper = sourceBoundingRect(Qt::LogicalCoordinates);
        const EffectTransform& look = m_panel.m_effects.current();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Cut to its paper, the window has nothing behind the paper to fade into: it stays solid.
        painter->setOpacity(m_panel.isMasked() ? 1.0 : look.opacity);
        // A blurred shadow turned by a fraction of a degree looks the same unturned, and drawing
        // it without a turn is far cheaper: only a real turn (a peel, a corner drag) turns it.
        const bool slight = look.peelRotation == 0 && std::abs(look.rotation) <= 1;
        if (slight) {
            const QPointF centre = paper.center() + look.offset;
            const QSizeF size = paper.size() * look.scale;
            const QRectF moved(centre - QPointF(size.width() / 2, size.height() / 2), size);
            m_panel.paintShadow(*painter, moved);
        }
        painter->setTransform(look.matrix(paper), true);
        if (!slight)
            m_panel.paintShadow(*painter, paper);
        m_panel.paintLayers(*painter, paper);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    StickyPanel& m_panel;
};

StickyPanel::StickyPanel(AppModel& model, const Sticky& sticky, const QRect& contentRect, DeskController* desk)
    : FloatingPanel(contentRect, true, minimumWindowSize), m_id(sticky.uuid()), m_desk(desk), m_model(&model),
      m_effects(ui())
{
    // Made inside the window: a view made on its own would be a window of its own for a moment,
    // and keep what Qt gives a window for good.
    m_view = new StickyView(model, m_id, ui(), this);
    setContent(m_view);

    // The ripple, the fades and the lowering timer are made when first needed: most windows of a
    // desk never play them.
    connect(&m_effects, &StickyEffects::changed, this, &StickyPanel::effectsChanged);
    connect(&ui(), &PanelUI::liftedChanged, this, &StickyPanel::liftChanged);
    connect(&ui(), &PanelUI::dropLabelChanged, this, [this] {
        follow(m_label, ui().dropLabel());
        updateMargin();
        updateShape();
        update();
    });
    connect(m_view->paper(), &StickyPaper::ringingChanged, this, [this](bool ringing) {
        if (ringing)
            startRipple();
    });
    m_hintBox = model.hintBox(m_id);
    if (HintBox* hint = m_hintBox) {
        connect(hint, &HintBox::textChanged, this, [this, hint] {
            follow(m_hint, hint->text());
            updateMargin();
            updateShape();
            // Where the pill is now that the margin made room for it.
            placeHintElement(hint->text());
            update();
        });
    }
    connect(&model, &AppModel::shakingChanged, this,
        [this] { m_effects.setShaking(m_model->shaking().contains(m_id)); });
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, [this] { stickyChanged(); });

    setLevel(sticky.isFloat() ? Level::floating : desktopLevel);
    setAccessibilityLabel(QStringLiteral("Sticky: ") + model.displayTitle(sticky));
    if (m_view->paper()->ringing())
        startRipple();
}

StickyPanel::~StickyPanel()
{
    // The children go after this body has run, and one going (an editor losing the keyboard,
    // clearing its hint) may still signal: nothing from outside reaches the half-gone window.
    if (m_hintBox)
        disconnect(m_hintBox, nullptr, this, nullptr);
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    disconnect(&AccessibilityOptions::shared(), nullptr, this, nullptr);
    // The view's effect reads this window; the view itself goes only after this body.
    if (m_effect)
        m_view->setGraphicsEffect(nullptr);
}

DragBarView* StickyPanel::dragBar() const
{
    return m_view->paper()->bar()->dragBar();
}

ResizeGripView* StickyPanel::resizeGrip() const
{
    return m_view->paper()->grip();
}

void StickyPanel::stickyChanged()
{
    m_view->refresh();
    update();
}

bool StickyPanel::drawsEffects() const
{
    return m_effect != nullptr;
}

void StickyPanel::effectsChanged()
{
    // The live paper draws itself unless something moves it; then one picture stands in.
    const bool active = m_effects.active();
    if (active && !m_effect) {
        m_effect = new PaperEffect(*this);
        m_view->setGraphicsEffect(m_effect);
    } else if (!active && m_effect) {
        m_view->setGraphicsEffect(nullptr);
    } else if (m_effect) {
        m_effect->update();
    }
    // Cut to its paper, the window follows every step of the motion.
    if (isMasked())
        updateShape();
    update();
}

void StickyPanel::liftChanged()
{
    if (ui().lifted()) {
        if (m_lowerTimer)
            m_lowerTimer->stop();
    } else {
        if (!m_lowerTimer) {
            m_lowerTimer = new QTimer(this);
            m_lowerTimer->setSingleShot(true);
            // The margin narrows once the paper has settled back.
            m_lowerTimer->setInterval(StickyEffects::liftMs + 50);
            connect(m_lowerTimer, &QTimer::timeout, this, &StickyPanel::updateMargin);
        }
        m_lowerTimer->start();
    }
    updateMargin();
}

void StickyPanel::updateMargin()
{
    // Wide enough for the lifted shadow while lifted and settling back, and for a hint wider than
    // the paper: nothing is ever cut by the window's edge. A window cut to its paper draws no
    // shadow; an opaque one also widens for the drop ring and label it has no margin for.
    int margin = (!isMasked() && (ui().lifted() || (m_lowerTimer && m_lowerTimer->isActive()))) ? liftMargin : 0;
    if (!container())
        return;
    const QRectF paper(container()->contentArea());
    // How far past the paper something reaches, in points, beyond the window's own margin.
    const auto reachBeyond = [&](double left, double top, double right, double bottom) {
        const double reach = std::max({paper.left() - left, paper.top() - top, right - paper.right(), bottom - paper.bottom()});
        margin = std::max(margin, int(std::ceil(reach)) - clearMargin());
    };
    const bool hintShows = m_hint.shown > 0
        || (m_hint.fade && m_hint.fade->state() == QAbstractAnimation::Running && m_hint.fade->endValue().toDouble() > 0);
    if (hintShows) {
        const QRectF pill = StickyDecor::hintPillRect(paper, m_hint.text, listSticky());
        // With room for the pill's own shadow.
        reachBeyond(paper.left(), paper.top(), pill.right() + 12, pill.bottom() + 16);
    }
    const bool labelShows = ui().dropLabel() || m_label.shown > 0;
    if (isOpaque() && labelShows) {
        const QRectF ring = paper.adjusted(-3, -3, 3, 3);
        const QRectF label = StickyDecor::dropLabelRect(paper, ui().dropLabel().value_or(m_label.text));
        const QRectF both = ring.united(label);
        reachBeyond(both.left(), both.top(), both.right(), both.bottom());
    }
    setHeldMargin(margin);
}

void StickyPanel::startRipple()
{
    if (AccessibilityOptions::shared().reduceMotion())
        return;
    if (!m_ripple) {
        m_ripple = new QVariantAnimation(this);
        m_ripple->setStartValue(0.0);
        m_ripple->setEndValue(1.0);
        m_ripple->setDuration(rippleMs);
        m_ripple->setEasingCurve(Theme::timingCurve(0, 0, 0.58, 1));
        connect(m_ripple, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    m_ripple->stop();
    m_ripple->start();
}

void StickyPanel::resizeEvent(QResizeEvent* event)
{
    FloatingPanel::resizeEvent(event);
    if (m_effect)
        m_effect->marginChanged();
}

void StickyPanel::placeHintElement(const std::optional<QString>& text)
{
    // The pill is painted; a bare label over it is what assistive tools find and read.
    if (!text || !container()) {
        if (m_hintElement)
            m_hintElement->hide();
        return;
    }
    if (!m_hintElement) {
        m_hintElement = new QLabel(this);
        m_hintElement->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_hintElement->setFocusPolicy(Qt::NoFocus);
    }
    m_hintElement->setAccessibleName(QStringLiteral("Shorthand: ") + *text);
    m_hintElement->setGeometry(StickyDecor::hintPillRect(QRectF(container()->contentArea()), *text, listSticky()).toAlignedRect());
    m_hintElement->show();
}

void StickyPanel::follow(ShownText& shown, const std::optional<QString>& text)
{
    if (text)
        shown.text = *text;
    const double target = text ? 1 : 0;
    if (!shown.fade) {
        if (target == shown.shown)
            return;
        ShownText* fading = &shown;
        shown.fade = new QVariantAnimation(this);
        shown.fade->setDuration(fadeMs);
        shown.fade->setEasingCurve(Theme::timingCurve(0.42, 0, 0.58, 1));
        connect(shown.fade, &QVariantAnimation::valueChanged, this, [this, fading](const QVariant& value) {
            fading->shown = value.toDouble();
            update();
        });
        connect(shown.fade, &QVariantAnimation::finished, this, [this] {
            updateMargin();
            updateShape();
        });
    }
    shown.fade->stop();
    shown.fade->setStartValue(shown.shown);
    shown.fade->setEndValue(target);
    shown.fade->start();
}

bool StickyPanel::listSticky() const
{
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    return sticky && sticky->kind() == StickyKind::list;
}

void StickyPanel::paintShadow(QPainter& painter, const QRectF& paper) const
{
    // A window cut to its paper has no margin to draw in.
    if (!isMasked() && m_view->present())
        StickyShadow{ui().lifted()}.paint(painter, paper, StickyDecor::paperRadius);
}

void StickyPanel::paintLayers(QPainter& painter, const QRectF& paper) const
{
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    if (!sticky)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance look = Theme::appearanceOf(this);
    if (m_view->paper()->ringing() && m_ripple && m_ripple->state() == QAbstractAnimation::Running)
        StickyDecor::paintRipple(painter, paper, StickyDecor::ringColor(*sticky).resolve(look), m_ripple->currentValue().toDouble());
    if (ui().dropLabel()) {
        // Cut to its paper, the window shows nothing between paper and ring: the ring fills it.
        if (isMasked())
            StickyDecor::paintDropRing(painter, paper.adjusted(1, 1, -1, -1), look);
        StickyDecor::paintDropRing(painter, paper, look);
    }
    const double opacity = painter.opacity();
    if (m_label.shown > 0) {
        painter.setOpacity(opacity * m_label.shown);
        StickyDecor::paintDropLabel(painter, paper, m_label.text, look);
    }
    if (m_hint.shown > 0) {
        painter.setOpacity(opacity * m_hint.shown);
        const double rise = AccessibilityOptions::shared().reduceMotion() ? 0 : hintDrop * (1 - m_hint.shown);
        StickyDecor::paintHintPill(painter, paper.translated(0, -rise), m_hint.text, listSticky(), look);
    }
    painter.setOpacity(opacity);
}

QRegion StickyPanel::paperRegion() const
{
    if (!container())
        return FloatingPanel::paperRegion();
    // Cut to its paper, the window still keeps the drop ring, the drop label and the hint.
    const QRect area = container()->contentArea();
    const QRectF paper(area);
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    HintBox* hint = sticky ? m_model->hintBox(m_id) : nullptr;
    const bool hintShows = (hint && hint->text()) || m_hint.shown > 0;
    // While the paper enters, peels or shakes, the cut follows it rather than its resting place.
    const EffectTransform& look = m_effects.current();
    const bool moved = !look.isIdentity();
    if (!ui().dropLabel() && m_label.shown <= 0 && !hintShows && !moved) {
        // The bare paper: most windows of a desk share a handful of sizes, and tracing the curve
        // into a region is the costly part of cutting a window.
        static QHash<QSize, QRegion> papers;
        auto it = papers.constFind(area.size());
        if (it == papers.constEnd()) {
            if (papers.size() >= 64)
                papers.clear();
            const QPainterPath bare = Theme::continuousRoundedRect(QRectF(QPointF(), area.size()), StickyDecor::paperRadius);
            it = papers.insert(area.size(), QRegion(bare.toFillPolygon().toPolygon()));
        }
        return it->translated(area.topLeft());
    }
    QPainterPath shape = Theme::continuousRoundedRect(paper, StickyDecor::paperRadius);
    if (ui().dropLabel())
        shape = shape.united(Theme::continuousRoundedRect(paper.adjusted(-3, -3, 3, 3), 16));
    if (ui().dropLabel() || m_label.shown > 0) {
        const QRectF box = StickyDecor::dropLabelRect(paper, ui().dropLabel().value_or(m_label.text));
        shape = shape.united(Theme::continuousRoundedRect(box, box.height() / 2));
    }
    if (hintShows) {
        const QRectF box = StickyDecor::hintPillRect(paper, hint && hint->text() ? *hint->text() : m_hint.text, listSticky());
        shape = shape.united(Theme::continuousRoundedRect(box, box.height() / 2));
    }
    if (moved)
        shape = look.matrix(paper).map(shape);
    return QRegion(shape.toFillPolygon().toPolygon());
}

void StickyPanel::paintEvent(QPaintEvent*)
{
    // While an effect runs it draws all of this with the paper.
    if (!container() || !m_view->present() || m_effect)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF paper(container()->contentArea());
    paintShadow(painter, paper);
    paintLayers(painter, paper);
}

void StickyPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismissPanel();
        return;
    }
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::NoModifier && !capsLockOn(event)) {
        if (DeskHooks::shared().showCapture)
            DeskHooks::shared().showCapture();
        return;
    }
    FloatingPanel::keyPressEvent(event);
}
