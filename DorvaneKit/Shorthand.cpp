/*
 * Turns a typed line into a When by cutting time tokens out of a working copy, one pass per
 * pattern, and then composing a due date from them. Each pass takes at most its first match and
 * puts a space in its place, so later passes cannot read the same text again, and the order of the
 * passes decides who gets an ambiguous word. The tokens are gathered first and combined after the
 * last pass, because the due date depends on which of them occur together. Whatever text remains
 * is tidied and returned as the rest.
 */
#include "Shorthand.h"

#include "Calendar.h"
#include "Regex.h"

#include <algorithm>
#include <array>

namespace {

// The values index passes(), requiredChar and needsDigit, so a new pass needs an entry at the same
// place in each, and a case in both switches. Order matters: RepeatPhrase precedes DayWord, which
// would otherwise take "fri" out of "every fri", and Time12 precedes Time24, which would otherwise
// take "9:30" out of "9:30 pm" and leave the "pm" behind.
enum PassIndex { Level, Timer, Offset, HeadsUp, RepeatPhrase, DayWord, MonthDate, NumericDate, Time12, Time24, NamedTime };

// The token patterns, in the order the passes run. Every one starts with the white space
// before its token and ends with a look at the white space after it.
const std::array<Regex, 11>& passes()
{
    // Compiled on the first call and kept. The switch in parseWhen reads capture groups by number,
    // so another capturing group in a pattern would shift the ones after it; the (?:...) groups do
    // not count.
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

// Finding a token is the costly part of a parse: ICU tries every position of the line,
// and a case-insensitive word list is slow to try. Every pattern starts with one white
// space followed by its token, a run of characters without white space, so the search
// below tries only where a token starts, and only tokens that could be one of the pass's
// words. The checks are necessary conditions; where the pattern is tried, ICU decides.

// ICU's \s is a subset of this (controls and separators), so no match is missed.
bool maybeSpace(QChar ch)
{
    const char16_t code = ch.unicode();
    if (code < 0x80)
        return code <= 0x20 || code == 0x7F;
    return ch.isSpace() || ch.category() == QChar::Other_Control;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
}

// A token with other than ASCII letters may match by ICU's case folding; it is always tried.
bool startsWithAny(QStringView token, QLatin1StringView firsts)
{
    // The token must not be empty. findToken guarantees this by requiring a character other than
    // white space after the space.
    const char16_t first = token.first().unicode();
    return first >= 0x80 || firsts.contains(QLatin1Char(char(first)));
}

// Compared in ASCII lower case: the longest word has nine letters.
template <size_t N>
bool isOneOf(QStringView token, const std::array<QLatin1StringView, N>& words)
{
    // True here means only that the pattern is worth trying, not that the word is in the list.
    if (!isAscii(token))
        return true;
    // This also keeps the copy inside the nine-byte buffer, so a longer word in a list needs both
    // numbers raised.
    if (token.size() > 9)
        return false;
    char lower[9];
    for (qsizetype i = 0; i < token.size(); ++i) {
        const char ch = char(token[i].unicode());
        lower[i] = ch >= 'A' && ch <= 'Z' ? char(ch + ('a' - 'A')) : ch;
    }
    const QLatin1StringView key(lower, token.size());
    return std::find(words.begin(), words.end(), key) != words.end();
}

constexpr QLatin1StringView digits("0123456789");

// Only the first token of a phrase is seen, so phrases are listed by their opening word: "every"
// for "every 2 weeks", "in" for "in 5m", "next" for "next fri". A word added to a pattern must be
// added here as well, or the pattern is not tried where that word stands.
bool mayStartPass(int pass, QStringView token)
{
    static constexpr std::array repeatWords = {
        QLatin1StringView("daily"), QLatin1StringView("weekdays"), QLatin1StringView("weekly"),
        QLatin1StringView("monthly"), QLatin1StringView("every"),
    };
    static constexpr std::array dayWords = {
        QLatin1StringView("next"),     QLatin1StringView("sunday"),   QLatin1StringView("monday"),
        QLatin1StringView("tuesday"),  QLatin1StringView("wednesday"), QLatin1StringView("thursday"),
        QLatin1StringView("friday"),   QLatin1StringView("saturday"), QLatin1StringView("sun"),
        QLatin1StringView("mon"),      QLatin1StringView("tues"),     QLatin1StringView("tue"),
        QLatin1StringView("wed"),      QLatin1StringView("thurs"),    QLatin1StringView("thu"),
        QLatin1StringView("fri"),      QLatin1StringView("sat"),      QLatin1StringView("today"),
        QLatin1StringView("tonight"),  QLatin1StringView("tomorrow"), QLatin1StringView("tmr"),
        QLatin1StringView("tmrw"),
    };
    static constexpr std::array monthWords = {
        QLatin1StringView("january"), QLatin1StringView("february"), QLatin1StringView("march"),
        QLatin1StringView("april"),   QLatin1StringView("may"),      QLatin1StringView("june"),
        QLatin1StringView("july"),    QLatin1StringView("august"),   QLatin1StringView("september"),
        QLatin1StringView("october"), QLatin1StringView("november"), QLatin1StringView("december"),
        QLatin1StringView("jan"),     QLatin1StringView("feb"),      QLatin1StringView("mar"),
        QLatin1StringView("apr"),     QLatin1StringView("jun"),      QLatin1StringView("jul"),
        QLatin1StringView("aug"),     QLatin1StringView("sep"),      QLatin1StringView("sept"),
        QLatin1StringView("oct"),     QLatin1StringView("nov"),      QLatin1StringView("dec"),
    };
    static constexpr std::array namedTimes = {
        QLatin1StringView("noon"), QLatin1StringView("midnight"), QLatin1StringView("eod"),
        QLatin1StringView("morning"), QLatin1StringView("evening"),
    };
    static constexpr std::array at = {QLatin1StringView("at")};
    static constexpr std::array in = {QLatin1StringView("in")};

    switch (pass) {
    case Level:
        return startsWithAny(token, QLatin1StringView("!"));
    case Timer:
        return startsWithAny(token, QLatin1StringView("~"));
    case Offset:
        return startsWithAny(token, QLatin1StringView("+")) || isOneOf(token, in);
    case HeadsUp:
        return startsWithAny(token, QLatin1StringView("-"));
    case RepeatPhrase:
        return isOneOf(token, repeatWords);
    case DayWord:
        return isOneOf(token, dayWords);
    case MonthDate:
        // The month pattern allows one full stop after the name, so "mar." is compared as "mar".
        return isOneOf(token, monthWords) || (token.endsWith(u'.') && isOneOf(token.chopped(1), monthWords));
    case NumericDate:
        return startsWithAny(token, digits);
    case Time12:
    case Time24:
        return startsWithAny(token, digits) || isOneOf(token, at);
    case NamedTime:
        return isOneOf(token, namedTimes);
    }
    // A pass without a case above is tried at each token, which costs time but loses no match.
    return true;
}

// The pass's first match, as Regex::firstMatch would find it.
std::optional<Regex::Match> findToken(int pass, const Regex& regex, const QString& work)
{
    const qsizetype size = work.size();
    for (qsizetype at = 0; at + 1 < size; ++at) {
        // In a run of white space only the last character qualifies, since the patterns take
        // exactly one before the token.
        if (!maybeSpace(work[at]) || maybeSpace(work[at + 1]))
            continue;
        qsizetype end = at + 1;
        while (end < size && !maybeSpace(work[end]))
            ++end;
        if (mayStartPass(pass, QStringView(work).mid(at + 1, end - at - 1))) {
            if (auto match = regex.matchAt(work, int(at)))
                return match;
        }
        // Leaves `at` on the token's last character; the loop's increment then reaches the white
        // space after it, which may lead the next token.
        at = end - 1;
    }
    return std::nullopt;
}

// Passes whose tokens hold an ASCII digit or a given sign are skipped outright without one.
constexpr std::array<char16_t, 11> requiredChar = {u'!', u'~', 0, u'-', 0, 0, 0, u'/', 0, u':', 0};
// Offset has no required sign, because "in 5m" holds no plus, but it does need a digit. Testing
// for ASCII digits is enough, as the patterns spell them [0-9].
constexpr std::array<bool, 11> needsDigit = {false, true, true, true, false, false, true, true, true, true, false};

// The result is a view into `text`, usable only while that string lives unchanged. A group that
// took no part gives an empty view, which number() reads as 0 and unitMinutes() as minutes.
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
        // Capping at each step keeps the product below a million, so a long run of digits cannot
        // overflow: "123456" reaches 12345, then 123456, and is cut to 99999.
        value = std::min(value * 10 + ch.digitValue(), 99999);
    }
    return value;
}

