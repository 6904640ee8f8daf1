/*
 * Pins the wording of the shorthand help: its groups of rows and its example lines. Most entries
 * are compared literally, so a changed text has to be changed here too, while a few are checked by
 * shape and leave part of their wording open. A last test checks that the strings used as
 * identities do not repeat.
 */
#include "CheatSheet.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(CheatSheet, groupsAndRowsAreExact)
{
    const QList<CheatSheet::Group>& groups = CheatSheet::groups();
    // Stops the test on a wrong count, because the indexing below would otherwise run past the end
    // of the list.
    ASSERT_EQ(groups.size(), 4);

    EXPECT_EQ(groups[0].title, "When");
    // A row is token, alternative and meaning, in that order; an empty alternative means that
    // there is no second spelling.
    EXPECT_EQ(groups[0].rows,
              (QList<CheatSheet::Row>{
                  {"5p", QStringLiteral("17:30 · noon"), "at a time"},
                  {"eod", "tonight", QStringLiteral("5 PM · 8 PM")},
                  {"tmr", QStringLiteral("fri · next fri"), "a day"},
                  {"dec 3", "12/3", "a date"},
                  {"+20m", QStringLiteral("+2h · +3d"), "from now"},
              }));

    EXPECT_EQ(groups[1].title, "Nudge");
    EXPECT_EQ(groups[1].rows, (QList<CheatSheet::Row>{
                                  {"!", "", "banner, then gone"},
                                  {"!!", "", "stays until clicked"},
                                  {"!!!", "", "alarm, every 5 min"},
                                  {"-15", "3p -15", "warn 15 min early"},
                              }));

    EXPECT_EQ(groups[2].title, "Repeat");
    ASSERT_EQ(groups[2].rows.size(), 3);
    EXPECT_EQ(groups[2].rows[0], (CheatSheet::Row{"daily", "weekdays", "every day"}));
    // Fixes just the start of the token, so the word after "every " may vary; the other two
    // columns are still exact.
    EXPECT_TRUE(groups[2].rows[1].token.startsWith("every "));
    EXPECT_EQ(groups[2].rows[1].alt, "every 2w");
    EXPECT_EQ(groups[2].rows[1].meaning, "weekly");
    EXPECT_EQ(groups[2].rows[2], (CheatSheet::Row{"every 1st", "", "monthly"}));

    EXPECT_EQ(groups[3].title, "Timers & places");
    ASSERT_EQ(groups[3].rows.size(), 6);
    EXPECT_EQ(groups[3].rows[0], (CheatSheet::Row{"~25m", "", "timer on the sticky"}));
    EXPECT_EQ(groups[3].rows[1], (CheatSheet::Row{"#work", "", "tag + colour"}));
    // The meaning of this row is not compared, so a change to it would go unnoticed here.
    EXPECT_EQ(groups[3].rows[2].token, "@lisbon");
    EXPECT_EQ(groups[3].rows[2].alt, "");
    EXPECT_EQ(groups[3].rows[3], (CheatSheet::Row{"a, b, c", "", "checklist"}));
    EXPECT_EQ(groups[3].rows[4], (CheatSheet::Row{"Trip: a, b", "", "task + subtasks"}));
    EXPECT_EQ(groups[3].rows[5].token, "today: 9a a 15m, 2p b");
    EXPECT_EQ(groups[3].rows[5].meaning, "day plan");
}

TEST(CheatSheet, examplesAreExact)
{
    const QStringList& examples = CheatSheet::examples();
    // Six examples are compared word for word, and the seventh by its beginning and the form of
    // its last word.
    ASSERT_EQ(examples.size(), 7);
    EXPECT_EQ(examples.mid(0, 6), (QStringList{"stretch +1m !!", "tea ~1m", "pay rent !! every 1st 9a #home",
                                               "standup weekdays 9:30a -5 #work", "deep work 9a ~90m !!!",
                                               "call mum fri 6p @lisbon"}));
    const QString prefix = "today: 9a standup 15m, 9:30 deep work 2h (outline, draft), 2p call ";
    ASSERT_TRUE(examples[6].startsWith(prefix));
    // What follows the prefix has to be a single capitalised word, whichever name it is.
    const QString name = examples[6].mid(prefix.size());
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(name[0].isUpper());
    EXPECT_FALSE(name.contains(' '));
}

// The capture panel identifies groups by title, rows by token and examples by text.
TEST(CheatSheet, identitiesAreUnique)
{
    QSet<QString> titles;
    for (const CheatSheet::Group& group : CheatSheet::groups()) {
        titles.insert(group.title);
        // A new set for each group: a token may appear again in another group, but not twice in
        // the same one. A duplicate collapses in the set and makes its size smaller than the
        // number of rows.
        QSet<QString> tokens;
        for (const CheatSheet::Row& row : group.rows)
            tokens.insert(row.token);
        EXPECT_EQ(tokens.size(), group.rows.size()) << group.title.toStdString();
    }
    EXPECT_EQ(titles.size(), CheatSheet::groups().size());
    EXPECT_EQ(QSet<QString>(CheatSheet::examples().begin(), CheatSheet::examples().end()).size(), 7);
}

} // namespace
