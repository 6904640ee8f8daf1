/*
 * Checks that formatted text survives being written as RTF and read back, and that RTF from
 * elsewhere is understood or refused. Most tests build a RichText from runs, write it, read the
 * bytes again and compare the result with the normalized form of the input. Both directions return
 * an optional, so each result is checked before it is used. The last test leaves RTF aside and
 * takes the same kind of text through a QTextDocument and back.
 */
#include "Store/RichTextRtf.h"

#include "QtTestApp.h"

#include <QTextDocument>

namespace {

// The format callback changes the run after its text is set. Without a callback the std::function
// is empty and tests false, so the run keeps its default formatting.
RichTextRun run(const QString& text, const std::function<void(RichTextRun&)>& format = {})
{
    RichTextRun result;
    result.text = text;
    if (format)
        format(result);
    return result;
}

// Every character format alone and together, with text that needs escaping.
RichText everyFormat()
{
    // Formats appear one at a time first, so that a failure points at one of them, then all
    // together. The size 13.5 matters because RTF counts font sizes in half points: it is written
    // as 27, and a writer rounding to whole points would lose it.
    return RichText{{
        run(QStringLiteral("Groceries\n"),
            [](RichTextRun& r) {
                r.fontFamily = QStringLiteral("Helvetica Neue");
                r.fontSize = 14;
                r.bold = true;
                r.lineHeightMultiple = 1.12;
            }),
        run(QStringLiteral("plain "), [](RichTextRun& r) { r.lineHeightMultiple = 1.12; }),
        run(QStringLiteral("italic "), [](RichTextRun& r) { r.italic = true; }),
        run(QStringLiteral("under "), [](RichTextRun& r) { r.underline = true; }),
        run(QStringLiteral("struck "), [](RichTextRun& r) { r.strikethrough = true; }),
        run(QStringLiteral("ink "), [](RichTextRun& r) { r.color = 0x2E2050; }),
        run(QStringLiteral("half "), [](RichTextRun& r) { r.fontSize = 13.5; }),
        run(QStringLiteral("Grüße — 日本 😀 \\par {x}\ttab\u2028line"),
            [](RichTextRun& r) {
                r.fontFamily = QStringLiteral("Noto Sans CJK");
                r.fontSize = 18;
                r.bold = r.italic = r.underline = r.strikethrough = true;
                r.color = 0xFF0000;
                r.lineHeightMultiple = 1.5;
            }),
    }};
}

} // namespace

TEST(RichTextRtf, everyCharacterFormatRoundTrips)
{
    const RichText text = everyFormat();
    const auto rtf = RichTextRtf::write(text);
    ASSERT_TRUE(rtf);
    EXPECT_TRUE(rtf->startsWith("{\\rtf1"));
    // Plain 7-bit ASCII: everything else is escaped.
    for (const char byte : *rtf)
        EXPECT_TRUE(uchar(byte) < 0x80);
    const auto back = RichTextRtf::read(*rtf);
    ASSERT_TRUE(back);
    // The comparison uses the normalized form because reading may divide the same text into runs
    // differently.
    EXPECT_EQ(*back, text.normalized());
}

TEST(RichTextRtf, userTextWithRtfSyntaxComesBackUnchanged)
{
    const QStringList texts{QStringLiteral("\\"), QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("}{\\"),
        QStringLiteral("\\b bold?"), QStringLiteral("{\\rtf1 x}"), QStringLiteral("\\u233?"), QStringLiteral("\\'e9"),
        QStringLiteral("a\nb\r\nc\rd"), QStringLiteral("\x01\x1f\x7f"), QStringLiteral("  lead and trail  "),
        QStringLiteral("?é?"), QStringLiteral("\U0001F600\U0001F600")};
    for (const QString& text : texts) {
        const auto rtf = RichTextRtf::write(RichText::plain(text));
        ASSERT_TRUE(rtf);
        const auto back = RichTextRtf::read(*rtf);
        ASSERT_TRUE(back) << text.toStdString();
        EXPECT_EQ(back->plainText(), text) << rtf->toStdString();
    }
}

