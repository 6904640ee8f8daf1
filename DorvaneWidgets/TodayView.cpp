/*
 * Paints the Today widget and turns clicks on it into signals. paintContent draws the header first
 * and continues below the position it returns, with either the item rows or the hint for an empty
 * list. Painted rows are recorded in m_rows in list order, and the row functions at the end take
 * an index as a position in the snapshot's Today list. Ticks are requested by signal; the snapshot
 * is not altered here.
 */
#include "TodayView.h"

#include "WidgetPaper.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr double rowSymbolSize = 14;
constexpr double rowTextSize = 12.5;
constexpr double todayRowHeight = 17;
constexpr double hintSize = 11;
constexpr int hintMaxLines = 2;

} // namespace

// Breaks the hint into at most hintMaxLines lines for the given width, using the same font size
// that paintContent draws it with.
QStringList TodayView::hintLines(double width)
{
    const QFont font = WidgetPaper::font(hintSize);
    const QString text = QString::fromUtf8(emptyHint);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    // Both are offsets into the untrimmed text. They show after the loop whether any text is left
    // over and where the last line began.
    int lastStart = 0;
    int end = 0;
    while (lines.size() < hintMaxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width is what breaks the line, so its start and length can be read only
        // afterwards.
        line.setLineWidth(width);
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        // Trimming drops the space left at the break.
        lines << text.mid(lastStart, line.textLength()).trimmed();
    }
    // If two lines cover 40 of 60 characters, the last is rebuilt from its start through character
    // 60, so elidedText has too much to fit and adds the ellipsis. The width test also catches a
    // single word wider than the widget.
    layout.endLayout();
    // What the last line cannot hold ends in an ellipsis rather than being cut.
    if (!lines.isEmpty() && (end < text.size() || QFontMetricsF(font).horizontalAdvance(lines.last()) > width))
        lines.last() = QFontMetricsF(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
    return lines;
}

TodayView::TodayView(WidgetFamily family, QWidget* parent)
    : WidgetView(family, parent)
{
    setAccessibleName(QString::fromUtf8(displayName));
}

// paintContent stacks this many rows without checking the bottom edge, so a higher count needs the
// height for it: nine large rows take 9 × 17 + 8 × 6 = 201 below the header.
int TodayView::maxRows(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::large:
        return 9;
    case WidgetFamily::medium:
        return 4;
    case WidgetFamily::small:
        return 3;
    }
    // Reached only by a value outside the enum, which is treated like the small family.
    return 3;
}

double TodayView::ringSize(WidgetFamily family)
{
    return family == WidgetFamily::small ? 22 : 26;
}

QString TodayView::moreText(WidgetFamily family, qsizetype count)
{
    // Six items on a medium widget leave 6 - 4 = 2 and give "+2 more"; three on a small one leave
    // 0 and give a null string, which paintContent does not draw.
    const qsizetype hidden = count - maxRows(family);
    return hidden > 0 ? QStringLiteral("+%1 more").arg(hidden) : QString();
}

