// The operations behind a block's keys: shortcuts, Return, Tab, Backspace at the start, Up and Down.

#include "EditorFixture.h"

namespace {

class EditorDocKeysTest : public EditorFixture {};

// One row of the table: text is what the block reads as the shortcut is tried, and after lists the
// blocks that follow. A null step means that applyShortcut returns false, the blocks stay as they
// were and no undo step is made.
struct ShortcutCase {
    const char* text;
    BlockKind kind; // the block's kind before
    const char* step; // none when nothing happens
    QStringList after;
};

class EditorShortcuts : public EditorFixture, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(EditorShortcuts, turnParagraphsOnly)
{
    const ShortcutCase& c = GetParam();
    EditorDoc& d = open({blockOf(c.kind)});
    const QUuid block = id(0);
    // The text is passed in and not set on the block, which is opened empty. The block therefore
    // ends up empty in its new kind, with no marker to strip.
    EXPECT_EQ(d.applyShortcut(block, QString::fromUtf8(c.text)), c.step != nullptr);
    EXPECT_EQ(shown(), c.after);
    EXPECT_EQ(steps(), c.step ? QStringList{c.step} : QStringList{});
    // The divider is the one case that leaves two blocks. Its focus goes to the second of them,
    // which threeDashesWriteTheTwoTypedFirst checks.
    if (c.step && c.after.size() == 1) {
        EXPECT_EQ(focus(), (FocusRequest{block, 0}));
    }
}

// The marker must be the entire text: "#" still lacks its space and "# pasted" has more behind it,
// so neither counts. One # gives h2 and two give h3. The last row shows that a block which is
// already a heading is left alone.
INSTANTIATE_TEST_SUITE_P(Table, EditorShortcuts,
    ::testing::Values(ShortcutCase{"# ", BlockKind::paragraph, "Heading", {"h2:"}},
        ShortcutCase{"## ", BlockKind::paragraph, "Subheading", {"h3:"}},
        ShortcutCase{"[] ", BlockKind::paragraph, "To-do", {"todo:: :0"}},
        ShortcutCase{"[ ] ", BlockKind::paragraph, "To-do", {"todo:: :0"}},
        ShortcutCase{"> ", BlockKind::paragraph, "Quote", {"quote:"}},
        ShortcutCase{"! ", BlockKind::paragraph, "Callout", {"callout:"}},
        ShortcutCase{"---", BlockKind::paragraph, "Divider", {"hr:", "p:"}},
        ShortcutCase{"#", BlockKind::paragraph, nullptr, {"p:"}},
        ShortcutCase{"# pasted", BlockKind::paragraph, nullptr, {"p:"}},
        ShortcutCase{"## ", BlockKind::heading, nullptr, {"h2:"}}));

TEST_F(EditorDocKeysTest, threeDashesWriteTheTwoTypedFirst)
{
    EditorDoc& d = open({paragraph(QString())});
    // The block holds two dashes when the third arrives, and applyShortcut gets all three before
    // they are written.
    d.setText(id(0), QStringLiteral("--"));
    ASSERT_TRUE(d.applyShortcut(id(0), QStringLiteral("---")));
    EXPECT_EQ(focus(), (FocusRequest{id(1), std::nullopt}));
    // Steps are listed newest first. The two dashes are their own "Typing" step below "Divider",
    // so a single undo returns to "--" and not to an empty block.
    EXPECT_EQ(steps(), (QStringList{"Divider", "Typing"}));
    model.undo();
    EXPECT_EQ(shown(), QStringList{"p:--"});
}

// Blocks are written as kind:text (to-dos kind:text:done:indent), a "+" marking a folded block.
QList<BlockData> build(const QStringList& rows)
{
    QList<BlockData> blocks;
    for (const QString& row : rows) {
        // The colon is the separator, so a block's text must not contain one.
        const QStringList f = row.split(u':');
        // The "+" is cut off before the kind is looked up, and the kind must be a known one
        // because the result is dereferenced at once. A row without a text gets an empty one.
        BlockData b = BlockData::make(*BlockKinds::fromRaw(f[0].chopped(f[0].endsWith(u'+') ? 1 : 0)), f.value(1));
        b.folded = f[0].endsWith(u'+');
        if (b.kind == BlockKind::todo) {
            b.done = f.value(2) == u"x";
            b.indent = f.value(3).toInt();
        }
        blocks << b;
    }
    return blocks;
}

// One key press: press gets the document and the id of the block at index block in before. The
// step and the focus are given apart, because a key may write nothing and still ask for focus. An
// empty caret means that the request names no position.
struct KeyCase {
    const char* name;
    QStringList before;
    int block;
    std::function<void(EditorDoc&, const QUuid&)> press;
    const char* step; // none when nothing is written
    QStringList after;
    int focusBlock; // index in the blocks after; -1 for no request
    std::optional<int> caret;
};

class EditorKeys : public EditorFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditorKeys, giveBlocksAndCaret)
{
    const KeyCase& c = GetParam();
    EditorDoc& d = open(build(c.before));
    // The counter moves with each focus request, so an unchanged value proves that none was made,
    // which focus() alone could not show.
    const int tick = ui().focusTick();
    c.press(d, id(c.block));
    EXPECT_EQ(shown(), c.after);
    EXPECT_EQ(steps(), c.step ? QStringList{c.step} : QStringList{});
    if (c.focusBlock < 0) {
        EXPECT_EQ(ui().focusTick(), tick);
    } else {
        // The index is resolved after the key press, so it may name a block that the key has just
        // created.
        EXPECT_EQ(focus(), (FocusRequest{id(c.focusBlock), c.caret}));
    }
}

