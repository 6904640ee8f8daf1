#include "Shorthand.h"

#include "Calendar.h"
#include "Regex.h"

#include <algorithm>
#include <array>

namespace Shorthand {

Repeat repeatRule(const QString& phrase)
{
    using Unit = Repeat::Unit;
    // The parser hands over its token with whatever white space was typed inside it
    // ("every\u00A0day", "every\nday"); read every kind as a plain space.
    static const Regex whitespace(QStringLiteral(R"(\s)"));
    const QString text = whitespace.replaceAll(phrase.toCaseFolded(), QStringLiteral(" "));

    if (text == u"daily" || text == u"every day")
        return Repeat(Unit::day, 1, std::nullopt, std::nullopt, QStringLiteral("Daily"));
    if (text == u"weekdays" || text == u"every weekday")
        return Repeat(Unit::weekdays, 1, std::nullopt, std::nullopt, QStringLiteral("Weekdays"));
    if (text == u"weekly" || text == u"every week")
        return Repeat(Unit::week, 1, std::nullopt, std::nullopt, QStringLiteral("Weekly"));
    if (text == u"monthly" || text == u"every month")
        return Repeat(Unit::month, 1, std::nullopt, std::nullopt, QStringLiteral("Monthly"));

    static const Regex interval(QStringLiteral(R"(every ([0-9]{1,3})\s?([dw]))"));
    if (const auto match = interval.firstMatch(text)) {
        const int count = match->text(text, 1).toInt();
        if (count >= 1) {
            const bool days = match->text(text, 2) == u"d";
            return Repeat(days ? Unit::day : Unit::week, count, std::nullopt, std::nullopt,
                          QStringLiteral("Every %1 %2").arg(count).arg(days ? QStringLiteral("days") : QStringLiteral("weeks")));
        }
    }

    static const Regex dayOfMonth(QStringLiteral(R"(every ([0-9]{1,2})(?:st|nd|rd|th))"));
    if (const auto match = dayOfMonth.firstMatch(text)) {
        const int day = match->text(text, 1).toInt();
        if (day >= 1 && day <= 31)
            return Repeat(Unit::month, 1, std::nullopt, day, QStringLiteral("Monthly on the ") + ordinal(day));
    }

    static const std::array<QLatin1StringView, 7> names = {
        QLatin1StringView("sun"), QLatin1StringView("mon"), QLatin1StringView("tue"), QLatin1StringView("wed"),
        QLatin1StringView("thu"), QLatin1StringView("fri"), QLatin1StringView("sat"),
    };
    static const std::array<QLatin1StringView, 7> labels = {
        QLatin1StringView("Sun"), QLatin1StringView("Mon"), QLatin1StringView("Tue"), QLatin1StringView("Wed"),
        QLatin1StringView("Thu"), QLatin1StringView("Fri"), QLatin1StringView("Sat"),
    };
    const QStringView named = QStringView(text).mid(std::min<qsizetype>(6, text.size())).left(3);
    const auto found = std::find(names.begin(), names.end(), named);
    const int weekday = found == names.end() ? 1 : int(found - names.begin());
    return Repeat(Unit::week, 1, weekday, std::nullopt, QStringLiteral("Every ") + labels[weekday]);
}

QString ordinal(int number)
{
    const int r = number % 100;
    int ones = 0;
    if (r >= 21)
        ones = (r - 20) % 10;
    else if (r >= 1 && r <= 3)
        ones = r;
    static const std::array<QLatin1StringView, 4> suffixes = {
        QLatin1StringView("th"), QLatin1StringView("st"), QLatin1StringView("nd"), QLatin1StringView("rd"),
    };
    return QString::number(number) + suffixes[ones >= 1 && ones <= 3 ? ones : 0];
}

QDateTime nextOccurrence(const QDateTime& after, const Repeat& rule, const Calendar& calendar)
{
    if (!after.isValid())
        return {};
    switch (rule.unit) {
    case Repeat::Unit::day:
        return calendar.addDays(after, rule.every);
    case Repeat::Unit::week:
        return calendar.addDays(after, qint64(rule.every) * 7);
    case Repeat::Unit::month: {
        // Qt counts months a year at a time, so a stored count in the millions would stall
        // each step; ten thousand years either way is past any date a reminder can hold.
        constexpr int maxMonths = 12 * 10000;
        if (rule.every > maxMonths || rule.every < -maxMonths)
            return {};
        if (!rule.dayOfMonth)
            return calendar.addMonths(after, rule.every);
        // The day is set on the month step as it resolved, so a step that fell into a
        // daylight-saving gap keeps the time it moved to.
        const QDateTime step = calendar.addMonths(after, rule.every);
        if (!step.isValid())
            return {};
        const QDateTime local = calendar.local(step);
        const QDate month = local.date();
        // A rule read from storage is not clamped; keep its day inside the month.
        const int day = std::clamp(*rule.dayOfMonth, 1, month.daysInMonth());
        return calendar.make(QDate(month.year(), month.month(), day), local.time());
    }
    case Repeat::Unit::weekdays:
        for (int ahead = 1; ahead <= 7; ++ahead) {
            const QDateTime candidate = calendar.addDays(after, ahead);
            const int weekday = calendar.weekday(candidate);
            if (weekday != 0 && weekday != 6)
                return candidate;
        }
        return {};
    }
    return {};
}

QDateTime roll(const QDateTime& date, const QDateTime& past, const Repeat& rule, const Calendar& calendar)
{
    QDateTime current = date;
    for (int step = 0; step < 5000; ++step) {
        if (current.isValid() && current > past)
            return current;
        const QDateTime next = nextOccurrence(current, rule, calendar);
        if (!next.isValid() || next <= current) {
            // A rule that does not move forward (only a hand-made one can) must not loop.
            const QDateTime dayLater = calendar.addDays(past, 1);
            return dayLater.isValid() ? dayLater : past;
        }
        current = next;
    }
    return current;
}

} // namespace Shorthand
