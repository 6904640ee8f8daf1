/*
 * Draws the strip along a sticky's top and keeps its drag surface, colour dots and buttons in step
 * with the model and the pointer. The bar holds the sticky's id and looks it up for each refresh
 * and click, so these do nothing once the sticky is gone. refresh() copies colour, collapsed state
 * and title into members that layout and painting read. Hover changes reach fadeTo(), which
 * animates two opacities, and applyOpacity() hands them to the children. Since makeControls()
 * builds dots and buttons late, the other methods must cope with an empty dot list and null
 * buttons.
 */
#include "UI/StickyBar.h"

#include "UI/DeskWindows.h"
#include "UI/DragBar.h"
#include "UI/PanelUI.h"
#include "UI/StickyMenus.h"
#include "Model/AppModel.h"
#include "Model/StickyOps.h"
#include "UI/Components.h"
#include "UI/ControlAccessibility.h"
#include "UI/Icons.h"
#include "UI/Theme.h"
#include "Store/Sticky.h"
#include "UI/MenuAnchor.h"

#include <QAccessible>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int leading = 9;
constexpr int trailing = 6;
constexpr int dotSize = 11;
constexpr int dotSpacing = 4;
// The dot takes clicks 3 points around its circle.
constexpr int dotHit = 3;
constexpr int buttonSize = 20;
constexpr int buttonSpacing = 2;
constexpr int fadeMs = 150;

// One colour dot: a filled circle, its outline, and a ring around the sticky's current colour.
class ColorDot : public QAbstractButton {
public:
    ColorDot(PaperColor color, QWidget* parent) : QAbstractButton(parent), m_color(color)
    {
        // Before anything asks how it reads out.
        ControlAccessibility::markAsChoice(this);
        // Checkable so that isChecked() can carry the current colour; updateControls() sets it.
        setCheckable(true);
        setFixedSize(dotSize + 2 * dotHit, dotSize + 2 * dotHit);
        const QString name = title(color);
        setToolTip(name);
        setAccessibleName(name + QStringLiteral(" colour"));
        setCursor(Qt::ArrowCursor);
    }

    PaperColor color() const { return m_color; }
    void setOpacity(double opacity)
    {
        // applyOpacity() passes a value to each dot on every step of a fade, so an unchanged one
        // must not cost a repaint.
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        update();
    }
    void setInk(const QColor& ink)
    {
        if (ink == m_ink)
            return;
        m_ink = ink;
        update();
    }

protected:
    // Checking is the sticky's business: a click only asks for the colour.
    void nextCheckState() override {}
    bool hitButton(const QPoint& pos) const override
    {
        // The widget is 17 points square, its centre at 8.5 and r = 5.5 + 3 = 8.5. The corner (0,
        // 0) gives 72.25 + 72.25 = 144.5 against 72.25, a miss, so presses in the corners do not
        // pick a colour.
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        const double r = dotSize / 2.0 + dotHit;
        return d.x() * d.x() + d.y() * d.y() <= r * r;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        const QRectF dot(dotHit, dotHit, dotSize, dotSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(swatchColor(m_color));
        painter.drawEllipse(dot);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 64), 0.5));
        painter.drawEllipse(dot.adjusted(0.25, 0.25, -0.25, -0.25));
        if (isChecked()) {
            // The line runs 1.25 outside the dot and is 1.5 wide, so the ring covers 0.5 to 2
            // points beyond it and fits the 3-point margin that dotHit leaves.
            painter.setPen(QPen(m_ink, 1.5));
            painter.drawEllipse(dot.adjusted(-1.25, -1.25, 1.25, 1.25));
        }
    }

private:
    PaperColor m_color;
    QColor m_ink;
    double m_opacity = 1;
};

} // namespace

StickyBar::StickyBar(AppModel& model, const QUuid& stickyID, PanelUI& ui, bool inPad, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model), m_ui(ui), m_inPad(inPad)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Made before any control so that it lies beneath them: it covers the whole bar, and would
    // take the buttons' clicks if it were stacked on top.
    m_drag = new DragBarView(this);
    connect(&m_ui, &PanelUI::hoveredChanged, this, &StickyBar::fadeTo);

    wireDrag();
    refresh();
    // Needs refresh() to have run: isActive() reads m_collapsed, which holds its default until the
    // sticky has been read.
    m_active = isActive() ? 1 : 0;
    m_dotsShown = m_ui.hovered() ? 1 : 0;
    // A screen reader finds the controls whether or not the pointer ever came by.
    if (QAccessible::isActive())
        makeControls();
    applyOpacity();
}

