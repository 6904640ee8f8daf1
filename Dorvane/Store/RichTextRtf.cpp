/*
 * Writes formatted runs as RTF and reads RTF back into runs. The writer collects fonts and colours
 * into tables first, because the runs refer to them by index, then writes each run that has text
 * as a group. The reader walks the bytes once with a stack of states, one per open group, and
 * hands every decoded character to one method that files it by the current destination: text, font
 * name, colour entry or nothing. Both sides must agree on units and on the symbol words for
 * paragraphs, line breaks and tabs.
 */
#include "RichTextRtf.h"

#include <QHash>

#include <cctype>
#include <cmath>
#include <vector>

namespace RichTextRtf {

namespace {

// An absent value passes, as there is nothing to write; NaN, infinity, zero and negative numbers
// fail.
bool finitePositive(const std::optional<double>& value)
{
    return !value || (std::isfinite(*value) && *value > 0);
}

// The output is plain ASCII, whatever the text holds. The space after a word such as \tab, or the
// line feed after \par, ends the word and is not text, so letters that follow cannot run into it.
void appendEscaped(QByteArray& out, const QString& text)
{
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        switch (unit) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'{':
            out += "\\{";
            continue;
        case u'}':
            out += "\\}";
            continue;
        case u'\n':
            out += "\\par\n";
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        case 0x2028:
            out += "\\line ";
            continue;
        default:
            break;
        }
        if (unit >= 0x20 && unit < 0x7F) {
            out += char(unit);
        } else {
            // \uN takes a signed 16-bit number; "?" is the fallback other readers show.
            out += "\\u" + QByteArray::number(int(qint16(unit))) + '?';
        }
    }
}

} // namespace

