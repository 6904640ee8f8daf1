#pragma once

// Small helpers shared by the day-plan engine's source files; not part of its interface.

#include "CheckItem.h"

#include <QString>

#include <algorithm>
#include <limits>
#include <optional>

namespace DayPlan::Support {

// Sums read from stored rows can exceed int; they stop at its limits instead.
inline int saturated(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Space separators and tab.
inline bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

template <typename Predicate>
QString trimmed(const QString& text, Predicate&& trim)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && trim(text[first]))
        ++first;
    while (last > first && trim(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// A row's end: its start plus its length (0 when none); none without a start.
inline std::optional<QDateTime> endOf(const CheckItem& row)
{
    if (!row.at)
        return std::nullopt;
    return row.at->addSecs(qint64(row.minutes.value_or(0)) * 60);
}

} // namespace DayPlan::Support
