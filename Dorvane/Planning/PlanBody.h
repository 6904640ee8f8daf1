#pragma once

#include "CheckItem.h"
#include "DayPlan.h"
#include "UI/StickyBodyHost.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class Calendar;
class PanelUI;
class PlanItemEditor;
class PlanItemRow;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;
class SymbolLabel;

// The body of a day-plan sticky: the day's name with the calendar switch, the day's all-day
// events, then the plan's rows laid out in time among the day's meetings with free gaps and the
// now line, and under them what comes next and whether more is planned than the working day still
// holds. It is drawn again on every whole minute while it shows (the desk's one minute tick) and
// whenever the sticky, the calendar feed or the editing changes; rows are kept by identity, so a row being typed into keeps its keyboard.
class PlanBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int refreshMs = 60'000;
    // Events beyond these get no row of their own but a "+N more" row after the timeline.
    static constexpr int maxEventRows = 40;
    static constexpr int maxAllDayRows = 6;

    PlanBody(AppModel& model, const QUuid& stickyID, PanelUI& ui, QWidget* parent = nullptr);
    ~PlanBody() override;

    PlanItemEditor* editor() const { return m_editor; }
    QScrollArea* scrollArea() const { return m_scroll; }
    SymbolLabel* dayTitle() const { return m_dayTitle; }
    // Hidden while calendars are off or readable.
    QAbstractButton* calendarSwitch() const { return m_switch; }
    QList<SymbolLabel*> allDayLabels() const;
    // The timeline's rows in order, each named by its row key ("item-…", "event-…", "gap-…", "now",
    // and "more-events" last when some events have no row).
    QList<QWidget*> rows() const;
    QStringList rowKeys() const { return m_keys; }
    PlanItemRow* itemRow(const QUuid& id) const;
    SymbolLabel* nextLine() const { return m_next; }
    SymbolLabel* overLine() const { return m_over; }
    int refreshInterval() const { return refreshMs; }

    // Reads the sticky, the feed and the clock again and draws what changed.
    void refresh();
    // The keyboard into the row, the caret at its end.
    void focusRow(const QUuid& id);

    // The day's name over the plan: "Today · Wed, Mar 11", or the date alone.
    static QString dayTitleText(const QDateTime& day, const QDateTime& now, const Calendar& calendar);
    // "9:30a", "12p"; a 24-hour locale's own time.
    static QString compactTime(const QDateTime& date, const Calendar& calendar);
    // "Next 3p review · in 45m"; none when no open timed row lies ahead.
    static std::optional<QString> nextText(const QList<CheckItem>& items, const QDateTime& now, const Calendar& calendar);
    // "Over by 45m before 6:00 PM": more planned than the free time before the end of the working
    // day; none after that end, for a past day, or when it all fits.
    static std::optional<QString> overText(const QList<CheckItem>& items, const QList<DayPlan::Event>& events,
                                           const QDateTime& day, const QDateTime& now, const QDateTime& end,
                                           const Calendar& calendar);

    static const QString& showMeetingsTip();
    static const QString& calendarOffTip();
    static const QString& overTip();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void syncHeader();
    void syncAllDay(const QList<DayPlan::Event>& events);
    void syncRows(const QList<CheckItem>& items, const QList<DayPlan::Event>& events, const QDateTime& day,
                  const QDateTime& now, const Calendar& calendar, int hiddenEvents);
    PlanItemRow* makeItemRow(const QUuid& id);
    void removeRow(QWidget* row);
    void showDraft(const QUuid& id);
    void applyColours();
    void switchClicked();
    void emptyRowBackspace(const QUuid& stickyID);

    QUuid m_id;
    AppModel& m_model;
    QPointer<PanelUI> m_ui;
    PlanItemEditor* m_editor;
    QScrollArea* m_scroll;
    SymbolLabel* m_dayTitle;
    QAbstractButton* m_switch;
    QVBoxLayout* m_allDayStack;
    QList<std::pair<QString, QString>> m_allDayShown;
    QVBoxLayout* m_rowStack;
    QHash<QString, QWidget*> m_rows;
    QStringList m_keys;
    QWidget* m_summary;
    SymbolLabel* m_next;
    SymbolLabel* m_over;
    // To the minute tick while the body shows.
    QMetaObject::Connection m_minute;
    bool m_refreshing = false;
    bool m_again = false;
    bool m_dying = false;
};

// Gives day-plan stickies their plan body.
class PlanBodies : public PlanBodyFactory {
public:
    explicit PlanBodies(AppModel& model) : m_model(model) {}

    QWidget* createPlanBody(const QUuid& stickyID, PanelUI& ui, QWidget* parent) override;

private:
    AppModel& m_model;
};
