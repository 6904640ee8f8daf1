#pragma once

#include "PaperColor.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class InkCheck;
class QLabel;
class RowTextField;

// One to-do row of a sticky: the check circle, the wrapping text and an optional count of finished
// sub-items, indented 20 points a level with a thin rule under the parent's circle. The circle sits
// on the text's first line (its centre 4 points above the first baseline). Rows that carry more
// (times, chips) add trailing widgets, which sit after the count, centred on the first line.
// The row lays itself out; its height follows its width.
class TodoRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int indentStep = 20;
    static constexpr int spacing = 8;
    static constexpr int verticalPadding = 2;
    // The circle's click margin reaches this far left of the row's content: a body insets its rows
    // by this much less than its text.
    static constexpr int leadingSlack = 4;

    explicit TodoRow(PaperColor color, QWidget* parent = nullptr);

    InkCheck* check() const { return m_check; }
    RowTextField* field() const { return m_field; }
    QLabel* progressLabel() const { return m_progress; }

    int indent() const { return m_indent; }
    void setIndent(int indent);
    bool done() const { return m_done; }
    // Ticks the circle, strikes the text when it is not being edited and draws it at half opacity.
    void setDone(bool done);
    // "1/3", "▸ 0/2", or none.
    void setProgress(const std::optional<QString>& text);
    void setColor(PaperColor color);
    void addTrailing(QWidget* widget);
    // "Mark done: " or "Mark not done: " followed by the text.
    static QString checkLabel(bool done, const QString& text);
    // The rule's left edge for a level, in the row; none at the top level.
    static std::optional<qreal> ruleX(int indent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Places the children for a width; returns the row's height.
    int place(int width, bool apply) const;
    void applyColours();

    PaperColor m_color;
    int m_indent = 0;
    bool m_done = false;
    InkCheck* m_check;
    RowTextField* m_field;
    QLabel* m_progress;
    QList<QWidget*> m_trailing;
};
