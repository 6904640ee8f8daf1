#pragma once

#include <QDateTime>

class Calendar;

// Date rules of the evening sweep.
namespace Sweep {

// The day after now at the date's hour and minute (9:00 when the date is invalid), 0
// seconds; the date's own day plays no part. A wall-clock time the day lacks moves to the
// next valid time; one it has twice takes the first.
QDateTime tomorrowSameTime(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

} // namespace Sweep
