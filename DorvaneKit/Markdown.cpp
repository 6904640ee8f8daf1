#include "Markdown.h"

#include "Identifier.h"
#include "Regex.h"
#include "StoreJson.h"

#include <algorithm>

namespace Markdown {

namespace {

// Compiled once for the process; the references stay valid.
const Regex& todoLine()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(^[-*+]\s+\[([ xX])\]\s?(.*)$)"));
    return rx;
}
const Regex& headingMarks()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(^#+\s)"));
    return rx;
}
const Regex& calloutLine()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(^>\s*\[!\w+\]\s?(.*)$)"));
    return rx;
}
const Regex& quoteMark()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(^>\s?)"));
    return rx;
}
const Regex& databaseLine()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(^<!-- database:([0-9A-Fa-f-]*) view:(\w+) -->$)"));
    return rx;
}
const Regex& bulletLine()
{
    static const Regex& rx = cachedRegex(QStringLiteral(R"(^[-*+]\s+(.*)$)"));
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

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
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
std::optional<QUuid> uuidFromText(const QString& text)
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

Document parse(const QString& text)
{
    Document document;
    bool titleTaken = false;
    const QStringView all(text);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size() && !isNewline(all[i]))
            continue;
        QString line = all.mid(lineStart, i - lineStart).toString();
        lineStart = i + 1;

        if (line.contains(QLatin1Char('\t')))
            line.replace(QLatin1Char('\t'), QLatin1String("  "));
        int leadingSpaces = 0;
        while (leadingSpaces < line.size() && line[leadingSpaces] == QLatin1Char(' '))
            ++leadingSpaces;
        const QString t = trimmedHorizontally(line).toString();
        if (t.isEmpty())
            continue;

        // Cheap first-character guards spare the anchored patterns on lines they cannot match.
        const QChar first = t.front();
        const bool listMark = first == QLatin1Char('-') || first == QLatin1Char('*') || first == QLatin1Char('+');
        std::optional<Regex::Match> todo, callout, database, bullet;

        if (!titleTaken && t.startsWith(QLatin1String("# "))) {
            document.title = t.mid(2);
            titleTaken = true;
        } else if (listMark && (todo = todoLine().firstMatch(t))) {
            BlockData row = block(BlockKind::todo, todo->text(t, 2));
            row.done = todo->text(t, 1).toLower() == QLatin1String("x");
            row.indent = leadingSpaces >= 6 ? 3 : leadingSpaces / 2;
            document.blocks.append(std::move(row));
        } else if (t.startsWith(QLatin1String("### "))) {
            document.blocks.append(block(BlockKind::subheading, t.mid(4)));
        } else if (t.startsWith(QLatin1String("## ")) || t.startsWith(QLatin1String("# "))) {
            document.blocks.append(block(BlockKind::heading, headingMarks().replaceFirst(t, QString())));
        } else if (t == QLatin1String("---") || t == QLatin1String("***")) {
            document.blocks.append(block(BlockKind::divider));
        } else if (first == QLatin1Char('>') && (callout = calloutLine().firstMatch(t))) {
            document.blocks.append(block(BlockKind::callout, callout->text(t, 1)));
        } else if (t.startsWith(QLatin1Char('>'))) {
            document.blocks.append(block(BlockKind::quote, quoteMark().replaceFirst(t, QString())));
        } else if (first == QLatin1Char('<') && (database = databaseLine().firstMatch(t))) {
            BlockData row = block(BlockKind::database);
            row.databaseID = uuidFromText(database->text(t, 1));
            row.databaseView = database->text(t, 2);
            document.blocks.append(std::move(row));
        } else if (t.startsWith(QLatin1String("<!-- drawing:"))) {
            document.blocks.append(block(BlockKind::drawing));
        } else if (listMark && (bullet = bulletLine().firstMatch(t))) {
            document.blocks.append(block(BlockKind::paragraph, QStringLiteral("• ") + bullet->text(t, 1)));
        } else {
            document.blocks.append(block(BlockKind::paragraph, t));
        }
    }

    if (!titleTaken)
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
