#include "Regex.h"

#include <QHash>
#include <QMutex>

#include <unicode/regex.h>

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// A read-only alias over the QString's buffer: no copy of the text per match.
icu::UnicodeString alias(const QString& text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

Regex::Match readMatch(const icu::RegexMatcher& matcher)
{
    Regex::Match match;
    const int count = matcher.groupCount();
    match.groups.reserve(count + 1);
    for (int group = 0; group <= count; ++group) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = matcher.start(group, status);
        const int32_t end = matcher.end(group, status);
        if (U_FAILURE(status) || start < 0)
            match.groups.append(std::nullopt);
        else
            match.groups.append(std::pair{int(start), int(end)});
    }
    return match;
}

} // namespace

QString Regex::Match::text(const QString& subject, int group) const
{
    return captured(subject, group).value_or(QString());
}

std::optional<QString> Regex::Match::captured(const QString& subject, int group) const
{
    if (!has(group))
        return std::nullopt;
    const auto [start, end] = *groups[group];
    return subject.mid(start, end - start);
}

Regex::Regex(const QString& pattern, bool caseInsensitive)
{
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_SUCCESS(status) && compiled)
        m_compiled = std::make_shared<const Compiled>(Compiled{std::move(compiled)});
}

std::optional<Regex::Match> Regex::firstMatch(const QString& text, int from) const
{
    if (!m_compiled || from < 0 || from > text.size())
        return std::nullopt;
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher->find(from, status) || U_FAILURE(status))
        return std::nullopt;
    return readMatch(*matcher);
}

QList<Regex::Match> Regex::allMatches(const QString& text) const
{
    QList<Match> matches;
    if (!m_compiled)
        return matches;
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status))
        return matches;
    while (matcher->find(status) && U_SUCCESS(status))
        matches.append(readMatch(*matcher));
    return matches;
}

QString Regex::replaceAll(const QString& text, const QString& replacement) const
{
    const QList<Match> matches = allMatches(text);
    if (matches.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    int last = 0;
    for (const Match& match : matches) {
        out += QStringView(text).mid(last, match.start() - last);
        out += replacement;
        last = match.end();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString Regex::replaceFirst(const QString& text, const QString& replacement) const
{
    const auto match = firstMatch(text);
    if (!match)
        return text;
    return text.left(match->start()) + replacement + text.mid(match->end());
}

const Regex& cachedRegex(const QString& pattern, bool caseInsensitive)
{
    static QMutex mutex;
    static QHash<QString, Regex*> cache; // entries live for the process
    const QString key = (caseInsensitive ? QLatin1Char('i') : QLatin1Char('-')) + pattern;
    QMutexLocker lock(&mutex);
    Regex*& entry = cache[key];
    if (!entry)
        entry = new Regex(pattern, caseInsensitive);
    return *entry;
}

std::optional<RegexGroups> regexGroups(const QString& pattern, const QString& text, bool caseInsensitive)
{
    const auto match = cachedRegex(pattern, caseInsensitive).firstMatch(text);
    if (!match)
        return std::nullopt;
    RegexGroups groups;
    groups.reserve(match->groups.size());
    for (int group = 0; group < match->groups.size(); ++group)
        groups.append(match->captured(text, group));
    return groups;
}

QStringList regexMatches(const QString& pattern, const QString& text, int group)
{
    QStringList out;
    for (const Regex::Match& match : cachedRegex(pattern).allMatches(text)) {
        if (match.has(group))
            out.append(match.text(text, group));
    }
    return out;
}
