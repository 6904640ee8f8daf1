/*
 * Holds what a widget shows and turns it into a painted sheet with clickable rows. The setters
 * store a value and ask for a repaint; painting draws the paper, empties the row list and lets the
 * subclass draw its content and fill the list again. A click is then matched against those rows,
 * so it goes by the layout last painted. The symbols at the end are drawn from proportions of
 * their size.
 */
#include "WidgetView.h"

#include "WidgetAccessible.h"
#include "WidgetPaper.h"

#include <QPainter>
#include <QPainterPath>

// The moment and calendar start from the system, so `clock()` and `calendar()` can be used before
// the first entry is set. Mouse events pass to the widget beneath, which has to call `click`
// itself.
WidgetView::WidgetView(WidgetFamily family, QWidget* parent)
    : QWidget(parent)
    , m_family(family)
    , m_now(QDateTime::currentDateTimeUtc())
    , m_calendar(QTimeZone::systemTimeZone(), QLocale::system())
{
    setFixedSize(WidgetFamilies::size(family));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    WidgetAccessible::install();
}

void WidgetView::setEntry(const WidgetSnapshot& snapshot, const QDateTime& now)
{
    m_snapshot = snapshot;
    m_now = now;
    // Drops the live moment of the entry before, so `clock()` falls back to the new `now`. A
    // caller with a live moment must therefore call `setClock` after `setEntry`.
    m_clock = {};
    update();
}

void WidgetView::setClock(const QDateTime& clock)
{
    m_clock = clock;
    update();
}

void WidgetView::setDark(bool dark)
{
    m_dark = dark;
    update();
}

void WidgetView::setCalendar(const Calendar& calendar)
{
    m_calendar = calendar;
    update();
}

void WidgetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    WidgetPaper::paint(painter, rect(), m_dark);
    painter.setPen(WidgetColors::ink);
    // `paintContent` records the rows afresh at each painting; without this the old areas would
    // stay in front and take the clicks.
    m_rows.clear();
    const int margin = WidgetFamilies::margin;
    paintContent(painter, QRectF(rect()).adjusted(margin, margin, -margin, -margin));
}

// Where rows overlap, the first one wins. It returns straight after `rowClicked`, so a handler
// that causes `m_rows` to change does not disturb the loop.
void WidgetView::click(const QPointF& point)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].contains(point)) {
            rowClicked(i);
            return;
        }
    }
    backgroundClicked();
}

namespace WidgetSymbols {

void paintCheck(QPainter& painter, const QRectF& rect, double size, bool done, const QColor& color)
{
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        QPainterPath tick;
        tick.moveTo(box.left() + size * 0.28, box.top() + size * 0.52);
        tick.lineTo(box.left() + size * 0.44, box.top() + size * 0.67);
        tick.lineTo(box.left() + size * 0.73, box.top() + size * 0.36);
        painter.setPen(QPen(Qt::white, size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    else {
        painter.setPen(QPen(color, size * 0.09));
        painter.setBrush(Qt::NoBrush);
        // The inset leaves room for the stroke's outer half: at size 20 the circle is 1.6 in and
        // the 1.8 line reaches 0.9 outwards, so it ends 0.7 inside the box.
        painter.drawEllipse(box.adjusted(size * 0.08, size * 0.08, -size * 0.08, -size * 0.08));
    }
    painter.restore();
}

void paintClock(QPainter& painter, const QRectF& rect, double size, const QColor& color)
{
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, size * 0.1, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(size * 0.08, size * 0.08, -size * 0.08, -size * 0.08));
    // Y grows downwards, so subtracting points the long hand up; the short one points right, and
    // the clock reads three. At size 20 they are 5.6 and 4 long.
    const QPointF centre = box.center();
    painter.drawLine(centre, centre - QPointF(0, size * 0.28));
    painter.drawLine(centre, centre + QPointF(size * 0.2, 0));
    painter.restore();
}

} // namespace WidgetSymbols