std::optional<QByteArray> write(const RichText& text)
{
    QStringList fonts;
    QList<quint32> colors;
    for (const RichTextRun& run : text.runs) {
        // Checked before any output, so one bad number in any run, even an empty one, refuses the
        // whole text.
        if (!finitePositive(run.fontSize) || !finitePositive(run.lineHeightMultiple))
            return std::nullopt;
        if (run.fontFamily && !fonts.contains(*run.fontFamily))
            fonts.append(*run.fontFamily);
        if (run.color && !colors.contains(*run.color & 0xFFFFFF))
            colors.append(*run.color & 0xFFFFFF);
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1";
    if (!fonts.isEmpty()) {
        out += "{\\fonttbl";
        for (qsizetype i = 0; i < fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil ";
            // A semicolon ends a name in the font table, so it cannot stay inside one.
            appendEscaped(out, QString(fonts[i]).remove(u';'));
            out += ";}";
        }
        out += '}';
    }
    if (!colors.isEmpty()) {
        // The semicolon right after the word is entry 0, the automatic colour. Real colours
        // therefore start at 1, which is why \cf below adds 1 to the list index.
        out += "{\\colortbl;";
        for (const quint32 color : colors) {
            out += "\\red" + QByteArray::number((color >> 16) & 0xFF) + "\\green" + QByteArray::number((color >> 8) & 0xFF)
                + "\\blue" + QByteArray::number(color & 0xFF) + ';';
        }
        out += '}';
    }
    out += '\n';
    for (const RichTextRun& run : text.runs) {
        if (run.text.isEmpty())
            continue;
        // Each run in a group of its own: its formats end with it.
        QByteArray controls;
        if (run.fontFamily)
            controls += "\\f" + QByteArray::number(fonts.indexOf(*run.fontFamily));
        // \fs counts half points: 13.5 points is written as \fs27.
        if (run.fontSize)
            controls += "\\fs" + QByteArray::number(qRound64(*run.fontSize * 2));
        if (run.bold)
            controls += "\\b";
        if (run.italic)
            controls += "\\i";
        if (run.underline)
            controls += "\\ul";
        if (run.strikethrough)
            controls += "\\strike";
        if (run.color)
            controls += "\\cf" + QByteArray::number(colors.indexOf(*run.color & 0xFFFFFF) + 1);
        // With \slmult1 the spacing counts in 240ths of a line, so 1.5 is written as \sl360.
        if (run.lineHeightMultiple)
            controls += "\\sl" + QByteArray::number(qRound64(*run.lineHeightMultiple * 240)) + "\\slmult1";
        out += '{';
        // The space ends the last control word; without it a text starting with "12" after \fs24
        // would read as \fs2412.
        if (!controls.isEmpty())
            out += controls + ' ';
        appendEscaped(out, run.text);
        out += '}';
    }
    out += '}';
    return out;
}

namespace {

enum class Destination { Text, FontTable, ColorTable, Skip };

struct State {
    Destination destination = Destination::Text;
    int font = -1;
    int halfPoints = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int color = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    int unicodeSkip = 1;
};

char16_t windows1252(uchar byte)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
        0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Unicode; another byte is its own code point, so 0xE9 is
    // U+00E9, while 0x80 takes the first table entry, U+20AC.
    return (byte >= 0x80 && byte < 0xA0) ? high[byte - 0x80] : char16_t(byte);
}

// \par, \line and \tab must mirror what appendEscaped writes, or text would change on its way
// through a file.
const QHash<QByteArray, char16_t>& symbolWords()
{
    static const QHash<QByteArray, char16_t> words{{"par", u'\n'}, {"line", 0x2028}, {"tab", u'\t'},
        {"emdash", 0x2014}, {"endash", 0x2013}, {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C},
        {"rdblquote", 0x201D}, {"bullet", 0x2022}, {"emspace", 0x2003}, {"enspace", 0x2002}};
    return words;
}

// Groups whose content would otherwise land in the text. For a field only the instruction is
// listed, so its visible result is still read.
bool isSkippedDestination(const QByteArray& word)
{
    static const QList<QByteArray> words{"stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "object", "listtable", "listoverridetable", "revtbl",
        "rsidtbl", "xmlnstbl", "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst",
        "shppict", "nonshppict", "bkmkstart", "bkmkend", "annotation", "atnid", "atnauthor", "comment"};
    return words.contains(word);
}

// Reads one document in a single pass; use a new object for each. It refers to the caller's bytes
// without copying them, so they must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& data)
        : m_data(data)
    {
    }

    std::optional<RichText> run()
    {
        if (!m_data.startsWith("{\\rtf"))
            return std::nullopt;
        // Groups are kept on m_stack instead of by recursion, so deep nesting does not use up the
        // call stack. Reading stops when the outermost group closes, and bytes after it are
        // ignored.
        while (m_pos < m_data.size()) {
            const char ch = m_data[m_pos++];
            if (ch == '{') {
                // The new group starts with the outer state still in m_state, which is how formats
                // and a skipped destination carry over to nested groups.
                m_stack.push_back(m_state);
                m_skip = 0;
            } else if (ch == '}') {
                // Must run before the state is restored, since it acts only while the destination
                // is the font table. It also picks up a last name that has no semicolon.
                finishFontName();
                if (m_stack.empty())
                    return std::nullopt;
                m_state = m_stack.back();
                m_stack.pop_back();
                m_skip = 0;
                if (m_stack.empty())
                    return m_result.normalized(); // the document's own group closed
            } else if (ch == '\\') {
                // Raw line ends fall through the next test and are dropped: in RTF they only lay
                // out the file, and paragraphs come from \par.
                control();
            } else if (ch != '\r' && ch != '\n') {
                character(windows1252(uchar(ch)), true);
            }
        }
        return std::nullopt; // ended inside a group: truncated
    }

private:
    void control()
    {
        if (m_pos >= m_data.size())
            return;
        const char ch = m_data[m_pos];
        // A backslash before anything but a letter is a one-character symbol with no number and no
        // delimiting space.
        if (!std::isalpha(uchar(ch))) {
            ++m_pos;
            switch (ch) {
            case '\\':
            case '{':
            case '}':
                character(char16_t(ch), true);
                break;
            case '\'':
                hexCharacter();
                break;
            case '~':
                character(0x00A0, true);
                break;
            case '_':
                character(0x2011, true);
                break;
            case '*':
                // An optional destination: none of them is ours.
                m_state.destination = Destination::Skip;
                break;
            // A backslash before a line end means the same as \par.
            case '\n':
            case '\r':
                character(u'\n', false);
                break;
            default:
                break;
            }
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && std::isalpha(uchar(m_data[m_pos])))
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        std::optional<int> parameter;
        const qsizetype numberStart = m_pos;
        if (m_pos < m_data.size() && m_data[m_pos] == '-')
            ++m_pos;
        while (m_pos < m_data.size() && std::isdigit(uchar(m_data[m_pos])))
            ++m_pos;
        if (m_pos > numberStart) {
            bool ok = false;
            // Clamped to the int range; digits that overflow 64 bits read as 0.
            const qint64 number = m_data.mid(numberStart, m_pos - numberStart).toLongLong(&ok);
            parameter = ok ? int(qBound(qint64(-2147483647), number, qint64(2147483647))) : 0;
        }
        // Exactly one space belongs to the control word. In "\b  x" the second space is text.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos;
        controlWord(word, parameter);
    }

    void hexCharacter()
    {
        if (m_pos + 2 > m_data.size())
            return;
        bool ok = false;
        const int byte = m_data.mid(m_pos, 2).toInt(&ok, 16);
        // Both digits are consumed even when they are not valid hex, so they do not show up as
        // text.
        m_pos += 2;
        if (ok)
            character(windows1252(uchar(byte)), true);
    }

    void controlWord(const QByteArray& word, std::optional<int> parameter)
    {
        // A word without a number counts as 1, so \b turns bold on and only \b0 turns it off.
        const int value = parameter.value_or(1);
        const bool on = !parameter || *parameter != 0;
        // Comes first so that nothing inside a skipped group can switch the destination back; only
        // closing the group ends the skipping.
        if (m_state.destination == Destination::Skip)
            return;
        if (word == "fonttbl") {
            m_state.destination = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            m_state.destination = Destination::ColorTable;
            m_red = m_green = m_blue = -1;
            return;
        }
        if (isSkippedDestination(word)) {
            m_state.destination = Destination::Skip;
            return;
        }
        if (word == "u") {
            // The cast accepts both spellings of a unit: -3 and 65533 each give U+FFFD. This sits
            // before the table branches so that font names can hold such characters too.
            character(char16_t(quint16(qint16(value))), false);
            m_skip = m_state.unicodeSkip;
            return;
        }
        if (m_state.destination == Destination::FontTable) {
            // A name keeps the tabs and breaks the writer spells as symbol words.
            if (word == "f")
                m_fontNumber = value;
            else if (const auto symbol = symbolWords().find(word); symbol != symbolWords().end())
                character(symbol.value(), false);
            return;
        }
        if (m_state.destination == Destination::ColorTable) {
            if (word == "red")
                m_red = value;
            else if (word == "green")
                m_green = value;
            else if (word == "blue")
                m_blue = value;
            return;
        }
        m_skip = 0;
        if (const auto symbol = symbolWords().find(word); symbol != symbolWords().end()) {
            character(symbol.value(), false);
        } else if (word == "f") {
            m_state.font = value;
        } else if (word == "fs") {
            m_state.halfPoints = value;
        } else if (word == "b") {
            m_state.bold = on;
        } else if (word == "i") {
            m_state.italic = on;
        } else if (word == "ulnone") {
            // Tested before the "ul" prefix below, which would match it and turn underline on.
            m_state.underline = false;
        } else if (word.startsWith("ul") && word != "ulc") {
            m_state.underline = on;
        } else if (word == "strike" || word == "striked") {
            m_state.strikethrough = on;
        } else if (word == "cf") {
            m_state.color = value;
        } else if (word == "sl") {
            m_state.lineSpacing = value;
        } else if (word == "slmult") {
            m_state.lineMultiple = on;
        } else if (word == "uc") {
            m_state.unicodeSkip = qMax(0, value);
        } else if (word == "plain") {
            const State defaults;
            m_state.font = defaults.font;
            m_state.halfPoints = defaults.halfPoints;
            m_state.bold = m_state.italic = m_state.underline = m_state.strikethrough = false;
            m_state.color = 0;
        } else if (word == "pard") {
            m_state.lineSpacing = 0;
            m_state.lineMultiple = false;
        }
    }

    // `fallback` marks characters that a preceding \u may ask to skip.
    void character(char16_t ch, bool fallback)
    {
        if (fallback && m_skip > 0) {
            --m_skip;
            return;
        }
        switch (m_state.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            if (ch == u';')
                finishFontName();
            else
                m_fontName += QChar(ch);
            return;
        case Destination::ColorTable:
            if (ch == u';') {
                // An entry with no component at all is the automatic colour. If some are given,
                // the missing ones count as 0, so "\red255;" is 0xFF0000.
                const bool automatic = m_red < 0 && m_green < 0 && m_blue < 0;
                m_colors.push_back(automatic ? std::nullopt
                                             : std::optional<quint32>((quint32(qBound(0, m_red, 255)) << 16)
                                                 | (quint32(qBound(0, m_green, 255)) << 8) | quint32(qBound(0, m_blue, 255))));
                m_red = m_green = m_blue = -1;
            }
            return;
        case Destination::Text:
            break;
        }
        // The format is worked out for each character, so fonts and colours apply only if their
        // tables came earlier in the file. A new run starts only when the format changes.
        RichTextRun format = currentFormat();
        if (m_result.runs.isEmpty() || !m_result.runs.last().sameFormat(format))
            m_result.runs.append(std::move(format));
        m_result.runs.last().text += QChar(ch);
    }

    void finishFontName()
    {
        if (m_state.destination != Destination::FontTable)
            return;
        const QString name = m_fontName.trimmed();
        if (!name.isEmpty() && m_fontNumber >= 0)
            m_fonts.insert(m_fontNumber, name);
        // Cleared even when nothing was stored, so that the closing brace after "Arial;" finds an
        // empty name and adds no second entry.
        m_fontName.clear();
    }

    // Turns the state into a run without text. A font number missing from the table gives no
    // family, and \fs27 gives 13.5 points.
    RichTextRun currentFormat() const
    {
        RichTextRun run;
        if (m_fonts.contains(m_state.font))
            run.fontFamily = m_fonts.value(m_state.font);
        if (m_state.halfPoints > 0)
            run.fontSize = m_state.halfPoints / 2.0;
        run.bold = m_state.bold;
        run.italic = m_state.italic;
        run.underline = m_state.underline;
        run.strikethrough = m_state.strikethrough;
        // Entry 0 and indexes past the table mean no colour; the bound also keeps the lookup
        // inside the vector.
        if (m_state.color > 0 && m_state.color < int(m_colors.size()))
            run.color = m_colors[size_t(m_state.color)];
        if (m_state.lineMultiple && m_state.lineSpacing > 0) {
            // A spacing that rounds to no hundredths reads as none, so what is read can be written.
            const double multiple = std::round(m_state.lineSpacing / 240.0 * 100.0) / 100.0;
            if (multiple > 0)
                run.lineHeightMultiple = multiple;
        }
        return run;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    State m_state;
    std::vector<State> m_stack;
    int m_skip = 0;
    QHash<int, QString> m_fonts;
    int m_fontNumber = -1;
    QString m_fontName;
    std::vector<std::optional<quint32>> m_colors;
    // -1 marks a component not given since the last semicolon, which keeps the automatic entry
    // apart from black.
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;
    RichText m_result;
};

} // namespace

// Empty when the data does not start as RTF or ends before its outer group closes; a partial text
// is not returned.
std::optional<RichText> read(const QByteArray& rtf)
{
    return Reader(rtf).run();
}

} // namespace RichTextRtf
