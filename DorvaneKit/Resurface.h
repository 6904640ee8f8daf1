#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

class Calendar;

// Bringing an older note back after growing intervals, and the age label of the
// resurfaced-note card.
namespace Resurface {

// Days until the next resurfacing, indexed by the note's step 0 to 3.
inline constexpr std::array<int, 4> intervals{1, 3, 7, 30};

// after + intervals[step] days, wall-clock time kept; none once the steps run out (and
// for a negative step).
std::optional<QDateTime> next(const QDateTime& after, int step, const Calendar& calendar);

// Two weeks on, for a note the user asked to see later.
QDateTime later(const QDateTime& from, const Calendar& calendar);

// "TODAY", "YESTERDAY", "3 DAYS AGO", "1 WEEK AGO", "2 WEEKS AGO", "2 MONTHS AGO" from the
// whole days between date and now (wall-clock days, so 23 hours is still today).
QString ago(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

} // namespace Resurface
