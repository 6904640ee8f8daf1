#pragma once

// Plan rows written compactly for the day-plan tests, and their read-back forms.

#include "Calendar.h"
#include "CheckItem.h"
#include "QtPrint.h"

#include <QStringList>
#include <QTime>

#include <initializer_list>
#include <optional>
#include <ostream>

namespace DayPlanRows {

struct Spec {
    const char* text = "";
    int indent = 0;
    const char* at = nullptr; // "H:mm" on the plan's day
    std::optional<int> minutes{};
    bool done = false;
};

inline QList<CheckItem> rows(const Calendar& cal, QDate day, std::initializer_list<Spec> specs)
{
    QList<CheckItem> out;
    for (const Spec& spec : specs) {
        CheckItem row{QUuid::createUuid(), QString::fromUtf8(spec.text), spec.done, spec.indent};
        if (spec.at)
            row.at = cal.make(day, QTime::fromString(QString::fromLatin1(spec.at), QStringLiteral("H:mm")));
        row.minutes = spec.minutes;
        out.append(row);
    }
    return out;
}

// "H:mm" in the calendar, "-" for none.
inline QString clock(const Calendar& cal, const std::optional<QDateTime>& instant)
{
    return instant ? cal.timeOf(*instant).toString(QStringLiteral("H:mm")) : QStringLiteral("-");
}

// "text", then "@H:mm", "/Nm", "^indent" and "x" for done where they apply.
inline QString describe(const Calendar& cal, const CheckItem& row)
{
    QString out = row.text;
    if (row.at)
        out += QLatin1Char('@') + clock(cal, row.at);
    if (row.minutes)
        out += QStringLiteral("/%1m").arg(*row.minutes);
    if (row.indent != 0)
        out += QStringLiteral("^%1").arg(row.indent);
    if (row.done)
        out += QLatin1Char('x');
    return out;
}

inline QString describe(const Calendar& cal, const QList<CheckItem>& rows)
{
    QStringList out;
    for (const CheckItem& row : rows)
        out.append(describe(cal, row));
    return out.join(QLatin1Char(' '));
}

} // namespace DayPlanRows
