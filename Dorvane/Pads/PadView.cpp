/*
 * Shows one pad as a widget: its name tab, its sheets stacked, spread or collapsed, and the curl
 * on the top sheet. refresh() reads the pad from the model into identifiers, colours and a
 * geometry, and tabRect() and sheetRect() blend that geometry with the former places while a slide
 * runs. Child placement, painting and shape() take their rectangles from those two, so they agree
 * during a slide. Sheets that flip or peel get an entry in m_motions, which hides their paper and
 * has the graphics effect draw them instead. Most state changes end in changed(), which settles
 * the effect, repaints and announces the new shape.
 */
#include "Pads/PadView.h"

#include "Model/AppModel.h"
#include "Pads/PadCurl.h"
#include "Pads/PadTab.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/AccessibilityOptions.h"
#include "UI/FloatingPanel.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "UI/StickyShadow.h"
#include "UI/StickyView.h"
#include "UI/Theme.h"
#include "UuidKey.h"

#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// Shared by the painted under sheets and by shape(), so the announced outline follows the drawn
// corners. A change here must still match the papers shown in full.
constexpr double sheetRadius = 13;
constexpr double pulseResponse = 0.38;
constexpr double pulseDamping = 0.6;

QEasingCurve easeIn()
{
    return Theme::timingCurve(0.42, 0, 1, 1);
}

// An easing function for QEasingCurve::setCustomType, which takes a plain function pointer, so the
// spring's settings come from the constants above. Progress is turned back into seconds over the
// settling time: if that were 800 ms, progress 0.5 would ask for the spring at 0.4 s. playPulse()
// must use the same settling time as its duration, or the spring would run too fast or too slow.
qreal pulseSpring(qreal progress)
{
    const double seconds = progress * PadEffects::springSettleMs(pulseResponse, pulseDamping) / 1000.0;
    return PadEffects::spring(seconds, pulseResponse, pulseDamping);
}

// Blends position and size separately. With t at 0.5, an x going from 0 to 10 gives 5. t is not
// clamped, so a curve that overshoots carries the rectangle past its target.
QRectF mix(const QRectF& from, const QRectF& to, double t)
{
    const auto m = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(m(from.x(), to.x()), m(from.y(), to.y()), m(from.width(), to.width()), m(from.height(), to.height()));
}

// Qt applies the last call to a point first: the centre moves to the origin, the turn happens
// there, and the centre moves back. The rectangle therefore turns in place instead of swinging
// around the widget's corner.
QTransform turnedAbout(const QRectF& rect, double degrees)
{
    QTransform m;
    m.translate(rect.center().x(), rect.center().y());
    m.rotate(degrees);
    m.translate(-rect.center().x(), -rect.center().y());
    return m;
}

// Sheets deeper than maxStackDepth share the last tilt, so underTilts needs an entry for that
// index too. The index must not be negative.
double underTilt(int index)
{
    return PadMetrics::underTilts[std::min(index, PadMetrics::maxStackDepth)];
}

} // namespace

// Draws the view through one picture while something moves: the view scaled by the pulse, and
// the sheets in motion over it, turned, slid and faded, reaching into the window's margin.
class PadView::Effect : public QGraphicsEffect {
public:
    explicit Effect(PadView& view) : QGraphicsEffect(&view), m_view(view) {}

    // Qt clips an effect's drawing to this rectangle, so it has to cover as far as a turned or
    // sliding sheet may reach. The container's extra room is added when the parent is a
    // HoverContainer, and outside a FloatingPanel the standard inset stands in for the window's
    // margin.
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const auto* container = qobject_cast<HoverContainer*>(m_view.parentWidget());
        // The window's own margin: none for an opaque window, which widens it only while a sheet moves.
        const auto* panel = qobject_cast<const FloatingPanel*>(m_view.window());
        const int margin = (panel ? panel->clearMargin() : FloatingPanel::inset) + (container ? container->extra() : 0);
        return rect.adjusted(-margin, -margin, margin, margin);
    }
    // The margin comes from the window and the container, which Qt does not watch on the effect's
    // behalf. Without this call it would keep using the old bounds.
    void marginChanged() { updateBoundingRect(); }

