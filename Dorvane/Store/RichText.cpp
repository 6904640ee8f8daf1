#include "RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Compares every field but the text. A format field left out here would be lost when normalized
// merges two runs that differ only in it.
bool RichTextRun::sameFormat(const RichTextRun& other) const
{
    return fontFamily == other.fontFamily && fontSize == other.fontSize && bold == other.bold
        && italic == other.italic && underline == other.underline && strikethrough == other.strikethrough
        && color == other.color && lineHeightMultiple == other.lineHeightMultiple;
}

RichText RichText::plain(const QString& text)
{
    RichText result;
    if (!text.isEmpty()) {
        RichTextRun run;
        run.text = text;
        result.runs.append(std::move(run));
    }
    return result;
}

QString RichText::plainText() const
{
    QString text;
    for (const RichTextRun& run : runs)
        text += run.text;
    return text;
}

RichText RichText::normalized() const
{
    RichText result;
    for (const RichTextRun& run : runs) {
        // Dropping empty runs before comparing lets the runs on either side of one merge when
        // their formats match.
        if (run.text.isEmpty())
            continue;
        if (!result.runs.isEmpty() && result.runs.last().sameFormat(run))
            result.runs.last().text += run.text;
        else
            result.runs.append(run);
    }
    return result;
}

namespace {

RichTextRun runFormat(const QTextCharFormat& format, const QTextBlockFormat& block)
{
    RichTextRun run;
    const QStringList families = format.fontFamilies().toStringList();
    if (format.hasProperty(QTextFormat::FontFamilies) && !families.isEmpty())
        run.fontFamily = families.first();
    // An unset size would read as 0 points, so only a size that was really set is taken.
    if (format.hasProperty(QTextFormat::FontPointSize))
        run.fontSize = format.fontPointSize();
    run.bold = format.fontWeight() >= QFont::Bold;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    run.strikethrough = format.fontStrikeOut();
    // Only the 24 colour bits are kept, without alpha; charFormat puts full opacity back.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        run.color = format.foreground().color().rgb() & 0xFFFFFF;
    // Qt holds a proportional height in percent, so 150 becomes 1.5. Other kinds of line height
    // leave the field absent.
    if (block.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        run.lineHeightMultiple = block.lineHeight() / 100.0;
    return run;
}

QTextCharFormat charFormat(const RichTextRun& run)
{
    QTextCharFormat format;
    if (run.fontFamily)
        format.setFontFamilies(QStringList{*run.fontFamily});
    if (run.fontSize)
        format.setFontPointSize(*run.fontSize);
    if (run.bold)
        format.setFontWeight(QFont::Bold);
    if (run.italic)
        format.setFontItalic(true);
    if (run.underline)
        format.setFontUnderline(true);
    if (run.strikethrough)
        format.setFontStrikeOut(true);
    if (run.color)
        format.setForeground(QColor::fromRgb(QRgb(0xFF000000u | *run.color)));
    return format;
}

QTextBlockFormat blockFormat(const RichTextRun& run)
{
    QTextBlockFormat format;
    if (run.lineHeightMultiple)
        format.setLineHeight(*run.lineHeightMultiple * 100.0, QTextBlockFormat::ProportionalHeight);
    return format;
}

} // namespace

RichText RichText::fromDocument(const QTextDocument& document)
{
    RichText result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            RichTextRun run = runFormat(fragment.charFormat(), block.blockFormat());
            run.text = fragment.text();
            result.runs.append(std::move(run));
        }
        // The last block adds no line feed, so blocks "a" and "b" give "a\nb" and a document of
        // one block gives none.
        if (block.next().isValid()) {
            RichTextRun separator = runFormat(block.charFormat(), block.blockFormat());
            // A block's length counts its separator, so more than 1 means it has text. The line
            // feed then takes the format of that text and merges with it in normalized; an empty
            // block supplies its own format.
            if (!result.runs.isEmpty() && block.length() > 1)
                separator = result.runs.last();
            separator.text = QStringLiteral("\n");
            result.runs.append(std::move(separator));
        }
    }
    return result.normalized();
}

void RichText::toDocument(QTextDocument& document) const
{
    document.clear();
    QTextCursor cursor(&document);
    bool paragraphStart = true;
    for (const RichTextRun& run : runs) {
        const QTextCharFormat format = charFormat(run);
        // A run "a\nb" splits into two pieces with a new block between them, and a lone "\n" into
        // two empty pieces that insert a block but no text.
        const QStringList lines = run.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                cursor.insertBlock(blockFormat(run), format);
                paragraphStart = true;
            }
            if (lines[i].isEmpty())
                continue;
            // The first text of a paragraph sets its line height, replacing what the block got
            // from the run with the line feed. When "a\n" has 1.0 and the next run "b" has 1.5,
            // the second block ends up at 150 percent.
            if (paragraphStart) {
                cursor.setBlockFormat(blockFormat(run));
                paragraphStart = false;
            }
            cursor.insertText(lines[i], format);
        }
    }
}
