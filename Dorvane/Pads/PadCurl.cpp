/*
 * Draws the folded corner of a pad and turns gestures on it into a flip or a sheet drag. A
 * DragBarView laid over the whole widget reports them: a click flips the pad's window, and a drag
 * is passed to DeskWindows as begin, move and end. Hovering and peeling both decide the target
 * size, and resizeTo() brings m_size there; the widget, the drag strip and the painting follow
 * m_size. Sheets are held by id and looked up at each paint.
 */
#include "Pads/PadCurl.h"

#include "Model/AppModel.h"
#include "Pads/PadEffects.h"
#include "Store/Sticky.h"
#include "UI/AccessibilityOptions.h"
#include "UI/DeskWindows.h"
#include "UI/DragBar.h"
#include "UI/Theme.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// The curve and the animation's duration must use the same pair, or the spring would be cut short
// or stretched.
constexpr double springResponse = 0.2;
constexpr double springDamping = 0.6;

// Turns the animation's progress from 0 to 1 back into seconds: with a settling time of 500 ms,
// 0.5 means 0.25 s. A plain function, since setCustomType takes a function pointer and no
// captures.
qreal curlSpring(qreal progress)
{
    const double seconds = progress * PadEffects::springSettleMs(springResponse, springDamping) / 1000.0;
    return PadEffects::spring(seconds, springResponse, springDamping);
}

// Top-left 9, bottom-right 13, the other two square.
QPainterPath curlClip(double side)
{
    QPainterPath path;
    // The radii do not scale with the side: at 24 the right edge runs straight from 0 to 11 before
    // it bends.
    const double tl = 9, br = 13;
    path.moveTo(tl, 0);
    path.lineTo(side, 0);
    path.lineTo(side, side - br);
    path.quadTo(side, side, side - br, side);
    path.lineTo(0, side);
    path.lineTo(0, tl);
    path.quadTo(0, 0, tl, 0);
    path.closeSubpath();
    return path;
}

// The curl reads as one button, its drag strip left out; pressing it flips the pad.
class CurlAccessible : public QAccessibleWidget {
public:
    explicit CurlAccessible(PadCurl* curl) : QAccessibleWidget(curl, QAccessible::Button) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<PadCurl*>(widget())->flip();
    }
};

QAccessibleInterface* curlAccessible(const QString& className, QObject* object)
{
    // The matching class name is what makes the static_cast valid. Null leaves other classes to
    // the next factory.
    if (className == QLatin1String("PadCurl"))
        return new CurlAccessible(static_cast<PadCurl*>(object));
    return nullptr;
}

} // namespace

PadCurl::PadCurl(AppModel& model, const QUuid& padID, QWidget* parent) : QWidget(parent), m_padID(padID), m_model(model)
{
    // The first curl made installs the factory; later ones find the static already set.
    static const bool accessible = [] {
        QAccessible::installFactory(curlAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(QStringLiteral("Drag to peel off · click to flip"));
    setAccessibleName(QStringLiteral("Peel corner"));
    setAccessibleDescription(QStringLiteral("Flips to the next sheet"));
    m_drag = new DragBarView(this);
    m_drag->setCursor(Qt::PointingHandCursor);
    DragBar bar;
    bar.movesWindow = false;
    bar.onBegin = [this] {
        // Set before resizeTo(), which reads it through targetSize().
        m_peeling = true;
        resizeTo();
        if (DeskWindows* desk = DeskWindows::of(m_model))
            desk->beginSheetDrag(m_top, true);
    };
    bar.onMove = [this](QPointF point) {
        if (DeskWindows* desk = DeskWindows::of(m_model))
            desk->moveSheetDrag(point);
    };
    bar.onEnd = [this](QPointF point, bool moved) {
        // Cleared before the resize, so the corner goes back to its hovered or resting size
        // whether or not the desk is there to end the drag.
        m_peeling = false;
        resizeTo();
        if (DeskWindows* desk = DeskWindows::of(m_model))
            desk->endSheetDrag(moved, point);
    };
    bar.onClick = [this] { flip(); };
    bar.apply(*m_drag);

    m_grow = new QVariantAnimation(this);
    m_grow->setDuration(PadEffects::springSettleMs(springResponse, springDamping));
    QEasingCurve curve;
    curve.setCustomType(curlSpring);
    m_grow->setEasingCurve(curve);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_size = value.toDouble();
        // The widget needs whole pixels while the painting keeps the fraction: a size of 24.3
        // gives a side of 25.
        const int side = int(std::ceil(m_size));
        resize(side, side);
        m_drag->setGeometry(rect());
        update();
        Q_EMIT sizeChanged();
    });
    resize(24, 24);
    m_drag->setGeometry(rect());
}

