/*
 * Computes when a note comes back and words its age, stepping days through the given calendar and
 * not by adding seconds.
 */
#include "Resurface.h"

#include "Calendar.h"

namespace Resurface {

namespace {

// Whole days from `from` to `to` counted on the wall clock and truncated toward zero, so
// a day across a daylight-saving change is still one day.
qint64 wholeDays(const QDateTime& from, const QDateTime& to, const Calendar& calendar)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    qint64 days = calendar.dayDifference(from, to);
    // Adding the counted days back shows whether the last one is complete. From Monday 22:00 to
    // Tuesday 21:00, a count of 1 lands on Tuesday 22:00, which is past `to`, so the result is 0.
    const QDateTime landed = calendar.addDays(from, days);
    if (days > 0 && landed > to)
        --days;
    else if (days < 0 && landed < to)
        ++days;
    return days;
}

} // namespace

std::optional<QDateTime> next(const QDateTime& after, int step, const Calendar& calendar)
{
    if (step < 0 || step >= int(intervals.size()))
        return std::nullopt;
    const QDateTime result = calendar.addDays(after, intervals[step]);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QDateTime later(const QDateTime& from, const Calendar& calendar)
{
    return calendar.addDays(from, 14);
}

QString ago(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const qint64 days = wholeDays(date, now, calendar);
    // Future dates give zero or less and invalid ones give 0, so both read as today.
    if (days < 1)
        return QStringLiteral("TODAY");
    if (days == 1)
        return QStringLiteral("YESTERDAY");
    if (days <= 6)
        return QString::number(days) + QStringLiteral(" DAYS AGO");
    if (days <= 13)
        return QStringLiteral("1 WEEK AGO");
    // Starts at 14 days, so the number is at least 2 and the plural fits; 59 days gives 8 weeks,
    // and 60 gives 2 months below.
    if (days <= 59)
        return QString::number(days / 7) + QStringLiteral(" WEEKS AGO");
    return QString::number(days / 30) + QStringLiteral(" MONTHS AGO");
}

} // namespace Resurface
