#include "Calendar.h"

#include <algorithm>
#include <array>

Calendar::Calendar(QTimeZone zone, QLocale locale, int firstWeekday)
    : m_zone(std::move(zone))
    , m_locale(std::move(locale))
    , m_firstWeekday(std::clamp(firstWeekday, 1, 7))
{
}

QDateTime Calendar::local(const QDateTime& instant) const
{
    return instant.toTimeZone(m_zone);
}

QDate Calendar::dateOf(const QDateTime& instant) const
{
    return local(instant).date();
}

QTime Calendar::timeOf(const QDateTime& instant) const
{
    return local(instant).time();
}

QDateTime Calendar::make(QDate date, QTime time) const
{
    if (!date.isValid() || !time.isValid())
        return {};
    // Wall-clock seconds as if the zone were UTC; an instant t shows this wall clock
    // exactly when t + offset(t) == wall.
    const qint64 wall = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
    const std::array<qint64, 3> probes = {wall - 86400 * 2, wall, wall + 86400 * 2};
    std::optional<qint64> best;
    for (qint64 probe : probes) {
        const int offset = m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(probe, QTimeZone::utc()));
        const qint64 candidate = wall - offset;
        const int actual = m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(candidate, QTimeZone::utc()));
        if (actual == offset && (!best || candidate < *best))
            best = candidate;
    }
    if (best)
        return QDateTime::fromSecsSinceEpoch(*best, m_zone);

    // In a gap: the next valid time is the transition itself.
    const int before = m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(wall - 86400 * 2, QTimeZone::utc()));
    const int after = m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(wall + 86400 * 2, QTimeZone::utc()));
    const qint64 from = wall - std::max(before, after) - 1;
    const auto transition = m_zone.nextTransition(QDateTime::fromSecsSinceEpoch(from, QTimeZone::utc()));
    if (transition.atUtc.isValid())
        return transition.atUtc.toTimeZone(m_zone);
    return QDateTime::fromSecsSinceEpoch(wall - before, m_zone);
}

QDateTime Calendar::make(int year, int month, int day, int hour, int minute, int second) const
{
    return make(QDate(year, month, day), QTime(hour, minute, second));
}

QDateTime Calendar::startOfDay(const QDateTime& instant) const
{
    return startOfDay(dateOf(instant));
}

QDateTime Calendar::startOfDay(QDate date) const
{
    return make(date, QTime(0, 0));
}

QDateTime Calendar::addDays(const QDateTime& instant, qint64 days) const
{
    const QDateTime here = local(instant);
    return make(here.date().addDays(days), here.time());
}

QDateTime Calendar::addMonths(const QDateTime& instant, int months) const
{
    const QDateTime here = local(instant);
    return make(here.date().addMonths(months), here.time());
}

QDateTime Calendar::addYears(const QDateTime& instant, int years) const
{
    const QDateTime here = local(instant);
    return make(here.date().addYears(years), here.time());
}

QDateTime Calendar::settingTime(const QDateTime& instant, int hour, int minute, int second) const
{
    return make(dateOf(instant), QTime(hour, minute, second));
}

int Calendar::weekday(const QDateTime& instant) const
{
    return weekdayOf(dateOf(instant));
}

int Calendar::daysInMonth(const QDateTime& instant) const
{
    return dateOf(instant).daysInMonth();
}

qint64 Calendar::dayDifference(const QDateTime& from, const QDateTime& to) const
{
    return dateOf(from).daysTo(dateOf(to));
}
