/*
 * Checks that the key drops spaces, hyphens, underscores and punctuation but keeps accents, and is
 * empty when no letter or digit is left.
 */
#include "SearchKey.h"

#include <gtest/gtest.h>

TEST(SearchKey, keepsLettersAndDigitsLowerCased)
{
    EXPECT_EQ(searchKey(QStringLiteral("Send to desktop as sticky")), "sendtodesktopassticky");
    EXPECT_EQ(searchKey(QStringLiteral("To-Do")), "todo");
    EXPECT_EQ(searchKey(QStringLiteral("Crème Brûlée 2!")), QStringLiteral("crèmebrûlée2"));
    EXPECT_EQ(searchKey(QStringLiteral("___ -- ")), "");
    EXPECT_EQ(searchKey(QStringLiteral("𝐀b")), QStringLiteral("𝐀b")); // letters beyond the BMP stay
}
