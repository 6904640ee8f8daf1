/*
 * Works out where a date lands when moved to tomorrow.
 */
#include "Sweep.h"

#include "Calendar.h"

namespace Sweep {

QDateTime tomorrowSameTime(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    QTime time(9, 0);
    if (date.isValid()) {
        const QTime local = calendar.timeOf(date);
        // Seconds are dropped: 14:35:50 becomes 14:35:00.
        time = QTime(local.hour(), local.minute());
    }
    return calendar.make(calendar.dateOf(now).addDays(1), time);
}

} // namespace Sweep
