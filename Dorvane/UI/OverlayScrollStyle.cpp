/*
 * Lays scroll bars over the content as thin knobs that fade. The style supplies the metrics,
 * places and hit-tests the parts of a bar and paints the knob, while other controls go to the
 * wrapped style. polish gives a scroll bar a ScrollFade child, which holds the opacity that
 * drawing reads back through fadeOf. A scroll or an entering pointer sets that opacity to 1 and
 * repaints; a linger timer later starts the animation down to 0. Drawing and hit-testing both
 * start from subControlRect, so what shows and what takes the pointer stay in step.
 */
#include "UI/OverlayScrollStyle.h"

#include "UI/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// Shows a bar when it scrolls and fades it out after a moment; held while the pointer is on it.
class ScrollFade : public QObject {
public:
    explicit ScrollFade(QScrollBar* bar) : QObject(bar), m_bar(bar)
    {
        // The class has no Q_OBJECT, so findChild can only tell it from other QObjects by this
        // name. The string must match the one in fadeOf, and no other direct child of the bar may
        // carry it.
        setObjectName(QStringLiteral("OverlayScrollFade"));
        m_linger.setSingleShot(true);
        m_linger.setInterval(OverlayScrollStyle::lingerMs);
        connect(&m_linger, &QTimer::timeout, this, [this] { fadeTo(0); });
        m_fade.setDuration(OverlayScrollStyle::fadeMs);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity = value.toReal();
            m_bar->update();
        });
        connect(bar, &QAbstractSlider::valueChanged, this, &ScrollFade::flash);
        bar->installEventFilter(this);
    }

    qreal opacity = 0;

    void flash()
    {
        // A fade still running would overwrite the opacity of 1 at its next step.
        m_fade.stop();
        opacity = 1;
        m_bar->update();
        // Starting a running timer begins the wait again, so the 900 ms count from the last
        // scroll. Under the pointer nothing is started, and the wait begins when the pointer
        // leaves.
        if (!m_hovered)
            m_linger.start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter) {
            // Set before flash, which would otherwise start the linger timer and fade the bar
            // under the pointer.
            m_hovered = true;
            m_linger.stop();
            flash();
        } else if (event->type() == QEvent::Leave) {
            m_hovered = false;
            m_linger.start();
        }
        // The filter only watches; the bar still gets the event.
        return false;
    }

private:
    void fadeTo(qreal target)
    {
        m_fade.stop();
        m_fade.setStartValue(opacity);
        m_fade.setEndValue(target);
        m_fade.start();
    }

    QScrollBar* m_bar;
    QTimer m_linger;
    QVariantAnimation m_fade;
    bool m_hovered = false;
};

