/*
 * Wraps ICU regular expressions for QString, with matches given as UTF-16 offsets into the
 * searched text. A search borrows a matcher through a Lease, runs it, and copies the offsets out
 * with readMatch() before the Lease hands the matcher back. The compiled pattern is shared between
 * threads, but a matcher carries the state of one search, so the spare one changes hands
 * atomically. The free functions at the end add a process-wide cache of patterns behind a mutex.
 */
#include "Regex.h"

#include <QHash>
#include <QMutex>

#include <unicode/regex.h>

#include <atomic>
#include <memory>
#include <unordered_map>

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    // One matcher kept for reuse: building one costs more than a short match.
    mutable std::atomic<icu::RegexMatcher*> spare{nullptr};

    explicit Compiled(std::unique_ptr<icu::RegexPattern> compiled)
        : pattern(std::move(compiled))
    {
    }
    ~Compiled() { delete spare.load(); }
};

namespace {

// A read-only alias over the QString's buffer: no copy of the text per match.
icu::UnicodeString alias(const QString& text)
{
    // The QString must stay alive and unchanged while the alias is in use. The first argument
    // makes no claim of a terminating zero, so ICU goes by the length alone.
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// Entry 0 is the whole match. A group that took no part has start -1 and still gets an empty
// entry, so indexes stay equal to group numbers: (a)|(b) on "b" gives {0,1}, none, {0,1}.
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

// A matcher on `text` for the length of one call: the compiled pattern's spare one when
// no other thread holds it, a new one otherwise.
class Regex::Lease {
public:
    // Taking the spare leaves null behind, so a second thread, or a nested search on the same
    // pattern, builds its own matcher. Both ways start at the beginning of the text, which
    // allMatches() relies on.
    Lease(const Compiled& compiled, const QString& text)
        : m_compiled(compiled)
        , m_input(alias(text))
        , m_matcher(compiled.spare.exchange(nullptr))
    {
        UErrorCode status = U_ZERO_ERROR;
        if (m_matcher)
            m_matcher->reset(m_input);
        else
            m_matcher = compiled.pattern->matcher(m_input, status);
        if (U_FAILURE(status)) {
            delete m_matcher;
            m_matcher = nullptr;
        }
    }
    ~Lease()
    {
        if (!m_matcher)
            return;
        // Drop the reference to the caller's text before the matcher waits for reuse.
        // Never destroyed: spare matchers of static patterns point at it until exit.
        static const icu::UnicodeString* const empty = new icu::UnicodeString();
        m_matcher->reset(*empty);
        // The matcher is kept only if the slot is still empty. When two leases overlap, the first
        // to end fills it and the other deletes its own.
        icu::RegexMatcher* expected = nullptr;
        if (!m_compiled.spare.compare_exchange_strong(expected, m_matcher))
            delete m_matcher;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    icu::RegexMatcher* operator->() const { return m_matcher; }
    icu::RegexMatcher& operator*() const { return *m_matcher; }
    explicit operator bool() const { return m_matcher != nullptr; }

private:
    const Compiled& m_compiled;
    // The matcher refers to this object rather than copying it, so it has to live as long as the
    // lease, and the lease must not be copied.
    const icu::UnicodeString m_input;
    icu::RegexMatcher* m_matcher;
};

QString Regex::Match::text(const QString& subject, int group) const
{
    return captured(subject, group).value_or(QString());
}

// A match holds offsets only, so the subject must be the text it was found in. Unlike text(), this
// tells a group that took no part from one that matched nothing.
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
    // A pattern that does not compile leaves m_compiled null. Searches then find nothing and the
    // replace functions return their text unchanged.
    if (U_SUCCESS(status) && compiled)
        m_compiled = std::make_shared<const Compiled>(std::move(compiled));
}

// A start equal to the text's size is allowed, since an empty match can lie there. The offsets
// returned count from the start of the text, not from that position.
std::optional<Regex::Match> Regex::firstMatch(const QString& text, int from) const
{
    if (!m_compiled || from < 0 || from > text.size())
        return std::nullopt;
    const Lease matcher(*m_compiled, text);
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher || !matcher->find(from, status) || U_FAILURE(status))
        return std::nullopt;
    return readMatch(*matcher);
}

// The match must begin exactly at the position but may end before the text does: b+ on "abbc"
// gives [1, 3) at position 1 and none at 0.
std::optional<Regex::Match> Regex::matchAt(const QString& text, int position) const
{
    if (!m_compiled || position < 0 || position > text.size())
        return std::nullopt;
    const Lease matcher(*m_compiled, text);
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher || !matcher->lookingAt(position, status) || U_FAILURE(status))
        return std::nullopt;
    return readMatch(*matcher);
}

QList<Regex::Match> Regex::allMatches(const QString& text) const
{
    QList<Match> matches;
    if (!m_compiled)
        return matches;
    const Lease matcher(*m_compiled, text);
    if (!matcher)
        return matches;
    UErrorCode status = U_ZERO_ERROR;
    // Each find() goes on from the end of the match before it, and ICU steps past an empty match,
    // so the loop ends. An error stops it but keeps the matches already read.
    while (matcher->find(status) && U_SUCCESS(status))
        matches.append(readMatch(*matcher));
    return matches;
}

// The replacement is inserted literally, so "$1" in it is not expanded. With b+ and "-", "abbc" is
// put together from "a", "-" and "c".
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
    // Entries live as long as the cache, which owns them; their addresses never move.
    static std::unordered_map<QString, std::unique_ptr<Regex>> cache;
    // The one-character prefix keeps the two case modes of a pattern apart as separate entries.
    const QString key = (caseInsensitive ? QLatin1Char('i') : QLatin1Char('-')) + pattern;
    QMutexLocker lock(&mutex);
    std::unique_ptr<Regex>& entry = cache[key];
    // Compiling under the lock means a pattern is built once, even when threads ask for it
    // together. A pattern that fails to compile is cached as well and not tried again.
    if (!entry)
        entry = std::make_unique<Regex>(pattern, caseInsensitive);
    return *entry;
}

// None means no match at all; a group that took no part is an empty entry inside the list.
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
        // Matches in which the group took no part are skipped, so the result can be shorter than
        // the number of matches.
        if (match.has(group))
            out.append(match.text(text, group));
    }
    return out;
}
