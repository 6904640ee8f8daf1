#include "DayPlan.h"

#include "Calendar.h"
#include "Checklist.h"
#include "DayPlanSupport.h"
#include "Regex.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace DayPlan {

using namespace Support;

namespace {

// A decimal integer made of ASCII digits; none for anything else (other scripts' digits
// match \d but are no number here).
std::optional<int> number(const std::optional<QString>& digits)
{
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const int value = digits->toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

struct Clock {
    int hour = 0;
    int minute = 0;
    std::optional<QChar> marker; // 'a', 'p' or, rarely, whatever the marker text began with
};

// The clock time whose groups start at g: "noon" or hour, minute and marker.
std::optional<Clock> readClock(const Regex::Match& match, const QString& line, int g)
{
    const auto written = match.captured(line, g);
    if (!written)
        return std::nullopt;
    if (written->toLower() == QLatin1String("noon"))
        return Clock{12, 0, QLatin1Char('p')};
    const auto hour = number(match.captured(line, g + 1));
    if (!hour || *hour >= 24)
        return std::nullopt;
    int minute = 0;
    if (match.has(g + 2)) {
        const auto digits = number(match.captured(line, g + 2));
        if (!digits || *digits > 59)
            return std::nullopt;
        minute = *digits;
    }
    Clock clock{*hour, minute, std::nullopt};
    if (const auto marker = match.captured(line, g + 3)) {
        // The pattern lets any white space (a line break too) stand before "am"/"pm".
        const QString letters = trimmed(marker->toLower(), [](QChar c) { return c.isSpace(); });
        clock.marker = letters.isEmpty() ? QChar() : letters.front();
    }
    return clock;
}

// Hours 1 to 6 without a marker mean the afternoon.
int hourOfDay(int hour, std::optional<QChar> marker)
{
    if (marker == QLatin1Char('p'))
        return hour % 12 + 12;
    if (marker == QLatin1Char('a'))
        return hour % 12;
    return hour >= 1 && hour <= 6 ? hour + 12 : hour;
}

// The hours pattern's length in minutes; none when the numbers are no length (an hour
// count that is unreadable, not finite or above a day would overflow or mean nothing).
std::optional<int> hoursLength(const Regex::Match& match, const QString& line)
{
    bool ok = false;
    const double hours = match.text(line, 1).toDouble(&ok);
    if (!ok || !std::isfinite(hours) || hours > 24)
        return std::nullopt;
    int extra = 0;
    if (match.has(2) || match.has(3)) {
        const auto minutes = number(match.captured(line, match.has(2) ? 2 : 3));
        if (!minutes)
            return std::nullopt;
        extra = *minutes;
    }
    return int(std::lround(hours * 60)) + extra;
}

bool isTextEdge(QChar c)
{
    static const QString edges = QStringLiteral(" \t-\u2013\u2014:\u00B7,.");
    return edges.contains(c);
}

} // namespace

const Regex& timePattern()
{
    static const Regex pattern(
        QString::fromUtf8(R"(^\s*(?:at\s+)?(noon|(\d{1,2})(?:[.:](\d{2}))?(\s?[ap]\.?m\.?|[ap])?)(?:\s*(?:-|–|—|to)\s*(noon|(\d{1,2})(?:[.:](\d{2}))?(\s?[ap]\.?m\.?|[ap])?)(?!\s?(?:m|min|mins|minutes?|h|hr|hrs|hours?)\b))?(?![\w:]))"),
        true);
    return pattern;
}

const Regex& hoursPattern()
{
    static const Regex pattern(
        QString::fromUtf8(R"((?<![+~\w.])(\d+(?:\.\d+)?)\s?(?:h|hr|hrs|hours?)(?:(\d{2})(?!\w)|\s?(\d{1,2})\s?(?:m|min|mins|minutes?)(?!\w))?(?!\w))"),
        true);
    return pattern;
}

const Regex& minutesPattern()
{
    static const Regex pattern(QString::fromUtf8(R"((?<![+~\w.])(\d{1,3})\s?(?:m|min|mins|minutes?)(?!\w))"), true);
    return pattern;
}

Parsed parseItem(const QString& line, const QDateTime& day, const Calendar& calendar)
{
    QString text = line;
    Parsed parsed;
    std::optional<int> rangeMinutes;

    if (const auto match = timePattern().firstMatch(text)) {
        const auto from = readClock(*match, text, 1);
        const auto to = readClock(*match, text, 5);
        // A bare number ("3 calls") is no time.
        const bool bare = match->has(2) && !match->has(3) && !match->has(4) && !to;
        if (from && !bare) {
            int startHour = 0;
            if (from->marker) {
                startHour = hourOfDay(from->hour, from->marker);
            } else if (from->hour <= 12 && to && to->marker) {
                // "9-11am", "8-9pm", "11-1pm": the start borrows the end's marker unless
                // that puts it at or after the end.
                startHour = hourOfDay(from->hour, to->marker);
                const int end = hourOfDay(to->hour, to->marker) * 60 + to->minute;
                if (startHour * 60 + from->minute >= end) {
                    const QChar opposite = to->marker == QLatin1Char('p') ? QLatin1Char('a') : QLatin1Char('p');
                    startHour = hourOfDay(from->hour, opposite);
                }
            } else {
                startHour = hourOfDay(from->hour, std::nullopt);
            }

            if (to) {
                int endHour = hourOfDay(to->hour, to->marker);
                if (startHour * 60 + from->minute >= endHour * 60 + to->minute) {
                    if (from->marker || startHour < 12)
                        endHour += 12;
                    else
                        startHour -= 12;
                }
                const int start = startHour * 60 + from->minute;
                const int end = endHour * 60 + to->minute;
                if (start < end)
                    rangeMinutes = end - start;
            }

            const QDateTime start = calendar.make(calendar.dateOf(day), QTime(startHour, from->minute));
            if (start.isValid())
                parsed.start = start;
            text.remove(match->start(), match->end() - match->start());
        }
    }

    bool lengthRead = false;
    if (const auto match = hoursPattern().firstMatch(text)) {
        // An unusable hour count stays in the text and gives no length; neither its own
        // minutes ("25h 30m") nor a range may stand in for it.
        lengthRead = true;
        if (const auto length = hoursLength(*match, text)) {
            text.remove(match->start(), match->end() - match->start());
            if (*length != 0)
                parsed.minutes = *length;
        }
    }
    if (!lengthRead) {
        if (const auto match = minutesPattern().firstMatch(text)) {
            if (const auto length = number(match->captured(text, 1))) {
                text.remove(match->start(), match->end() - match->start());
                if (*length != 0)
                    parsed.minutes = *length;
                lengthRead = true;
            }
        }
    }
    // An explicit length wins over the length of a range.
    if (!lengthRead)
        parsed.minutes = rangeMinutes;

    static const Regex whitespaceRun(QStringLiteral("\\s{2,}"));
    parsed.text = trimmed(whitespaceRun.replaceAll(text, QStringLiteral(" ")), isTextEdge);
    return parsed;
}

QString raw(const CheckItem& item, const Calendar& calendar)
{
    QStringList parts;
    if (item.at) {
        const QTime time = calendar.timeOf(*item.at);
        const int hour = time.isValid() ? time.hour() : 0;
        const int minute = time.isValid() ? time.minute() : 0;
        QString clock = QStringLiteral("%1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0'));
        // Without the marker an early-morning hour would read back as the afternoon.
        if (hour >= 1 && hour <= 6)
            clock += QLatin1Char('a');
        parts.append(clock);
    }
    if (!item.text.isEmpty())
        parts.append(item.text);
    if (item.minutes)
        parts.append(duration(*item.minutes).remove(QLatin1Char(' ')));
    return parts.join(QLatin1Char(' '));
}

QString duration(int minutes)
{
    if (minutes >= -59 && minutes <= 59)
        return QString::number(minutes) + QLatin1Char('m');
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + QLatin1Char('h');
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

QString spokenDuration(int minutes)
{
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    const QString hoursPhrase = hours == 1 ? QStringLiteral("1 hour") : QString::number(hours) + QStringLiteral(" hours");
    const QString minutesPhrase =
        rest == 1 ? QStringLiteral("1 minute") : QString::number(rest) + QStringLiteral(" minutes");
    if (hours == 0)
        return minutesPhrase;
    if (rest == 0)
        return hoursPhrase;
    return hoursPhrase + QLatin1Char(' ') + minutesPhrase;
}

QList<CheckItem> sorted(const QList<CheckItem>& rows)
{
    struct Span {
        qsizetype first = 0;
        qsizetype end = 0; // one past the last row
        std::optional<QDateTime> key;
    };

    // Keyed spans first, by key; equal keys and unkeyed spans keep their order.
    const auto byKey = [](const Span& a, const Span& b) {
        if (a.key && b.key)
            return *a.key < *b.key;
        return a.key.has_value() && !b.key.has_value();
    };

    QList<Span> groups;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (groups.isEmpty() || rows[i].indent <= 0)
            groups.append(Span{i, i + 1, std::nullopt});
        else
            groups.last().end = i + 1;
    }
    for (Span& group : groups) {
        group.key = rows[group.first].at;
        for (qsizetype i = group.first + 1; !rows[group.first].at && i < group.end; ++i) {
            if (rows[i].at && (!group.key || *rows[i].at < *group.key))
                group.key = rows[i].at;
        }
    }
    std::stable_sort(groups.begin(), groups.end(), byKey);

    QList<CheckItem> out;
    out.reserve(rows.size());
    for (const Span& group : groups) {
        out.append(rows[group.first]);
        // Subgroups start at rows no deeper than one level under the group's first row.
        const qint64 limit = qint64(rows[group.first].indent) + 1;
        QList<Span> subgroups;
        for (qsizetype i = group.first + 1; i < group.end; ++i) {
            if (subgroups.isEmpty() || rows[i].indent <= limit)
                subgroups.append(Span{i, i + 1, rows[i].at});
            else
                subgroups.last().end = i + 1;
        }
        // Timed subgroups trade places among themselves; untimed ones stay put.
        QList<Span> timed;
        std::copy_if(subgroups.begin(), subgroups.end(), std::back_inserter(timed),
                     [](const Span& s) { return s.key.has_value(); });
        std::stable_sort(timed.begin(), timed.end(), byKey);
        auto nextTimed = timed.cbegin();
        for (const Span& subgroup : subgroups) {
            const Span& placed = subgroup.key ? *nextTimed++ : subgroup;
            for (qsizetype i = placed.first; i < placed.end; ++i)
                out.append(rows[i]);
        }
    }
    return out;
}

std::optional<int> subtaskMinutes(const QList<CheckItem>& rows, int index)
{
    if (index < 0 || index >= rows.size())
        return std::nullopt;
    std::optional<qint64> total;
    for (int j : Checklist::descendants(rows, index)) {
        if (rows[j].minutes)
            total = total.value_or(0) + *rows[j].minutes;
    }
    if (!total)
        return std::nullopt;
    return saturated(*total);
}

} // namespace DayPlan