protected:
    // The pulse scales about the view's centre: at 1.1 a view 200 wide reaches from -10 to 210.
    // The moving sheets are painted under the same transform, so they grow and shrink together
    // with the rest of the pad.
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF view(m_view.rect());
        const double scale = m_view.m_pulseScale;
        QTransform pulse;
        pulse.translate(view.center().x(), view.center().y());
        pulse.scale(scale, scale);
        pulse.translate(-view.center().x(), -view.center().y());
        painter->setTransform(pulse, true);
        painter->drawPixmap(offset, pixmap);
        m_view.paintMoving(*painter);
        painter->restore();
    }

private:
    PadView& m_view;
};

PanelUI& PadView::sheetUI(const QUuid& stickyID)
{
    // Never emptied: a sticky keeps its state object for the life of the process.
    static auto* table = new UuidHash<PanelUI*>;
    // The reference is to the table's own slot, and a missing key gets a null pointer there.
    // Assigning through it stores the new object, so later calls with the same identifier return
    // the same state.
    PanelUI*& ui = (*table)[stickyID];
    if (!ui)
        ui = new PanelUI;
    return *ui;
}

void PadView::requestSheetFocus(const std::optional<QUuid>& stickyID)
{
    if (!stickyID)
        return;
    PanelUI& ui = sheetUI(*stickyID);
    // The request is a counter, not a flag: going from 3 to 4 is a change even when the same sheet
    // was asked for just before.
    ui.setFocusRequest(ui.focusRequest() + 1);
}

// Writes the state of each listed sheet, not just the hit one, so the sheet the pointer has left
// is cleared in the same pass. Without a point all of them are cleared. In a stack only index 0
// can be hovered, since the others lie beneath it, and a sheet without a rectangle counts as not
// hovered.
void PadView::updateHover(const std::optional<QPointF>& point, const QList<QUuid>& sheets, const QList<QRectF>& rects, bool spread)
{
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const bool hovered = point && i < rects.size() && rects.at(i).contains(*point) && (i == 0 || spread);
        sheetUI(sheets.at(i)).setHovered(hovered);
    }
}

// The model and the panel state are kept by reference and must outlive the view. The curl, tab,
// timer and animations are its children and go with it.
PadView::PadView(AppModel& model, const QUuid& padID, PanelUI& ui, QWidget* parent)
    : QWidget(parent), m_padID(padID), m_model(model), m_ui(ui)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_curl = new PadCurl(model, padID, this);
    m_curl->hide();
    m_tab = new PadTab(model, padID, ui, this);
    connect(m_curl, &PadCurl::sizeChanged, this, &PadView::placeChildren);

    // A single shot of zero length gathers changes: one action may raise several model signals,
    // and starting a running timer restarts it, so they lead to one refresh() once control is back
    // in the event loop.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &PadView::refresh);
    connect(&model, &AppModel::deskRevisionChanged, this, &PadView::scheduleRefresh);
    connect(&model, &AppModel::padsChanged, this, &PadView::scheduleRefresh);
    connect(&model, &AppModel::stickiesChanged, this, &PadView::scheduleRefresh);
    // Flipping reorders the sheets without a desk sync: the view follows the stored order itself.
    // Only what the stack shows of a sheet: typing in a sheet never lays the pad out again.
    connect(&model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int attribute) {
        if (auto* sticky = dynamic_cast<Sticky*>(object)) {
            static const QSet<int> shown{Sticky::Attr::colorRaw, Sticky::Attr::width, Sticky::Attr::height,
                Sticky::Attr::padUUID, Sticky::Attr::padOrder, Sticky::Attr::archived};
            // The first test finds a sheet that now belongs to this pad, the second one that was
            // shown here but whose padUUID no longer matches. With the first alone, a sheet moved
            // to another pad would not trigger the refresh that removes it.
            if (shown.contains(attribute) && (sticky->padUUID() == m_padID || m_ids.contains(sticky->uuid())))
                scheduleRefresh();
        } else if (auto* pad = dynamic_cast<Pad*>(object); pad && pad->uuid() == m_padID) {
            scheduleRefresh();
        }
    });
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, [this] {
        m_tab->update();
        update();
    });

    // One progress value from 0 to 1 drives the tab and all sheets together. Each step only moves
    // m_slide; the rectangles are worked out from it on demand.
    m_slideAnimation = new QVariantAnimation(this);
    m_slideAnimation->setStartValue(0.0);
    m_slideAnimation->setEndValue(1.0);
    m_slideAnimation->setDuration(Theme::sheetCurve().durationMs);
    m_slideAnimation->setEasingCurve(Theme::sheetCurve().curve);
    connect(m_slideAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_slide = value.toDouble();
        placeChildren();
        changed();
    });

    connect(&m_ui, &PanelUI::hoverPointChanged, this, &PadView::hoverMoved);
    connect(&m_ui, &PanelUI::focusRequestChanged, this, &PadView::focusRequested);
    connect(&m_ui, &PanelUI::pulseChanged, this, &PadView::playPulse);
    connect(&m_ui, &PanelUI::hiddenSheetChanged, this, [this] {
        placeChildren();
        changed();
    });
    connect(&m_ui, &PanelUI::flippingSheetChanged, this, &PadView::syncMotions);
    connect(&m_ui, &PanelUI::peelingSheetChanged, this, &PadView::syncMotions);
    connect(&m_ui, &PanelUI::dropLabelChanged, this, &PadView::shapeChanged);
    // Must come after the children, the timer and the slide animation are created, since refresh()
    // uses them without checking.
    refresh();
    hoverMoved();
}

