#pragma once

#include "AlertState.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>

class Calendar;

// The pure logic behind reminders and countdown timers. The caller owns the states,
// hands in now, calendar and locale, and keeps nothing here between calls.
namespace AlertEngine {

// Seconds after which an alarm nobody has dismissed rings again.
inline constexpr int reRingInterval = 300;

// Advances every state to now and returns what happened, in list order. One pass with
// a constant amount of work per state: no calendar, no text, no allocation unless an
// event happens.
QList<AlertEvent> tick(QList<AlertState>& states, const QDateTime& now);

// Marks reminders that fell due more than a minute ago as fired, without events, so
// they do not all ring at once when the app starts.
void settleAtLaunch(QList<AlertState>& states, const QDateTime& now);

struct Snooze {
    enum class Kind : int {
        minutes = 0,         // `count` minutes from now
        evening = 1,         // 18:00 today, or tomorrow once that has passed
        tomorrowMorning = 2, // 09:00 tomorrow
    };

    Kind kind = Kind::evening;
    int count = 0;

    static Snooze minutes(int count) { return {Kind::minutes, count}; }
    static Snooze evening() { return {Kind::evening, 0}; }
    static Snooze tomorrowMorning() { return {Kind::tomorrowMorning, 0}; }

    bool operator==(const Snooze&) const = default;
};

// Where a snoozed reminder moves to.
QDateTime snoozeDate(const Snooze& snooze, const QDateTime& now, const Calendar& calendar);

// The due date after a finished repeating reminder: its next occurrence, moved past now.
// None without a repeat rule or without a due date.
std::optional<QDateTime> doneDate(const AlertState& state, const QDateTime& now, const Calendar& calendar);

// The one-line summary of what is ringing, running or coming next.
struct NextUp {
    enum class Kind : int {
        ringing = 0,  // a reminder rings and waits to be dismissed
        timer = 1,    // a countdown timer runs
        upcoming = 2, // the next reminder due within 12 hours
        none = 3,
    };

    Kind kind = Kind::none;
    QUuid id{};
    QString label{};

    static NextUp ringing(QUuid id, QString label) { return {Kind::ringing, id, std::move(label)}; }
    static NextUp timer(QUuid id, QString label) { return {Kind::timer, id, std::move(label)}; }
    static NextUp upcoming(QUuid id, QString label) { return {Kind::upcoming, id, std::move(label)}; }
    static NextUp none() { return {}; }

    bool operator==(const NextUp&) const = default;
};

NextUp nextUp(const QList<AlertState>& states, const QDateTime& now, const Calendar& calendar, const QLocale& locale);

// A future moment at which an alert fires: a timer's end (timerDone), an early warning
// (early), or a due time or repeat occurrence (due).
struct UpcomingFire {
    QUuid id{};
    QDateTime date{};
    AlertEvent kind{};

    bool operator==(const UpcomingFire&) const = default;
};

// The first `limit` fires after now, by date; fires at the same moment keep list order.
QList<UpcomingFire> upcomingFires(const QList<AlertState>& states, const QDateTime& now, const Calendar& calendar,
                                  qsizetype limit);

// The title every label shows: "Sticky" when empty, and cut to 17 user-perceived
// characters plus "…" from 19 on.
QString shortTitle(const QString& title);

} // namespace AlertEngine
