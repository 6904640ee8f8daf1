// The "/" menu: when a block's text opens, updates and closes it, and what each command does.

#include "EditorFixture.h"

#include "Model/NoteOps.h"
#include "Store/Database.h"

namespace {

// Drives the document through detectSlash and applySlash, then reads the outcome from the menu
// state in ui(), the counts of the recording panel and the undo steps. Blocks are named by index
// and looked up again on each call, so an index can be used after a command has inserted rows.
class EditorDocSlashTest : public EditorFixture {
protected:
    // Reports a text change the way the text view does: the text first, then the menu.
    void type(int block, const QString& text, bool suppressed = false)
    {
        doc->setText(id(block), text);
        doc->detectSlash(id(block), text, suppressed, QRect(10, 20, 2, 16));
    }
    // An empty slashBlock equals no id, so this is false both when the menu is closed and when it
    // belongs to another block.
    bool openOn(int block) { return ui().slashBlock() == id(block); }

    SlashMenu::Item item(SlashMenu::Action action)
    {
        for (const SlashMenu::Item& i : SlashMenu::items()) {
            if (i.action == action)
                return i;
        }
        return {};
    }
};

// One typed text with the kind of block it is typed in, whether the view reports the menu as
// suppressed, and whether the menu should open.
struct OpenCase {
    const char* text;
    BlockKind kind;
    bool suppressed;
    bool opens;
};

class SlashOpening : public EditorDocSlashTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(SlashOpening, needsABareCommandWordInAParagraph)
{
    const OpenCase& c = GetParam();
    open({blockOf(c.kind)});
    type(0, QString::fromUtf8(c.text), c.suppressed);
    EXPECT_EQ(openOn(0), c.opens) << c.text;
    // A refused text must not reach the panel at all, not even to be shown and hidden again.
    EXPECT_EQ(menu.shows, c.opens ? 1 : 0);
    if (c.opens) {
        // The query is the text without its slash: "/head" gives "head", and a lone "/" gives an
        // empty query.
        EXPECT_EQ(ui().slashQuery(), QString::fromUtf8(c.text).mid(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SlashOpening,
    ::testing::Values(OpenCase{"/", BlockKind::paragraph, false, true},
        OpenCase{"/head", BlockKind::paragraph, false, true},
        OpenCase{"/abcdefghijkl", BlockKind::paragraph, false, true},   // twelve
        OpenCase{"/abcdefghijklm", BlockKind::paragraph, false, false}, // thirteen
        OpenCase{"/çé_9", BlockKind::paragraph, false, true},           // Unicode letters, digits, underscore
        OpenCase{"/ ", BlockKind::paragraph, false, false},
        OpenCase{"/a-b", BlockKind::paragraph, false, false},
        OpenCase{"x/", BlockKind::paragraph, false, false},
        OpenCase{"/", BlockKind::paragraph, true, false},
        OpenCase{"/", BlockKind::heading, false, false},
        OpenCase{"/", BlockKind::todo, false, false},
        OpenCase{"/", BlockKind::quote, false, false}));

TEST_F(EditorDocSlashTest, anOpenMenuFollowsItsBlockUntilTheTextNoLongerQualifies)
{
    open({paragraph(QString()), paragraph(QString())});
    type(0, QStringLiteral("/"));
    // A selection other than the first entry is set here so that the next change of text can be
    // seen to put it back to 0.
    ui().setSlashIndex(3);
    type(0, QStringLiteral("/heading "));
    EXPECT_TRUE(openOn(0)) << "a space after a word that still matches";
    EXPECT_EQ(ui().slashQuery(), "heading ");
    EXPECT_EQ(ui().slashIndex(), 0);
    EXPECT_EQ(menu.lastCaret, QRect(10, 20, 2, 16));
    // Fourteen user-perceived characters stay open (the emoji are nineteen UTF-16 units).
    type(0, QStringLiteral("/heading 😀😀😀😀😀"));
    EXPECT_TRUE(openOn(0));
    // The slash counts too: 1 + 7 letters + 1 space + 6 emoji make fifteen characters, one more
    // than the text above that stayed open.
    type(0, QStringLiteral("/heading 😀😀😀😀😀😀"));
    EXPECT_FALSE(openOn(0));
    EXPECT_EQ(menu.hides, 1);

    // The menu is opened again before each closing text, because a text that never opened it would
    // pass the check without closing anything.
    type(0, QStringLiteral("/"));
    type(0, QStringLiteral("/zzz"));
    EXPECT_FALSE(openOn(0)) << "nothing matches";
    type(0, QStringLiteral("/"));
    type(0, QString());
    EXPECT_FALSE(openOn(0)) << "the slash was deleted";

    type(0, QStringLiteral("/"));
    type(1, QStringLiteral("/to"));
    EXPECT_TRUE(openOn(1)) << "moves to the other paragraph";
}

TEST_F(EditorDocSlashTest, aSuppressedBlockOpensNothingUntilItsTextWasEmptied)
{
    open({paragraph(QString())});
    // The text view keeps the flag after Escape and clears it when the text is empty.
    bool suppressed = true;
    // A longer word must not open the menu either, so the flag has to count on each change and not
    // just on the first.
    for (const char* text : {"/h", "/he"}) {
        type(0, QString::fromUtf8(text), suppressed);
        EXPECT_FALSE(openOn(0));
    }
    type(0, QString(), suppressed);
    suppressed = false;
    // The document is told the flag with each call; once it arrives as false, a bare slash opens
    // the menu as usual.
    type(0, QStringLiteral("/"), suppressed);
    EXPECT_TRUE(openOn(0));
}

struct CommandCase {
    SlashMenu::Action action;
    QStringList before; // the "/" block is the last of these
    const char* step;
    QStringList after;
    bool focusNext; // the caret goes into the paragraph after the block
    std::optional<int> caret;
};

class SlashCommands : public EditorDocSlashTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SlashCommands, turnTheBlockAndWriteOneStepAfterTyping)
{
    const CommandCase& c = GetParam();
    QList<BlockData> blocks;
    for (const QString& row : c.before) {
        const QStringList f = row.split(u':');
        blocks << BlockData::make(*BlockKinds::fromRaw(f[0]), QString(), false, f.value(1).toInt());
    }
    open(blocks);
    const int at = int(blocks.size()) - 1;
    type(at, QStringLiteral("/x"));
    ui().setSlashBlock(id(at)); // any query; the command is chosen from the list
    doc->applySlash(item(c.action));
    EXPECT_FALSE(ui().slashBlock());
    // The one hide comes from applySlash, which has to close the panel as well as clear the slash
    // block.
    EXPECT_EQ(menu.hides, 1);
    // Rows before the slash block are cut off, so "after" lists just the block itself and a
    // paragraph the command may have added.
    EXPECT_EQ(shown().mid(at), c.after);
    // The slash text first, then the command (a sticky's or reminder's own step may follow).
    const QStringList all = steps();
    // Steps run newest first, so the entry just before "Typing" is the step made right after it.
    // In {"Text", "Typing"} the index 1 - 1 gives "Text". With no "Typing" the index is -2,
    // value() returns an empty string and the check fails.
    EXPECT_EQ(all.value(all.indexOf("Typing") - 1), c.step) << all.join(u',').toStdString();
    EXPECT_EQ(focus(), (FocusRequest{id(c.focusNext ? at + 1 : at), c.caret}));
}

using A = SlashMenu::Action;
// A subtask goes one level below a to-do above it, up to level 3: after level 1 it gets 2, after
// level 3 it stays at 3, and after a heading or nothing it gets 0. Blocks without text of their
// own are followed by an empty paragraph that takes the focus.
INSTANTIATE_TEST_SUITE_P(Table, SlashCommands,
    ::testing::Values(CommandCase{A::text, {"p"}, "Text", {"p:"}, false, 0},
        CommandCase{A::heading, {"p"}, "Heading", {"h2:"}, false, 0},
        CommandCase{A::subheading, {"p"}, "Subheading", {"h3:"}, false, 0},
        CommandCase{A::todo, {"p"}, "To-do", {"todo:: :0"}, false, 0},
        CommandCase{A::subtask, {"p"}, "Subtask", {"todo:: :0"}, false, 0},
        CommandCase{A::subtask, {"todo:1", "p"}, "Subtask", {"todo:: :2"}, false, 0},
        CommandCase{A::subtask, {"todo:3", "p"}, "Subtask", {"todo:: :3"}, false, 0},
        CommandCase{A::subtask, {"h2", "p"}, "Subtask", {"todo:: :0"}, false, 0},
        CommandCase{A::callout, {"p"}, "Callout", {"callout:"}, false, 0},
        CommandCase{A::quote, {"p"}, "Quote", {"quote:"}, false, 0},
        CommandCase{A::divider, {"p"}, "Divider", {"hr:", "p:"}, true, std::nullopt},
        CommandCase{A::drawing, {"p"}, "Drawing", {"draw:", "p:"}, true, std::nullopt},
        CommandCase{A::table, {"p"}, "Table database", {"db:", "p:"}, true, std::nullopt},
        CommandCase{A::board, {"p"}, "Board database", {"db:", "p:"}, true, std::nullopt},
        CommandCase{A::sticky, {"p"}, "Text", {"p:"}, false, std::nullopt},
        CommandCase{A::reminder, {"p"}, "Text", {"p:"}, false, std::nullopt}));

TEST_F(EditorDocSlashTest, aDatabaseCommandMakesItsDatabaseOutsideTheUndoSteps)
{
    open({paragraph(QString())});
    type(0, QStringLiteral("/board"));
    doc->applySlash(item(A::board));
    ASSERT_EQ(model.databases().size(), 1);
    const Database* made = model.databases().first();
    EXPECT_EQ(made->name(), "Board");
    EXPECT_EQ(doc->blocks()[0].databaseID, made->uuid());
    EXPECT_EQ(doc->blocks()[0].databaseView, "board");
    // One undo takes back the command alone. The typing is an older step, so the block shows
    // "/board" again.
    model.undo();
    EXPECT_EQ(shown(), QStringList{"p:/board"});
    // The database outlives the undo because making it was not part of the step.
    EXPECT_EQ(model.databases().size(), 1);
}

TEST_F(EditorDocSlashTest, stickyAndReminderSendTheNoteOn)
{
    open({paragraph(QString()), paragraph(QString())});
    type(0, QStringLiteral("/sticky"));
    doc->applySlash(item(A::sticky));
    type(1, QStringLiteral("/rem"));
    doc->applySlash(item(A::reminder));
    int linked = 0;
    int reminders = 0;
    // The counts run over all stickies of the model, so a second one linked to this note or a
    // second due date would also be noticed.
    for (const Sticky* s : model.stickies()) {
        linked += s->noteUUID() == note->uuid() ? 1 : 0;
        reminders += s->due() ? 1 : 0;
    }
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(reminders, 1);
}

TEST_F(EditorDocSlashTest, aCommandForAGoneBlockOrNoteDoesNothingAtAll)
{
    open({paragraph(QString())});
    type(0, QStringLiteral("/"));
    doc->applySlash(item(A::table));
    EXPECT_EQ(model.databases().size(), 1);
    // The table command left its own steps; they are cleared so that the next check sees only what
    // the heading command writes.
    model.undoManager()->removeAllActions();

    // The block vanished (an undo elsewhere): the menu state is cleared, nothing else.
    ui().setSlashBlock(QUuid::createUuid());
    doc->applySlash(item(A::heading));
    EXPECT_FALSE(ui().slashBlock());
    EXPECT_TRUE(steps().isEmpty());

    // The note was deleted meanwhile: no database, no sticky, no reminder, no focus.
    type(1, QStringLiteral("/"));
    // Block 1 is the paragraph the table command added below its block. It still exists in the
    // editor after the note is deleted, so it is the note and not the block that stops the
    // commands.
    model.noteOps().deleteNote(*note);
    const qsizetype stickies = model.stickies().size();
    const int tick = ui().focusTick();
    for (A action : {A::table, A::board, A::sticky, A::reminder}) {
        // applySlash clears the slash block, so it has to be set again for each command; otherwise
        // the later ones would have no block to work on.
        ui().setSlashBlock(id(1));
        doc->applySlash(item(action));
    }
    EXPECT_EQ(model.databases().size(), 1);
    EXPECT_EQ(model.stickies().size(), stickies);
    EXPECT_EQ(ui().focusTick(), tick);
}

TEST_F(EditorDocSlashTest, plusAddsASlashParagraphAboveTheSubtasks)
{
    open({todo(QStringLiteral("a")), todo(QStringLiteral("s"), false, 1)});
    doc->addBlockBelow(id(0));
    // The new paragraph goes directly below the given to-do and so comes before its indented
    // subtask, not after the whole group.
    EXPECT_EQ(shown(), (QStringList{"todo:a: :0", "p:/", "todo:s: :1"}));
    EXPECT_EQ(focus(), (FocusRequest{id(1), std::nullopt}));
    EXPECT_TRUE(openOn(1));
    EXPECT_EQ(ui().slashQuery(), "");
    EXPECT_EQ(menu.shows, 0) << "the new block's text view shows the panel";
    // The slash is part of the inserted block, so there is no "Typing" step and one undo removes
    // both.
    EXPECT_EQ(steps(), QStringList{"New Block"});
}

} // namespace
