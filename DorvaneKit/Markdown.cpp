#include "Markdown.h"

#include "Identifier.h"
#include "Regex.h"
#include "StoreJson.h"

#include <algorithm>

namespace Markdown {

namespace {

// Compiled once for the process; the references stay valid.
const Regex& calloutLine()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(^>\s*\[!\w+\]\s?(.*)$)"));
    return rx;
}
const Regex& databaseLine()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(^<!-- database:([0-9A-Fa-f-]*) view:(\w+) -->$)"));
    return rx;
}
const Regex& wikiLink()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(\[\[([^\]]+)\]\])"));
    return rx;
}
const Regex& markdownLink()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(\[([^\]]+)\]\([^)]+\))"));
    return rx;
}
const Regex& emphasis()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"((\*\*|__|\*|_|`))"));
    return rx;
}

// Only an absurd indent from damaged stored data is cut, so it cannot turn into a huge run of
// spaces; any real nesting is written as it is.
constexpr int deepestIndent = 64;

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Where the line from `from` on ends: at its line break, or at the text's end; and whether it
// holds a tab.
qsizetype lineEnd(QStringView text, qsizetype from, bool& tab)
{
    tab = false;
    // Most characters lie between the C0 controls and NEL: one comparison each.
    const auto found = std::find_if(text.begin() + from, text.end(), [&tab](QChar c) {
        if (char16_t(c.unicode() - 0x0E) < 0x85 - 0x0E)
            return false;
        tab = tab || c == u'\t';
        return isNewline(c);
    });
    return found - text.begin();
}

bool isHorizontalSpace(QChar c)
{
    // The only such ASCII characters; the category costs a table look-up.
    if (c.unicode() < 0x80)
        return c == u' ' || c == u'\t';
    return c.category() == QChar::Separator_Space;
}

