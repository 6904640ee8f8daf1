#pragma once

#include "Calendar.h"
#include "WidgetShared.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What the app publishes for its widgets: the Today list with each line's tick, and the
// reminders, timers and day-plan items still to come today, with any that ring now. The
// caller passes the current time and calendar.
struct WidgetSnapshot {
    struct TodayItem {
        QUuid id; // widget actions name it
        QString text;
        bool done = false;
        bool operator==(const TodayItem&) const = default;
    };

    struct UpNext {
        enum class Kind {
            reminder = 0,
            timer = 1,
            plan = 2,    // a timed item of the day plan
            ringing = 3, // a reminder or timer sounding now
        };
        static QString raw(Kind kind);
        static std::optional<Kind> fromRaw(const QString& raw);

        QUuid id; // the sticky's or the plan item's; not unique
        QString title;
        QDateTime at; // for a ringing entry, when its ringing started
        Kind kind = Kind::reminder;
        QUuid sticky; // opened when the entry is chosen
        bool operator==(const UpNext&) const = default;
    };

    QDateTime generated;
    QList<TodayItem> today;  // in the app's order
    QList<UpNext> upNext;    // earliest `at` first
    bool operator==(const WidgetSnapshot&) const = default;

    // How long after its `at` a ringing entry still counts as current.
    static constexpr qint64 ringingLifetime = 21600;
    // Generated at 0001-01-01T00:00:00Z with empty lists; shown when no snapshot can be read.
    static const WidgetSnapshot& empty();

    int doneCount() const;
    // 0 for an empty Today list.
    double progress() const;

    // The entries worth showing at `at`, earliest first, at most `limit` (none for a
    // negative limit).
    QList<UpNext> upcoming(const QDateTime& at, int limit) const;
    // `after`, then up to `limit` distinct instants at which an entry falls due before the
    // next midnight, then that midnight.
    QList<QDateTime> refreshDates(const QDateTime& after, const Calendar& calendar, int limit) const;
    // The actions laid over the Today items in `made` order; the latest state of each wins.
    WidgetSnapshot applying(const QList<WidgetAction>& actions) const;

    // The entries to publish from candidates in any order: everything ringing, and what is
    // due on `on`'s day after `now`; earliest first.
    static QList<UpNext> selectUpNext(const QList<UpNext>& candidates, const QDateTime& on, const QDateTime& now,
                                      const Calendar& calendar);

    // None when a date has no file form.
    std::optional<QJsonObject> toJson() const;
    // None when any member is missing or malformed.
    static std::optional<WidgetSnapshot> fromJson(const QJsonObject& object);
};
