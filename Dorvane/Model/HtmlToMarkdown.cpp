#include "Model/HtmlToMarkdown.h"

#include <QLatin1StringView>

#include <array>
#include <initializer_list>

// The steps, as regular expressions, each applied to the whole text in this order:
//   (?is)<(script|style|head)[^>]*>.*?</\1>   -> nothing
//   (?i)<h1[^>]*>  -> "\n# "     (?i)<h2[^>]*>  -> "\n## "
//   (?i)<h3[^>]*>  -> "\n### "   (?i)<li[^>]*>  -> "\n- "
//   (?i)<(br|/p|/div|/h[1-6]|/li|tr)[^>]*>  -> "\n"
//   <[^>]+>  -> nothing
//   seven entities, \n{3,} -> "\n\n", trim.
// A backtracking engine retries every unclosed "<" to the end of the text; here every
// search only moves forward, and a search that found nothing is never repeated.

namespace {

constexpr qsizetype none = -1;

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether `word` (lower-case ASCII) starts at `at`, ignoring ASCII case.
bool hasPrefixAt(const QString& text, qsizetype at, QLatin1StringView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiLower(text[at + i].unicode()) != char16_t(word[i].unicode()))
            return false;
    }
    return true;
}

// Where a character next occurs at or after a position, for positions that never go back.
// Each stretch of text is searched at most once, and after a miss there is nothing more.
class ForwardFinder {
public:
    ForwardFinder(const QString& text, char16_t character)
        : m_text(text)
        , m_character(character)
    {
    }

    qsizetype from(qsizetype position)
    {
        if (m_exhausted)
            return none;
        if (m_found != none && m_found >= position)
            return m_found;
        m_found = m_text.indexOf(QChar(m_character), position);
        m_exhausted = m_found == none;
        return m_found;
    }

private:
    const QString& m_text;
    char16_t m_character;
    qsizetype m_found = none;
    bool m_exhausted = false;
};

// The same for a closing tag, its name compared on ASCII case only like the opening tags.
class TagCloseFinder {
public:
    TagCloseFinder(const QString& text, QLatin1StringView close)
        : m_text(text)
        , m_close(close)
    {
    }

    qsizetype from(qsizetype position)
    {
        if (m_exhausted)
            return none;
        if (m_found != none && m_found >= position)
            return m_found;
        for (qsizetype at = m_text.indexOf(u'<', position); at != none; at = m_text.indexOf(u'<', at + 1)) {
            if (hasPrefixAt(m_text, at, m_close)) {
                m_found = at;
                return at;
            }
        }
        m_exhausted = true;
        return m_found = none;
    }

private:
    const QString& m_text;
    QLatin1StringView m_close;
    qsizetype m_found = none;
    bool m_exhausted = false;
};

QString dropHiddenElements(const QString& in)
{
    static constexpr std::array<QLatin1StringView, 3> names{
        QLatin1StringView("script"), QLatin1StringView("style"), QLatin1StringView("head")};
    static constexpr std::array<QLatin1StringView, 3> closings{
        QLatin1StringView("</script>"), QLatin1StringView("</style>"), QLatin1StringView("</head>")};

    ForwardFinder gt(in, u'>');
    std::array<TagCloseFinder, 3> close{
        TagCloseFinder(in, closings[0]), TagCloseFinder(in, closings[1]), TagCloseFinder(in, closings[2])};

    QString out;
    qsizetype copied = 0;
    for (qsizetype at = in.indexOf(u'<'); at != none; at = in.indexOf(u'<', at)) {
        if (gt.from(at) == none)
            break; // every match needs a ">" after its "<"
        qsizetype resume = at + 1;
        for (size_t k = 0; k < names.size(); ++k) {
            if (!hasPrefixAt(in, at + 1, names[k]))
                continue;
            const qsizetype openEnd = gt.from(at + 1 + names[k].size());
            if (openEnd == none)
                break;
            const qsizetype closeAt = close[k].from(openEnd + 1);
            if (closeAt != none) {
                if (copied == 0)
                    out.reserve(in.size());
                out += QStringView(in).mid(copied, at - copied);
                copied = resume = closeAt + closings[k].size();
            }
            break; // the names share no prefix, so at most one applies here
        }
        at = resume;
        if (at >= in.size())
            break;
    }
    if (copied == 0)
        return in;
    out += QStringView(in).mid(copied);
    return out;
}