// By the unit's first letter: hours, days, otherwise minutes.
int unitMinutes(QStringView unit)
{
    if (unit.isEmpty())
        return 1;
    // Folded because the patterns accept either case: "2H" must count as hours. Only the Offset
    // pattern admits a day unit.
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
    // Three letters tell the days apart and cover the short forms: "thurs" and "thursday" both
    // become "thu", giving 4.
    const QString key = folded(word.left(3));
    for (int i = 0; i < 7; ++i) {
        if (key == names[i])
            return i;
    }
    return std::nullopt;
}

// Returns 1 to 12 by the first three letters, so "sept" and "september" both give 9. Unlike
// weekdayNamed it has no empty result: an unknown word gives 1.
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

// ICU's \s for each ASCII character, asked of ICU once, so that an ASCII line can be
// scanned by hand with the same meaning.
const std::array<bool, 128>& asciiSpaces()
{
    static const std::array<bool, 128> table = [] {
        const Regex space(QStringLiteral(R"(\s)"));
        std::array<bool, 128> spaces{};
        for (char16_t code = 0; code < 128; ++code)
            spaces[code] = space.matchAt(QString(QChar(code)), 0).has_value();
        return spaces;
    }();
    return table;
}

// The [start, end) runs of white space in the text, in order.
QList<std::pair<qsizetype, qsizetype>> whitespaceRuns(const QString& text)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    if (isAscii(text)) {
        const auto& spaces = asciiSpaces();
        for (qsizetype at = 0; at < text.size();) {
            // The code unit can index the 128-entry table only because the whole text was found to
            // be ASCII.
            if (!spaces[text[at].unicode()]) {
                ++at;
                continue;
            }
            const qsizetype start = at;
            while (at < text.size() && spaces[text[at].unicode()])
                ++at;
            runs.append({start, at});
        }
        return runs;
    }
    static const Regex whitespace(QStringLiteral(R"(\s+)"));
    for (const Regex::Match& run : whitespace.allMatches(text))
        runs.append({run.start(), run.end()});
    return runs;
}

