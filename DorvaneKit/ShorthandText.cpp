/*
 * Renders dates, durations and parsed shorthand as short display texts. summary takes its reminder
 * piece from when and its timer piece from duration, and when ends with the clock text from time.
 * No function keeps state: the current moment, the calendar and the locale arrive as arguments.
 * Words such as Today stay English, while weekday, month and clock texts are formatted for the
 * given locale.
 */
#include "Shorthand.h"

#include "Calendar.h"
#include "DateText.h"

#include <QStringList>

#include <cmath>

namespace {

// The caller's locale with the calendar's zone: the texts follow the locale given,
// not the one the calendar was made with.
Calendar inLocale(const Calendar& calendar, const QLocale& locale)
{
    return Calendar(calendar.timeZone(), locale, calendar.firstWeekday());
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace Shorthand {

QString time(const QDateTime& date, const Calendar& calendar, const QLocale& locale)
{
    // Recent ICU puts a narrow no-break space before AM/PM.
    return DateText::format(date, QStringLiteral("jmm"), inLocale(calendar, locale))
        .replace(QChar(0x202F), QLatin1Char(' '));
}

QString duration(double seconds)
{
    // Callers pass finite differences; anything else must not reach an integer cast.
    constexpr double limit = 1e12;
    // Rounding up keeps a countdown above zero until it is over: 59.2 gives 60, shown as 1:00.
    // NaN, either infinity and negative values all end up as 0:00.
    const double rounded = std::isfinite(seconds) ? std::ceil(std::min(seconds, limit)) : 0.0;
    const qint64 total = rounded > 0 ? qint64(rounded) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 secs = total % 60;
    if (total < 3600)
        return QString::number(minutes) + u':' + twoDigits(secs);
    return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(secs);
}

QString when(const QDateTime& date, const QDateTime& now, const Calendar& calendar, const QLocale& locale)
{
    const QString clock = time(date, calendar, locale);
    const qint64 ahead = now.msecsTo(date);
    if (ahead > 0 && ahead < 3600 * 1000) {
        // Part minutes count up, so 61000 ms gives 120999 / 60000 = 2. This branch comes before
        // the day words: at 23:50 a date at 00:10 reads "in 20m", not "Tomorrow".
        const qint64 minutes = std::max<qint64>(1, (ahead + 59999) / 60000);
        return QStringLiteral("in ") + QString::number(minutes) + QStringLiteral("m · ") + clock;
    }

    // The weekday name stops at six days ahead, since the seventh day would repeat today's name.
    const qint64 days = calendar.dayDifference(now, date);
    QString day;
    if (days == -1)
        day = QStringLiteral("Yesterday");
    else if (days == 0)
        day = QStringLiteral("Today");
    else if (days == 1)
        day = QStringLiteral("Tomorrow");
    else if (days >= 2 && days <= 6)
        day = DateText::format(date, QStringLiteral("EEE"), inLocale(calendar, locale));
    else
        day = DateText::format(date, QStringLiteral("MMMd"), inLocale(calendar, locale));
    return day + u' ' + clock;
}

QString summary(const When& parsed, const QDateTime& now, const Calendar& calendar, const QLocale& locale)
{
    QStringList pieces;
    if (parsed.due)
        pieces.append(QStringLiteral("🔔 ") + when(*parsed.due, now, calendar, locale));
    if (parsed.level && *parsed.level != AlertLevel::banner)
        pieces.append(label(*parsed.level));
    if (parsed.repeatRule)
        pieces.append(parsed.repeatRule->label);
    if (parsed.early && parsed.due)
        pieces.append(QString::number(*parsed.early) + QStringLiteral("m heads-up"));
    // The timer is in minutes and duration takes seconds: 90 becomes 5400 and reads 1:30:00.
    if (parsed.timer)
        pieces.append(QStringLiteral("⏱ ") + duration(double(*parsed.timer) * 60) + QStringLiteral(" timer"));
    return pieces.join(QStringLiteral(" · "));
}

} // namespace Shorthand