PadView::~PadView() = default;

void PadView::scheduleRefresh()
{
    m_refreshTimer->start();
}

bool PadView::masked() const
{
    const auto* panel = qobject_cast<const FloatingPanel*>(window());
    return panel && panel->isMasked();
}

// Decides which sheets get a StickyPaper; the others are painted by paintUnderSheet(). Collapsed
// gives none, a stack gives index 0, a spread gives each sheet that has a place in the geometry.
// It reads the stored state, so refresh() must update that first.
bool PadView::showsFull(int index) const
{
    return !m_collapsed && index < m_geometry.sheets.size() && (index == 0 || m_spread);
}

bool PadView::inMotion(const QUuid& id) const
{
    return m_motions.contains(id);
}

QSize PadView::sizeHint() const
{
    return m_geometry.bounds.size().toSize();
}

void PadView::refresh()
{
    m_refreshTimer->stop();
    AppModel& model = m_model;
    const Pad* pad = model.pad(m_padID);
    m_exists = pad != nullptr;
    if (!pad) {
        // With the lists empty and m_exists false, painting does nothing and shape() gives an
        // empty path. The papers go through deleteLater(), so one that is still handling an event
        // can finish it.
        m_ids.clear();
        m_colors.clear();
        m_geometry = PadGeometry{};
        for (StickyPaper* paper : std::as_const(m_papers))
            paper->deleteLater();
        m_papers.clear();
        m_tab->hide();
        m_curl->hide();
        update();
        Q_EMIT shapeChanged();
        return;
    }
    const QList<Sticky*> sheets = model.sheets(*pad);
    // Identifiers, sizes, colours and the geometry's sheets are matched by index, with 0 the top
    // sheet. They must be filled in the same order.
    QList<QUuid> ids;
    QList<QSizeF> sizes;
    m_colors.clear();
    for (const Sticky* sheet : sheets) {
        ids.append(sheet->uuid());
        sizes.append(sheet->size());
        m_colors.append(sheet->color());
    }
    const PadGeometry geometry = PadLayout::layout(sizes, pad->spread(), pad->collapsed());
    // Compared before the members below are overwritten. The first layout does not slide, as there
    // is nothing to slide from, and neither does a change of size or colour alone.
    const bool relaid = m_laidOut && (pad->spread() != m_spread || pad->collapsed() != m_collapsed || ids != m_ids);
    if (relaid && !AccessibilityOptions::shared().reduceMotion()) {
        // Each of the three changes slides the stack from where it is drawn now.
        UuidHash<QRectF> from;
        // sheetRect() still answers from the old layout and the old progress here, so this must
        // run before m_slide is reset. A slide cut short halfway from x 0 to x 100 starts again
        // from 50, without a jump. A sheet that is new to the pad gets no entry and appears at its
        // target.
        for (qsizetype i = 0; i < m_ids.size() && i < m_geometry.sheets.size(); ++i)
            from.insert(m_ids.at(i), sheetRect(int(i)));
        m_tabFrom = tabRect();
        m_slideFrom = from;
        m_slide = 0;
        m_slideAnimation->stop();
        m_slideAnimation->start();
    } else if (relaid) {
        m_slideAnimation->stop();
        m_slide = 1;
    }
    m_ids = ids;
    m_spread = pad->spread();
    m_collapsed = pad->collapsed();
    m_geometry = geometry;
    m_laidOut = true;

    // Papers for the sheets shown in full; a sheet that stays shown keeps its paper and its state.
    UuidSet full;
    for (qsizetype i = 0; i < m_ids.size(); ++i) {
        if (showsFull(int(i)))
            full.insert(m_ids.at(i));
    }
    for (auto it = m_papers.begin(); it != m_papers.end();) {
        if (full.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden at once, because deleteLater() leaves the widget alive until the event loop runs
        // and it would otherwise stay on screen over the new layout.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_papers.erase(it);
    }
    for (const QUuid& id : std::as_const(full)) {
        if (!m_papers.contains(id)) {
            auto* paper = new StickyPaper(m_model, id, sheetUI(id), true, this);
            m_papers.insert(id, paper);
        }
    }
    // The curl belongs to the top sheet of an open stack. It is also told the sheet beneath, or
    // nothing when the pad holds a single one.
    const bool curl = !m_collapsed && !m_spread && !m_ids.isEmpty();
    if (curl)
        m_curl->setSheets(m_ids.first(), m_ids.size() > 1 ? std::optional<QUuid>(m_ids.at(1)) : std::nullopt);
    m_curlShown = curl;
    m_tab->show();
    m_tab->refresh();
    // Runs after the papers, geometry and identifiers are up to date, since it may take a paper's
    // picture and records sheet rectangles.
    syncMotions();
    placeChildren();
    updateGeometry();
    changed();
}

QRectF PadView::tabRect() const
{
    // A spread pad sets its tab in from the corner by (10, 8), otherwise it sits at the origin.
    // Halfway through the slide from stacked to spread, it is at (5, 4).
    const QRectF target(m_spread ? QPointF(10, 8) : QPointF(0, 0), QSizeF(m_geometry.tabWidth, PadTab::height));
    if (m_slide >= 1 || m_tabFrom.isNull())
        return target;
    return mix(m_tabFrom, target, m_slide);
}

// The place of a sheet as drawn now, before any tilt or motion. An index outside the geometry
// gives an empty rectangle, and a sheet with no recorded starting place is at its target even
// while the others slide.
QRectF PadView::sheetRect(int index) const
{
    if (index < 0 || index >= m_geometry.sheets.size())
        return {};
    const QRectF target = m_geometry.sheets.at(index).rect;
    if (m_slide >= 1 || index >= m_ids.size())
        return target;
    const auto from = m_slideFrom.constFind(m_ids.at(index));
    return from == m_slideFrom.cend() ? target : mix(*from, target, m_slide);
}

PadEffects::SheetLook PadView::sheetLook(const QUuid& stickyID) const
{
    const auto found = m_motions.constFind(stickyID);
    return found == m_motions.cend() ? PadEffects::SheetLook{} : found->current;
}

void PadView::placeChildren()
{
    const std::optional<QUuid>& hidden = m_ui.hiddenSheet();
    // The deepest first, so the top sheet ends up in front.
    for (qsizetype i = m_ids.size() - 1; i >= 0; --i) {
        StickyPaper* paper = m_papers.value(m_ids.at(i));
        if (!paper)
            continue;
        paper->setGeometry(sheetRect(int(i)).toRect());
        // A sheet in motion is drawn by the effect. One dragged out keeps its place, drawn as
        // nothing but still there, since its bar may be the one carrying the drag.
        paper->setVisible(!inMotion(m_ids.at(i)));
        const bool dragged = hidden == m_ids.at(i);
        // The presence of an effect is itself the record that the paper is drawn as nothing, so
        // any other effect on a paper would be mistaken for it. Setting null makes Qt delete the
        // old one.
        if (dragged != (paper->graphicsEffect() != nullptr)) {
            if (dragged) {
                auto* clear = new QGraphicsOpacityEffect(paper);
                clear->setOpacity(0);
                paper->setGraphicsEffect(clear);
            } else {
                paper->setGraphicsEffect(nullptr);
            }
        }
        paper->raise();
    }
    if (m_curlShown && !m_ids.isEmpty()) {
        const QRectF top = sheetRect(0);
        const double side = m_curl->size();
        // Puts the curl in the top sheet's lower right corner: with a right edge of 250 and a size
        // of 40, it starts at x 210. It follows the sheet during a slide because sheetRect() is
        // asked each time.
        m_curl->move(qRound(top.right() - side), qRound(top.bottom() - side));
        m_curl->setVisible(!inMotion(m_ids.first()));
        m_curl->setInvisible(hidden == m_ids.first());
        m_curl->raise();
    } else {
        m_curl->hide();
    }
    m_tab->setGeometry(tabRect().toRect());
    // Raised last, after the papers and the curl, so the tab stays in front and can be reached
    // with the mouse.
    m_tab->raise();
}

void PadView::syncMotions()
{
    const bool reduceMotion = AccessibilityOptions::shared().reduceMotion();
    // Sheets that have left the pad but are still in motion are included, so they too can be sent
    // back to rest and removed.
    QList<QUuid> candidates = m_ids;
    for (auto it = m_motions.cbegin(); it != m_motions.cend(); ++it) {
        if (!candidates.contains(it.key()))
            candidates.append(it.key());
    }
    for (const QUuid& id : std::as_const(candidates)) {
        const PadEffects::SheetLook target = PadEffects::sheetLook(m_ui.peelingSheet() == id, m_ui.flippingSheet() == id);
        auto found = m_motions.find(id);
        const PadEffects::SheetLook heading = found == m_motions.end() ? PadEffects::SheetLook{} : found->to;
        // Compared with where the sheet is heading, not where it is. A repeated signal thus leaves
        // a running animation alone, and a resting sheet with nothing to do gets no entry.
        if (target == heading)
            continue;
        if (found == m_motions.end()) {
            Motion motion;
            // The picture is taken while the paper is still visible, as placeChildren() hides it
            // once the entry exists. It is taken once and reused if the motion turns round. An
            // under sheet has no paper and keeps a null picture.
            if (StickyPaper* paper = m_papers.value(id); paper && paper->isVisible())
                motion.pixmap = paper->grab();
            found = m_motions.insert(id, motion);
        }
        const int index = int(m_ids.indexOf(id));
        // Remembers the place for the time when the sheet is no longer in the pad and sheetRect()
        // can no longer answer for it.
        if (index >= 0)
            found->lastRect = sheetRect(index);
        if (reduceMotion) {
            if (target == PadEffects::SheetLook{}) {
                m_motions.erase(found);
            } else {
                found->from = found->to = found->current = target;
            }
            continue;
        }
        // Starting from the current look lets a motion reverse midway without a jump.
        found->from = found->current;
        found->to = target;
        if (!found->animation) {
            auto* animation = new QVariantAnimation(this);
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setEasingCurve(easeIn());
            connect(animation, &QVariantAnimation::valueChanged, this, [this, id](const QVariant& value) {
                // Looked up by identifier at each step, since the table may have moved or dropped
                // its entries since the animation was made; a held iterator could be invalid by
                // then.
                const auto motion = m_motions.find(id);
                if (motion == m_motions.end())
                    return;
                motion->current = PadEffects::SheetLook::lerp(motion->from, motion->to, value.toDouble());
                changed();
            });
            connect(animation, &QVariantAnimation::finished, this, [this, id] {
                const auto motion = m_motions.find(id);
                if (motion == m_motions.end())
                    return;
                motion->current = motion->to;
                // Back at rest, the entry goes and placeChildren() shows the paper again. A motion
                // that ends turned or peeled keeps its entry, so the paper stays hidden until the
                // panel state sends it back. The animation is the one emitting this signal, hence
                // deleteLater().
                if (motion->to == PadEffects::SheetLook{}) {
                    motion->animation->deleteLater();
                    m_motions.erase(motion);
                    placeChildren();
                }
                changed();
            });
            found->animation = animation;
        }
        found->animation->stop();
        found->animation->setDuration(PadEffects::sheetMotionMs(m_ui.peelingSheet() == id));
        found->animation->start();
    }
    placeChildren();
    changed();
}

// Tests the pointer against the final places, not the sliding ones. The curl reads the top sheet's
// hovered state afterwards, so updateHover() has to come first.
void PadView::hoverMoved()
{
    QList<QRectF> rects;
    for (const SheetFrame& frame : std::as_const(m_geometry.sheets))
        rects.append(frame.rect);
    updateHover(m_ui.hoverPoint(), m_ids, rects, m_spread);
    if (!m_ids.isEmpty())
        m_curl->setHovered(sheetUI(m_ids.first()).hovered());
}

void PadView::focusRequested()
{
    if (!m_spread && !m_ids.isEmpty())
        requestSheetFocus(m_ids.first());
}

void PadView::playPulse()
{
    if (AccessibilityOptions::shared().reduceMotion())
        return;
    // Two groups running at once would both write m_pulseScale. The new one starts from the scale
    // reached so far, so a pulse during a pulse does not jump.
    if (m_pulse)
        m_pulse->stop();
    auto* group = new QSequentialAnimationGroup(this);
    auto* up = new QVariantAnimation(group);
    up->setStartValue(m_pulseScale);
    up->setEndValue(PadEffects::pulsePeak);
    up->setDuration(PadEffects::pulseUpMs);
    up->setEasingCurve(Theme::timingCurve(0, 0, 0.58, 1));
    auto* down = new QVariantAnimation(group);
    down->setStartValue(PadEffects::pulsePeak);
    down->setEndValue(1.0);
    down->setDuration(PadEffects::springSettleMs(pulseResponse, pulseDamping));
    QEasingCurve spring;
    spring.setCustomType(pulseSpring);
    down->setEasingCurve(spring);
    for (QVariantAnimation* step : {up, down}) {
        group->addAnimation(step);
        connect(step, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_pulseScale = value.toDouble();
            changed();
        });
    }
    connect(group, &QAbstractAnimation::finished, this, [this] {
        // Set to exactly 1, because animating() and shape() compare with it; a small remainder
        // from the spring would keep the effect in place.
        m_pulseScale = 1;
        changed();
    });
    m_pulse = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
    changed();
}

