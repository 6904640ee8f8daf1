#include "Shorthand.h"

#include "Calendar.h"
#include "Regex.h"

#include <algorithm>
#include <array>

namespace {

enum PassIndex { Level, Timer, Offset, HeadsUp, RepeatPhrase, DayWord, MonthDate, NumericDate, Time12, Time24, NamedTime };

// The token patterns, in the order the passes run. Every one starts with the white space
// before its token and ends with a look at the white space after it.
const std::array<Regex, 11>& passes()
{
    static const std::array<Regex, 11> patterns = {
        Regex(QStringLiteral(R"(\s(!{1,3})(?=\s))")),
        Regex(QStringLiteral(R"(\s~([0-9]{1,4})\s?(m|mins?|h|hrs?)?(?=\s))"), true),
        Regex(QStringLiteral(R"(\s(?:\+|in\s)([0-9]{1,4})\s?(m|mins?|minutes?|h|hrs?|hours?|d|days?)(?=\s))"), true),
        Regex(QStringLiteral(R"(\s-([0-9]{1,4})\s?(m|mins?|h)?(?=\s))"), true),
        Regex(QStringLiteral(R"(\s(daily|weekdays|weekly|monthly|every\s(?:day|weekday|week|month|)"
                             R"([0-9]{1,3}\s?[dw](?:ays?|eeks?)?|[0-9]{1,2}(?:st|nd|rd|th)|)"
                             R"(sunday|monday|tuesday|wednesday|thursday|friday|saturday|)"
                             R"(sun|mon|tues|tue|wed|thurs|thu|fri|sat))(?=\s))"),
              true),
        Regex(QStringLiteral(R"(\s(next\s)?(sunday|monday|tuesday|wednesday|thursday|friday|saturday|)"
                             R"(sun|mon|tues|tue|wed|thurs|thu|fri|sat|today|tonight|tomorrow|tmrw?)(?=\s))"),
              true),
        Regex(QStringLiteral(R"(\s(january|february|march|april|may|june|july|august|september|october|)"
                             R"(november|december|jan|feb|mar|apr|jun|jul|aug|sep|sept|oct|nov|dec))"
                             R"(\.?\s([0-9]{1,2})(?:st|nd|rd|th)?(?=\s))"),
              true),
        Regex(QStringLiteral(R"(\s([0-9]{1,2})/([0-9]{1,2})(?=\s))")),
        Regex(QStringLiteral(R"(\s(?:at\s)?([0-9]{1,2})(?::([0-5][0-9]))?(?:\s?(am|pm)|(a|p))(?=\s))"), true),
        Regex(QStringLiteral(R"(\s(?:at\s)?([01]?[0-9]|2[0-3]):([0-5][0-9])(?=\s))")),
        Regex(QStringLiteral(R"(\s(noon|midnight|eod|morning|evening)(?=\s))"), true),
    };
    return patterns;
}

// Literal characters a pass cannot match without; a quick look spares the regex run
// on the many lines that carry no such token.
constexpr std::array<char16_t, 11> requiredChar = {u'!', u'~', 0, u'-', 0, 0, 0, u'/', 0, u':', 0};

QStringView group(const Regex::Match& match, QStringView text, int index)
{
    if (!match.has(index))
        return {};
    const auto [start, end] = *match.groups[index];
    return text.mid(start, end - start);
}

// Digits only; missing reads as 0 and anything above 99999 as 99999.
int number(QStringView digits)
{
    int value = 0;
    for (QChar ch : digits) {
        value = std::min(value * 10 + ch.digitValue(), 99999);
    }
    return value;
}

// By the unit's first letter: hours, days, otherwise minutes.
int unitMinutes(QStringView unit)
{
    if (unit.isEmpty())
        return 1;
    switch (unit.first().toCaseFolded().unicode()) {
    case u'h':
        return 60;
    case u'd':
        return 1440;
    default:
        return 1;
    }
}

// Case-folded rather than lower-cased: the patterns match case-insensitively by folding,
// so a letter such as U+017F (long s) can stand for "s".
QString folded(QStringView text)
{
    return text.toString().toCaseFolded();
}

// sun 0 ... sat 6 by the first three letters; none for anything else.
std::optional<int> weekdayNamed(QStringView word)
{
    static const std::array<QLatin1StringView, 7> names = {
        QLatin1StringView("sun"), QLatin1StringView("mon"), QLatin1StringView("tue"), QLatin1StringView("wed"),
        QLatin1StringView("thu"), QLatin1StringView("fri"), QLatin1StringView("sat"),
    };
    const QString key = folded(word.left(3));
    for (int i = 0; i < 7; ++i) {
        if (key == names[i])
            return i;
    }
    return std::nullopt;
}

int monthNamed(QStringView word)
{
    static const std::array<QLatin1StringView, 12> names = {
        QLatin1StringView("jan"), QLatin1StringView("feb"), QLatin1StringView("mar"), QLatin1StringView("apr"),
        QLatin1StringView("may"), QLatin1StringView("jun"), QLatin1StringView("jul"), QLatin1StringView("aug"),
        QLatin1StringView("sep"), QLatin1StringView("oct"), QLatin1StringView("nov"), QLatin1StringView("dec"),
    };
    const QString key = folded(word.left(3));
    for (int i = 0; i < 12; ++i) {
        if (key == names[i])
            return i + 1;
    }
    return 1;
}

// A date is recorded only when its day exists in that month of now's year: "feb 30"
// must not fall back to today and ring at once.
std::optional<QDate> dateInYear(int year, int month, int day)
{
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString restOf(const QString& work)
{
    static const Regex spaceBeforeSeparator(QStringLiteral(R"(\s+([,;]))"));
    static const Regex whitespace(QStringLiteral(R"(\s+)"));

    QString text;
    const QList<Regex::Match> matches = spaceBeforeSeparator.allMatches(work);
    if (matches.isEmpty()) {
        text = work;
    } else {
        text.reserve(work.size());
        int last = 0;
        for (const Regex::Match& match : matches) {
            text += QStringView(work).mid(last, match.start() - last);
            text += group(match, work, 1);
            last = match.end();
        }
        text += QStringView(work).mid(last);
    }
    text = whitespace.replaceAll(text, QStringLiteral(" "));

    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

struct Tokens {
    std::optional<AlertLevel> level;
    std::optional<int> offset;
    std::optional<QString> dayWord;
    bool next = false;
    std::optional<QDate> date;
    std::optional<QTime> time;
};

} // namespace

namespace Shorthand {

When parseWhen(const QString& text, const QDateTime& now, const Calendar& calendar)
{
    When result;
    Tokens tokens;
    const int year = calendar.dateOf(now).year();

    QString work;
    work.reserve(text.size() + 8);
    work += u' ';
    for (QChar ch : text) {
        if (ch == u',' || ch == u';') {
            work += u' ';
            work += ch;
            work += u' ';
        } else {
            work += ch;
        }
    }
    work += u' ';

    const auto& patterns = passes();
    for (int index = 0; index < int(patterns.size()); ++index) {
        if (requiredChar[index] && !work.contains(QChar(requiredChar[index])))
            continue;
        const auto match = patterns[index].firstMatch(work);
        if (!match)
            continue;
        const QStringView view(work);
        const auto g = [&](int n) { return group(*match, view, n); };
        switch (index) {
        case Level:
            tokens.level = alertLevelFromRaw(int(g(1).size()));
            break;
        case Timer:
            if (const int minutes = number(g(1)) * unitMinutes(g(2)); minutes >= 1)
                result.timer = minutes;
            break;
        case Offset:
            tokens.offset = number(g(1)) * unitMinutes(g(2));
            break;
        case HeadsUp:
            if (const int minutes = number(g(1)) * unitMinutes(g(2)); minutes >= 1)
                result.early = minutes;
            break;
        case RepeatPhrase:
            result.repeatRule = repeatRule(g(1).toString());
            break;
        case DayWord:
            tokens.dayWord = folded(g(2));
            tokens.next = match->has(1);
            break;
        case MonthDate:
            if (const int day = number(g(2)); day >= 1 && day <= 31) {
                if (const auto date = dateInYear(year, monthNamed(g(1)), day))
                    tokens.date = date;
            }
            break;
        case NumericDate:
            if (const int month = number(g(1)), day = number(g(2));
                month >= 1 && month <= 12 && day >= 1 && day <= 31) {
                if (const auto date = dateInYear(year, month, day))
                    tokens.date = date;
            }
            break;
        case Time12: {
            const QStringView marker = match->has(3) ? g(3) : g(4);
            const bool afternoon = !marker.isEmpty() && marker.first().toCaseFolded() == u'p';
            tokens.time = QTime(number(g(1)) % 12 + (afternoon ? 12 : 0), number(g(2)));
            break;
        }
        case Time24:
            tokens.time = QTime(number(g(1)), number(g(2)));
            break;
        case NamedTime: {
            const QString word = folded(g(1));
            if (word == u"noon")
                tokens.time = QTime(12, 0);
            else if (word == u"midnight")
                tokens.time = QTime(23, 59);
            else if (word == u"eod")
                tokens.time = QTime(17, 0);
            else if (word == u"morning")
                tokens.time = QTime(9, 0);
            else if (word == u"evening")
                tokens.time = QTime(18, 0);
            break;
        }
        }
        work.replace(match->start(), match->end() - match->start(), QStringLiteral(" "));
    }

    result.rest = restOf(work);

    const auto finish = [&] {
        result.level = tokens.level;
        if (result.due && !result.level)
            result.level = AlertLevel::banner;
        return result;
    };

    if (tokens.offset) {
        result.due = now.addSecs(qint64(*tokens.offset) * 60);
        return finish();
    }
    const std::optional<Repeat>& rule = result.repeatRule;
    if (!tokens.dayWord && !tokens.date && !tokens.time && !rule)
        return finish();

    const QTime timeOfDay = tokens.time.value_or(tokens.dayWord == u"tonight" ? QTime(20, 0) : QTime(9, 0));
    const QDateTime startOfToday = calendar.startOfDay(now);
    bool weekdayBased = false;
    const auto weekdayBase = [&](int target) {
        weekdayBased = true;
        const int ahead = (target - calendar.weekday(now) + 7) % 7 + (tokens.next ? 7 : 0);
        return calendar.addDays(now, ahead);
    };

    QDateTime base = now;
    if (tokens.date) {
        base = calendar.make(*tokens.date, calendar.timeOf(now));
        if (!base.isValid())
            base = now;
        if (base < startOfToday) {
            const QDateTime nextYear = calendar.addYears(base, 1);
            if (nextYear.isValid())
                base = nextYear;
        }
    } else if (!tokens.dayWord || tokens.dayWord == u"today" || tokens.dayWord == u"tonight") {
        if (rule && rule->weekday) {
            base = weekdayBase(*rule->weekday);
        } else if (rule && rule->dayOfMonth) {
            const int wanted = *rule->dayOfMonth;
            const auto onDay = [wanted](QDate month) {
                return QDate(month.year(), month.month(), std::clamp(wanted, 1, month.daysInMonth()));
            };
            const QDate today = calendar.dateOf(now);
            base = calendar.make(onDay(today), calendar.timeOf(now));
            if (base < startOfToday)
                base = calendar.make(onDay(today.addMonths(1)), calendar.timeOf(now));
        }
    } else if (tokens.dayWord->startsWith(u"tomorrow") || tokens.dayWord->startsWith(u"tmr")) {
        base = calendar.addDays(now, 1);
    } else if (const auto target = weekdayNamed(*tokens.dayWord)) {
        base = weekdayBase(*target);
    }

    QDateTime due = calendar.make(calendar.dateOf(base), timeOfDay);
    if (!due.isValid())
        due = base;

    if (due <= now) {
        if (rule && (tokens.date || rule->dayOfMonth))
            due = roll(due, now, *rule, calendar);
        else if (weekdayBased)
            due = calendar.addDays(due, 7);
        else if (!tokens.dayWord && !tokens.date)
            due = calendar.addDays(due, 1);
    }

    if (rule && rule->unit == Repeat::Unit::weekdays) {
        while (due.isValid() && (calendar.weekday(due) == 0 || calendar.weekday(due) == 6))
            due = calendar.addDays(due, 1);
    }

    result.due = due;
    return finish();
}

} // namespace Shorthand