// A desk of many stickies mostly sits still: the dots and buttons only show on a hovered or
// collapsed bar, so they are made then.
void StickyBar::makeControls()
{
    if (m_hasControls)
        return;
    // Raised before the work, since updateControls() leaves early without it and applyOpacity()
    // can call back into this method, which would then recurse.
    m_hasControls = true;
    for (PaperColor color : allPaperColors) {
        auto* dot = new ColorDot(color, this);
        // A click changes the model alone. The ring moves when updateControls() next compares the
        // dots with the sticky's colour.
        connect(dot, &QAbstractButton::clicked, this, [this, color] {
            if (Sticky* found = sticky())
                m_model.stickyOps().setColor(*found, color);
        });
        m_dots << dot;
    }
    const auto sticky = [this, id = m_id]() { return m_model.sticky(id); };
    // A pad sheet gets neither button. The two are made together, so elsewhere a test of one
    // pointer stands for both.
    if (!m_inPad) {
        m_pin = new BarButton(QStringLiteral("pin.slash"), QString(), Theme::text(), [this, sticky] {
            if (Sticky* found = sticky())
                m_model.stickyOps().toggleFloat(*found);
        }, this);
        m_collapse = new BarButton(QStringLiteral("chevron.up"), QStringLiteral("Collapse (double-click the bar)"),
            Theme::text(), [this, sticky] {
                if (Sticky* found = sticky())
                    m_model.stickyOps().toggleCollapsed(*found);
            }, this);
    }
    m_more = new MenuAnchor(QStringLiteral("More actions"), this);
    m_more->setToolTip(QStringLiteral("More"));
    m_more->setFixedSize(buttonSize, buttonSize);
    m_more->action = [this, sticky](MenuAnchor& anchor) {
        Sticky* found = sticky();
        if (!found)
            return;
        QMenu* menu = stickyMenu(m_model, *found, &anchor);
        // popup() returns at once, so the menu outlives this call and has to delete itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(anchor.menuPoint(4));
    };
    // Reads m_color at paint time, so after a colour change a plain update() of the button is
    // enough.
    m_more->paint = [this](QPainter& painter, const QRect& box, bool hovering) {
        const QColor ink = inkColor(m_color).resolve(Theme::appearanceOf(this));
        if (hovering)
            painter.fillPath(Theme::continuousRoundedRect(QRectF(box), 5), Theme::withAlpha(ink, 0.12));
        Icons::paint(painter, QRectF(box), QStringLiteral("ellipsis"), 12, Theme::withAlpha(ink, hovering ? 1.0 : 0.7));
    };
    updateControls();
    layoutControls();
    // Children added to a parent already on screen stay hidden until they are shown; this shows
    // them once their colours and places are set.
    applyOpacity();
}

Sticky* StickyBar::sticky() const
{
    return m_model.sticky(m_id);
}

QList<QAbstractButton*> StickyBar::dots() const
{
    const_cast<StickyBar*>(this)->makeControls();
    return m_dots;
}

// Null on a pad sheet even after makeControls(), as is collapseButton(); callers have to check.
BarButton* StickyBar::pinButton() const
{
    const_cast<StickyBar*>(this)->makeControls();
    return m_pin;
}

BarButton* StickyBar::collapseButton() const
{
    const_cast<StickyBar*>(this)->makeControls();
    return m_collapse;
}

MenuAnchor* StickyBar::moreButton() const
{
    const_cast<StickyBar*>(this)->makeControls();
    return m_more;
}

bool StickyBar::isActive() const
{
    return m_ui.hovered() || m_collapsed;
}

