/*
 * Breaks children into rows with one rule used twice: sizeThatFits() adds up the height and
 * placeSubviews() yields the frames, both working on size callbacks rather than widgets. The
 * layout methods feed them with measures(), built from the items that are not empty. Width,
 * spacing and callbacks must match between the two, or the reported height will not hold the
 * placed rows.
 */
#include "UI/FlowRow.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

QSizeF FlowRow::sizeThatFits(std::optional<qreal> proposedWidth, const QList<Measure>& children, qreal spacing)
{
    const qreal maxWidth = proposedWidth.value_or(defaultWidth);
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    for (const Measure& measure : children) {
        const QSizeF size = measure(maxWidth);
        // x already includes the gap after the previous child. With width 100 and spacing 8, a
        // child of 60 leaves x at 68, so one of 32 ends at exactly 100 and stays, while one of 33
        // starts a new row.
        if (x > 0 && x + size.width() > maxWidth) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return {maxWidth, y + rowHeight};
}

QList<QRectF> FlowRow::placeSubviews(const QRectF& bounds, const QList<Measure>& children, qreal spacing)
{
    QList<QRectF> frames;
    frames.reserve(children.size());
    qreal x = bounds.left();
    qreal y = bounds.top();
    qreal rowHeight = 0;
    for (const Measure& measure : children) {
        const QSizeF size = measure(bounds.width());
        if (x + size.width() > bounds.right() && x > bounds.left()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        frames << QRectF(QPointF(x, y), size);
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return frames;
}

FlowRow::FlowRow(qreal spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow()
{
    qDeleteAll(m_items);
}

void FlowRow::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int FlowRow::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowRow::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* FlowRow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem*> FlowRow::shownItems() const
{
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            shown << item;
    }
    return shown;
}

QList<FlowRow::Measure> FlowRow::measures() const
{
    QList<Measure> out;
    for (QLayoutItem* item : shownItems()) {
        // The callback holds the bare item pointer, so the list is meant for use at once, while
        // the layout still has the item.
        out << [item](qreal proposed) {
            const QSize hint = item->sizeHint();
            const QSize least = item->minimumSize();
            // Rounding down keeps the width on whole pixels without passing the row's edge. For a
            // hint of 150 and a minimum of 40, a proposal of 100.6 gives 100, one of 30 gives 40
            // and one of 200 gives 150.
            const qreal width = std::min<qreal>(hint.width(), std::max<qreal>(least.width(), std::floor(proposed)));
            return QSizeF(width, hint.height());
        };
    }
    return out;
}

int FlowRow::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qreal inner = std::max(0, width - margins.left() - margins.right());
    const QSizeF size = sizeThatFits(inner, measures(), m_spacing);
    // Without any height to show, the margins are dropped too, so an empty row takes no space.
    if (size.height() <= 0)
        return 0;
    return int(std::ceil(size.height())) + margins.top() + margins.bottom();
}

QSize FlowRow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = sizeThatFits(std::nullopt, measures(), m_spacing);
    return {int(size.width()) + margins.left() + margins.right(),
            int(std::ceil(size.height())) + margins.top() + margins.bottom()};
}

QSize FlowRow::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : shownItems())
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

void FlowRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem*> items = shownItems();
    // measures() walks shownItems() again in the same order, so frame i belongs to item i.
    const QList<QRectF> frames = placeSubviews(QRectF(inner), measures(), m_spacing);
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(frames[i].toAlignedRect());
}
