/*
 * Pins down the text, colours and sizes of the cells in a database row, calling the helpers
 * directly with fixed inputs and without a window. Avatar colours are checked in two steps, the
 * hash of the initials and then the index taken from it, so a failure shows which step changed.
 * The status, owner and due helpers are checked for their label for assistive technology too, and
 * for input that is out of range or missing.
 */
#include "Databases/RowCells.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct AvatarCase {
    const char* initials;
    qint64 hash;
    int index;
};

// h = h × 31 + scalar in wrapping 64-bit arithmetic, then |h| mod 5.
const AvatarCase kAvatarCases[] = {
    {"ME", 2456, 1},
    {"me", 3480, 0}, // letter case changes the colour, not the text
    {"AB", 2081, 1},
    {"JD", 2362, 2},
    {"\U0001F600", 128512, 2}, // one scalar beyond the 16-bit range, not two halves
    {"\u03A9mega", 868686747, 2},
    {"ZZZZZZZZZZZZZZZZ", 1094577642125761024, 4},
    {"zzzzzzzzzzzzzzzz", -6304864471795779072, 2}, // wrapped to negative: the magnitude counts
    {"ZZZZZZZZZZZZZZZZZ", -2961581241520511398, 3},
};

TEST(AvatarColour, followsTheHashOfTheStoredScalars)
{
    for (const AvatarCase& c : kAvatarCases) {
        const QString initials = QString::fromUtf8(c.initials);
        // For "ME" the scalars are 77 and 69: 77 × 31 + 69 = 2456, and 2456 mod 5 = 1.
        EXPECT_EQ(RowCells::avatarHash(initials), c.hash) << c.initials;
        EXPECT_EQ(RowCells::avatarIndex(initials), c.index) << c.initials;
    }
    // No initials give no index, not index 0, which is a real colour: "me" gets it, as 3480 mod 5
    // = 0.
    EXPECT_EQ(RowCells::avatarIndex(QString()), std::nullopt);
}

TEST(AvatarColour, theMostNegativeHashCountsAsTwoToTheSixtyThird)
{
    // The magnitude 9223372036854775808 doesn't fit a qint64, so negating the hash as a signed
    // number would overflow. It ends in 8, which leaves 3.
    EXPECT_EQ(RowCells::avatarIndexOfHash(std::numeric_limits<qint64>::min()), 3);
    EXPECT_EQ(RowCells::avatarIndexOfHash(std::numeric_limits<qint64>::max()), 2);
    // The sign has to go before the remainder: in C++ -7 % 5 is -2, no valid index, while 7 % 5 is
    // 2.
    EXPECT_EQ(RowCells::avatarIndexOfHash(-7), 2);
    EXPECT_EQ(RowCells::avatarIndexOfHash(0), 0);
}

TEST(AvatarText, showsTheFirstTwoCharactersUpperCased)
{
    EXPECT_EQ(RowCells::avatarText(QStringLiteral("anna")), "AN");
    EXPECT_EQ(RowCells::avatarText(QStringLiteral("me")), "ME");
    // An e with a combining accent is two code units but one character, so the x still counts as
    // the second.
    EXPECT_EQ(RowCells::avatarText(QStringLiteral("e\u0301x")), QStringLiteral("E\u0301X"));
    EXPECT_EQ(RowCells::avatarText(QString()), "");
    EXPECT_EQ(RowCells::avatarAccessibleLabel(QString()), "Owner ");
    EXPECT_EQ(RowCells::avatarAccessibleLabel(QStringLiteral("ab")), "Owner ab");
}

TEST(StatusPill, namesClampButColoursOutsideTheRangeGrey)
{
    const Theme::Appearance light = Theme::Appearance::light;
    struct Case {
        int status;
        const char* name;
        QColor ink;
        qreal opacity;
    };
    const Case cases[] = {
        {0, "Not started", Theme::textSecondary().resolve(light), 0.22},
        {1, "In progress", Theme::orange().resolve(light), 0.18},
        {2, "Done", Theme::green().resolve(light), 0.18},
        {7, "Done", Theme::textTertiary().resolve(light), 0.18},
        {-1, "Not started", Theme::textTertiary().resolve(light), 0.18},
    };
    // Status -1 takes the name of 0 but not its look: the ink is the tertiary grey and the opacity
    // 0.18, not 0.22.
    for (const Case& c : cases) {
        EXPECT_EQ(RowCells::statusName(c.status), c.name) << c.status;
        const RowCells::StatusLook look = RowCells::statusLook(c.status);
        EXPECT_EQ(look.ink.resolve(light), c.ink) << c.status;
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.opacity) << c.status;
    }
    EXPECT_EQ(RowCells::statusAccessibleLabel(7), "Status, Done");
}

TEST(DueText, isTheAbbreviatedMonthAndDayInTheUsersLocale)
{
    const Calendar us = TestTime::calendar("Europe/London", "en_US");
    const Calendar de = TestTime::calendar("Europe/Berlin", "de_DE");
    // 23:30 in London is already the next day in Berlin.
    const QDateTime late = TestTime::at(us, 2026, 3, 11, 23, 30);
    EXPECT_EQ(RowCells::dueText(late, us), "Mar 11");
    EXPECT_EQ(RowCells::dueText(late, de), QStringLiteral("12. M\u00E4rz"));
    EXPECT_EQ(RowCells::dueAccessibleLabel(late, us), "Due, Mar 11");
    EXPECT_EQ(RowCells::dueAccessibleLabel(std::nullopt, us), "Due, none");
    EXPECT_EQ(RowCells::ownerAccessibleLabel(QString()), "Owner, none");
    EXPECT_EQ(RowCells::ownerAccessibleLabel(QStringLiteral("JD")), "Owner, JD");
}

TEST(SubBar, isWiderOnCardsAndCountsDoneOfTotal)
{
    EXPECT_EQ(RowCells::subBarCount(1, 3), "1/3");
    // Both sizes are for the same count, so whatever width that takes cancels out and the bar's
    // own 90 - 48 = 42 remains.
    EXPECT_EQ(RowCells::subBarSize(1, 3, true).width() - RowCells::subBarSize(1, 3, false).width(), 90 - 48);
}

} // namespace