QStringView trimmedHorizontally(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isHorizontalSpace(line[start]))
        ++start;
    while (end > start && isHorizontalSpace(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}

// Every match replaced by one of its groups, in one pass.
QString replaceWithGroup(const Regex& rx, const QString& text, int group)
{
    const QList<Regex::Match> matches = rx.allMatches(text);
    if (matches.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    int last = 0;
    for (const Regex::Match& match : matches) {
        out += QStringView(text).mid(last, match.start() - last);
        if (match.has(group)) {
            const auto [start, end] = *match.groups[group];
            out += QStringView(text).mid(start, end - start);
        }
        last = match.end();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The pattern admits only hex digits and dashes; a UUID also needs the canonical dash
// positions. The nil UUID is a valid identifier here.
std::optional<QUuid> uuidFromText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const bool dashExpected = i == 8 || i == 13 || i == 18 || i == 23;
        if ((text[i] == QLatin1Char('-')) != dashExpected)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

BlockData block(BlockKind kind, QString text = QString())
{
    return BlockData{newIdentifier(), kind, std::move(text)};
}

void appendLine(QString& out, const BlockData& block)
{
    switch (block.kind) {
    case BlockKind::paragraph:
        out += block.text;
        break;
    case BlockKind::heading:
        out += QLatin1String("## ") + block.text;
        break;
    case BlockKind::subheading:
        out += QLatin1String("### ") + block.text;
        break;
    case BlockKind::todo:
        out += QString(2 * std::clamp(block.indent, 0, deepestIndent), QLatin1Char(' '));
        out += (block.done ? QLatin1String("- [x] ") : QLatin1String("- [ ] ")) + block.text;
        break;
    case BlockKind::callout:
        out += QLatin1String("> [!note] ") + block.text;
        break;
    case BlockKind::quote:
        out += QLatin1String("> ") + block.text;
        break;
    case BlockKind::divider:
        out += QLatin1String("---");
        break;
    case BlockKind::database:
        out += QLatin1String("<!-- database:")
            + (block.databaseID ? StoreJson::uuidText(*block.databaseID) : QString()) + QLatin1String(" view:")
            + block.databaseView.value_or(QStringLiteral("table")) + QLatin1String(" -->");
        break;
    case BlockKind::drawing:
        out += QLatin1String("<!-- drawing:") + StoreJson::uuidText(block.id) + QLatin1String(" -->");
        break;
    }
    out += QLatin1Char('\n');
}

} // namespace

QString render(const QString& title, const QList<BlockData>& blocks)
{
    qsizetype size = title.size() + 4;
    for (const BlockData& block : blocks)
        size += block.text.size() + 16;
    QString out;
    out.reserve(size);
    out += QLatin1String("# ") + title + QLatin1String("\n\n");
    for (const BlockData& block : blocks)
        appendLine(out, block);
    return out;
}

namespace {

// The rules below read a line by hand: one ICU match per line cost more than all the rest of a
// parse. Each keeps its pattern's meaning exactly: within a line (tabs already replaced, no line
// breaks) ICU's \s is a horizontal space, and \w is read by hand for ASCII only; a line with other
// characters where \w is asked for goes to the pattern itself.

bool isHexDigit(char16_t u)
{
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// The end of the run of \w from `at` on; none when a character is not ASCII, so \w is the pattern's
// to answer.
std::optional<qsizetype> asciiWordRunEnd(QStringView t, qsizetype at)
{
    while (at < t.size() && isAsciiWordChar(t[at]))
        ++at;
    if (at < t.size() && t[at].unicode() >= 0x80)
        return std::nullopt;
    return at;
}

qsizetype skipSpaces(QStringView t, qsizetype at)
{
    while (at < t.size() && isHorizontalSpace(t[at]))
        ++at;
    return at;
}

// Past one optional space.
qsizetype skipSpace(QStringView t, qsizetype at)
{
    return at < t.size() && isHorizontalSpace(t[at]) ? at + 1 : at;
}

// ^[-*+]\s+\[([ xX])\]\s?(.*)$ on a line that starts with a list mark: whether it is done, and where
// its text starts.
std::optional<std::pair<bool, qsizetype>> todoAt(QStringView t)
{
    const qsizetype box = skipSpaces(t, 1);
    if (box == 1 || box + 2 >= t.size() || t[box] != u'[' || t[box + 2] != u']')
        return std::nullopt;
    const QChar mark = t[box + 1];
    if (mark != u' ' && mark != u'x' && mark != u'X')
        return std::nullopt;
    return std::pair{mark != u' ', skipSpace(t, box + 3)};
}

// ^[-*+]\s+(.*)$ on a line that starts with a list mark: where its text starts.
std::optional<qsizetype> bulletAt(QStringView t)
{
    const qsizetype text = skipSpaces(t, 1);
    if (text == 1)
        return std::nullopt;
    return text;
}

// Where a pattern's group lies in the line it was run over; the line's offsets are the view's.
QStringView groupOf(QStringView t, const Regex::Match& match, int group)
{
    if (!match.has(group))
        return {};
    const auto [start, end] = *match.groups[group];
    return t.sliced(start, end - start);
}

// ^>\s*\[!\w+\]\s?(.*)$ on a line that starts with ">": its text.
std::optional<QStringView> calloutText(QStringView t)
{
    const qsizetype open = skipSpaces(t, 1);
    if (!t.sliced(open).startsWith(u"[!"))
        return std::nullopt;
    const auto label = asciiWordRunEnd(t, open + 2);
    if (!label) {
        const auto match = calloutLine().firstMatch(t.toString());
        return match ? std::optional(groupOf(t, *match, 1)) : std::nullopt;
    }
    if (*label == open + 2 || *label >= t.size() || t[*label] != u']')
        return std::nullopt;
    return t.sliced(skipSpace(t, *label + 1));
}

struct DatabaseLine {
    QStringView id;
    QStringView view;
};

// ^<!-- database:([0-9A-Fa-f-]*) view:(\w+) -->$
std::optional<DatabaseLine> databaseLineOf(QStringView t)
{
    static constexpr QStringView head = u"<!-- database:";
    static constexpr QStringView viewKey = u" view:";
    static constexpr QStringView tail = u" -->";
    if (!t.startsWith(head))
        return std::nullopt;
    qsizetype at = head.size();
    while (at < t.size() && (isHexDigit(t[at].unicode()) || t[at] == u'-'))
        ++at;
    const QStringView id = t.sliced(head.size(), at - head.size());
    if (!t.sliced(at).startsWith(viewKey))
        return std::nullopt;
    at += viewKey.size();
    const auto viewEnd = asciiWordRunEnd(t, at);
    if (!viewEnd) {
        const auto match = databaseLine().firstMatch(t.toString());
        if (!match)
            return std::nullopt;
        return DatabaseLine{groupOf(t, *match, 1), groupOf(t, *match, 2)};
    }
    if (*viewEnd == at || t.sliced(*viewEnd) != tail)
        return std::nullopt;
    return DatabaseLine{id, t.sliced(at, *viewEnd - at)};
}

// The block of a line without its spaces at either end (never empty), or none for the title line,
// which it takes while there is none yet.
std::optional<BlockData> blockOf(QStringView t, int leadingSpaces, std::optional<QString>& title)
{
    // The first character tells which rules may apply; they are tried in a fixed order.
    switch (t.front().unicode()) {
    case u'#':
        if (!title && t.startsWith(u"# ")) {
            title = t.sliced(2).toString();
            return std::nullopt;
        }
        if (t.startsWith(u"### "))
            return block(BlockKind::subheading, t.sliced(4).toString());
        // ^#+\s: the run of marks is the one or two tested here, then their space.
        if (t.startsWith(u"## "))
            return block(BlockKind::heading, t.sliced(3).toString());
        if (t.startsWith(u"# "))
            return block(BlockKind::heading, t.sliced(2).toString());
        break;
    case u'-':
    case u'*':
    case u'+':
        if (const auto todo = todoAt(t)) {
            BlockData row = block(BlockKind::todo, t.sliced(todo->second).toString());
            row.done = todo->first;
            row.indent = leadingSpaces >= 6 ? 3 : leadingSpaces / 2;
            return row;
        }
        if (t == u"---" || t == u"***")
            return block(BlockKind::divider);
        if (const auto bullet = bulletAt(t))
            return block(BlockKind::paragraph, QStringLiteral("• ") + t.sliced(*bullet));
        break;
    case u'>':
        if (const auto callout = calloutText(t))
            return block(BlockKind::callout, callout->toString());
        // ^>\s?
        return block(BlockKind::quote, t.sliced(skipSpace(t, 1)).toString());
    case u'<':
        if (const auto database = databaseLineOf(t)) {
            BlockData row = block(BlockKind::database);
            row.databaseID = uuidFromText(database->id);
            row.databaseView = database->view.toString();
            return row;
        }
        if (t.startsWith(u"<!-- drawing:"))
            return block(BlockKind::drawing);
        break;
    }
    return block(BlockKind::paragraph, t.toString());
}

} // namespace

Document parse(const QString& text)
{
    Document document;
    std::optional<QString> title;
    const QStringView all(text);
    // Only a line with a tab is copied, to spell each tab as two spaces.
    QString tabbed;
    bool tab = false;
    qsizetype lines = 0;
    for (qsizetype lineStart = 0; lineStart <= all.size(); ++lines)
        lineStart = lineEnd(all, lineStart, tab) + 1;
    // At most a block a line: the list is never copied as it grows.
    document.blocks.reserve(lines);
    for (qsizetype lineStart = 0; lineStart <= all.size();) {
        const qsizetype end = lineEnd(all, lineStart, tab);
        QStringView line = all.sliced(lineStart, end - lineStart);
        lineStart = end + 1;

        if (tab) {
            tabbed = line.toString();
            tabbed.replace(u'\t', QLatin1String("  "));
            line = tabbed;
        }
        int leadingSpaces = 0;
        while (leadingSpaces < line.size() && line[leadingSpaces] == u' ')
            ++leadingSpaces;
        const QStringView t = trimmedHorizontally(line);
        if (t.isEmpty())
            continue;
        if (std::optional<BlockData> block = blockOf(t, leadingSpaces, title))
            document.blocks.append(std::move(*block));
    }

    if (title)
        document.title = std::move(*title);
    else
        document.title = document.blocks.isEmpty() ? QStringLiteral("Untitled") : document.blocks.first().text;
    return document;
}

QStringList wikiLinks(const QString& text)
{
    QStringList titles;
    for (const Regex::Match& match : wikiLink().allMatches(text))
        titles.append(match.text(text, 1));
    return titles;
}

QString plain(const QString& text)
{
    // Each pattern runs only over a text that holds what it starts with: most texts hold none.
    QString out = text;
    if (out.contains(QLatin1String("[[")))
        out = replaceWithGroup(wikiLink(), out, 1);
    if (out.contains(QLatin1String("](")))
        out = replaceWithGroup(markdownLink(), out, 1);
    const auto marker = [](QChar c) { return c == u'*' || c == u'_' || c == u'`'; };
    if (std::any_of(out.begin(), out.end(), marker))
        out = emphasis().replaceAll(out, QString());
    return out;
}

std::optional<BlockKind> shortcut(const QString& text)
{
    if (text == QLatin1String("[] ") || text == QLatin1String("[ ] "))
        return BlockKind::todo;
    if (text == QLatin1String("# "))
        return BlockKind::heading;
    if (text == QLatin1String("## "))
        return BlockKind::subheading;
    if (text == QLatin1String("> "))
        return BlockKind::quote;
    if (text == QLatin1String("---"))
        return BlockKind::divider;
    if (text == QLatin1String("! "))
        return BlockKind::callout;
    return std::nullopt;
}

namespace {

// The number of asterisks in a row from `at` on, going by `step` (+1 or -1), within [from, to).
int starRun(const QString& text, int at, int step, int from, int to)
{
    int count = 0;
    for (int i = at; i >= from && i < to && text.at(i) == u'*'; i += step)
        ++count;
    return count;
}

// Whether runs of asterisks on both sides hold the mark: bold needs two, italic a lone one or a
// third beside a bold pair.
bool holdsMark(int left, int right, bool bold)
{
    return bold ? left >= 2 && right >= 2 : left % 2 == 1 && right % 2 == 1;
}

} // namespace

Marked toggleEmphasis(const QString& text, int start, int end, bool bold)
{
    const int n = bold ? 2 : 1;
    const int size = int(text.size());
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    // The marks go around the selected text, not the white space at its ends: a word selected
    // with the keyboard brings its trailing space along.
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    QString out = text;
    // The marks just outside the selection.
    if (end > start && holdsMark(starRun(text, start - 1, -1, 0, size), starRun(text, end, 1, 0, size), bold)) {
        out.remove(end, n);
        out.remove(start - n, n);
        return {out, start - n, end - n};
    }
    // The marks just inside its ends, around some text.
    const int left = starRun(text, start, 1, start, end);
    const int right = starRun(text, end - 1, -1, start, end);
    if (left + right < end - start && holdsMark(left, right, bold)) {
        out.remove(end - n, n);
        out.remove(start, n);
        return {out, start, end - 2 * n};
    }
    const QString mark(n, u'*');
    out.insert(end, mark);
    out.insert(start, mark);
    return {out, start + n, end + n};
}

} // namespace Markdown