// Draws the ring with the title and count beside it, and returns the bottom edge so the caller can
// place what follows.
double TodayView::paintHeader(QPainter& painter, const QRectF& content)
{
    const WidgetSnapshot& snap = snapshot();
    const double ring = ringSize(family());
    const QFont titleFont = WidgetPaper::font(13, QFont::DemiBold);
    const QFont countFont = WidgetPaper::font(11);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double countHeight = QFontMetricsF(countFont).height();
    // The taller of the ring and the two text lines sets the height, so neither runs past the
    // returned bottom when fonts differ.
    const double height = std::max(ring, titleHeight + countHeight);
    const QRectF header(content.left(), content.top(), content.width(), height);

    ProgressRing::paint(painter, QRectF(header.left(), header.top(), ring, height), ring, snap.progress());
    const double textLeft = header.left() + ring + 8;
    // Centres the two lines as one block: with a ring of 26 and text 22 high in all, the text
    // starts 2 below the top.
    const double textTop = header.center().y() - (titleHeight + countHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(WidgetColors::ink);
    painter.drawText(QRectF(textLeft, textTop, header.right() - textLeft, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Today"));
    painter.setFont(countFont);
    painter.setPen(WidgetColors::faded(WidgetColors::ink, 0.65));
    painter.drawText(QRectF(textLeft, textTop + titleHeight, header.right() - textLeft, countHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 of %2 done").arg(snap.doneCount()).arg(snap.today.size()));
    return header.bottom();
}

void TodayView::paintContent(QPainter& painter, const QRectF& content)
{
    const WidgetSnapshot& snap = snapshot();
    const double spacing = family() == WidgetFamily::small ? 5 : 6;
    // Drawn for an empty list as well, where it reads "0 of 0 done" with progress 0.
    const double headerBottom = paintHeader(painter, content);

    if (snap.today.isEmpty()) {
        // The texts sit at the bottom, below a flexible space.
        const QFont emptyFont = WidgetPaper::font(13, QFont::DemiBold);
        const QFont hintFont = WidgetPaper::font(hintSize);
        const double hintHeight = QFontMetricsF(hintFont).height();
        const double emptyHeight = QFontMetricsF(emptyFont).height();
        // A narrow widget takes the hint on two lines.
        const QStringList hint = hintLines(content.width());
        // Placed upwards from the bottom edge: two hint lines of height 14 start 28 above it, and
        // the heading ends 6 above them.
        const double hintTop = content.bottom() - hintHeight * double(hint.size());
        painter.setFont(emptyFont);
        painter.setPen(WidgetColors::ink);
        painter.drawText(QRectF(content.left(), hintTop - 6 - emptyHeight, content.width(), emptyHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Nothing on Today"));
        painter.setFont(hintFont);
        painter.setPen(WidgetColors::faded(WidgetColors::ink, 0.7));
        for (qsizetype i = 0; i < hint.size(); ++i)
            painter.drawText(QRectF(content.left(), hintTop + hintHeight * double(i), content.width(), hintHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, hint.at(i));
        // Leaves before any row is recorded, so an empty list adds nothing to m_rows.
        return;
    }

    double y = headerBottom + spacing;
    const QFont textFont = WidgetPaper::font(rowTextSize);
    const QFontMetricsF metrics(textFont);
    const qsizetype shown = std::min<qsizetype>(snap.today.size(), maxRows(family()));
    for (qsizetype i = 0; i < shown; ++i) {
        const WidgetSnapshot::TodayItem& item = snap.today[i];
        const QRectF row(content.left(), y, content.width(), todayRowHeight);
        // Must be appended once per item and in list order, since rowClicked, rowName and rowValue
        // use the index directly in `today`.
        m_rows.append(row);
        const QRectF symbol(row.left(), row.top(), rowSymbolSize, row.height());
        WidgetSymbols::paintCheck(painter, symbol, rowSymbolSize, item.done,
                                  item.done ? WidgetColors::accent : WidgetColors::faded(WidgetColors::ink, 0.55));
        // A copy per row, so one item's strike-out does not carry over to the next.
        QFont font = textFont;
        font.setStrikeOut(item.done);
        painter.setFont(font);
        painter.setPen(WidgetColors::faded(WidgetColors::ink, item.done ? 0.5 : 1.0));
        const QRectF text(symbol.right() + 7, row.top(), row.right() - symbol.right() - 7, row.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(item.text, Qt::ElideRight, text.width()));
        y = row.bottom() + spacing;
    }
    // `y` already stands one spacing below the last row, so the text follows the rows directly.
    if (const QString more = moreText(family(), snap.today.size()); !more.isEmpty()) {
        const QFont moreFont = WidgetPaper::font(11);
        painter.setFont(moreFont);
        painter.setPen(WidgetColors::faded(WidgetColors::ink, 0.6));
        painter.drawText(QRectF(content.left(), y, content.width(), QFontMetricsF(moreFont).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, more);
    }
}

void TodayView::rowClicked(int index)
{
    // at() needs an index within the list, unlike value() in the two functions below.
    const WidgetSnapshot::TodayItem& item = snapshot().today.at(index);
    // Sends the wanted state rather than a toggle: an open item asks for true, a done one for
    // false.
    Q_EMIT tickRequested(item.id, !item.done);
}

void TodayView::backgroundClicked()
{
    Q_EMIT linkActivated(menuBarURL);
}

QString TodayView::rowName(int index) const
{
    // value() returns a default item for an index past the end, so the name is then empty and
    // rowValue says "Not done".
    return snapshot().today.value(index).text;
}

QString TodayView::rowValue(int index) const
{
    return snapshot().today.value(index).done ? QStringLiteral("Done") : QStringLiteral("Not done");
}
