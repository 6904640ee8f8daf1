#pragma once

#include "Databases/RowsSurface.h"

#include <QFont>

#include <array>
#include <vector>

class QMimeData;

// A database as a board: three columns for the statuses "Not started", "In progress" and "Done",
// each with its count, a "+" for a new row of that status and one card per row of that status in
// stored order. Cards are dragged onto another column to change their status; the drag carries the
// app's card reference, and a column takes only cards of the rows it was built from, dragged
// inside this app. Only the cards in the exposed area are drawn.
class BoardView : public RowsSurface {
    Q_OBJECT
public:
    BoardView(const RowScope& scope, QWidget* parent = nullptr);

    static constexpr int columnCount = 3;
    // The rows a column shows, as indices into rows().
    const std::vector<int>& columnRows(int status) const { return m_columns[size_t(status)].rows; }
    QRect columnRect(int status) const;
    QRect cardRect(const QUuid& rowID) const;
    // The column under a point; -1 between and outside them.
    int columnAt(const QPoint& point) const;

    // A drop of drag data onto a column: taken when it carries a card of one of this board's rows
    // and comes from inside the app; the row then gets the column's status.
    bool takesDrop(const QMimeData* data, bool fromThisApp) const;
    bool dropCard(const QMimeData* data, bool fromThisApp, int status);
    // The picture a dragged card shows.
    QPixmap cardPixmap(int index) const;

    Hit hitAt(const QPoint& point) const override;
    QRect controlRect(const QUuid& rowID, Control control) const override;
    int accessibleCount() const override;
    Hit accessibleHit(int index) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A card dragged from this board was let go: taken (a move) or refused (ignored).
    void cardDragEnded(const QUuid& rowID, Qt::DropAction result);

protected:
    void relayout() override;
    QFont nameFont() const override { return m_nameFont; }
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Column {
        std::vector<int> rows;
        // Each card's top, relative to the column's top.
        std::vector<int> tops;
        int height = 0;
    };
    int cardHeight(const DBRow& row) const;
    int minimumColumnWidth() const;
    int columnWidth() const;
    int columnLeft(int status) const;
    QRect cardRectAt(int status, int slot) const;
    QRect addRect(int status) const;
    QRect controlRectIn(const QRect& card, const DBRow& row, Control control) const;
    void paintColumn(QPainter& painter, int status, const QRect& exposed) const;
    void paintCard(QPainter& painter, const QRect& card, const DBRow& row, Theme::Appearance look) const;
    QString dueLabel(const DBRow& row) const;

    QFont m_nameFont;
    QFont m_smallFont;
    int m_minimumColumnWidth;
    std::array<Column, columnCount> m_columns;
    int m_headerHeight = 0;
    QPoint m_pressAt;
};