// An entry in m_motions counts even when its animation has ended, since a sheet resting in a
// turned or peeled look is still drawn by the effect.
bool PadView::animating() const
{
    const bool pulsing = m_pulse && m_pulse->state() == QAbstractAnimation::Running;
    return !m_motions.isEmpty() || pulsing || m_pulseScale != 1;
}

// The effect is there only while needed, so a resting pad paints straight to its window instead of
// through a picture. While it stays, its bounds are worked out again at each change, as the
// window's margin may have altered.
void PadView::updateEffect()
{
    const bool active = animating();
    if (active && !m_effect) {
        m_effect = new Effect(*this);
        setGraphicsEffect(m_effect);
    } else if (!active && m_effect) {
        setGraphicsEffect(nullptr);
    } else if (m_effect) {
        m_effect->marginChanged();
        m_effect->update();
    }
}

// The common end of a state change. shapeChanged comes last, so a listener that calls shape()
// finds the state already settled.
void PadView::changed()
{
    updateEffect();
    update();
    Q_EMIT shapeChanged();
}

// Takes the untilted rectangle and turns the painter instead, so shadow, paper and outline tilt as
// one. The outline is set in by 0.25, half its 0.5 pen, and so stays within the paper's edge. A
// cut window gets no shadow.
void PadView::paintUnderSheet(QPainter& painter, int index, const QRectF& rect, bool bare) const
{
    const PaperColor color = index < m_colors.size() ? m_colors.at(index) : PaperColor::lemon;
    const Theme::Appearance look = Theme::appearanceOf(this);
    painter.save();
    painter.setTransform(turnedAbout(rect, underTilt(index)), true);
    if (!bare)
        paintShadow(painter, rect, sheetRadius, Shadow{QColor(0, 0, 0, 31), 2.5, QPointF(0, 2)});
    painter.fillPath(Theme::continuousRoundedRect(rect, sheetRadius), paperColor(color).resolve(look));
    painter.setPen(QPen(QColor(0, 0, 0, 36), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Theme::continuousRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), sheetRadius - 0.25));
    painter.restore();
}

