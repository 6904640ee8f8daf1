/*
 * Pins down the slash menu's table of 13 commands and the search over it. The table is compared by
 * position with allActions and with literal lists, so adding, removing or reordering a row means
 * updating them together. The filter cases then compare only the actions of the rows returned,
 * which checks both which rows match and that they stay in table order.
 */
#include "SlashMenu.h"

#include <gtest/gtest.h>

namespace {

using Action = SlashMenu::Action;

// Reduces rows to their actions, keeping order, so that lists can be compared with a plain
// equality.
QList<Action> actions(const QList<SlashMenu::Item>& items)
{
    QList<Action> out;
    for (const SlashMenu::Item& item : items)
        out.append(item.action);
    return out;
}

TEST(SlashMenu, tableIsExactAndInActionOrder)
{
    const QList<SlashMenu::Item>& items = SlashMenu::items();
    // ASSERT, not EXPECT: a shorter table must stop the test before the loop indexes past its end.
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(actions(items), QList<Action>(SlashMenu::allActions.begin(), SlashMenu::allActions.end()));

    // The three lists run in parallel, so entry i of each describes row i. An empty key means the
    // row has no typed shortcut.
    const QStringList labels{"Text",    "Heading",        "Subheading",     "To-do",   "Subtask",
                             "Callout", "Quote",          "Divider",        "Table database",
                             "Board database", "Drawing", "Send to desktop as sticky", "Reminder"};
    const QStringList symbols{"textformat", "textformat.size.larger", "textformat.size", "checkmark.square",
                              "list.bullet.indent", "lightbulb", "text.quote", "minus", "tablecells",
                              "rectangle.split.3x1", "pencil.tip", "note.text", "bell"};
    const QStringList keys{"", "#", "##", "[]", "Tab", "!", ">", "---", "", "", "", "", ""};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(items[i].label, labels[i]);
        EXPECT_EQ(items[i].symbol, symbols[i]);
        EXPECT_EQ(items[i].key, keys[i]);
    }
    EXPECT_EQ(items[1].aliases, "h1 title");
    EXPECT_EQ(items[2].aliases, "h2");
    EXPECT_EQ(items[4].aliases, "child nested indent");
    EXPECT_EQ(items[7].aliases, "line");
    EXPECT_EQ(items[9].aliases, "kanban");
    EXPECT_EQ(items[11].aliases, "pin desktop");
    EXPECT_EQ(items[12].aliases, "alarm date");
    for (int i : {0, 5, 6})
        EXPECT_EQ(items[i].aliases, "");
}

TEST(SlashMenu, rawValuesAreTheNames)
{
    // Each action must survive the trip to its raw name and back, which also means no two actions
    // share a name.
    for (Action action : SlashMenu::allActions)
        EXPECT_EQ(SlashMenu::fromRaw(SlashMenu::raw(action)), action);
    EXPECT_EQ(SlashMenu::raw(Action::subheading), "subheading");
    EXPECT_EQ(SlashMenu::fromRaw("reminder"), Action::reminder);
    // The lookup is exact: a capitalised or empty name gives no action.
    EXPECT_FALSE(SlashMenu::fromRaw("Todo"));
    EXPECT_FALSE(SlashMenu::fromRaw(""));
}

struct FilterCase {
    const char* query;
    QList<Action> expected;
};

class SlashFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SlashFilter, keepsMatchingRowsInTableOrder)
{
    EXPECT_EQ(actions(SlashMenu::filter(QString::fromUtf8(GetParam().query))), GetParam().expected);
}

// Expected for queries such as "/" and "--", which hold no letter or digit and so filter nothing
// out.
const QList<Action> everything(SlashMenu::allActions.begin(), SlashMenu::allActions.end());

INSTANTIATE_TEST_SUITE_P(
    Queries, SlashFilter,
    ::testing::Values(FilterCase{"", everything}, FilterCase{"/", everything}, FilterCase{"--", everything},
                      FilterCase{"to-do", {Action::todo}}, FilterCase{"To Do", {Action::todo}},
                      FilterCase{"todo", {Action::todo}}, FilterCase{"head", {Action::heading, Action::subheading}},
                      FilterCase{"h1", {Action::heading}}, FilterCase{"h2", {Action::subheading}},
                      FilterCase{"title", {Action::heading}}, FilterCase{"data", {Action::table, Action::board}},
                      FilterCase{"kan", {Action::board}}, FilterCase{"task", {Action::todo, Action::subtask}},
                      FilterCase{"pin", {Action::sticky}}, FilterCase{"date", {Action::reminder}},
                      FilterCase{"line", {Action::divider}}, FilterCase{"zzz", {}},
                      // label and aliases are searched run together, case-insensitively
                      FilterCase{"LEGRI", {Action::table}}, FilterCase{"Do Ta", {Action::todo}},
                      FilterCase{"etch", {Action::drawing}}));

} // namespace