TEST(RichTextRtf, readsForeignDocumentsAndRefusesBrokenOnes)
{
    // The expected values follow from the RTF rules. \fs28 is 28 half points, so 14. \sl269 with
    // \slmult1 is 269/240 of a line, about 1.12. The colour table starts with an empty entry 0, so
    // \cf2 is red 46, green 32, blue 80, which is 0x2E2050. A backslash before a line end is a
    // paragraph break.
    const QByteArray foreign = "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n"
                               "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica-Bold;"
                               "\\f1\\fswiss\\fcharset0 Helvetica;}\n"
                               "{\\colortbl;\\red255\\green255\\blue255;\\red46\\green32\\blue80;}\n"
                               "{\\*\\expandedcolortbl;;\\csgenericrgb\\c18039\\c12549\\c31373;}\n"
                               "{\\info{\\author Someone}}\n"
                               "\\pard\\tx560\\sl269\\slmult1\\pardirnatural\\partightenfactor0\n\n"
                               "\\f0\\b\\fs28 \\cf2 Groceries\\\n"
                               "\\f1\\b0 milk \\'e9 \\'93caf\\u233?\\'94\\unknownword42 !}";
    const auto text = RichTextRtf::read(foreign);
    ASSERT_TRUE(text);
    RichTextRun title = run(QStringLiteral("Groceries\n"), [](RichTextRun& r) {
        r.fontFamily = QStringLiteral("Helvetica-Bold");
        r.fontSize = 14;
        r.bold = true;
        r.color = 0x2E2050;
        r.lineHeightMultiple = 1.12;
    });
    // Between the two lines the document changes only the font and bold, so size, colour and line
    // spacing carry over from the title.
    RichTextRun body = title;
    body.text = QStringLiteral("milk é “café”!");
    body.fontFamily = QStringLiteral("Helvetica");
    body.bold = false;
    EXPECT_EQ(*text, (RichText{{title, body}}));

    // In turn: no RTF header, a group that is never closed, and no bytes at all.
    for (const QByteArray& broken : {QByteArray("plain words"), QByteArray("{\\rtf1 {\\b never closed}"), QByteArray()})
        EXPECT_FALSE(RichTextRtf::read(broken)) << broken.toStdString();
    // An infinite size has no RTF number, so the whole write is refused.
    EXPECT_FALSE(RichTextRtf::write(RichText{{run(QStringLiteral("x"), [](RichTextRun& r) { r.fontSize = qInf(); })}}));
}

// Inputs the fuzzer found: whatever is read must write back and read the same.
TEST(RichTextRtf, whatIsReadWritesBackTheSame)
{
    // The lengths are given because the data holds NUL bytes, at which a plain literal would be
    // cut short. They must be kept in step with any edit. Some letters are written as hex escapes,
    // since a hex digit right after an escape would be taken as part of it.
    const QByteArray found[] = {
        // A line spacing too small for hundredths of a line.
        QByteArray("{\\rtf1\\sl 1|b ne\xff\n\0\0\0\xff\\slmult1ve}", 33),
        // A font name holding a tab.
        QByteArray("{\\rtf1+\xfe\\~~~~uc\\rtf1y\\r!f b\\tf1y\\r!...f b\\f{\\fonttbl1\\b\\f\x10L\\}\xcf\x82\xa3\x82\x66onttbl2\\b\\f\xd8\xd8\\\\\xff\x09y-}-\x00r\x80\x66s\x15\x35\x61t}",
                   97),
    };
    for (const QByteArray& input : found) {
        const auto text = RichTextRtf::read(input);
        ASSERT_TRUE(text) << input.toPercentEncoding().toStdString();
        const auto written = RichTextRtf::write(*text);
        ASSERT_TRUE(written) << input.toPercentEncoding().toStdString();
        const auto again = RichTextRtf::read(*written);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->normalized(), text->normalized()) << input.toPercentEncoding().toStdString();
    }
    // One 240th of a line is about 0.004, which is 0.00 in hundredths, so the run must come back
    // with no line spacing instead of zero.
    const auto tiny = RichTextRtf::read("{\\rtf1\\sl1\\slmult1 x}");
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->runs.value(0).lineHeightMultiple, std::nullopt);
}

TEST(RichTextRtf, editorDocumentRoundTrips)
{
    // A text document keeps line height per paragraph, not per character, so the two runs of the
    // second line carry the same 1.12 as they would after coming back.
    RichText text{{
        run(QStringLiteral("Title\n"),
            [](RichTextRun& r) {
                r.bold = true;
                r.fontSize = 14;
                r.lineHeightMultiple = 1.12;
            }),
        run(QStringLiteral("body "), [](RichTextRun& r) { r.lineHeightMultiple = 1.12; }),
        run(QStringLiteral("red"),
            [](RichTextRun& r) {
                r.color = 0xCC0000;
                r.italic = true;
                r.underline = true;
                r.strikethrough = true;
                r.fontFamily = QStringLiteral("Serif");
                r.lineHeightMultiple = 1.12;
            }),
    }};
    QTextDocument document;
    text.toDocument(document);
    EXPECT_EQ(document.toPlainText(), "Title\nbody red");
    EXPECT_EQ(RichText::fromDocument(document), text.normalized());
}
