#pragma once

#include "CheckItem.h"
#include "DayPlan.h"
#include "PaperColor.h"
#include "UI/Components.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class Calendar;
class InkCheck;
class RowTextField;
class SymbolLabel;

// The rows of a day plan's timeline: plan items, calendar events, free gaps and the now line.
// Every row begins with a 40-point time column; words start 67 points in; rows reach 4 points
// past the body's text on both sides, so an item in progress can be highlighted a little wider.
namespace PlanRows {

inline constexpr int slack = 4;
inline constexpr int timeWidth = 40;
inline constexpr int spacing = 6;
inline constexpr int textInset = 67;
inline constexpr int indentStep = 18;

// The timer chip of an item: its text, the length a click starts, and whether the sub-items'
// lengths add up to more than the item's own.
struct Chip {
    QString text;
    int offered = 0;
    bool over = false;
    bool operator==(const Chip&) const = default;
};
std::optional<Chip> chip(const QList<CheckItem>& items, int index);
// "Start a 1h timer".
QString chipTooltip(const Chip& chip);

// The item's field as it is read out: time, words ("Empty item"), length, "done" / "not done".
QString itemLabel(const CheckItem& item, const Calendar& calendar);

// "9:30a", "12p"; a 24-hour locale's own time ("14:30").
QString compactTime(const QDateTime& date, const Calendar& calendar);

// "9:00 AM–9:30 AM · 30m" under an event's title, and the event read out as one element.
QString eventSubtitle(const DayPlan::Event& event, const Calendar& calendar);
QString eventLabel(const DayPlan::Event& event, const Calendar& calendar);

// The red of the now line.
QColor nowColor();

} // namespace PlanRows

// The capsule after an item's words with its length; a click starts the sticky's timer for it.
class PlanTimerChip : public HoverButton {
    Q_OBJECT
public:
    explicit PlanTimerChip(QWidget* parent = nullptr);

    const PlanRows::Chip& chip() const { return m_chip; }
    void setChip(const PlanRows::Chip& chip);
    void setInk(const QColor& ink);
    // The text's baseline from the chip's top.
    int baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlanRows::Chip m_chip;
    QColor m_ink = Qt::black;
};

// One plan item: its start in the time column, the check circle, its words (edited as one typed
// line while it has the keyboard), the timer chip and a clash warning under it. While the row has
// the keyboard the time, chip and warning step aside, and the in-progress highlight too.
class PlanItemRow : public QWidget {
    Q_OBJECT
public:
    // What the row shows, from the plan as it is at the refresh.
    struct State {
        CheckItem item;
        QString time;
        QString placeholder;
        std::optional<PlanRows::Chip> chip;
        std::optional<QString> clash;
        bool current = false;
        QString label;
        bool operator==(const State&) const = default;
    };

    explicit PlanItemRow(PaperColor color, QWidget* parent = nullptr);

    InkCheck* check() const { return m_check; }
    RowTextField* field() const { return m_field; }
    PlanTimerChip* timerChip() const { return m_chip; }
    SymbolLabel* clashLabel() const { return m_clash; }
    const State& state() const { return m_state; }
    void setState(const State& state);
    void setColor(PaperColor color);
    // The field has the keyboard.
    bool editing() const;
    // The indent guide's left edge for a level, in the row; none at the top level.
    static std::optional<qreal> guideX(int indent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The field took the keyboard, or gave it up (to a menu it keeps it).
    void keyboardTaken();
    void keyboardLeft();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int place(int width, bool apply) const;
    void applyLook();
    QColor ink() const;

    PaperColor m_color;
    State m_state;
    InkCheck* m_check;
    RowTextField* m_field;
    PlanTimerChip* m_chip;
    SymbolLabel* m_clash;
};

// A timed calendar event among the plan's rows: start, a bar in the calendar's colour, title,
// span and length, and a calendar symbol.
class EventRow : public QWidget {
    Q_OBJECT
public:
    EventRow(const DayPlan::Event& e, const Calendar& calendar, QWidget* parent = nullptr);

    const DayPlan::Event& event() const { return m_e; }
    void setEvent(const DayPlan::Event& e, const Calendar& calendar);
    void setInk(const QColor& ink);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DayPlan::Event m_e;
    QString m_time;
    QString m_subtitle;
    QColor m_ink = Qt::black;
};

// Free time between the plan's blocks: "45m free".
class PlanGapRow : public QWidget {
    Q_OBJECT
public:
    explicit PlanGapRow(int minutes, QWidget* parent = nullptr);

    int minutes() const { return m_minutes; }
    QString text() const;
    void setMinutes(int minutes);
    void setInk(const QColor& ink);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_minutes;
    QColor m_ink = Qt::black;
};

// The red line at the present moment; it moves with the body's refresh and has no timer of its own.
class NowLine : public QWidget {
    Q_OBJECT
public:
    NowLine(const QDateTime& now, const Calendar& calendar, QWidget* parent = nullptr);

    const QDateTime& now() const { return m_now; }
    void setNow(const QDateTime& now, const Calendar& calendar);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDateTime m_now;
    QString m_time;
};