void StickyBar::wireDrag()
{
    // The begin, move and end callbacks capture the model and a copy of the id instead of this
    // bar, and ask for the desk at each call. With no desk they do nothing.
    const QUuid id = m_id;
    DragBar bar;
    bar.movesWindow = !m_inPad;
    if (m_inPad) {
        bar.onBegin = [&model = m_model, id] {
            if (DeskWindows* desk = DeskWindows::of(model))
                desk->beginSheetDrag(id, false);
        };
        // Only onBegin names the sheet; the move and end calls pass no id, so they count on a
        // begin before them.
        bar.onMove = [&model = m_model](QPointF point) {
            if (DeskWindows* desk = DeskWindows::of(model))
                desk->moveSheetDrag(point);
        };
        bar.onEnd = [&model = m_model](QPointF point, bool moved) {
            if (DeskWindows* desk = DeskWindows::of(model))
                desk->endSheetDrag(moved, point);
        };
    } else {
        bar.onBegin = [&model = m_model, id] {
            if (DeskWindows* desk = DeskWindows::of(model))
                desk->beginStickyDrag(id);
        };
        bar.onMove = [&model = m_model, id](QPointF point) {
            if (DeskWindows* desk = DeskWindows::of(model))
                desk->stickyDragMoved(id, point);
        };
        bar.onEnd = [&model = m_model, id](QPointF, bool moved) {
            if (DeskWindows* desk = DeskWindows::of(model))
                desk->endStickyDrag(id, moved);
        };
    }
    bar.onDoubleClick = [this, id] {
        AppModel& model = m_model;
        if (Sticky* found = model.sticky(id))
            model.stickyOps().toggleCollapsed(*found);
    };
    bar.apply(*m_drag);
}

void StickyBar::refresh()
{
    Sticky* found = sticky();
    if (!found)
        return;
    // Taken before m_collapsed is overwritten. Collapsing an unhovered sticky turns false into
    // true and starts a fade; on a hovered one both readings are true and none is needed.
    const bool wasActive = isActive();
    m_color = found->color();
    m_collapsed = found->collapsed();
    // The title is also a switch: while it is empty the dots may show, otherwise applyOpacity()
    // hides them and paintEvent() draws the text.
    m_title = (m_collapsed && !m_inPad) ? m_model.displayTitle(*found) : QString();
    updateControls();
    // Has to follow the new title, because it also works out the shortened text that is painted.
    layoutControls();
    if (wasActive != isActive())
        fadeTo();
    update();
}

void StickyBar::updateControls()
{
    const Sticky* found = sticky();
    if (!m_hasControls || !found)
        return;
    const Theme::Appearance look = Theme::appearanceOf(this);
    const QColor ink = inkColor(m_color).resolve(look);
    for (QAbstractButton* button : std::as_const(m_dots)) {
        // The cast holds because makeControls() puts nothing but ColorDot objects in the list.
        auto* dot = static_cast<ColorDot*>(button);
        dot->setChecked(dot->color() == m_color);
        dot->setInk(ink);
    }
    if (m_pin) {
        const bool floats = found->isFloat();
        m_pin->setSymbol(floats ? QStringLiteral("pin.fill") : QStringLiteral("pin.slash"));
        m_pin->setHelp(floats ? QStringLiteral("Floating above windows — click to keep on the desktop layer")
                              : QStringLiteral("On the desktop layer — click to float above windows"));
        m_pin->setTint(inkColor(m_color));
        m_collapse->setSymbol(m_collapsed ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"));
        m_collapse->setTint(inkColor(m_color));
    }
    m_more->update();
}

void StickyBar::fadeTo()
{
    // Both fades share one clock, each from where it stands to its new end.
    const double activeFrom = m_active;
    const double dotsFrom = m_dotsShown;
    // On a collapsed bar this stays 1 when the pointer leaves, while the dots' end value drops to
    // 0.
    const double activeTo = isActive() ? 1 : 0;
    const double dotsTo = m_ui.hovered() ? 1 : 0;
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(fadeMs);
        m_fade->setEasingCurve(Theme::timingCurve(0, 0, 0.58, 1));
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
    }
    m_fade->stop();
    // The previous handler carries the start and end values of the previous run. Left connected,
    // it would write the same two members as the new one at every step.
    disconnect(m_fade, &QVariantAnimation::valueChanged, this, nullptr);
    // The ends are captured by value, so a reversal does not jump: if the pointer leaves with
    // m_active at 0.6, the new run goes from 0.6 to 0, and at t = 0.5 it stands at 0.3.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
        const double t = value.toDouble();
        m_active = activeFrom + (activeTo - activeFrom) * t;
        m_dotsShown = dotsFrom + (dotsTo - dotsFrom) * t;
        applyOpacity();
    });
    m_fade->start();
}