// Null for a null widget and for a bar that polish has not equipped, so callers must test the
// result.
ScrollFade* fadeOf(const QWidget* widget)
{
    return widget ? widget->findChild<ScrollFade*>(QStringLiteral("OverlayScrollFade"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

int OverlayScrollStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* data) const
{
    switch (hint) {
    case SH_ScrollBar_Transient:
        return 1;
    case SH_ScrollView_FrameOnlyAroundContents:
        return 0;
    case SH_ScrollBar_ContextMenu:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
}

int OverlayScrollStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return thickness;
    case PM_ScrollBarSliderMin:
        return 24;
    case PM_ScrollView_ScrollBarSpacing:
        return 0;
    case PM_ScrollView_ScrollBarOverlap:
        // The content runs under the whole bar.
        return thickness;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect OverlayScrollStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                         const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !slider)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const bool vertical = slider->orientation == Qt::Vertical;
    const QRect track = slider->rect;
    const int length = vertical ? track.height() : track.width();
    const int span = slider->maximum - slider->minimum;
    // The knob is to the track as the page is to the whole content. A 400 px track with range
    // 0...900 and page 100 gives 400 * 100 / 1000 = 40 px; with range 0...9900 it would be 4,
    // raised to 24. With nothing to scroll it fills the track. The product is 64-bit because a
    // long range could overflow an int.
    int knob = length;
    if (span > 0)
        knob = std::max(pixelMetric(PM_ScrollBarSliderMin, option, widget),
                        int(qint64(length) * slider->pageStep / std::max(1, span + slider->pageStep)));
    // On a track of 20 px the minimum of 24 would leave a negative travel below.
    knob = std::min(knob, length);
    // The knob travels over what it leaves free: 360 px for a 40 px knob on a 400 px track, so
    // value 450 of 0...900 starts it at 180.
    const int start = QStyle::sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                                      length - knob, slider->upsideDown);
    const QRect knobRect = vertical ? QRect(track.x(), track.y() + start, track.width(), knob)
                                    : QRect(track.x() + start, track.y(), knob, track.height());
    switch (sub) {
    case SC_ScrollBarSlider:
        return knobRect;
    case SC_ScrollBarGroove:
        return track;
    case SC_ScrollBarSubPage:
        return vertical ? QRect(track.x(), track.y(), track.width(), start) : QRect(track.x(), track.y(), start, track.height());
    // QRect's bottom() and right() are the last pixels inside. A knob on pixels 180...219 of a
    // track 0...399 leaves an area that starts at 220 and is 399 - 219 = 180 long.
    case SC_ScrollBarAddPage:
        return vertical ? QRect(track.x(), knobRect.bottom() + 1, track.width(), track.bottom() - knobRect.bottom())
                        : QRect(knobRect.right() + 1, track.y(), track.right() - knobRect.right(), track.height());
    default:
        // No arrows, no first and last buttons.
        return {};
    }
}

QStyle::SubControl OverlayScrollStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                             const QPoint& point, const QWidget* widget) const
{
    if (control != CC_ScrollBar)
        return QProxyStyle::hitTestComplexControl(control, option, point, widget);
    // These three parts cover the track without overlapping, so a point on the bar finds one of
    // them. They span the bar's full thickness, so the knob can be caught beside its thinner
    // drawing.
    for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, sub, widget).contains(point))
            return sub;
    }
    return SC_None;
}

void OverlayScrollStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                            const QWidget* widget) const
{
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const bool held = slider->state & (State_Sunken | State_MouseOver);
    // A held or hovered knob is drawn in full whatever the fade has reached.
    const qreal opacity = held ? 1.0 : knobOpacity(widget);
    if (opacity <= 0 || slider->maximum <= slider->minimum)
        return;
    const bool vertical = slider->orientation == Qt::Vertical;
    const int width = held ? knobWidth + 2 : knobWidth;
    // On a vertical bar at x 0...9 the resting knob covers x 2...7 and the held one 0...7: it
    // widens towards the content and its outer edge stays put.
    QRect knob = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // Thin, against the far edge, clear of the ends.
    knob = vertical ? QRect(knob.right() - 1 - width, knob.y() + 2, width, knob.height() - 4)
                    : QRect(knob.x() + 2, knob.bottom() - 1 - width, knob.width() - 4, width);
    const bool dark = Theme::isDark(Theme::appearanceOf(widget));
    QColor color = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    color.setAlphaF(float((dark ? 0.5 : 0.45) * opacity));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(QRectF(knob), width / 2.0, width / 2.0);
    painter->restore();
}

void OverlayScrollStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // A widget can be polished more than once; the fadeOf test keeps a second ScrollFade from
    // being attached.
    if (auto* bar = qobject_cast<QScrollBar*>(widget); bar && !fadeOf(bar)) {
        // Over the content: nothing of the bar's own background is drawn.
        bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
        bar->setAutoFillBackground(false);
        // The bar is the parent and frees it.
        new ScrollFade(bar);
    }
}

qreal OverlayScrollStyle::knobOpacity(const QWidget* scrollBar)
{
    const ScrollFade* fade = fadeOf(scrollBar);
    // A bar without a ScrollFade has nothing to show it again, so it counts as fully visible.
    return fade ? fade->opacity : 1.0;
}