// The caret is the start of the selection and length its extent: split(2, 2) on "abcde" drops "cd"
// and leaves "ab" and "e". Both numbers are captured by value, since the lambda runs long after
// this call has returned.
const auto split = [](int caret, int length) {
    return [=](EditorDoc& d, const QUuid& b) { d.splitBlock(b, caret, length); };
};
// A delta of 1 stands for Tab and -1 for outdenting.
const auto tab = [](int delta) { return [=](EditorDoc& d, const QUuid& b) { d.indent(b, delta); }; };
const auto backspace = [](EditorDoc& d, const QUuid& b) { d.backspaceAtStart(b); };

// Names the test after its row. GoogleTest needs these names to be unique within a table and free
// of spaces and punctuation.
std::string keyName(const ::testing::TestParamInfo<KeyCase>& info)
{
    return info.param.name;
}

// A caret past the end is clamped: split(9, 4) on "ab" acts at 2 with nothing selected. The new
// to-do's place depends on folding: below an open parent it becomes the first subtask, below a
// folded one it goes after the hidden subtasks, at index 2. A to-do holding only white space
// counts as blank and moves out one level instead of splitting, and at level 0 it becomes a
// paragraph and loses its tick.
INSTANTIATE_TEST_SUITE_P(Return, EditorKeys,
    ::testing::Values(KeyCase{"cutsAtTheCaret", {"p:abcde"}, 0, split(2, 0), "New Block", {"p:ab", "p:cde"}, 1, 0},
        KeyCase{"dropsTheSelection", {"p:abcde"}, 0, split(2, 2), "New Block", {"p:ab", "p:e"}, 1, 0},
        KeyCase{"clampsTheCaret", {"p:ab"}, 0, split(9, 4), "New Block", {"p:ab", "p:"}, 1, 0},
        KeyCase{"headingGivesAParagraph", {"h2:Title"}, 0, split(5, 0), "New Block", {"h2:Title", "p:"}, 1, 0},
        KeyCase{"todoGivesATodo", {"todo:ab: :2"}, 0, split(1, 0), "New Block", {"todo:a: :2", "todo:b: :2"}, 1, 0},
        KeyCase{"openTodoGivesFirstSubtask", {"todo:a: :0", "todo:s: :1"}, 0, split(1, 0), "New Block",
            {"todo:a: :0", "todo:: :1", "todo:s: :1"}, 1, 0},
        KeyCase{"foldedTodoGivesNextSibling", {"todo+:a: :0", "todo:s: :1", "p:x"}, 0, split(1, 0), "New Block",
            {"todo:a: :0", "todo:s: :1", "todo:: :0", "p:x"}, 2, 0},
        KeyCase{"blankTodoOutdents", {"todo: \t: :2"}, 0, split(0, 0), "Outdent", {"todo: \t: :1"}, 0, 0},
        KeyCase{"blankTodoAtZeroBecomesText", {"todo::x:0"}, 0, split(0, 0), "Outdent", {"p:"}, 0, 0}),
    keyName);