// Every "<" followed by one of `prefixes` (ASCII case ignored), up to the next ">", becomes `replacement`.
QString replaceTags(const QString& in, std::initializer_list<QLatin1StringView> prefixes, QStringView replacement)
{
    ForwardFinder gt(in, u'>');
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = in.indexOf(u'<'); at != none; at = in.indexOf(u'<', at)) {
        if (gt.from(at) == none)
            break;
        qsizetype resume = at + 1;
        for (QLatin1StringView prefix : prefixes) {
            if (!hasPrefixAt(in, at + 1, prefix))
                continue;
            // No prefix holds ">", so the tag ends at the first ">" after its "<" whichever matched.
            const qsizetype end = gt.from(at + 1 + prefix.size());
            if (end != none) {
                if (copied == 0)
                    out.reserve(in.size() + replacement.size());
                out += QStringView(in).mid(copied, at - copied);
                out += replacement;
                copied = resume = end + 1;
            }
            break;
        }
        at = resume;
        if (at >= in.size())
            break;
    }
    if (copied == 0)
        return in;
    out += QStringView(in).mid(copied);
    return out;
}

// <[^>]+> removed.
QString dropTags(const QString& in)
{
    ForwardFinder gt(in, u'>');
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = in.indexOf(u'<'); at != none; at = in.indexOf(u'<', at)) {
        qsizetype resume = at + 1;
        if (at + 1 < in.size() && in[at + 1] != u'>') {
            const qsizetype end = gt.from(at + 2);
            if (end == none)
                break;
            if (copied == 0)
                out.reserve(in.size());
            out += QStringView(in).mid(copied, at - copied);
            copied = resume = end + 1;
        }
        at = resume;
        if (at >= in.size())
            break;
    }
    if (copied == 0)
        return in;
    out += QStringView(in).mid(copied);
    return out;
}

// Three or more line feeds in a row become two.
QString shortenBlankRuns(const QString& in)
{
    if (!in.contains(QLatin1StringView("\n\n\n")))
        return in;
    QString out;
    out.reserve(in.size());
    qsizetype run = 0;
    for (QChar c : in) {
        if (c == u'\n') {
            if (++run <= 2)
                out += c;
        } else {
            run = 0;
            out += c;
        }
    }
    return out;
}

} // namespace

QString htmlToMarkdown(const QString& html)
{
    using L = QLatin1StringView;
    QString text = dropHiddenElements(html);
    text = replaceTags(text, {L("h1")}, u"\n# ");
    text = replaceTags(text, {L("h2")}, u"\n## ");
    text = replaceTags(text, {L("h3")}, u"\n### ");
    text = replaceTags(text, {L("li")}, u"\n- ");
    text = replaceTags(text,
        {L("br"), L("/p"), L("/div"), L("/h1"), L("/h2"), L("/h3"), L("/h4"), L("/h5"), L("/h6"), L("/li"), L("tr")},
        u"\n");
    text = dropTags(text);
    // "&amp;" last, so an escaped entity such as "&amp;lt;" comes out as the text "&lt;".
    text.replace(L("&nbsp;"), L(" "));
    text.replace(L("&lt;"), L("<"));
    text.replace(L("&gt;"), L(">"));
    text.replace(L("&quot;"), L("\""));
    text.replace(L("&#39;"), L("'"));
    text.replace(L("&apos;"), L("'"));
    text.replace(L("&amp;"), L("&"));
    return shortenBlankRuns(text).trimmed();
}
