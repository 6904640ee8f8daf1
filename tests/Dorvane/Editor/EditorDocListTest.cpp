// Whole-block operations: tick, fold, delete, database view, add at the end, and moves that carry
// a to-do's subtasks and never put a block into its own subtree.

#include "EditorFixture.h"

#include "Model/NoteOps.h"
#include "Store/Database.h"

namespace {

class EditorDocListTest : public EditorFixture {};

TEST_F(EditorDocListTest, tickingTheLastOpenSubtaskCompletesItsParent)
{
    // One subtask is done and one open, so ticking b is what completes the parent. The title
    // carries bold and link marks to show that the toast leaves them out.
    EditorDoc& d = open({todo(QStringLiteral("**Pack** for [[Trip]]")), todo(QStringLiteral("a"), true, 1),
        todo(QStringLiteral("b"), false, 1)});
    d.tick(id(2));
    EXPECT_EQ(shown(), (QStringList{"todo:**Pack** for [[Trip]]:x:0", "todo:a:x:1", "todo:b:x:1"}));
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, "All subtasks done — “Pack for Trip” completed");
    // Kept to show that reopening the parent below puts up no second toast.
    const QUuid toast = model.toast()->id;
    // Unticking one subtask reopens the parent but leaves the other subtask, b, done.
    d.tick(id(1));
    EXPECT_EQ(shown(), (QStringList{"todo:**Pack** for [[Trip]]: :0", "todo:a: :1", "todo:b:x:1"}));
    EXPECT_EQ(model.toast()->id, toast);
    // Ticking the parent itself carries down and completes the subtask that is still open.
    d.tick(id(0));
    EXPECT_EQ(shown(), (QStringList{"todo:**Pack** for [[Trip]]:x:0", "todo:a:x:1", "todo:b:x:1"}));
    // Each call changed two blocks, yet each is a single step.
    EXPECT_EQ(steps(), (QStringList{"Tick", "Tick", "Tick"}));
}

TEST_F(EditorDocListTest, tickingInADeletedNoteChangesNothing)
{
    // b is the only subtask, so in a live note ticking it would also complete a and announce that
    // with a toast.
    EditorDoc& d = open({todo(QStringLiteral("a")), todo(QStringLiteral("b"), false, 1)});
    // The document stays open while its note is deleted, so the tick below reaches a note that is
    // already gone.
    model.noteOps().deleteNote(*note);
    const std::optional<ToastMessage> before = model.toast();
    d.tick(id(1));
    EXPECT_EQ(shown(), (QStringList{"todo:a: :0", "todo:b: :1"}));
    // The toast left by the deletion must still be the one showing; a new one would have another
    // id.
    EXPECT_EQ(model.toast()->id, before->id);
}

TEST_F(EditorDocListTest, foldDeleteAndViewAreOneNamedStepEach)
{
    BlockData db = blockOf(BlockKind::database);
    db.databaseView = QStringLiteral("table");
    EditorDoc& d = open({todo(QStringLiteral("a")), todo(QStringLiteral("s"), false, 1), db});
    d.toggleFold(QStringLiteral("Hide Subtasks"), 0);
    EXPECT_TRUE(d.blocks()[0].folded);
    d.setDatabaseView(QStringLiteral("Board View"), std::nullopt, std::nullopt, 2, QStringLiteral("board"));
    EXPECT_EQ(d.blocks()[2].databaseView, "board");
    d.removeBlock(QStringLiteral("Delete Block"), std::nullopt, std::nullopt, 0);
    // The subtask keeps its indent of 1 although no to-do stands above it any more.
    EXPECT_EQ(shown(), (QStringList{"todo:s: :1", "db:"})) << "a to-do's subtasks stay";
    // Index 7 is past the two blocks left, so the call must do nothing, and its name is missing
    // from the steps below.
    d.toggleFold(QStringLiteral("x"), 7);
    EXPECT_EQ(steps(), (QStringList{"Delete Block", "Board View", "Hide Subtasks"}));
}

