#pragma once

#include "CheckItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

class Calendar;
class Regex;

// The day-plan engine: plan rows typed as short lines ("9:30 deep work 2h"), laid out in
// time order among the day's calendar events, summed up, rolled over to another day and
// rung once at their start. Pure functions; the caller passes the day, now and calendar.
namespace DayPlan {

// One calendar event as the plan sees it.
struct Event {
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    quint32 color = 0; // 0xRRGGBB

    // Whole minutes from start to end, rounded toward zero, never negative.
    int minutes() const;

    bool operator==(const Event&) const = default;
};

// One plan line as read: its words, start and length (never 0).
struct Parsed {
    QString text;
    std::optional<QDateTime> start;
    std::optional<int> minutes;

    bool operator==(const Parsed&) const = default;
};

// One row of the timeline column.
struct Row {
    struct Item {
        int index = 0; // into the plan's rows
        bool operator==(const Item&) const = default;
    };
    struct Gap {
        QDateTime start;
        int minutes = 0;
        bool operator==(const Gap&) const = default;
    };
    struct Now {
        bool operator==(const Now&) const = default;
    };

    std::variant<Item, Event, Gap, Now> value;

    static Row item(int index) { return {Item{index}}; }
    static Row event(Event event) { return {std::move(event)}; }
    static Row gap(QDateTime start, int minutes) { return {Gap{std::move(start), minutes}}; }
    static Row now() { return {Now{}}; }

    // A stable identity for list views; with the plan's rows an item is named by its row's id.
    QString key(const std::optional<QList<CheckItem>>& rows = std::nullopt) const;
    QString id() const { return key(); }

    bool operator==(const Row&) const = default;
};

// A top-level row with its sub-items, or one event, as the timeline orders them.
struct Block {
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    QList<Row> rows;

    bool operator==(const Block&) const = default;
};

struct Summary {
    int done = 0;
    int total = 0;
    int minutesLeft = 0;
    std::optional<int> current; // open row in progress
    std::optional<int> next;    // open row starting next

    bool operator==(const Summary&) const = default;
};

// Rows that stay on the plan and fresh copies of the rows that move to another day.
struct Rolled {
    QList<CheckItem> kept;
    QList<CheckItem> moved;

    bool operator==(const Rolled&) const = default;
};

// A whole plan typed as one captured line.
struct Captured {
    QDateTime day; // start of the plan's day
    QList<CheckItem> items;

    bool operator==(const Captured&) const = default;
};

// Smallest free time, in minutes, that the timeline shows as a gap row.
inline constexpr int minGap = 15;

// The line patterns (ICU syntax, case-insensitive), compiled once on first use.
const Regex& timePattern();
const Regex& hoursPattern();
const Regex& minutesPattern();

// Items and durations.
Parsed parseItem(const QString& line, const QDateTime& day, const Calendar& calendar);
QString raw(const CheckItem& item, const Calendar& calendar);
QString duration(int minutes);
QString spokenDuration(int minutes);
QList<CheckItem> sorted(const QList<CheckItem>& rows);
std::optional<int> subtaskMinutes(const QList<CheckItem>& rows, int index);

// Timeline, clashes and summary.
QList<Row> timeline(const QList<CheckItem>& rows, const QList<Event>& events, const QDateTime& day,
                    const QDateTime& now, const Calendar& calendar);
std::optional<Event> clash(const CheckItem& item, const QList<Event>& events);
Summary summary(const QList<CheckItem>& rows, const QDateTime& now);
int available(const QList<Event>& events, const QDateTime& from, const QDateTime& dayEnd);
std::optional<int> overBy(const QList<CheckItem>& rows, const QList<Event>& events, const QDateTime& now,
                          const QDateTime& dayEnd);

// Rollover, row alerts and plan capture.
Rolled rollover(const QList<CheckItem>& rows, const QDateTime& to, const Calendar& calendar);
QList<QUuid> due(QList<CheckItem>& rows, const QDateTime& now);
void settleAtLaunch(QList<CheckItem>& rows, const QDateTime& now);
void settleNew(QList<CheckItem>& rows, const QDateTime& now);
void rearm(CheckItem& row, const QDateTime& now);
std::optional<Captured> capture(const QString& text, const QDateTime& now, const Calendar& calendar);

} // namespace DayPlan
