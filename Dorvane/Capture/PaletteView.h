#pragma once

#include "Capture/CommandPalette.h"
#include "UI/GlassCardView.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QList>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <vector>

class MenuRow;
class QLabel;

// The palette's search line: Up and Down move the highlight and Return submits, all three
// consumed so the line never sees them; every other key edits as usual.
class PaletteField : public QLineEdit {
    Q_OBJECT
public:
    explicit PaletteField(QWidget* parent = nullptr);

Q_SIGNALS:
    void moveSelection(int step);
    void submit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
};

// The palette's rows under section headers. Only the rows in view exist as widgets, so a list of
// ten thousand notes costs no more to show than a list of twenty.
class PaletteList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 26;
    static constexpr int padding = 8;

    PaletteList(CommandPaletteState& state, std::function<void(int)> click, std::function<QPoint()> cursor,
                QWidget* parent = nullptr);

    void setItems(const QList<PaletteItem>* items);
    // The height of all rows, headers and padding.
    int contentHeight() const { return m_contentHeight; }
    // Where a row lies in the content (header excluded).
    int rowTop(int index) const { return m_tops.at(size_t(index)); }
    // The section header before a row, or empty.
    QString headerBefore(int index) const;
    // The row widgets that exist now, top to bottom.
    QList<MenuRow*> shownRows() const;
    // The smallest scroll that shows the row.
    void scrollToRow(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void placeRows();
    int headerHeight(bool first) const;

    CommandPaletteState& m_state;
    std::function<void(int)> m_click;
    std::function<QPoint()> m_cursor;
    const QList<PaletteItem>* m_items = nullptr;
    // Per row: its top in the content, and whether a header comes before it.
    std::vector<int> m_tops;
    std::vector<char> m_headed;
    int m_contentHeight = 0;
    // The widgets of the rows in view, by row position.
    QList<QPair<int, MenuRow*>> m_rows;
    bool m_placing = false;
};

// The palette's content: a glass card with the search row, a divider and the list (or, when
// nothing matches, the line Return would capture). It reports its size whenever it changes.
class PaletteView : public GlassCardView {
    Q_OBJECT
public:
    static constexpr int marginSide = 40;
    static constexpr int marginTop = 20;
    static constexpr int marginBottom = 60;
    static constexpr int columnWidth = 560;
    static constexpr int searchHeight = 50;
    static constexpr int maxListHeight = 340;

    PaletteView(CommandPalette& palette, std::function<void(QSizeF)> fit, QWidget* parent = nullptr);

    PaletteField* field() const { return m_field; }
    PaletteList* list() const { return m_list; }
    const QList<PaletteItem>& shownItems() const { return m_items; }
    // The capture line shown when nothing matches; empty otherwise.
    QString emptyText() const;
    // The label that shows it: the whole line where the list's room holds it, else as much of the
    // query as fits, with an ellipsis.
    QLabel* emptyLabel() const { return m_empty; }
    // Builds the list again from the model and the query.
    void refresh();

private:
    void submit();
    void reportSize();
    void applyFocus();
    QString shownEmptyText() const;

    CommandPalette& m_palette;
    CommandPaletteState& m_state;
    std::function<void(QSizeF)> m_fit;
    PaletteField* m_field;
    PaletteList* m_list;
    QLabel* m_empty;
    QList<PaletteItem> m_items;
    bool m_writing = false;
    int m_reportedHeight = -1;
};