// The texts in before each become a paragraph, and step names the one undo step expected. With
// focused false, adding the block must not ask for focus at all.
struct AddCase {
    BlockKind kind;
    QStringList before;
    const char* step;
    QStringList after;
    bool focused;
};

class EditorAddBlock : public EditorFixture, public ::testing::WithParamInterface<AddCase> {};

TEST_P(EditorAddBlock, replacesATrailingEmptyParagraph)
{
    const AddCase& c = GetParam();
    QList<BlockData> blocks;
    for (const QString& text : c.before)
        blocks << paragraph(text);
    EditorDoc& d = open(blocks);
    const int tick = ui().focusTick();
    d.addBlock(c.kind);
    EXPECT_EQ(shown(), c.after);
    EXPECT_EQ(steps(), QStringList{c.step});
    // The new block sits just before the closing empty paragraph, so its index is the size less 2:
    // with three blocks after the call, that is 1.
    if (c.focused)
        EXPECT_EQ(focus(), (FocusRequest{id(int(c.after.size()) - 2), std::nullopt}));
    else
        EXPECT_EQ(ui().focusTick(), tick);
}

// The page always ends in an empty paragraph afterwards. An empty one already at the end gives way
// to the new block, even if it is the only block, but one holding a space counts as text and
// stays. Only the to-do asks for focus.
INSTANTIATE_TEST_SUITE_P(Table, EditorAddBlock,
    ::testing::Values(AddCase{BlockKind::heading, {"a", ""}, "Heading", {"p:a", "h2:", "p:"}, false},
        AddCase{BlockKind::paragraph, {"a"}, "Text", {"p:a", "p:", "p:"}, false},
        AddCase{BlockKind::todo, {"a", ""}, "To-do", {"p:a", "todo:: :0", "p:"}, true},
        AddCase{BlockKind::divider, {"a", " "}, "Divider", {"p:a", "p: ", "hr:", "p:"}, false},
        AddCase{BlockKind::drawing, {""}, "Drawing", {"draw:", "p:"}, false}));

TEST_F(EditorDocListTest, addingADatabaseMakesAnUntitledTableThatUndoKeeps)
{
    EditorDoc& d = open({paragraph(QStringLiteral("a"))});
    d.addBlock(BlockKind::database);
    ASSERT_EQ(model.databases().size(), 1);
    EXPECT_EQ(model.databases().first()->name(), "Untitled");
    EXPECT_EQ(d.blocks()[1].databaseID, model.databases().first()->uuid());
    EXPECT_EQ(d.blocks()[1].databaseView, "table");
    // Undo takes the block off the page but leaves the database, because making it is not part of
    // the step.
    model.undo();
    EXPECT_EQ(shown(), QStringList{"p:a"});
    EXPECT_EQ(model.databases().size(), 1);
}

TEST_F(EditorDocListTest, appendFocusesAnEmptyParagraphAlreadyAtTheEnd)
{
    EditorDoc& d = open({paragraph(QStringLiteral("a"))});
    d.appendBlock();
    EXPECT_EQ(shown(), (QStringList{"p:a", "p:"}));
    EXPECT_EQ(focus(), (FocusRequest{id(1), std::nullopt}));
    // The second call finds an empty paragraph at the end, so it only asks for focus again: the
    // counter reaches 2 while the steps still hold a single "New Block".
    d.appendBlock();
    EXPECT_EQ(ui().focusTick(), 2);
    EXPECT_EQ(shown(), (QStringList{"p:a", "p:"}));
    EXPECT_EQ(steps(), QStringList{"New Block"});
}

// One move, where the function passed in turns an index in before into a block id. A negative
// index gives a fresh id that belongs to no block, standing for a target that has vanished.
struct MoveCase {
    const char* name;
    QStringList before; // texts; a leading run of dots is a to-do's indent, "p " a paragraph
    std::function<void(EditorDoc&, const std::function<QUuid(int)>&)> move;
    QStringList after;  // texts in order; empty when nothing moves
};