void PadView::paintMoving(QPainter& painter) const
{
    const bool bare = masked();
    // Back to front, as the stack is drawn; sheets that left the pad last.
    QList<QUuid> order;
    for (qsizetype i = m_ids.size() - 1; i >= 0; --i) {
        if (m_motions.contains(m_ids.at(i)))
            order.append(m_ids.at(i));
    }
    for (auto it = m_motions.cbegin(); it != m_motions.cend(); ++it) {
        if (!m_ids.contains(it.key()))
            order.append(it.key());
    }
    for (const QUuid& id : std::as_const(order)) {
        const Motion& motion = m_motions[id];
        const int index = int(m_ids.indexOf(id));
        if (m_ui.hiddenSheet() == id)
            continue;
        // A sheet that has left the pad has index -1 and moves from its remembered place. The
        // std::max below keeps that -1 away from the colours and the tilts.
        const QRectF rect = index >= 0 ? sheetRect(index) : motion.lastRect;
        painter.save();
        painter.setTransform(motion.current.matrix(rect), true);
        painter.setOpacity(painter.opacity() * motion.current.opacity);
        if ((index < 0 || showsFull(index)) && !motion.pixmap.isNull())
            painter.drawPixmap(rect.topLeft(), motion.pixmap);
        else
            paintUnderSheet(painter, std::max(index, 0), rect, bare);
        painter.restore();
    }
}

