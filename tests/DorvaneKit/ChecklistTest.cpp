/*
 * Checks the tree rules for flat lists of rows, where nesting follows from the indents and the
 * order alone, and then the JSON form of a stored row. Most tree tests write their rows as a short
 * layout string, which lines() expands, and read the ticks back through doneMarks(). The tree
 * functions are generic over the row type, so a small local type stands in for real notes and one
 * test repeats a toggle on CheckItem. The JSON tests cover the round trip, absent optional keys
 * and the rejection of malformed rows.
 */
#include "CheckItem.h"
#include "Checklist.h"
#include "StoreJson.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Fails at compile time if the stored row type stops meeting what the tree functions require.
static_assert(Tickable<CheckItem>);

// A row of a note: tasks are to-dos, anything else (a paragraph) separates trees.
struct Line {
    // The defaults describe an open task at the top level.
    int indent = 0;
    bool done = false;
    bool task = true;
    bool isTask() const { return task; }
};
static_assert(Tickable<Line>);

// "0 1x 2 p" : indent, x for done, p for a non-task row.
QList<Line> lines(const char* layout)
{
    QList<Line> out;
    // The indent is read from one character, so layouts can express 0 to 9: "1x" is a done task at
    // indent 1. An empty layout yields no rows, because empty parts are skipped.
    for (const QString& word : QString::fromLatin1(layout).split(' ', Qt::SkipEmptyParts)) {
        if (word == "p")
            out.append(Line{0, false, false});
        else
            out.append(Line{word.left(1).toInt(), word.endsWith('x'), true});
    }
    return out;
}

// One character per row, so a failure shows the whole list at once. A paragraph prints as a dot,
// since its done flag is false.
QString doneMarks(const QList<Line>& rows)
{
    QString out;
    for (const Line& row : rows)
        out += row.done ? 'x' : '.';
    return out;
}

TEST(Checklist, treeFromIndents)
{
    const QList<Line> rows = lines("0 1 2 1 0");
    // Descendants run on until a row that is not deeper than the starting one: rows 1 to 3 belong
    // to row 0, and row 4 at indent 0 ends them.
    EXPECT_EQ(Checklist::descendants(rows, 0), (QList<int>{1, 2, 3}));
    EXPECT_EQ(Checklist::descendants(rows, 1), (QList<int>{2}));
    EXPECT_TRUE(Checklist::descendants(rows, 4).isEmpty());
    // The parent is the nearest earlier row with a smaller indent, so row 3 skips rows 2 and 1 and
    // finds row 0.
    EXPECT_EQ(Checklist::parent(rows, 2), 1);
    EXPECT_EQ(Checklist::parent(rows, 3), 0);
    EXPECT_EQ(Checklist::parent(rows, 4), std::nullopt);
    EXPECT_EQ(Checklist::parent(rows, 0), std::nullopt);

    // A paragraph ends the first to-do's subtasks and cuts the way up.
    const QList<Line> note = lines("0 1 p 1");
    EXPECT_EQ(Checklist::descendants(note, 0), (QList<int>{1}));
    EXPECT_EQ(Checklist::parent(note, 3), std::nullopt);
    EXPECT_EQ(Checklist::progress(note, 2), std::nullopt);

    // Deeper rows above the parent are skipped on the way up.
    EXPECT_EQ(Checklist::parent(lines("0 2 3 1"), 3), 0);
}

TEST(Checklist, progressCountsAllLevels)
{
    QList<Line> rows = lines("0 1 2 1 0");
    // A task without subtasks has no progress, which differs from zero of zero.
    EXPECT_EQ(Checklist::progress(rows, 4), std::nullopt);
    EXPECT_EQ(Checklist::progress(rows, 0), (Checklist::Progress{0, 3}));
    // Ticking row 2 completes row 1, whose only subtask it is, and 1 is returned. Row 0 stays open
    // because row 3 is still open, hence two of its three descendants are done.
    EXPECT_EQ(Checklist::toggle(rows, 2), 1);
    EXPECT_EQ(doneMarks(rows), ".xx..");
    EXPECT_EQ(Checklist::progress(rows, 0), (Checklist::Progress{2, 3}));
}

struct ToggleCase {
    const char* rows;
    int index;
    const char* after;
    // The outermost ancestor that the toggle completed, or nullopt when it completed none.
    std::optional<int> completed;
};

class ChecklistToggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ChecklistToggle, cascadesDownAndUp)
{
    // A copy, because toggle changes the rows in place and the parameter is const.
    QList<Line> rows = lines(GetParam().rows);
    EXPECT_EQ(Checklist::toggle(rows, GetParam().index), GetParam().completed);
    EXPECT_EQ(doneMarks(rows), GetParam().after);
}

// In "0 1x 2x 2 1x", ticking row 3 finds row 1 already done and goes on upwards; row 0 now has no
// open descendant, is ticked too and is the one reported. The toggled row itself is not reported:
// ticking row 0 of "0 1 2x" ticks the rows below and gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChecklistToggle,
    ::testing::Values(
        ToggleCase{"0 1 2", 2, "xxx", 0},          // completes every level, reports the outermost
        ToggleCase{"0 1 1x", 1, "xxx", 0},
        ToggleCase{"0x 1x 1x", 2, ".x.", std::nullopt}, // unticking reopens the parent
        ToggleCase{"0 1 2x", 0, "xxx", std::nullopt},   // no ancestors
        ToggleCase{"0x 1x 2x 1x", 0, "....", std::nullopt}, // unticking a parent unticks its subtasks
        // a middle level that was already done stays; the walk still reaches the top
        ToggleCase{"0 1x 2x 2 1x", 3, "xxxxx", 0},
        // the inner parent completes, the outer one has an open subtask left
        ToggleCase{"0 1 2 1", 2, ".xx.", 1},
        // reopening deep inside reopens every done ancestor
        ToggleCase{"0x 1x 2x", 2, "...", std::nullopt},
        // a paragraph stops the way up
        ToggleCase{"0 p 1", 2, "..x", std::nullopt}));

struct HiddenCase {
    const char* rows;
    QList<int> folded;
    // One flag per row, in row order.
    QList<bool> hidden;
};

class ChecklistHidden : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(ChecklistHidden, hidesUnderFoldedTasks)
{
    // Fold state is kept outside the rows and handed over as a predicate on the row index.
    const QList<int> folded = GetParam().folded;
    EXPECT_EQ(Checklist::hidden(lines(GetParam().rows), [&](int n) { return folded.contains(n); }),
              GetParam().hidden);
}

// A folded row stays visible and hides its descendants. Folding row 1 inside an already folded row
// 0 changes nothing, and an index that is folded in an empty list does no harm to the result,
// which is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChecklistHidden,
    ::testing::Values(HiddenCase{"0 1 2 0 1", {0}, {false, true, true, false, false}},
                      HiddenCase{"0 1 2 0 1", {0, 1}, {false, true, true, false, false}},
                      HiddenCase{"0 1 2 1 0", {1}, {false, false, true, false, false}},
                      HiddenCase{"0 1 p 1", {0}, {false, true, false, false}}, // a paragraph ends the fold
                      HiddenCase{"0 1 1", {}, {false, false, false}}, HiddenCase{"", {0}, {}}));

struct IndentCase {
    const char* rows;
    int index;
    // Signed change of the indent; max is the deepest level permitted.
    int step;
    int max;
    int expected;
};

class ChecklistIndent : public ::testing::TestWithParam<IndentCase> {};

TEST_P(ChecklistIndent, staysWithinBounds)
{
    QList<Line> rows = lines(GetParam().rows);
    // Taken before the call, so the loop below can show that just the chosen row moved.
    const QList<Line> before = rows;
    Checklist::indent(rows, GetParam().index, GetParam().step, GetParam().max);
    EXPECT_EQ(rows[GetParam().index].indent, GetParam().expected);
    for (int j = 0; j < rows.size(); ++j) {
        if (j != GetParam().index) {
            EXPECT_EQ(rows[j].indent, before[j].indent) << "row " << j;
        }
    }
}

// The result is bounded by 0, by max and by one more than the row above. For "0 0" with step 2 and
// max 3, 0 + 2 = 2 is cut to 1, because the row above is at 0. Step 0 still applies the bounds, so
// an indent of 3 below a row at 0 drops to 1.
INSTANTIATE_TEST_SUITE_P(Cases, ChecklistIndent,
                         ::testing::Values(IndentCase{"0 0", 0, 1, 3, 0},  // the first row stays at 0
                                           IndentCase{"0 0", 1, 2, 3, 1},  // one deeper than the row above
                                           IndentCase{"0 1", 1, -5, 3, 0}, IndentCase{"2 2", 1, 2, 0, 0},
                                           IndentCase{"0 3", 1, 0, 3, 1},  // pulled back under its neighbour
                                           IndentCase{"2 2", 1, 1, 3, 3}, IndentCase{"2 2", 1, 1, 2, 2},
                                           IndentCase{"p 0", 1, 1, 3, 1},  // the row above counts whatever its kind
                                           IndentCase{"0 1 2", 1, -1, 3, 0})); // subtasks keep their indents

