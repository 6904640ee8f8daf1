/*
 * Checks that sticky text becomes one styled run per line, bold on the first line only when
 * another line follows, with the same size, line height and unset colour on each run, and that the
 * line breaks survive in the joined plain text.
 */
#include "QtTestApp.h"

#include "Model/StickyText.h"

#include <gtest/gtest.h>

namespace {

TEST(StickyText, firstOfSeveralLinesIsBold)
{
    // One expected bold flag per run, so the list's length also fixes the run count. A trailing
    // break opens a second, empty line: "title\n" gives two runs with the title bold. Empty text
    // gives no runs.
    struct Case {
        QString text;
        QList<bool> bold;
        QString plain;
    };
    const Case cases[] = {
        {QStringLiteral("one line"), {false}, QStringLiteral("one line")},
        {QStringLiteral("a\nb\nc"), {true, false, false}, QStringLiteral("a\nb\nc")},
        {QStringLiteral("title\n"), {true, false}, QStringLiteral("title\n")},
        {QString(), {}, QString()},
    };
    for (const Case& c : cases) {
        const RichText rich = stickyRichText(c.text);
        ASSERT_EQ(rich.runs.size(), c.bold.size()) << c.text.toStdString();
        EXPECT_EQ(rich.plainText(), c.plain);
        for (qsizetype i = 0; i < rich.runs.size(); ++i) {
            EXPECT_EQ(rich.runs[i].bold, c.bold[i]);
            EXPECT_EQ(rich.runs[i].fontSize, 14.0);
            EXPECT_EQ(rich.runs[i].lineHeightMultiple, 1.12);
            EXPECT_FALSE(rich.runs[i].color.has_value());
        }
    }
    EXPECT_EQ(stickyRichText(QStringLiteral("a\nb\nc")).plainText().count(QLatin1Char('\n')), 2);
}

TEST(StickyText, fontIsFourteenPixels)
{
    EXPECT_EQ(roundedSystemFont().pixelSize(), 14);
}

} // namespace
