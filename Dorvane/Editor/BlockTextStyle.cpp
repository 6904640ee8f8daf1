#include "BlockTextStyle.h"

#include "Regex.h"

#include <QCache>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace BlockTextStyle {

namespace {

Metrics makeMetrics(qreal size, QFont::Weight weight, qreal multiple)
{
    return {Theme::systemFont(size, weight), int(std::lround(size * multiple)), int(std::ceil(size * multiple))};
}

const Regex& wikiLinkRegex()
{
    static const Regex regex(QStringLiteral(R"(\[\[([^\]\n]+)\]\])"));
    return regex;
}
const Regex& tagRegex()
{
    static const Regex regex(QStringLiteral(R"((?<![\w&])#\w+)"));
    return regex;
}
const Regex& boldRegex()
{
    static const Regex regex(QStringLiteral(R"(\*\*(?=\S)(.+?)(?<=\S)\*\*)"));
    return regex;
}
const Regex& italicRegex()
{
    static const Regex regex(QStringLiteral(R"((?<![*\w])\*(?=[^\s*])(.+?)(?<=[^\s*])\*(?![*\w]))"));
    return regex;
}

Marks find(const QString& text)
{
    Marks found;
    // Most texts hold no mark character at all; they skip every scan.
    const bool brackets = text.contains(QLatin1String("[["));
    const bool hash = text.contains(QLatin1Char('#'));
    const bool star = text.contains(QLatin1Char('*'));
    if (brackets) {
        for (const Regex::Match& match : wikiLinkRegex().allMatches(text)) {
            found.links.append({{match.start(), match.end()}, wikiHref(match.text(text, 1))});
            found.dimmed.append({match.start(), match.start() + 2});
            found.dimmed.append({match.end() - 2, match.end()});
        }
    }
    if (hash) {
        for (const Regex::Match& match : tagRegex().allMatches(text))
            found.tags.append({match.start(), match.end()});
    }
    if (star) {
        for (const Regex::Match& match : boldRegex().allMatches(text)) {
            found.bold.append({match.groups[1]->first, match.groups[1]->second});
            found.dimmed.append({match.start(), match.start() + 2});
            found.dimmed.append({match.end() - 2, match.end()});
        }
        for (const Regex::Match& match : italicRegex().allMatches(text)) {
            found.italic.append({match.groups[1]->first, match.groups[1]->second});
            found.dimmed.append({match.start(), match.start() + 1});
            found.dimmed.append({match.end() - 1, match.end()});
        }
    }
    return found;
}

void merge(QTextCursor& cursor, const Marks::Range& range, const QTextCharFormat& format)
{
    cursor.setPosition(range.start);
    cursor.setPosition(range.end, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

} // namespace

const Metrics& metrics(BlockKind kind)
{
    static const Metrics heading = makeMetrics(19, QFont::Bold, 1.3);
    static const Metrics subheading = makeMetrics(15, QFont::DemiBold, 1.35);
    static const Metrics other = makeMetrics(13, QFont::Normal, 1.45);
    switch (kind) {
    case BlockKind::heading:
        return heading;
    case BlockKind::subheading:
        return subheading;
    default:
        return other;
    }
}

namespace {

// A note's blocks are styled again on every open; the texts rarely change between. A text counts
// by its length (a kilo-unit each), so typing in a very long one keeps few copies of it.
QCache<QString, Marks>& markCache()
{
    static QCache<QString, Marks> cache(512);
    return cache;
}

const Marks& remember(const QString& text, Marks found)
{
    QCache<QString, Marks>& cache = markCache();
    const qsizetype cost = std::max<qsizetype>(1, text.size() / 1024);
    if (cost <= cache.maxCost() && cache.insert(text, new Marks(std::move(found)), cost))
        return *cache.object(text);
    static Marks uncached;
    uncached = std::move(found);
    return uncached;
}

// Characters a mark is made of or looks at beside its own (the look-behinds of tags and stars).
bool marksLookAt(QChar c)
{
    return c == u'[' || c == u']' || c == u'#' || c == u'*' || c == u'&' || c == u'\n';
}

} // namespace

const Marks& marks(const QString& text)
{
    if (const Marks* cached = markCache().object(text))
        return *cached;
    return remember(text, find(text));
}

QString wikiHref(const QString& title)
{
    return wikiScheme + QString::fromUtf8(QUrl::toPercentEncoding(title, "!$&'()*+,;=:@/"));
}

std::optional<QString> wikiTitle(const QString& href)
{
    if (!href.startsWith(wikiScheme))
        return std::nullopt;
    const QByteArray decoded = QByteArray::fromPercentEncoding(href.mid(wikiScheme.size()).toUtf8());
    // Escapes that spell no UTF-8 give no title.
    QString title = QString::fromUtf8(decoded);
    if (title.toUtf8() != decoded)
        return QString();
    return title;
}

QTextCharFormat baseFormat(BlockKind kind, bool done, Theme::Appearance appearance)
{
    QTextCharFormat format;
    // Only what the kind's font sets: the rest comes from the view's font, which is that font, and
    // the document finds and merges a format of a few properties far quicker than one of all.
    format.setFont(metrics(kind).font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    const bool dim = kind == BlockKind::quote || (kind == BlockKind::todo && done);
    format.setForeground((dim ? Theme::textSecondary() : Theme::text()).resolve(appearance));
    // Qt draws the strike-through in the text's own colour.
    if (kind == BlockKind::todo && done)
        format.setFontStrikeOut(true);
    return format;
}

void apply(QTextDocument& document, BlockKind kind, bool done, Theme::Appearance appearance)
{
    const QTextCharFormat base = baseFormat(kind, done, appearance);
    const Metrics& kindMetrics = metrics(kind);
    QTextBlockFormat lines;
    lines.setLineHeight(kindMetrics.lineHeight, QTextBlockFormat::FixedHeight);

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Every format set below makes the block's layout forget what it shaped, a walk over all its
    // lines: for a text of thousands of lines (a whole page pasted as one) that walk, once per mark,
    // was most of a keystroke. The lines go first; the text is laid out again once the change ends.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextLayout* layout = block.layout())
            layout->clearLayout();
    }
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(base);
    cursor.mergeBlockFormat(lines);

    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const Marks& found = marks(text);
    const QColor accent = Theme::accent().resolve(appearance);
    for (const Marks::Link& link : found.links) {
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(link.href);
        format.setForeground(accent);
        format.setBackground(Theme::withAlpha(accent, 0.14));
        merge(cursor, link.range, format);
    }
    QTextCharFormat tag;
    tag.setForeground(accent);
    for (const Marks::Range& range : found.tags)
        merge(cursor, range, tag);
    // Each conversion starts from the plain kind font, so italic over bold leaves italic alone.
    // Only weight and slant change, so a finished to-do stays struck through.
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const Marks::Range& range : found.bold)
        merge(cursor, range, bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontWeight(kindMetrics.font.weight());
    for (const Marks::Range& range : found.italic)
        merge(cursor, range, italic);
    QTextCharFormat dimmed;
    dimmed.setForeground(Theme::textTertiary().resolve(appearance));
    for (const Marks::Range& range : found.dimmed)
        merge(cursor, range, dimmed);
    cursor.endEditBlock();
}

Edit editBetween(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype at = 0;
    while (at < shorter && before.at(at) == after.at(at))
        ++at;
    qsizetype tail = 0;
    while (tail < shorter - at && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    return {at, before.size() - at - tail, after.size() - at - tail};
}

bool typingKeepsStyle(const QTextDocument& document, const QString& before, const QString& after,
    const QTextCharFormat& base)
{
    // Keys type a few characters; a paste or a new line is styled again.
    constexpr qsizetype mostTyped = 16;
    // Plain names, not a structured binding: the lambdas below take them.
    const Edit edit = editBetween(before, after);
    const qsizetype at = edit.at;
    const qsizetype removed = edit.removed;
    const qsizetype typed = edit.typed;
    if (typed > mostTyped || document.blockCount() != after.count(QLatin1Char('\n')) + 1)
        return false;
    for (qsizetype i = at; i < at + typed; ++i) {
        if (after.at(i) == QLatin1Char('\n'))
            return false;
    }
    // The old marks moved by the edit; any that reaches into it may change.
    const Marks old = marks(before);
    const qsizetype shift = typed - removed;
    bool touched = false;
    const auto moved = [&](Marks::Range range) {
        if (range.end > at && range.start < at + removed)
            touched = true;
        else if (range.start >= at + removed)
            range = {int(range.start + shift), int(range.end + shift)};
        // A mark that ends where the typing starts, or starts where it ends, may take it in.
        if (range.end == at || range.start == at + typed)
            touched = true;
        return range;
    };
    const auto movedAll = [&](const QList<Marks::Range>& ranges) {
        QList<Marks::Range> out;
        out.reserve(ranges.size());
        for (const Marks::Range& range : ranges)
            out.append(moved(range));
        return out;
    };
    Marks expected;
    for (const Marks::Link& link : old.links)
        expected.links.append({moved(link.range), link.href});
    expected.tags = movedAll(old.tags);
    expected.bold = movedAll(old.bold);
    expected.italic = movedAll(old.italic);
    expected.dimmed = movedAll(old.dimmed);
    if (touched)
        return false;
    // Text typed or taken away with no mark character in it or beside it (two characters either
    // side, what the marks' look-arounds reach) makes and ends no mark: the old marks, moved, are
    // the new text's, found without reading the whole text again.
    bool quiet = true;
    for (qsizetype i = at; quiet && i < at + removed; ++i)
        quiet = !marksLookAt(before.at(i));
    for (qsizetype i = std::max<qsizetype>(0, at - 2); quiet && i < std::min(after.size(), at + typed + 2); ++i)
        quiet = !marksLookAt(after.at(i));
    const Marks& now = quiet && !markCache().contains(after) ? remember(after, expected) : marks(after);
    const auto sameLinks = [](const QList<Marks::Link>& a, const QList<Marks::Link>& b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
            [](const Marks::Link& x, const Marks::Link& y) { return x.range == y.range && x.href == y.href; });
    };
    if (!sameLinks(expected.links, now.links) || expected.tags != now.tags || expected.bold != now.bold
        || expected.italic != now.italic || expected.dimmed != now.dimmed)
        return false;
    // The typed characters take the caret's format, which may be a mark's beside them.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    for (qsizetype i = at; i < at + typed; ++i) {
        cursor.setPosition(int(i + 1));
        if (cursor.charFormat() != base)
            return false;
    }
    return true;
}

} // namespace BlockTextStyle
