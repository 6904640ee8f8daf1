/*
 * Draws the rows still ahead at the view's moment and turns a click on one into a link to its
 * sticky. Painting, clicking and naming each ask items() afresh, so an index means the same row in
 * all three as long as the snapshot and the moment stay the same. Two times are in play: now()
 * picks the rows, while clock() is what their labels are worked out against.
 */
#include "UpNextView.h"

#include "ContainerJson.h"
#include "Shorthand.h"
#include "WidgetPaper.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double upNextTitleSize = 12.5;
constexpr double upNextTimeSize = 11.5;
// With the gap of 6 between rows, four rows take 4 × 17 + 3 × 6 = 86 below the header.
constexpr double upNextRowHeight = 17;

} // namespace

UpNextView::UpNextView(WidgetFamily family, QWidget* parent)
    : WidgetView(family, parent)
{
    setAccessibleName(QString::fromUtf8(displayName));
}

int UpNextView::maxRows(WidgetFamily family)
{
    return family == WidgetFamily::small ? 3 : 4;
}

double UpNextView::timeColumnWidth(WidgetFamily family)
{
    return family == WidgetFamily::small ? 50 : 60;
}

QUrl UpNextView::stickyURL(const QUuid& sticky)
{
    return QUrl(QStringLiteral("dorvane://sticky/") + ContainerJson::uuidText(sticky));
}

QString UpNextView::countdown(const QDateTime& now, const QDateTime& end)
{
    // Rounded up, so "0:00" shows only once the timer is due.
    return Shorthand::duration(now.msecsTo(end) / 1000.0);
}

QString UpNextView::timeLabel(const WidgetSnapshot::UpNext& entry, const QDateTime& now, const Calendar& calendar)
{
    using Kind = WidgetSnapshot::UpNext::Kind;
    switch (entry.kind) {
    case Kind::timer:
        // For a timer, the entry's time is the moment it runs out, so the label is the time left.
        return countdown(now, entry.at);
    case Kind::ringing:
        return QStringLiteral("Now");
    case Kind::reminder:
    case Kind::plan:
        break;
    }
    // Reminders and plan items come here and show their time of day.
    return Shorthand::time(entry.at, calendar, calendar.locale());
}

QList<WidgetSnapshot::UpNext> UpNextView::items() const
{
    return snapshot().upcoming(now(), maxRows(family()));
}

bool UpNextView::countsDown() const
{
    const QList<WidgetSnapshot::UpNext> shown = items();
    // Looks at the shown rows only: a timer pushed out by the row limit does not call for a redraw
    // every second.
    return std::any_of(shown.cbegin(), shown.cend(),
                       [](const WidgetSnapshot::UpNext& entry) { return entry.kind == WidgetSnapshot::UpNext::Kind::timer; });
}

void UpNextView::paintContent(QPainter& painter, const QRectF& content)
{
    const QFont headerFont = WidgetPaper::font(13, QFont::DemiBold);
    const double headerHeight = QFontMetricsF(headerFont).height();
    WidgetSymbols::paintClock(painter, QRectF(content.left(), content.top(), 14, headerHeight), 13, WidgetColors::ink);
    painter.setFont(headerFont);
    painter.setPen(WidgetColors::ink);
    painter.drawText(QRectF(content.left() + 19, content.top(), content.width() - 19, headerHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Up Next"));

    const QList<WidgetSnapshot::UpNext> shown = items();
    if (shown.isEmpty()) {
        const QFont emptyFont = WidgetPaper::font(upNextTitleSize);
        const double height = QFontMetricsF(emptyFont).height();
        // Halfway between the header and the bottom.
        const double top = content.top() + headerHeight + (content.height() - headerHeight - height) / 2;
        painter.setFont(emptyFont);
        painter.setPen(WidgetColors::faded(WidgetColors::ink, 0.65));
        painter.drawText(QRectF(content.left(), top, content.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Nothing else today"));
        // Leaves before any row rectangle is recorded, so the hint is not a row that can be
        // clicked.
        return;
    }

    const QFont timeFont = WidgetPaper::font(upNextTimeSize, QFont::DemiBold);
    const QFont titleFont = WidgetPaper::font(upNextTitleSize);
    const QFontMetricsF titleMetrics(titleFont);
    const double column = timeColumnWidth(family());
    double y = content.top() + headerHeight + 6;
    for (const WidgetSnapshot::UpNext& entry : shown) {
        const QRectF row(content.left(), y, content.width(), upNextRowHeight);
        // Recorded in the order of items(), so the position here is the index that rowClicked()
        // and rowName() look up.
        m_rows.append(row);
        const bool ringing = entry.kind == WidgetSnapshot::UpNext::Kind::ringing;
        // A time wider than its column is drawn smaller rather than cut: "3:30 PM" must stay whole.
        const QString label = timeLabel(entry, clock(), calendar());
        // Each row starts again from the full size, so one long time does not shrink the others.
        // The loop stops at 8 pixels; a label still too wide then is elided when drawn.
        QFont fitted = timeFont;
        while (fitted.pixelSize() > 8 && QFontMetricsF(fitted).horizontalAdvance(label) > column)
            fitted.setPixelSize(fitted.pixelSize() - 1);
        painter.setFont(fitted);
        painter.setPen(ringing ? WidgetColors::ringing : WidgetColors::ink);
        // Both texts share one baseline.
        const double baseline = row.top() + (row.height() + titleMetrics.ascent() - titleMetrics.descent()) / 2;
        // The baseline centres the title's font in the row: with an ascent of 12 and a descent of
        // 3 it lies (17 + 12 - 3) / 2 = 13 below the top. A shrunken time sits on that same line.
        painter.drawText(QPointF(row.left(), baseline), QFontMetricsF(fitted).elidedText(label, Qt::ElideRight, column));
        painter.setFont(titleFont);
        painter.setPen(WidgetColors::ink);
        const double titleLeft = row.left() + column + 7;
        // The title gets what the time column leaves: in a content 142 wide with a column of 50,
        // that is 142 - 50 - 7 = 85.
        painter.drawText(QPointF(titleLeft, baseline), titleMetrics.elidedText(entry.title, Qt::ElideRight, row.right() - titleLeft));
        // QRectF's bottom is the true lower edge, so rows start 17 + 6 = 23 apart.
        y = row.bottom() + 6;
    }
}

void UpNextView::rowClicked(int index)
{
    // By position: two entries of one sticky share an id.
    const QList<WidgetSnapshot::UpNext> shown = items();
    if (index < shown.size())
        Q_EMIT linkActivated(stickyURL(shown[index].sticky));
}

QString UpNextView::rowName(int index) const
{
    const QList<WidgetSnapshot::UpNext> shown = items();
    if (index < 0 || index >= shown.size())
        return {};
    // A timer's name holds the time left, so it changes as clock() moves on.
    return timeLabel(shown[index], clock(), calendar()) + u' ' + shown[index].title;
}
