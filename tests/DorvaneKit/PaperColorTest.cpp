/*
 * Checks the order of the paper colors and their conversion to and from titles, raw names and
 * JSON.
 */
#include "PaperColor.h"

#include <gtest/gtest.h>

namespace {

TEST(PaperColor, rawNamesTitlesAndOrder)
{
    const char* const titles[] = {"Lemon", "Peach", "Mint", "Sky", "Lilac", "Graphite"};
    // Asserted because the loop uses the same index for the six titles above.
    ASSERT_EQ(allPaperColors.size(), 6u);
    EXPECT_EQ(allPaperColors.front(), PaperColor::lemon);
    EXPECT_EQ(allPaperColors.back(), PaperColor::graphite);
    for (size_t i = 0; i < allPaperColors.size(); ++i) {
        const PaperColor color = allPaperColors[i];
        EXPECT_EQ(title(color), QString::fromLatin1(titles[i]));
        EXPECT_EQ(rawValue(color), title(color).toLower());
        EXPECT_EQ(paperColorFromRaw(rawValue(color)), color);
        EXPECT_EQ(paperColorFromJson(toJson(color)), color);
    }
    EXPECT_EQ(paperColorFromRaw(u"graphite"), PaperColor::graphite);
    // Reading is exact: case, spaces and extra letters all count.
    for (const char* wrong : {"Lemon", "LEMON", "", " lemon", "lemons"}) {
        EXPECT_EQ(paperColorFromRaw(QString::fromLatin1(wrong)), std::nullopt) << wrong;
        EXPECT_EQ(paperColorFromJson(QString::fromLatin1(wrong)), std::nullopt) << wrong;
    }
    EXPECT_EQ(paperColorFromJson(QJsonValue(1)), std::nullopt);
    // A color hashes like its raw name, so changing the name changes the hash.
    EXPECT_EQ(qHash(PaperColor::sky), qHash(QStringLiteral("sky")));
}

} // namespace
