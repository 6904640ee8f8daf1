/*
 * Reads a typed line or pasted text into a CaptureResult. For a typed line, parse picks out tags,
 * pad, time and colour, then looks for a list, either from three or more separated pieces or from
 * a "parent: items" form, which wins when both apply. Each piece is cleaned of its tags, pad words
 * and time on the way. Pasted text takes another path: it is cut into lines, freed of list markers
 * and made into a titled checklist, with no search for tags or times.
 */
#include "Capture.h"

#include "Calendar.h"
#include "Regex.h"
#include "SearchKey.h"
#include "Shorthand.h"

namespace {

const Regex& tagWord()
{
    // Group 1 is the tag without its "#". A hyphen ends it, so "#to-do" gives "to".
    static const Regex regex(QStringLiteral(R"(#(\w+))"));
    return regex;
}

const Regex& padWord()
{
    // Unlike a tag, a pad word may hold hyphens after its first character: "@my-list" gives
    // "my-list".
    static const Regex regex(QStringLiteral(R"(@(\w[\w-]*))"));
    return regex;
}

// Spaces, tabs and the other Unicode space separators; line breaks stay.
bool isBlank(QChar ch)
{
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}

QString trimBlanks(QStringView text)
{
    // Text that is all blanks leaves begin equal to end and gives an empty string, which callers
    // use to drop a piece.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

// The patterns start with a literal "#" or "@"; most pieces have neither.
QString stripWords(const QString& text)
{
    // Only the words go; the blanks around them stay, so "milk #home" becomes "milk " and needs
    // trimming later.
    QString stripped = text.contains(u'#') ? tagWord().replaceAll(text, QString()) : text;
    return stripped.contains(u'@') ? padWord().replaceAll(stripped, QString()) : stripped;
}

QString cleanPiece(const QString& piece, const QDateTime& now, const Calendar& calendar)
{
    static const Regex trailingSeparator(QStringLiteral(R"([,;]\s*$)"));
    // Tags and pad words go first so that parseWhen does not see them. Only then is one trailing
    // separator cut: split pieces hold none, but a parent's text may end in a semicolon.
    const QString rest = Shorthand::parseWhen(stripWords(piece), now, calendar).rest;
    return trimBlanks(trailingSeparator.replaceFirst(rest, QString()));
}

QStringList splitAtSeparators(QStringView text)
{
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the last character so that the final piece is taken too; the size test
    // must come first to keep text[i] in range. Empty pieces are dropped but blank ones kept:
    // "milk,,eggs; " gives "milk", "eggs" and " ".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u',' || text[i] == u';') {
            if (i > start)
                pieces.append(text.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    return pieces;
}

std::optional<int> padIndexFor(const QString& line, const QStringList& padNames)
{
    if (!line.contains(u'@'))
        return std::nullopt;
    // Only the first "@" word counts; when it fits no pad, later ones are not tried.
    const auto match = padWord().firstMatch(line);
    if (!match)
        return std::nullopt;
    const QString key = searchKey(match->text(line, 1));
    for (int i = 0; i < padNames.size(); ++i) {
        // The first pad in list order wins, even when a later name equals the key and this one
        // merely starts with it.
        if (searchKey(padNames[i]).startsWith(key))
            return i;
    }
    return std::nullopt;
}

} // namespace

namespace Capture {

CaptureResult parse(const QString& line, const QStringList& padNames, const QDateTime& now, const Calendar& calendar)
{
    CaptureResult result;
    result.text = line;
    result.tags = tags(line);
    result.padIndex = padIndexFor(line, padNames);
    result.when = Shorthand::parseWhen(stripWords(line), now, calendar);

    QStringList pieces;
    for (const QString& piece : splitAtSeparators(line)) {
        if (QString trimmed = trimBlanks(piece); !trimmed.isEmpty())
            pieces.append(std::move(trimmed));
    }
    // Counted before cleaning, so the list may end up with fewer than three items. With two
    // pieces, as in "milk, eggs", the comma is taken as ordinary punctuation.
    if (pieces.size() >= 3) {
        QStringList items;
        for (const QString& piece : pieces) {
            if (QString item = cleanPiece(piece, now, calendar); !item.isEmpty())
                items.append(std::move(item));
        }
        result.list = std::move(items);
    }

    // The white space after the colon is required, so the colon in "Call at 10:30" does not make a
    // parent.
    static const Regex parentLine(QStringLiteral(R"(^([^:,#]{2,40}):\s+(.+)$)"));
    const auto match = line.contains(u':') ? parentLine.firstMatch(line) : std::nullopt;
    if (match && match->has(1) && match->has(2)) {
        QStringList items;
        for (const QString& piece : splitAtSeparators(match->text(line, 2))) {
            if (QString item = cleanPiece(piece, now, calendar); !item.isEmpty())
                items.append(std::move(item));
        }
        // After a parent, two items are enough. This must follow the split above, which for "Shop:
        // milk, eggs, bread" takes "Shop: milk" as its first piece; with fewer than two items that
        // earlier list stands.
        if (items.size() >= 2) {
            result.list = std::move(items);
            result.parent = cleanPiece(match->text(line, 1), now, calendar);
        }
    }

    // Without a matching tag the colour keeps its default.
    if (const auto picked = color(result.tags))
        result.color = *picked;
    return result;
}

QStringList tags(const QString& in)
{
    QStringList words;
    if (!in.contains(u'#'))
        return words;
    // In the order typed, with case and duplicates kept.
    for (const Regex::Match& match : tagWord().allMatches(in))
        words.append(match.text(in, 1));
    return words;
}

const QHash<QString, PaperColor>& tagColors()
{
    // The keys must be lower case, because color lowers each tag before looking it up.
    static const QHash<QString, PaperColor> table = {
        {QStringLiteral("work"), PaperColor::sky},      {QStringLiteral("family"), PaperColor::peach},
        {QStringLiteral("home"), PaperColor::mint},     {QStringLiteral("ideas"), PaperColor::lilac},
        {QStringLiteral("idea"), PaperColor::lilac},    {QStringLiteral("urgent"), PaperColor::peach},
        {QStringLiteral("personal"), PaperColor::mint},
    };
    return table;
}

std::optional<PaperColor> color(const QStringList& forTags)
{
    const auto& table = tagColors();
    // The first tag with a colour decides: "#misc #Work #home" gives sky.
    for (const QString& tag : forTags) {
        if (const auto found = table.constFind(tag.toLower()); found != table.constEnd())
            return *found;
    }
    return std::nullopt;
}

QStringList pasteLines(const QString& text)
{
    // Hyphens, asterisks, bullets, check boxes, and "1." / "2)" followed by white space
    // or the line's end, so that "3.5 kg flour" keeps its number.
    static const Regex markers(QStringLiteral(R"(^\s*(?:(?:[-*•▪◦]|\d+[.)](?=\s|$)|\[[ xX]?\])\s*)+)"));

    QStringList lines;
    qsizetype start = 0;
    // Relies on `start`, which the loop moves only after the call. The empty stretch between the
    // two characters of a CR LF is skipped here.
    const auto take = [&](qsizetype end) {
        if (end > start) {
            const QString line = text.mid(start, end - start);
            // Markers in a row go together: "- [x] Milk" becomes "Milk", and the tick is not kept.
            if (QString cleaned = trimBlanks(markers.replaceFirst(line, QString())); !cleaned.isEmpty())
                lines.append(std::move(cleaned));
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            take(i);
            start = i + 1;
            break;
        default:
            break;
        }
    }
    // The last line may have no break after it.
    take(text.size());
    return lines;
}

std::optional<PastedChecklist> pastedChecklist(const QString& text)
{
    QStringList lines = pasteLines(text);
    if (lines.size() < 2)
        return std::nullopt;
    // The size test above leaves at least one item once the title is taken: "Shopping:" and "Milk"
    // give the title "Shopping" and one item.
    if (lines.first().endsWith(u':')) {
        QString title = lines.takeFirst();
        title.chop(1);
        return PastedChecklist{std::move(title), std::move(lines)};
    }
    return PastedChecklist{QStringLiteral("Pasted list"), std::move(lines)};
}

std::optional<CaptureResult> pasted(const QString& text)
{
    const auto checklist = pastedChecklist(text);
    if (!checklist)
        return std::nullopt;
    CaptureResult result;
    // Puts the checklist on one line, as in "Shopping:, Milk, Eggs". The list is filled directly
    // from the items, so an item that holds a comma stays whole.
    result.text = (QStringList{checklist->title + u':'} + checklist->items).join(QStringLiteral(", "));
    result.when.rest = checklist->title;
    result.list = checklist->items;
    result.title = checklist->title;
    return result;
}

} // namespace Capture
