#include "DayPlan.h"

#include "Calendar.h"
#include "Checklist.h"
#include "Identifier.h"

namespace DayPlan {

namespace {

// A fresh copy of a moving row: new identity, not yet armed, re-timed onto the target day
// at the same wall-clock time.
CheckItem movedCopy(const CheckItem& row, QDate target, const Calendar& calendar)
{
    CheckItem copy{newIdentifier(), row.text, row.done, row.indent, row.at, row.minutes};
    if (row.at) {
        const QTime time = calendar.timeOf(*row.at);
        const QDateTime at = calendar.make(target, time.isValid() ? QTime(time.hour(), time.minute()) : QTime(9, 0));
        if (at.isValid())
            copy.at = at;
    }
    return copy;
}

} // namespace

Rolled rollover(const QList<CheckItem>& rows, const QDateTime& to, const Calendar& calendar)
{
    Rolled result;
    const QDate target = calendar.dateOf(to);
    for (qsizetype first = 0; first < rows.size();) {
        // A top-level row moves or stays with its sub-items; a stray indented row by itself.
        qsizetype end = first + 1;
        if (rows[first].indent == 0)
            end += Checklist::descendants(rows, int(first)).size();
        const bool stays = rows[first].done;
        for (qsizetype i = first; i < end; ++i) {
            if (stays)
                result.kept.append(rows[i]);
            else
                result.moved.append(movedCopy(rows[i], target, calendar));
        }
        first = end;
    }
    return result;
}

QList<QUuid> due(QList<CheckItem>& rows, const QDateTime& now)
{
    QList<QUuid> ringing;
    for (CheckItem& row : rows) {
        if (row.rang == true || row.done || !row.at)
            continue;
        if (*row.at <= now) {
            row.rang = true;
            ringing.append(row.id);
        }
    }
    return ringing;
}

void settleAtLaunch(QList<CheckItem>& rows, const QDateTime& now)
{
    // Starts missed while the app was closed stay silent; one from a quick relaunch still rings.
    for (CheckItem& row : rows) {
        if (row.rang != true && row.at && row.at->msecsTo(now) > 60 * 1000)
            row.rang = true;
    }
}

void settleNew(QList<CheckItem>& rows, const QDateTime& now)
{
    for (CheckItem& row : rows) {
        if (row.rang != true && row.at && *row.at <= now)
            row.rang = true;
    }
}

void rearm(CheckItem& row, const QDateTime& now)
{
    if (!row.at)
        row.rang = std::nullopt;
    else
        row.rang = *row.at <= now;
}

} // namespace DayPlan
