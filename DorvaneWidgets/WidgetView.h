#pragma once

#include "Calendar.h"
#include "WidgetFamily.h"
#include "WidgetSnapshot.h"

#include <QAccessible>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QUrl>
#include <QWidget>

// What both widgets share: a family (their size), the paper in the light or dark scheme, the
// snapshot of the timeline entry they stand for and its moment. Stateless beyond that: each
// entry redraws the whole view. Clicks become links or ticks.
class WidgetView : public QWidget {
    Q_OBJECT
public:
    explicit WidgetView(WidgetFamily family, QWidget* parent = nullptr);

    WidgetFamily family() const { return m_family; }
    const WidgetSnapshot& snapshot() const { return m_snapshot; }
    const QDateTime& now() const { return m_now; }
    // The entry to draw: its snapshot as it stands at `now`.
    void setEntry(const WidgetSnapshot& snapshot, const QDateTime& now);
    // The live moment between entries, for countdowns; the entry's moment until set.
    void setClock(const QDateTime& clock);
    QDateTime clock() const { return m_clock.isValid() ? m_clock : m_now; }
    void setDark(bool dark);
    bool dark() const { return m_dark; }
    // Times of day in the user's zone and locale.
    void setCalendar(const Calendar& calendar);
    const Calendar& calendar() const { return m_calendar; }

    // The rows' tap areas, in order, as last laid out.
    const QList<QRectF>& rows() const { return m_rows; }
    // A click at `point` (view coordinates): a row's action, else the background's. The view
    // takes no mouse events itself, so the window around it can be dragged from anywhere.
    void click(const QPointF& point);
    // What screen readers are told of row `index`: its words, its state, what kind of element it is.
    virtual QString rowName(int index) const = 0;
    virtual QString rowValue(int) const { return {}; }
    virtual QAccessible::Role rowRole() const = 0;

Q_SIGNALS:
    void linkActivated(const QUrl& url);
    void tickRequested(const QUuid& item, bool done);

protected:
    void paintEvent(QPaintEvent* event) override;

    // Draws the content inside the margins and records the rows' tap areas.
    virtual void paintContent(QPainter& painter, const QRectF& content) = 0;
    // A click on row `index`.
    virtual void rowClicked(int index) = 0;
    // A click outside every row.
    virtual void backgroundClicked() {}

    QList<QRectF> m_rows;

private:
    WidgetFamily m_family;
    WidgetSnapshot m_snapshot = WidgetSnapshot::empty();
    QDateTime m_now;
    QDateTime m_clock;
    Calendar m_calendar;
    bool m_dark = false;
};

namespace WidgetSymbols {

// "checkmark.circle.fill" and "circle" at `size` points, centred in `rect`.
void paintCheck(QPainter& painter, const QRectF& rect, double size, bool done, const QColor& color);
// "clock".
void paintClock(QPainter& painter, const QRectF& rect, double size, const QColor& color);

} // namespace WidgetSymbols