// At least one task is needed, so an empty list and one of paragraphs alone are not done.
// Otherwise paragraphs are ignored.
TEST(Checklist, allDone)
{
    EXPECT_FALSE(Checklist::allDone(QList<Line>{}));
    EXPECT_FALSE(Checklist::allDone(lines("p p")));
    EXPECT_TRUE(Checklist::allDone(lines("0x 1x")));
    EXPECT_TRUE(Checklist::allDone(lines("p 0x p")));
    EXPECT_FALSE(Checklist::allDone(lines("0x 1")));
}

TEST(Checklist, worksOnCheckItems)
{
    QList<CheckItem> items{{QUuid::createUuid(), "Trip", false, 0},
                           {QUuid::createUuid(), "Pack", false, 1},
                           {QUuid::createUuid(), "Book", true, 1}};
    // Book is already ticked, so ticking Pack leaves nothing open under Trip, which completes and
    // is reported as index 0.
    EXPECT_EQ(Checklist::toggle(items, 1), 0);
    EXPECT_TRUE(Checklist::allDone(items));
}

TEST(CheckItem, jsonOmitsAbsentKeysAndReadsThemBack)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    const CheckItem plain{id, "Milk", true, 1};
    EXPECT_FALSE(plain.rang.has_value());
    // Exact text: the optional keys are missing altogether, the others come out sorted, and the id
    // is written in upper case without braces.
    EXPECT_EQ(*StoreJson::encode(plain.toJson()),
              R"({"done":true,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","indent":1,"text":"Milk"})");
    EXPECT_EQ(CheckItem::fromJson(plain.toJson()), plain);

    CheckItem timed{id, "Standup", false, 0, StoreJson::fromSecondsSinceReference(795000600.5), 15};
    // A false flag is different from an absent one: it is written out and has to survive the round
    // trip.
    timed.rang = false;
    const QJsonObject json = timed.toJson();
    // The fraction of a second is kept in the number.
    EXPECT_EQ(json.value("at").toDouble(), 795000600.5);
    EXPECT_EQ(json.value("minutes").toInt(), 15);
    EXPECT_EQ(json.value("rang"), QJsonValue(false));
    EXPECT_EQ(CheckItem::fromJson(json), timed);

    // An explicit null in an optional key reads the same as a missing key.
    QJsonObject nulls = plain.toJson();
    nulls.insert("at", QJsonValue::Null);
    nulls.insert("minutes", QJsonValue::Null);
    nulls.insert("rang", QJsonValue::Null);
    EXPECT_EQ(CheckItem::fromJson(nulls), plain);
}

TEST(CheckItem, oneBadRowFailsTheList)
{
    const QJsonObject good = CheckItem{QUuid::createUuid(), "a", false, 0}.toJson();
    EXPECT_EQ(checkItemsFromJson(QJsonArray{good, good})->size(), 2);
    // An empty array is a valid list with no items, whereas a value that is not an array gives
    // nullopt.
    EXPECT_EQ(checkItemsFromJson(QJsonArray{})->size(), 0);
    EXPECT_FALSE(checkItemsFromJson(QJsonObject{}));

    // Both helpers work on a copy of the good row, so a bad row differs from it in exactly one
    // key.
    const auto without = [&](const char* key) {
        QJsonObject row = good;
        row.remove(QString::fromLatin1(key));
        return row;
    };
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject row = good;
        row.insert(QString::fromLatin1(key), value);
        return row;
    };
    // Values of the wrong type are not converted: 1 is no boolean and 1.5 no indent. A wrong type
    // in an optional key rejects the row instead of counting as absent.
    for (const QJsonObject& bad : {without("id"), without("text"), without("done"), without("indent"),
                                   with("id", "not a uuid"), with("done", 1), with("indent", 1.5),
                                   with("text", 3), with("at", "2026-03-11"), with("minutes", "15"),
                                   with("rang", 0)}) {
        EXPECT_FALSE(CheckItem::fromJson(bad)) << QJsonDocument(bad).toJson().toStdString();
        // The valid row in front is not salvaged; one bad row loses the whole list.
        EXPECT_FALSE(checkItemsFromJson(QJsonArray{good, bad}));
    }
}

} // namespace
