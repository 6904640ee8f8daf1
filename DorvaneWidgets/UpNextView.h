#pragma once

#include "WidgetView.h"

// The Up Next widget: what is still coming today, earliest first, with what rings now on top.
// Each row opens the sticky it belongs to. Drawn as the snapshot stands at the entry's moment,
// so rows drop off as their times pass.
class UpNextView : public WidgetView {
    Q_OBJECT
public:
    static constexpr char kind[] = "DorvaneUpNext";
    static constexpr char displayName[] = "Up Next";
    static constexpr char description[] = "Today’s next reminders, timers and day-plan items.";

    explicit UpNextView(WidgetFamily family, QWidget* parent = nullptr);

    static int maxRows(WidgetFamily family);
    static double timeColumnWidth(WidgetFamily family);
    // "dorvane://sticky/<UUID>".
    static QUrl stickyURL(const QUuid& sticky);
    // A running timer's countdown to `end` from `now`: "m:ss", or "h:mm:ss" from an hour.
    static QString countdown(const QDateTime& now, const QDateTime& end);
    // The time label of a row at `now`.
    static QString timeLabel(const WidgetSnapshot::UpNext& entry, const QDateTime& now, const Calendar& calendar);

    // The rows shown at the view's moment.
    QList<WidgetSnapshot::UpNext> items() const;
    // Whether a row counts down, so the view is redrawn every second.
    bool countsDown() const;

    // The time and the title, read as one.
    QString rowName(int index) const override;
    QAccessible::Role rowRole() const override { return QAccessible::Link; }

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;
    void rowClicked(int index) override;
};
