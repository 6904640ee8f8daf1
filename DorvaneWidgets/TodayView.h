#pragma once

#include "WidgetView.h"

// The Today widget: a header with a progress ring and the done count, then the first rows of
// the Today list, each ticking its item at a click, and "+N more" for the rest. A click
// elsewhere opens the app's menu-bar popover.
class TodayView : public WidgetView {
    Q_OBJECT
public:
    static constexpr char kind[] = "DorvaneToday";
    static constexpr char displayName[] = "Today";
    static constexpr char description[] = "Your Today list — tick things off right from the desktop.";
    static inline const QUrl menuBarURL{QStringLiteral("dorvane://menubar")};

    explicit TodayView(WidgetFamily family, QWidget* parent = nullptr);

    static int maxRows(WidgetFamily family);
    static double ringSize(WidgetFamily family);
    // "+N more" when the list has more items than the family shows; empty otherwise.
    static QString moreText(WidgetFamily family, qsizetype count);
    static constexpr char emptyHint[] = "Add items from the menu bar.";
    // The empty list's hint as drawn `width` wide: wrapped onto at most two lines, the second
    // elided when even two do not hold it.
    static QStringList hintLines(double width);

    QString rowName(int index) const override;
    // "Done" or "Not done".
    QString rowValue(int index) const override;
    QAccessible::Role rowRole() const override { return QAccessible::Button; }

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;
    void rowClicked(int index) override;
    void backgroundClicked() override;

private:
    // The header's bottom.
    double paintHeader(QPainter& painter, const QRectF& content);
};