void StickyBar::applyOpacity()
{
    // Controls at no opacity take no clicks: a press there drags the bar.
    const bool dotsVisible = m_title.isEmpty() && m_dotsShown > 0;
    // Above zero, however faint, counts as visible, so the buttons stay clickable until a fade out
    // has fully ended.
    const bool buttonsVisible = m_active > 0;
    if (dotsVisible || buttonsVisible)
        makeControls();
    for (QAbstractButton* dot : std::as_const(m_dots)) {
        dot->setVisible(dotsVisible);
        static_cast<ColorDot*>(dot)->setOpacity(m_dotsShown);
    }
    // Pointers are null before makeControls() and, for pin and collapse, on a pad sheet.
    for (QWidget* button : {static_cast<QWidget*>(m_pin), static_cast<QWidget*>(m_collapse), static_cast<QWidget*>(m_more)}) {
        if (button)
            button->setVisible(buttonsVisible);
    }
    update();
}

void StickyBar::layoutControls()
{
    m_drag->setGeometry(rect());
    // Here height is the class constant 26, which hides QWidget::height(), so the centre is 13
    // whatever size the widget really has.
    const int centreY = height / 2;
    for (qsizetype i = 0; i < m_dots.size(); ++i) {
        // Taking off dotHit puts the circle, not the widget's edge, on the grid: dot 0 sits at 6
        // with its circle from 9, dot 1 at 21 with its circle from 24. Widgets 17 wide at steps of
        // 15 overlap by 2 points.
        const int x = leading + int(i) * (dotSize + dotSpacing) - dotHit;
        m_dots[i]->move(x, centreY - dotSize / 2 - dotHit);
    }
    // Placed from the right edge inwards. In a bar 200 wide, More lands at 174, collapse at 152
    // and pin at 130.
    const int moreX = width() - trailing - buttonSize;
    const int collapseX = moreX - buttonSize - buttonSpacing;
    const int pinX = collapseX - buttonSize - buttonSpacing;
    if (m_more)
        m_more->move(moreX, centreY - buttonSize / 2);
    if (m_collapse) {
        m_collapse->move(collapseX, centreY - buttonSize / 2);
        m_pin->move(pinX, centreY - buttonSize / 2);
    }
    // With the pin at 130 the title must end at 126, which leaves 126 - 9 = 117 points of text; a
    // very narrow bar gives 0, not a negative width.
    const int titleRight = (m_inPad ? moreX : pinX) - 4;
    m_elided = QFontMetrics(Theme::stickyTitleFont()).elidedText(m_title, Qt::ElideRight, std::max(0, titleRight - leading));
}

void StickyBar::resizeEvent(QResizeEvent*)
{
    layoutControls();
}

void StickyBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance look = Theme::appearanceOf(this);
    if (m_active > 0) {
        // Rounded at the top like the paper; at the bottom too when the bar is all there is.
        const QRectF box(rect());
        const double bottom = m_collapsed ? 13 : 0;
        QPainterPath path;
        if (bottom > 0) {
            path = Theme::continuousRoundedRect(box, 13);
        } else {
            // The shape is made 13 points taller so that its lower corners fall below the bar,
            // then cut back to the box. That leaves a straight bottom edge where the paper
            // continues.
            path = Theme::continuousRoundedRect(box.adjusted(0, 0, 0, 13), 13);
            QPainterPath cut;
            cut.addRect(box);
            path = path.intersected(cut);
        }
        painter.fillPath(path, Theme::withAlpha(edgeColor(m_color).resolve(look), m_active));
    }
    if (!m_title.isEmpty()) {
        painter.setFont(Theme::stickyTitleFont());
        painter.setPen(inkColor(m_color).resolve(look));
        // The rectangle reaches the right edge, under the buttons; it is the shortening done in
        // layoutControls() that keeps the text clear of them.
        painter.drawText(QRectF(leading, 0, width() - leading, height), Qt::AlignVCenter | Qt::AlignLeft, m_elided);
    }
}