// White space before a separator goes, every other run of it becomes one space, and
// the ends are trimmed: "\s+([,;])" then "\s+" in one pass, as neither step can join
// runs the other sees.
QString restOf(const QString& work)
{
    QString text;
    text.reserve(work.size());
    qsizetype last = 0;
    for (const auto& [start, end] : whitespaceRuns(work)) {
        text += QStringView(work).mid(last, start - last);
        // At the end of the text this is a null character, so a trailing run becomes a space that
        // the trim below removes. For " a , b " the run before the comma is dropped and the one
        // after it kept, giving "a, b".
        const QChar next = end < work.size() ? work.at(end) : QChar();
        if (next != u',' && next != u';')
            text += u' ';
        last = end;
    }
    text += QStringView(work).mid(last);

    // Looking for plain spaces is enough, as each white-space run has already become one or
    // vanished.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// What the passes found, held until the last one has run. Several passes may write the same field,
// and the later one wins: a valid "3/20" replaces a month-name date, and a named time replaces a
// clock time.
struct Tokens {
    std::optional<AlertLevel> level;
    // In minutes from now.
    std::optional<int> offset;
    // Case-folded, so it can be compared with lower-case words.
    std::optional<QString> dayWord;
    // Set when "next" stood before the day word; it counts only where a weekday is resolved,
    // adding a week.
    bool next = false;
    std::optional<QDate> date;
    std::optional<QTime> time;
};

} // namespace

