#pragma once

#include "Databases/RowsSurface.h"

#include <QFont>

// A database as a table: a header, then one line per row in stored order (Name, Status, Subtasks
// only when some row has subtasks, Owner, Due and the "more" button), each column as wide as its
// widest cell and the name taking what is left. Only the lines in the exposed area are drawn.
class TableView : public RowsSurface {
    Q_OBJECT
public:
    TableView(const RowScope& scope, QWidget* parent = nullptr);

    bool showsSubtasks() const { return m_subtasks; }
    // The header's titles, in column order.
    QStringList headerTitles() const;
    int rowTop(int index) const;
    static constexpr int rowHeight = 34;

    Hit hitAt(const QPoint& point) const override;
    QRect controlRect(const QUuid& rowID, Control control) const override;
    int accessibleCount() const override;
    Hit accessibleHit(int index) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void relayout() override;
    QFont nameFont() const override { return m_font; }
    void paintEvent(QPaintEvent* event) override;

private:
    enum Column { name, status, subtasks, owner, due, more, columnCount };
    QRect cellRect(int index, int column) const;
    QRect controlRectAt(int index, Control control) const;
    QString dueLabel(const DBRow& row) const;

    QFont m_font;
    QFont m_nameFont;
    QFont m_headerFont;
    int m_headerHeight = 0;
    bool m_subtasks = false;
    // Left edge and width of each column; a hidden column has width 0.
    std::array<int, columnCount> m_left{};
    std::array<int, columnCount> m_width{};
    // The due texts, made once per rebuild.
    QStringList m_dueTexts;
};
