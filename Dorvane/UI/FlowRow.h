#pragma once

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

// Children left to right at their own sizes, a new row whenever the next would cross the right
// edge, like words in a paragraph. The first child of a row never moves on, however wide; rows are
// as tall as their tallest child, top-aligned, starting at the leading edge. A child fits when the
// children before it, their gaps and its own width do not exceed the row (equality fits).
//
// As a layout, a child is measured against the full row width: it takes its size hint, shortened
// to the row's width when its minimum size allows (a chip that elides its text).
class FlowRow : public QLayout {
public:
    // A child's size for a proposed width.
    using Measure = std::function<QSizeF(qreal proposedWidth)>;
    // The width a row is laid out in when the proposal leaves it open.
    static constexpr qreal defaultWidth = 400;

    // The size the children need: the full width, and the rows' height.
    static QSizeF sizeThatFits(std::optional<qreal> proposedWidth, const QList<Measure>& children, qreal spacing);
    // Each child's frame inside the bounds.
    static QList<QRectF> placeSubviews(const QRectF& bounds, const QList<Measure>& children, qreal spacing);

    explicit FlowRow(qreal spacing, QWidget* parent = nullptr);
    ~FlowRow() override;

    qreal rowSpacing() const { return m_spacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<Measure> measures() const;
    QList<QLayoutItem*> shownItems() const;

    QList<QLayoutItem*> m_items;
    qreal m_spacing;
};
