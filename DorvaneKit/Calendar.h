#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

// The user's calendar as the caller hands it to the library: a Gregorian calendar in a
// time zone, with a locale and a first weekday. The library never reads the machine's.
//
// Wall-clock arithmetic follows one rule everywhere: a local time that does not exist
// (a spring-forward gap) moves to the next valid time, and one that occurs twice (the
// fall-back hour) takes the first of the two.
class Calendar {
public:
    Calendar() = default;
    explicit Calendar(QTimeZone zone, QLocale locale = QLocale::c(), int firstWeekday = 1);

    const QTimeZone& timeZone() const { return m_zone; }
    const QLocale& locale() const { return m_locale; }
    // 1 = Sunday ... 7 = Saturday.
    int firstWeekday() const { return m_firstWeekday; }

    // The instant in this calendar's zone (same instant, zone-tagged).
    QDateTime local(const QDateTime& instant) const;
    QDate dateOf(const QDateTime& instant) const;
    QTime timeOf(const QDateTime& instant) const;

    // Composes a wall-clock date and time into an instant by the rule above.
    QDateTime make(QDate date, QTime time) const;
    QDateTime make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const;

    QDateTime startOfDay(const QDateTime& instant) const;
    QDateTime startOfDay(QDate date) const;

    // Keep the wall-clock time; months and years clamp the day to the month's end.
    QDateTime addDays(const QDateTime& instant, qint64 days) const;
    QDateTime addMonths(const QDateTime& instant, int months) const;
    QDateTime addYears(const QDateTime& instant, int years) const;

    // The same day at another wall-clock time.
    QDateTime settingTime(const QDateTime& instant, int hour, int minute, int second = 0) const;

    // 0 = Sunday ... 6 = Saturday.
    int weekday(const QDateTime& instant) const;
    static int weekdayOf(QDate date) { return date.dayOfWeek() % 7; }
    int daysInMonth(const QDateTime& instant) const;

    // Whole calendar days from the start of `from`'s day to the start of `to`'s day.
    qint64 dayDifference(const QDateTime& from, const QDateTime& to) const;

    bool operator==(const Calendar&) const = default;

private:
    QTimeZone m_zone = QTimeZone::utc();
    QLocale m_locale = QLocale::c();
    int m_firstWeekday = 1;
};