QList<BlockData> outline(const QStringList& rows)
{
    QList<BlockData> blocks;
    for (const QString& row : rows) {
        if (row.startsWith(QLatin1String("p ")))
            blocks << paragraph(row.mid(2));
        else {
            // Counts all the dots in the row, so a text must not contain any: "..a11" has 5
            // characters, 3 without dots, and gives the to-do "a11" at indent 2.
            const qsizetype depth = row.size() - QString(row).remove(u'.').size();
            blocks << todo(row.mid(depth), false, int(depth));
        }
    }
    return blocks;
}

class EditorMoves : public EditorFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EditorMoves, carrySubtreesWithTheirIndents)
{
    const MoveCase& c = GetParam();
    EditorDoc& d = open(outline(c.before));
    // Both lists go through the same outline and describe, so a case only has to spell out the
    // order and the dots.
    const QStringList before = describe(outline(c.before));
    c.move(d, [&](int i) { return i < 0 ? QUuid::createUuid() : id(i); });
    const QStringList expected = c.after.isEmpty() ? before : describe(outline(c.after));
    EXPECT_EQ(shown(), expected);
    // A move that changes nothing must leave no step, and one that carries a whole subtree must
    // leave just one.
    EXPECT_EQ(steps(), c.after.isEmpty() ? QStringList{} : QStringList{"Move Block"});
}

std::string moveName(const ::testing::TestParamInfo<MoveCase>& info)
{
    return info.param.name;
}

// Shared by several cases, which count on these positions: a is 0 with its subtasks at 1 and 2,
// the paragraph x is 3 and b is 4.
const QStringList tree{"a", ".a1", ".a2", "p x", "b"};

// moveBlock puts a block before its target, or at the end if the target is unknown, and refuses a
// target inside its own subtree. Subtasks travel with their to-do and indents stay as they were,
// even where .a1 ends up above its former parent. Up and down step over a neighbour's whole
// subtree: x at 3 goes up to 0, past a and both subtasks. A subtree that already reaches the end
// cannot move down.
INSTANTIATE_TEST_SUITE_P(Table, EditorMoves,
    ::testing::Values(
        MoveCase{"todoWithSubtasksBeforeAParagraph", {"p x", "a", ".a1", ".a2"},
            [](EditorDoc& d, auto id) { d.moveBlock(id(1), id(0)); }, {"a", ".a1", ".a2", "p x"}},
        MoveCase{"ontoItself", tree, [](EditorDoc& d, auto id) { d.moveBlock(id(0), id(0)); }, {}},
        MoveCase{"intoOwnSubtree", tree, [](EditorDoc& d, auto id) { d.moveBlock(id(0), id(2)); }, {}},
        MoveCase{"vanishedTargetAppends", tree, [](EditorDoc& d, auto id) { d.moveBlock(id(0), id(-1)); },
            {"p x", "b", "a", ".a1", ".a2"}},
        MoveCase{"upFirstBlock", tree, [](EditorDoc& d, auto id) { d.moveUp(id(0)); }, {}},
        MoveCase{"upSubtaskAboveParent", {"a", ".a1", "..a11", "b"}, [](EditorDoc& d, auto id) { d.moveUp(id(1)); },
            {".a1", "..a11", "a", "b"}},
        MoveCase{"upOverASubtree", tree, [](EditorDoc& d, auto id) { d.moveUp(id(3)); },
            {"p x", "a", ".a1", ".a2", "b"}},
        MoveCase{"downLastBlock", tree, [](EditorDoc& d, auto id) { d.moveDown(id(4)); }, {}},
        MoveCase{"downSubtreeReachingTheEnd", {"p x", "a", ".a1"}, [](EditorDoc& d, auto id) { d.moveDown(id(1)); },
            {}},
        MoveCase{"downParagraphBelowATodosSubtasks", {"p x", "a", ".a1", ".a2", "b"},
            [](EditorDoc& d, auto id) { d.moveDown(id(0)); }, {"a", ".a1", ".a2", "p x", "b"}},
        MoveCase{"downToTheEnd", {"p x", "a", ".a1"}, [](EditorDoc& d, auto id) { d.moveDown(id(0)); },
            {"a", ".a1", "p x"}}),
    moveName);

} // namespace