void PadCurl::setSheets(const QUuid& top, const std::optional<QUuid>& next)
{
    m_top = top;
    m_next = next;
    update();
}

void PadCurl::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    resizeTo();
}

double PadCurl::targetSize() const
{
    return PadEffects::curlSize(m_peeling, m_hovered);
}

void PadCurl::resizeTo()
{
    const double target = targetSize();
    // A spring still running would overwrite the size set at once below.
    m_grow->stop();
    if (AccessibilityOptions::shared().reduceMotion() || target == m_size) {
        m_size = target;
        const int side = int(std::ceil(m_size));
        resize(side, side);
        m_drag->setGeometry(rect());
        update();
        Q_EMIT sizeChanged();
        return;
    }
    // Starts from the present size, so a change of hover halfway through carries on without a
    // jump.
    m_grow->setStartValue(m_size);
    m_grow->setEndValue(target);
    m_grow->start();
}

// Only the painting stops. The widget stays shown with its drag strip, so it can still receive the
// mouse.
void PadCurl::setInvisible(bool invisible)
{
    if (invisible == m_invisible)
        return;
    m_invisible = invisible;
    update();
}

void PadCurl::flip()
{
    if (DeskWindows* desk = DeskWindows::of(m_model)) {
        // The window is looked up by id on each flip; without one, nothing happens.
        if (PadWindow* window = desk->padWindow(m_padID))
            window->flip();
    }
}

void PadCurl::paintEvent(QPaintEvent*)
{
    AppModel& model = m_model;
    const Sticky* top = model.sticky(m_top);
    // A top sheet that is no longer in the model leaves the corner empty.
    if (!top || m_invisible)
        return;
    const Sticky* next = m_next ? model.sticky(*m_next) : nullptr;
    const Theme::Appearance look = Theme::appearanceOf(this);
    const double x = m_size;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(curlClip(x));
    QPainterPath revealed;
    revealed.moveTo(x, 0);
    revealed.lineTo(x, x);
    revealed.lineTo(0, x);
    revealed.closeSubpath();
    // With no next sheet, or one that is gone, the triangle is a faint black of about 16 percent
    // (41 of 255).
    painter.fillPath(revealed, next ? paperColor(next->color()).resolve(look) : QColor(0, 0, 0, 41));
    QPainterPath fold;
    fold.moveTo(0, x);
    fold.lineTo(x, 0);
    fold.lineTo(0, 0);
    fold.closeSubpath();
    // The fold's soft shadow (2 points of blur, moved 1 up and left) shows as a faint band along
    // the crease.
    painter.setPen(QPen(QColor(0, 0, 0, 26), 2.5));
    // Drawn between the two triangles: the fold painted afterwards covers the part on its side,
    // leaving about 1.4 of the 2.5 points on the revealed side.
    painter.drawLine(QPointF(0, x + 0.25), QPointF(x + 0.25, 0));
    painter.setPen(Qt::NoPen);
    // The fold shows the back of the top sheet, so its paper colour is mixed with white.
    const QColor back = PadEffects::mixPerceptual(Qt::white, paperColor(top->color()).resolve(look), 0.45);
    painter.fillPath(fold, back);
}