// A to-do may sit at most one level below the block above it, and never deeper than 3. Where a
// limit stops the key, nothing is written but focus is still requested; where Tab does not apply
// at all, there is no request either. Outdenting moves only the block itself: b goes from 1 to 0
// while c stays at 2.
INSTANTIATE_TEST_SUITE_P(Tab, EditorKeys,
    ::testing::Values(KeyCase{"indentsBelowATodo", {"todo:a: :0", "todo:b: :0"}, 1, tab(1), "Indent",
                          {"todo:a: :0", "todo:b: :1"}, 1, std::nullopt},
        KeyCase{"notTheFirstBlock", {"todo:a: :0"}, 0, tab(1), nullptr, {"todo:a: :0"}, -1, std::nullopt},
        KeyCase{"notAParagraph", {"todo:a: :0", "p:b"}, 1, tab(1), nullptr, {"todo:a: :0", "p:b"}, -1, std::nullopt},
        KeyCase{"notAfterAParagraph", {"p:a", "todo:b: :0"}, 1, tab(1), nullptr, {"p:a", "todo:b: :0"}, -1,
            std::nullopt},
        KeyCase{"oneBelowItsPredecessorAtMost", {"todo:a: :0", "todo:b: :1"}, 1, tab(1), nullptr,
            {"todo:a: :0", "todo:b: :1"}, 1, std::nullopt},
        KeyCase{"threeAtMost", {"todo:a: :3", "todo:b: :3"}, 1, tab(1), nullptr, {"todo:a: :3", "todo:b: :3"}, 1,
            std::nullopt},
        KeyCase{"outdentKeepsSubtasks", {"todo:a: :0", "todo:b: :1", "todo:c: :2"}, 1, tab(-1), "Outdent",
            {"todo:a: :0", "todo:b: :0", "todo:c: :2"}, 1, std::nullopt},
        KeyCase{"outdentAtZeroWritesNothing", {"todo:a: :0"}, 0, tab(-1), nullptr, {"todo:a: :0"}, 0, std::nullopt}),
    keyName);

// A quote or to-do first loses its own form or one indent, and only a paragraph reaches for the
// block above. Merging puts the caret at the join, 2 for "ab" and "cd". With a folded to-do above,
// the text joins that to-do and not its hidden subtask. An empty paragraph below a drawing is
// deleted and focus passes over the drawing to the heading, while one with text below a database
// stays.
INSTANTIATE_TEST_SUITE_P(Backspace, EditorKeys,
    ::testing::Values(KeyCase{"firstParagraphStays", {"p:a"}, 0, backspace, nullptr, {"p:a"}, -1, std::nullopt},
        KeyCase{"mergesAtTheJoin", {"h2:ab", "p:cd"}, 1, backspace, "Merge Blocks", {"h2:abcd"}, 0, 2},
        KeyCase{"mergesIntoAFoldedTodo", {"todo+:ab: :0", "todo:s: :1", "p:cd"}, 2, backspace, "Merge Blocks",
            {"todo:abcd: :0", "todo:s: :1"}, 0, 2},
        KeyCase{"emptyBelowDrawingGoes", {"h2:top", "draw:", "p:"}, 2, backspace, "Delete Block", {"h2:top", "draw:"},
            0, std::nullopt},
        KeyCase{"textBelowDatabaseStays", {"db:", "p:x"}, 1, backspace, nullptr, {"db:", "p:x"}, -1, std::nullopt},
        KeyCase{"dividerAboveGoes", {"p:a", "hr:", "p:b"}, 2, backspace, "Delete Block", {"p:a", "p:b"}, 1, 0},
        KeyCase{"quoteTurnsIntoText", {"quote:q"}, 0, backspace, "Turn into Text", {"p:q"}, 0, 0},
        KeyCase{"doneTodoTurnsIntoOpenText", {"todo:t:x:0"}, 0, backspace, "Turn into Text", {"p:t"}, 0, 0},
        KeyCase{"subtaskOutdents", {"todo:a: :0", "todo:b: :1"}, 1, backspace, "Outdent",
            {"todo:a: :0", "todo:b: :0"}, 1, 0}),
    keyName);

TEST_F(EditorDocKeysTest, neighbourSkipsBlocksWithoutTextAndFoldedOnes)
{
    // Only blocks 0, 2 and 6 can take the caret: 1, 4 and 5 have no text, and 3 is hidden by the
    // folded to-do above it.
    EditorDoc& d = open(build({"p:a", "hr:", "todo+:b: :0", "todo:s: :1", "db:", "draw:", "p:c"}));
    EXPECT_EQ(d.neighbour(id(0), -1), std::nullopt);
    EXPECT_EQ(d.neighbour(id(0), 1), id(2));
    EXPECT_EQ(d.neighbour(id(2), 1), id(6));
    EXPECT_EQ(d.neighbour(id(6), -1), id(2));
    EXPECT_EQ(d.neighbour(id(6), 1), std::nullopt);
    EXPECT_EQ(d.neighbour(QUuid::createUuid(), 1), std::nullopt);
}

TEST_F(EditorDocKeysTest, unknownBlocksDoNothing)
{
    EditorDoc& d = open(build({"p:a"}));
    const QUuid gone = QUuid::createUuid();
    EXPECT_FALSE(d.applyShortcut(gone, QStringLiteral("# ")));
    d.splitBlock(gone, 0, 0);
    d.indent(gone, 1);
    d.backspaceAtStart(gone);
    EXPECT_EQ(shown(), QStringList{"p:a"});
    // Having no steps matters as well as unchanged text, since an empty step would make the next
    // undo appear to do nothing.
    EXPECT_TRUE(steps().isEmpty());
}

} // namespace