void PadView::paintEvent(QPaintEvent*)
{
    if (!m_exists)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance look = Theme::appearanceOf(this);
    const bool bare = masked();
    // Cut to its paper, the window cannot show a translucent outline: the sheets stand alone.
    if (m_geometry.frame && !bare) {
        const QRectF frame(QPointF(0, 0), m_geometry.frame->size());
        QColor fill = Theme::text().resolve(look);
        fill.setAlphaF(0.05f);
        QColor line = Theme::text().resolve(look);
        line.setAlphaF(0.25f);
        painter.fillPath(Theme::continuousRoundedRect(frame, 20), fill);
        QPen dashed(line, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt measures dashes in pen widths, so dividing by the 1.5 pen gives dashes of 5 and gaps
        // of 4. The outline is set in by 0.75, half the pen, with the radius reduced from 20 to
        // 19.25 to stay parallel to the fill.
        dashed.setDashPattern({5 / 1.5, 4 / 1.5});
        dashed.setMiterLimit(10);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Theme::continuousRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 19.25));
    }
    if (!m_collapsed) {
        for (qsizetype i = m_ids.size() - 1; i >= 0; --i) {
            const QUuid& id = m_ids.at(i);
            // Leaves out what is drawn elsewhere or not at all: sheets with a paper, the one
            // dragged out, and those the effect draws. Painting a moving sheet here would leave a
            // second copy at its old place.
            if (showsFull(int(i)) || m_ui.hiddenSheet() == id || inMotion(id) || i >= m_geometry.sheets.size())
                continue;
            paintUnderSheet(painter, int(i), sheetRect(int(i)), bare);
        }
        return;
    }
    const QList<QRectF> edges = PadEffects::collapsedEdges(int(m_ids.size()), m_geometry.tabWidth);
    for (qsizetype i = edges.size() - 1; i >= 0; --i) {
        const QRectF edge = edges.at(i);
        // A strip with square upper corners and lower ones rounded by 4. For an edge 100 wide and
        // 10 high at the origin, the right side runs down to (100, 6) and curves to (96, 10).
        QPainterPath strip;
        strip.moveTo(edge.topLeft());
        strip.lineTo(edge.topRight());
        strip.lineTo(edge.right(), edge.bottom() - 4);
        strip.quadTo(edge.bottomRight(), QPointF(edge.right() - 4, edge.bottom()));
        strip.lineTo(edge.left() + 4, edge.bottom());
        strip.quadTo(edge.bottomLeft(), QPointF(edge.left(), edge.bottom() - 4));
        strip.closeSubpath();
        if (!bare)
            paintShadow(painter, edge, 2, Shadow{QColor(0, 0, 0, 41), 1, QPointF(0, 1)});
        painter.fillPath(strip, paperColor(m_colors.at(i)).resolve(look));
        painter.setPen(QPen(QColor(0, 0, 0, 31), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(strip);
    }
}

// The outline of what is drawn, with each part drawn in by inset on its sides. The sheet being
// dragged out is left out, and a pad that no longer exists gives an empty path.
QPainterPath PadView::shape(double inset) const
{
    QPainterPath shape;
    if (!m_exists)
        return shape;
    const auto shrunk = [inset](const QRectF& rect) { return rect.adjusted(inset, inset, -inset, -inset); };
    shape.addPath(Theme::continuousRoundedRect(shrunk(tabRect()), 10));
    if (!m_collapsed) {
        for (qsizetype i = 0; i < m_ids.size() && i < m_geometry.sheets.size(); ++i) {
            const QUuid& id = m_ids.at(i);
            if (m_ui.hiddenSheet() == id)
                continue;
            const QRectF rect = sheetRect(int(i));
            QPainterPath sheet = Theme::continuousRoundedRect(shrunk(rect), sheetRadius);
            // The tilt is applied before the motion, the same order in which paintMoving() and
            // paintUnderSheet() combine them. Swapping them would put the outline beside the drawn
            // sheet.
            if (!showsFull(int(i)))
                sheet = turnedAbout(rect, underTilt(int(i))).map(sheet);
            if (const auto motion = m_motions.constFind(id); motion != m_motions.cend())
                sheet = motion->current.matrix(rect).map(sheet);
            shape.addPath(sheet);
        }
    } else {
        // The second adjustment takes back the inset at the top, leaving no gap towards what lies
        // above: with an inset of 2, an edge from y 28 to 32 becomes 28 to 30.
        for (const QRectF& edge : PadEffects::collapsedEdges(int(m_ids.size()), m_geometry.tabWidth))
            shape.addRect(shrunk(edge).adjusted(0, -inset, 0, 0));
    }
    // A sheet that has left the pad still moves away over it.
    for (auto it = m_motions.cbegin(); it != m_motions.cend(); ++it) {
        if (!m_ids.contains(it.key()))
            shape.addPath(it->current.matrix(it->lastRect).map(Theme::continuousRoundedRect(shrunk(it->lastRect), sheetRadius)));
    }
    // The parts overlap, and under the default odd-even rule an area covered twice would become a
    // hole.
    shape.setFillRule(Qt::WindingFill);
    // Scales about the same centre as the effect's draw(), so the outline grows with the picture.
    if (m_pulseScale != 1) {
        const QPointF centre = QRectF(rect()).center();
        QTransform pulse;
        pulse.translate(centre.x(), centre.y());
        pulse.scale(m_pulseScale, m_pulseScale);
        pulse.translate(-centre.x(), -centre.y());
        shape = pulse.map(shape);
    }
    return shape;
}
