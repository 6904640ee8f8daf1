// Typing reaches the note in debounced "Typing" steps; every structural change is one named step
// after it, through the one commit path that never empties a note nor writes a deleted one.

#include "EditorFixture.h"

#include "Model/LinkedTodoOperations.h"
#include "Model/NoteOps.h"

namespace {

// Each test opens one note and uses d, a reference to the document the fixture owns; a second
// open() would replace that document and leave d dangling.
class EditorDocTest : public EditorFixture {};

TEST_F(EditorDocTest, oneKeystrokeIsWrittenOncePauseLater)
{
    EditorDoc& d = open({paragraph(QStringLiteral("Hello"))});
    d.setText(id(0), QStringLiteral("Hello!"));
    EXPECT_TRUE(d.hasPendingSave());
    // The pause is 700 ms. The clock moves only by hand, so both sides of the limit can be checked
    // exactly: nothing at 699, written at 700.
    wait(699);
    EXPECT_EQ(stored(), QStringList{"p:Hello"});
    wait(1);
    EXPECT_EQ(stored(), QStringList{"p:Hello!"});
    EXPECT_FALSE(d.hasPendingSave());
    EXPECT_FALSE(d.dirtySince());
    EXPECT_EQ(steps(), QStringList{"Typing"});
}

TEST_F(EditorDocTest, continuousTypingIsWrittenOnceThreeSecondsHavePassed)
{
    EditorDoc& d = open({paragraph(QString())});
    QString text;
    QList<int> writtenAt; // keystroke numbers after which the note held the typing
    for (int key = 0; key < 16; ++key) {
        text += u'a';
        // The stored bytes are compared around setText alone, so a write made by the delayed work
        // in wait() would not be recorded as a keystroke's.
        const QByteArray before = note->blocksData().value_or(QByteArray());
        d.setText(id(0), text);
        if (note->blocksData().value_or(QByteArray()) != before)
            writtenAt << key;
        // 500 ms is shorter than the 700 ms pause, so the pause never runs out and only the three
        // second limit can cause a write.
        wait(500);
    }
    // Keys at 0.0 .. 3.0 s wait; the one at 3.5 s writes; the next window opens at 4.0 s.
    EXPECT_EQ(writtenAt, (QList<int>{7, 15}));
    // The last key, number 15 at 7.5 s, wrote at once, so no typing is left over to make a third
    // step.
    EXPECT_EQ(steps(), (QStringList{"Typing", "Typing"}));
}

TEST_F(EditorDocTest, theSameTextOrAnUnknownBlockChangesNothing)
{
    EditorDoc& d = open({paragraph(QStringLiteral("[[Plans]]"))});
    // The text already holds a link. Setting it again must neither mark the note as changed nor
    // announce that link as new.
    d.setText(id(0), QStringLiteral("[[Plans]]"));
    d.setText(QUuid::createUuid(), QStringLiteral("x"));
    EXPECT_FALSE(d.hasPendingSave());
    EXPECT_FALSE(d.dirtySince());
    EXPECT_FALSE(model.toast());
    d.flush();
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(EditorDocTest, typingThenReturnMakesTwoStepsAndOneUndoKeepsTheTypedText)
{
    EditorDoc& d = open({paragraph(QStringLiteral("ab"))});
    d.setText(id(0), QStringLiteral("abc"));
    d.splitBlock(id(0), 3, 0);
    // The split writes the waiting text first, as a step of its own. That order lets one undo join
    // the blocks and still keep "abc".
    EXPECT_EQ(steps(), (QStringList{"New Block", "Typing"}));
    model.undo();
    EXPECT_EQ(shown(), QStringList{"p:abc"});
    EXPECT_EQ(stored(), QStringList{"p:abc"});
}

TEST_F(EditorDocTest, aCommitThatChangesNothingStillMovesTheFocus)
{
    EditorDoc& d = open({todo(QStringLiteral("a"))});
    const int tick = ui().focusTick();
    d.commit(QStringLiteral("Indent"), id(0), 2, [](QList<BlockData>&) {});
    EXPECT_EQ(ui().focusTick(), tick + 1);
    // The caret is passed on as it was asked for, 2, although the text "a" has only one character.
    EXPECT_EQ(focus(), (FocusRequest{id(0), 2}));
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(EditorDocTest, aNoteIsNeverLeftWithoutBlocks)
{
    EditorDoc& d = open({todo(QStringLiteral("only"))});
    d.removeBlock(QStringLiteral("Delete Block"), std::nullopt, std::nullopt, 0);
    // The to-do is replaced by an empty paragraph within the same step, so one undo would bring it
    // back.
    EXPECT_EQ(stored(), QStringList{"p:"});
    EXPECT_EQ(shown(), QStringList{"p:"});
    EXPECT_EQ(steps(), QStringList{"Delete Block"});
}

TEST_F(EditorDocTest, aDeletedNoteIsNeverWrittenNorFocused)
{
    EditorDoc& d = open({paragraph(QStringLiteral("ab"))});
    d.setText(id(0), QStringLiteral("abc"));
    model.noteOps().deleteNote(*note);
    // Deleting leaves steps of its own; without clearing them the empty list at the end would
    // prove nothing.
    model.undoManager()->removeAllActions();
    const int tick = ui().focusTick();
    d.setText(id(0), QStringLiteral("abcd"));
    EXPECT_EQ(shown(), QStringList{"p:abcd"}) << "the editor keeps showing the typing";
    d.splitBlock(id(0), 1, 0);
    d.addBlock(BlockKind::database);
    // Five seconds are past both the 700 ms pause and the three second limit, so a save that was
    // still scheduled would have run.
    wait(5000);
    d.flush();
    d.reload();
    EXPECT_EQ(shown(), QStringList{"p:abcd"});
    EXPECT_EQ(ui().focusTick(), tick);
    EXPECT_TRUE(steps().isEmpty());
    // A database block needs a database of its own, and a refused commit must not leave one
    // behind.
    EXPECT_TRUE(model.databases().isEmpty());
}

TEST_F(EditorDocTest, reloadDropsUnwrittenTyping)
{
    EditorDoc& d = open({paragraph(QStringLiteral("ab"))});
    d.setText(id(0), QStringLiteral("abc"));
    d.reload();
    EXPECT_EQ(shown(), QStringList{"p:ab"});
    EXPECT_FALSE(d.hasPendingSave());
    // This goes past the 700 ms pause to show that the reload also called off the delayed write,
    // not just the shown text.
    wait(1000);
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(EditorDocTest, aNewWikiLinkIsAnnouncedOnce)
{
    EditorDoc& d = open({paragraph(QStringLiteral("see ")), paragraph(QString())});
    // One closing bracket is not yet a link, so nothing is announced until the second one arrives.
    d.setText(id(0), QStringLiteral("see [[Plans]"));
    EXPECT_FALSE(model.toast());
    d.setText(id(0), QStringLiteral("see [[Plans]]"));
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, "Linked to “Plans”");
    // The id tells one toast from another with the same text, so an unchanged id proves that
    // nothing was announced again.
    const QUuid first = model.toast()->id;
    d.setText(id(0), QStringLiteral("see [[Plans]] now"));
    EXPECT_EQ(model.toast()->id, first);
    // Keys away from the brackets, inside the link or after it, keep the one link.
    d.setText(id(0), QStringLiteral("see [[Pl ans]] now"));
    d.setText(id(0), QStringLiteral("see [[Pl ans]] no"));
    EXPECT_EQ(d.linkCount(), 1);
    EXPECT_EQ(model.toast()->id, first);
    d.setText(id(0), QStringLiteral("see [[Pl ans] no"));
    // Losing a bracket lowers the count to 0 but says nothing; the toast is still the first one.
    EXPECT_EQ(d.linkCount(), 0);
    d.setText(id(0), QStringLiteral("see "));
    EXPECT_EQ(model.toast()->id, first);
    EXPECT_EQ(d.linkCount(), 0);
    // A paste of two new links names the last.
    d.setText(id(1), QStringLiteral("[[A]] and [[B]]"));
    EXPECT_EQ(model.toast()->text, "Linked to “B”");
    EXPECT_EQ(d.linkCount(), 2);
}

TEST_F(EditorDocTest, undoWritesPendingTypingFirstAndShowsTheNoteAfterwards)
{
    EditorDoc& d = open({paragraph(QStringLiteral("a"))});
    d.splitBlock(id(0), 1, 0);
    d.setText(id(1), QStringLiteral("typed"));
    // The waiting text becomes a "Typing" step first, and that step is what the undo takes back.
    // Without this the undo would remove the split and lose the typing.
    model.undo();
    EXPECT_EQ(shown(), (QStringList{"p:a", "p:"}));
    model.undo();
    EXPECT_EQ(shown(), QStringList{"p:a"});
}

// The linked sticky ticks the to-do while the note's editor holds typing in the same block.
TEST_F(EditorDocTest, aLinkedStickyTickAndPendingTypingBothSurvive)
{
    EditorDoc& d = open({todo(QStringLiteral("Pack")), todo(QStringLiteral("Leave"))});
    Sticky* sticky = harness.pin(*note);
    ASSERT_TRUE(sticky);
    d.setText(id(0), QStringLiteral("Pack bags"));
    LinkedTodoOperations::tick(model, *sticky, id(0));
    // The tick is applied on top of the typing, so neither replaces the other.
    EXPECT_EQ(stored(), (QStringList{"todo:Pack bags:x:0", "todo:Leave: :0"}));
    EXPECT_EQ(shown(), stored());
    // The editor has taken over the tick by now. If it still held the old to-do, writing this text
    // would untick "Pack bags".
    d.setText(id(1), QStringLiteral("Leave at 8"));
    wait(700);
    EXPECT_EQ(stored(), (QStringList{"todo:Pack bags:x:0", "todo:Leave at 8: :0"}));
    // Only the three newest steps are compared, so a step left by pinning the note does not
    // matter.
    EXPECT_EQ(steps().mid(0, 3), (QStringList{"Typing", "Tick", "Typing"}));
}

} // namespace
