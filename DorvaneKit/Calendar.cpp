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
    // Probes are plain UTC date-times: a zone-tagged one costs an allocation each.
    const auto offsetAt = [this](qint64 secs) {
        return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC));
    };
    // Wall-clock seconds as if the zone were UTC; an instant t shows this wall clock
    // exactly when t + offset(t) == wall.
    // Worked in whole seconds; the milliseconds are put back on the instant found.
    const int msec = time.msec();
    const qint64 wall = QDateTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC).toSecsSinceEpoch();
    const std::array<int, 3> offsets = {offsetAt(wall - 86400 * 2), offsetAt(wall), offsetAt(wall + 86400 * 2)};
    std::optional<qint64> best;
    for (size_t i = 0; i < offsets.size(); ++i) {
        const int offset = offsets[i];
        // Away from a transition the probes agree; one check serves them all.
        if (std::find(offsets.begin(), offsets.begin() + i, offset) != offsets.begin() + i)
            continue;
        const qint64 candidate = wall - offset;
        if (offsetAt(candidate) == offset && (!best || candidate < *best))
            best = candidate;
    }
    if (best)
        return QDateTime::fromMSecsSinceEpoch(*best * 1000 + msec, m_zone);

    // In a gap: the next valid time is the transition itself.
    const int before = offsets[0];
    const int after = offsets[2];
    const qint64 from = wall - std::max(before, after) - 1;
    const auto transition = m_zone.nextTransition(QDateTime::fromSecsSinceEpoch(from, Qt::UTC));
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
