#include "Graphemes.h"
#include "QtPrint.h"

#include <gtest/gtest.h>

namespace {

// Characters as the user sees them are counted, and the units taken are bounded too, in all and
// per character, so one character with a hundred thousand marks is no way past the bounds.
TEST(Graphemes, firstGraphemesCountsCharactersAndBoundsUnits)
{
    const QString flag = QStringLiteral("🇵🇹");           // two code points, four units
    const QString accented = QStringLiteral("e\u0301"); // one character of two units
    const QString marked = QStringLiteral("a") + QString(100000, QChar(0x0301));
    const struct {
        const char* name;
        QString text;
        qsizetype count;
        qsizetype maxUnits;
        QString expected;
    } cases[] = {
        {"fewer characters than asked", QStringLiteral("abc"), 5, 100, QStringLiteral("abc")},
        {"a character with its marks counts once", accented + accented + accented, 2, 100, accented + accented},
        {"flags are whole", flag + flag + flag, 2, 100, flag + flag},
        {"the unit bound wins", QStringLiteral("abcdef"), 5, 3, QStringLiteral("abc")},
        {"never half a surrogate pair", QStringLiteral("😀😀😀"), 3, 5, QStringLiteral("😀😀")},
        {"an overlong character keeps its first units", marked + QStringLiteral("b"), 3, 200000,
         marked.left(maxGraphemeUnits) + QStringLiteral("b")},
        {"and is no way past the bound", marked, 20000, 80000, marked.left(maxGraphemeUnits)},
        {"nothing asked", QStringLiteral("abc"), 0, 100, QString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(firstGraphemes(each.text, each.count, each.maxUnits), each.expected);
    }
}

} // namespace