namespace Shorthand {

// After the passes, the day is chosen first, then the time of day is put on it, and only then is a
// moment already past moved forward. A line without an offset, day, date, time or repeat gets no
// due date, though its level, timer and heads-up are still returned.
When parseWhen(const QString& text, const QDateTime& now, const Calendar& calendar)
{
    When result;
    Tokens tokens;
    const QDate today = calendar.dateOf(now);

    // The patterns demand white space on both sides of a token, so the copy gets a space at each
    // end and around each comma and semicolon. Without that, the first and last words and the
    // "9am" in "9am, call" would not match.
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

    // Taken once, as the passes only remove text. A digit that is gone by a later pass costs a
    // needless search, not a wrong result.
    const bool hasDigit = std::any_of(work.cbegin(), work.cend(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    const auto& patterns = passes();
    for (int index = 0; index < int(patterns.size()); ++index) {
        if ((requiredChar[index] && !work.contains(QChar(requiredChar[index]))) || (needsDigit[index] && !hasDigit))
            continue;
        const auto match = findToken(index, patterns[index], work);
        if (!match)
            continue;
        // The groups read through `g` point into `work`, so they must be used before the
        // replacement at the end of the loop body.
        const QStringView view(work);
        const auto g = [&](int n) { return group(*match, view, n); };
        switch (index) {
        case Level:
            // The number of exclamation marks, one to three, is the raw level.
            tokens.level = alertLevelFromRaw(int(g(1).size()));
            break;
        case Timer:
            // Zero is not recorded, so "~0" sets no timer.
            if (const int minutes = number(g(1)) * unitMinutes(g(2)); minutes >= 1)
                result.timer = minutes;
            break;
        case Offset:
            // Zero is accepted here, unlike for the timer: "+0m" is due now. "+2h" gives 2 * 60 =
            // 120.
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
                // A day missing from this year's month leaves any date found so far in place.
                if (const auto date = dateInYear(today.year(), monthNamed(g(1)), day))
                    tokens.date = date;
            }
            break;
        case NumericDate:
            // The month comes first: "3/20" is 20 March, and "20/3" records nothing.
            if (const int month = number(g(1)), day = number(g(2));
                month >= 1 && month <= 12 && day >= 1 && day <= 31) {
                if (const auto date = dateInYear(today.year(), month, day))
                    tokens.date = date;
            }
            break;
        case Time12: {
            // Group 3 holds "am" or "pm" and group 4 the single letter; at most one of them takes
            // part.
            const QStringView marker = match->has(3) ? g(3) : g(4);
            const bool afternoon = !marker.isEmpty() && marker.first().toCaseFolded() == u'p';
            // The remainder makes 12 the zero of its half day: "12am" is 0:00, "12pm" is 0 + 12 =
            // 12:00 and "9pm" is 21:00. Missing minutes read as 0.
            tokens.time = QTime(number(g(1)) % 12 + (afternoon ? 12 : 0), number(g(2)));
            break;
        }
        case Time24:
            // The pattern admits only hours up to 23 and minutes up to 59, so the time is valid.
            tokens.time = QTime(number(g(1)), number(g(2)));
            break;
        // Midnight is set to 23:59 so that it stays at the end of the named day; 0:00 would be
        // that day's start.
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
        // Runs for each match, even one whose value was rejected above, so the token leaves the
        // text either way. The space keeps the neighbouring words apart and can serve as the lead
        // of a later token; restOf merges the surplus.
        work.replace(match->start(), match->end() - match->start(), QStringLiteral(" "));
    }

    result.rest = restOf(work);

    // Each return goes through here, so a due date without a typed level gets a banner, while a
    // typed level is kept even when nothing is due.
    const auto finish = [&] {
        result.level = tokens.level;
        if (result.due && !result.level)
            result.level = AlertLevel::banner;
        return result;
    };

    // An offset outranks any day, date or time on the line, and a repeat rule stays in the result
    // without moving the due date. Seconds are added as elapsed time, so "+2h" is two real hours
    // even across a clock change.
    if (tokens.offset) {
        result.due = now.addSecs(qint64(*tokens.offset) * 60);
        return finish();
    }
    const std::optional<Repeat>& rule = result.repeatRule;
    if (!tokens.dayWord && !tokens.date && !tokens.time && !rule)
        return finish();

    // A typed time wins over both defaults: "tonight 9pm" is 21:00, plain "tonight" 20:00. Without
    // a day word the comparison is false and 9:00 applies.
    const QTime timeOfDay = tokens.time.value_or(tokens.dayWord == u"tonight" ? QTime(20, 0) : QTime(9, 0));
    // Composing dates is the costly part of the calendar; only some bases need this one.
    std::optional<QDateTime> startOfTodayCache;
    const auto startOfToday = [&] {
        if (!startOfTodayCache)
            startOfTodayCache = calendar.startOfDay(now);
        return *startOfTodayCache;
    };
    bool weekdayBased = false;
    const auto weekdayBase = [&](int target) {
        weekdayBased = true;
        // Adding 7 keeps the remainder from going negative: from Wednesday (3) to Monday (1) is (1
        // - 3 + 7) % 7 = 5 days, or 12 with "next". The same weekday gives 0, meaning today, and
        // the check for a past time below may then add a week.
        const int ahead = (target - calendar.weekday(now) + 7) % 7 + (tokens.next ? 7 : 0);
        return calendar.addDays(now, ahead);
    };

    // Only the day of `base` normally matters, since the time is set afterwards. A typed date
    // comes first, then a day word; the rule's own weekday or day of month is consulted only when
    // there is neither, or the word is today or tonight.
    QDateTime base = now;
    if (tokens.date) {
        base = calendar.make(*tokens.date, calendar.timeOf(now));
        if (!base.isValid())
            base = now;
        // Compared with the start of today and not with now, so today's date stays in this year:
        // on 20 March, "3/19" moves to next year and "3/20" does not.
        if (base < startOfToday()) {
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
                // A day the month lacks becomes its last day: 31 gives 30 in April.
                return QDate(month.year(), month.month(), std::clamp(wanted, 1, month.daysInMonth()));
            };
            base = calendar.make(onDay(today), calendar.timeOf(now));
            // On 20 March a rule for day 3 has passed, so 3 April is taken. Only the year and
            // month of the shifted date are used, so a day shortened by addMonths does no harm.
            if (base < startOfToday())
                base = calendar.make(onDay(today.addMonths(1)), calendar.timeOf(now));
        }
    } else if (tokens.dayWord->startsWith(u"tomorrow") || tokens.dayWord->startsWith(u"tmr")) {
        base = calendar.addDays(now, 1);
    } else if (const auto target = weekdayNamed(*tokens.dayWord)) {
        base = weekdayBase(*target);
    }

    QDateTime due = calendar.make(calendar.dateOf(base), timeOfDay);
    // When the day and time cannot be composed, the base with its own time stands in.
    if (!due.isValid())
        due = base;

    // The step depends on what chose the day. At 10:00 on a Wednesday, "wed 9am" moves a week and
    // a bare "9am" moves to tomorrow, while "today 9am" stays in the past because the day was
    // named outright. With a rule, a typed date or a day of month advances by the rule's own step.
    if (due <= now) {
        if (rule && (tokens.date || rule->dayOfMonth))
            due = roll(due, now, *rule, calendar);
        else if (weekdayBased)
            due = calendar.addDays(due, 7);
        else if (!tokens.dayWord && !tokens.date)
            due = calendar.addDays(due, 1);
    }

    // Comes after the step above because that step can land on a weekend: on Friday at 10:00, a
    // weekdays rule at 9:00 first moves to Saturday and then on to Monday. The validity test ends
    // the loop if a date can no longer be composed.
    if (rule && rule->unit == Repeat::Unit::weekdays) {
        while (due.isValid() && (calendar.weekday(due) == 0 || calendar.weekday(due) == 6))
            due = calendar.addDays(due, 1);
    }

    result.due = due;
    return finish();
}

} // namespace Shorthand
