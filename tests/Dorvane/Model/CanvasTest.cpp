/*
 * Checks what canvas edits leave behind on notes and stickies: their places, their hidden flags,
 * the [[title]] links in note bodies and the short text on a sticky's card. The tests go through
 * model.canvasOps() on a harness-built model and then read the stored state, often together with
 * the undo history, the toasts or the calls an editor received. Several of them check that a
 * refused or needless edit leaves no undo step, which only works because settle has first put the
 * setup's own changes behind it.
 */
#include "FakeIndexServices.h"
#include "Model/NoteOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/CanvasOps.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CanvasTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    IndexHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;

    // The context takes ownership and hands back a plain pointer. The reload brings the model's
    // own lists up to date with the insert.
    Sticky* addSticky(StickyKind kind)
    {
        Sticky* sticky = model.context().insert(std::make_unique<Sticky>(kind, PaperColor::lemon));
        model.reload();
        return sticky;
    }
    // Gives nullopt unless both coordinates are stored, so a half-written place fails the
    // comparisons below.
    static std::optional<QPointF> place(const Note& n)
    {
        if (!n.canvasX() || !n.canvasY())
            return std::nullopt;
        return QPointF(*n.canvasX(), *n.canvasY());
    }
};

TEST_F(CanvasTest, undoingAMoveReturnsUnplacedCardsToWhereTheyWereShown)
{
    Note* a = harness.addNote(QStringLiteral("A"));
    Note* b = harness.addNote(QStringLiteral("B"));
    Note* placed = harness.addNote(QStringLiteral("Placed"));
    placed->setCanvasX(5);
    placed->setCanvasY(6);
    harness.settle();

    // The canvas pins the shown places just before it commits a drag.
    model.canvasOps().placeCards({{a->uuid(), {10, 20}}, {b->uuid(), {30, 40}}, {placed->uuid(), {99, 99}}, {QUuid::createUuid(), {1, 1}}});
    // Pinning fills in missing places only: A and B take theirs, Placed keeps 5, 6 although 99, 99
    // was given, and the unknown id is passed over. It stays out of the undo history because the
    // user did not ask for it.
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_EQ(place(*placed), QPointF(5, 6));

    model.canvasOps().moveCards({{a->uuid(), {110, 120}}, {b->uuid(), {130, 140}}, {QUuid::createUuid(), {1, 1}}},
        QStringLiteral("Move"));
    EXPECT_EQ(place(*a), QPointF(110, 120));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move");
    EXPECT_TRUE(model.savePending());

    model.undo();
    // The pins were written before the move and outside its undo step, so undo leads back to 10,
    // 20 and not to having no place.
    EXPECT_EQ(place(*a), QPointF(10, 20));
    EXPECT_EQ(place(*b), QPointF(30, 40));
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(CanvasTest, movesStickyCardsToo)
{
    Sticky* sticky = addSticky(StickyKind::text);
    harness.settle();
    // Sticky ids go through the same call as note ids.
    model.canvasOps().moveCards({{sticky->uuid(), {7, 8}}}, QStringLiteral("Move"));
    EXPECT_EQ(sticky->canvasX(), 7);
    EXPECT_EQ(sticky->canvasY(), 8);
    // An empty move is accepted, and the newest step is still the one named Move.
    model.canvasOps().moveCards({}, QStringLiteral("Move"));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move");
}

TEST_F(CanvasTest, aNewCanvasNoteSitsAtThePointWithAnEmptyBodyAndIsNotOpened)
{
    harness.settle();
    // The point is stored as given, with its fraction and its negative value, neither rounded nor
    // clamped.
    Note* note = model.canvasOps().newCanvasNote(QStringLiteral("Idea"), {12.5, -3});
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(model.notes(), QList<Note*>{note});
    EXPECT_EQ(place(*note), QPointF(12.5, -3));
    EXPECT_EQ(note->space(), "Inbox");
    // The list holds one empty text, so the body has a block to type in instead of no blocks.
    EXPECT_EQ(harness.texts(*note), QStringList{QString()});
    EXPECT_EQ(model.selectedNote(), std::nullopt);
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Note");
}

TEST_F(CanvasTest, refusedLinksChangeNothing)
{
    Note* source = harness.addNote(QStringLiteral("A"), {QStringLiteral("Body")});
    Note* locked = harness.addNote(QStringLiteral("Locked"), {QStringLiteral("Body")});
    locked->setLocked(true);
    Note* target = harness.addNote(QStringLiteral("B"));
    // Each row spoils one thing in an otherwise good link. The title is part of every row, so none
    // inherits a bad title from the row before.
    const struct {
        const char* why;
        QUuid from;
        QUuid to;
        QString targetTitle;
    } cases[] = {
        {"same note", source->uuid(), source->uuid(), QStringLiteral("B")},
        {"missing target", source->uuid(), QUuid::createUuid(), QStringLiteral("B")},
        {"missing source", QUuid::createUuid(), target->uuid(), QStringLiteral("B")},
        {"locked source", locked->uuid(), target->uuid(), QStringLiteral("B")},
        {"empty title", source->uuid(), target->uuid(), QString()},
        {"spaces only", source->uuid(), target->uuid(), QStringLiteral(" \t ")},
        {"closing brackets", source->uuid(), target->uuid(), QStringLiteral("a]]b")},
        {"one closing bracket", source->uuid(), target->uuid(), QStringLiteral("a]b")},
    };
    for (const auto& c : cases) {
        // A title is written between [[ and ]], so a]]b would end the link early, as [[a]]
        // followed by b]]. A single closing bracket is refused as well, and a blank title would
        // leave the link without a name.
        target->setTitle(c.targetTitle);
        // Setting the title is an edit too. Settling it here means that canUndo below speaks for
        // linkNotes alone.
        harness.settle();
        EXPECT_FALSE(model.canvasOps().linkNotes(c.from, c.to)) << c.why;
        EXPECT_EQ(harness.texts(*source), QStringList{"Body"}) << c.why;
        EXPECT_EQ(harness.texts(*locked), QStringList{"Body"}) << c.why;
        EXPECT_FALSE(model.undoManager()->canUndo()) << c.why;
    }

    // Once the user unlocked it, the locked note can link.
    target->setTitle(QStringLiteral("B"));
    // The note keeps its locked flag; being in the lock's unlocked set is enough.
    harness.lock.unlocked.insert(locked->uuid());
    EXPECT_TRUE(model.canvasOps().linkNotes(locked->uuid(), target->uuid()));
}

TEST_F(CanvasTest, linkingFillsATrailingEmptyParagraphOnceIgnoringCase)
{
    // The second paragraph holds only blanks and counts as empty, so the link replaces it instead
    // of becoming a third block.
    Note* a = harness.addNote(QStringLiteral("A"), {QStringLiteral("Intro"), QStringLiteral(" \t")});
    Note* b = harness.addNote(QStringLiteral("  Trip Plan "));
    harness.settle();
    const qint64 revision = model.deskRevision();

    EXPECT_TRUE(model.canvasOps().linkNotes(a->uuid(), b->uuid()));
    EXPECT_EQ(harness.texts(*a), (QStringList{"Intro", "[[Trip Plan]]"}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Link Notes");
    EXPECT_GT(model.deskRevision(), revision);
    // The link holds the trimmed title while the note's own title still has its outer blanks, so
    // backlinks must match across that difference.
    EXPECT_EQ(model.noteOps().backlinks(*b), QList<Note*>{a});

    b->setTitle(QStringLiteral("TRIP plan"));
    harness.settle();
    // True means that the link is there, not that it was written now. [[Trip Plan]] already
    // matches the new title when case is ignored, so the text stays and no step is added.
    EXPECT_TRUE(model.canvasOps().linkNotes(a->uuid(), b->uuid()));
    EXPECT_EQ(harness.texts(*a), (QStringList{"Intro", "[[Trip Plan]]"}));
    EXPECT_FALSE(model.undoManager()->canUndo());

    // A last block that is not an empty paragraph gets a new paragraph after it.
    Note* c = harness.addNote(QStringLiteral("C"));
    EXPECT_TRUE(model.canvasOps().linkNotes(a->uuid(), c->uuid()));
    const QList<BlockData> blocks = a->blocks();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[2].kind, BlockKind::paragraph);
    EXPECT_EQ(blocks[2].text, "[[C]]");
    EXPECT_FALSE(blocks[2].id.isNull());
}

TEST_F(CanvasTest, linkingTheNoteInTheEditorKeepsItsTypingAndReloadsIt)
{
    Note* a = harness.addNote(QStringLiteral("A"), {QStringLiteral("Old")});
    Note* b = harness.addNote(QStringLiteral("B"));
    FakeEditor editor;
    editor.model = &model;
    editor.edited = a;
    // The stored note still says Old, while the editor holds typing that has not been written
    // back.
    editor.pending = QList<BlockData>{harness.paragraph(QStringLiteral("Typed"))};
    model.setActiveEditor(&editor);

    EXPECT_TRUE(model.canvasOps().linkNotes(a->uuid(), b->uuid()));
    EXPECT_EQ(harness.texts(*a), (QStringList{"Typed", "[[B]]"}));
    // The flush has to come first: it stores Typed, and the link is then added after it. Linking
    // before the flush would work on Old. The reload then brings the editor the linked text.
    EXPECT_EQ(editor.calls, (QStringList{"flush", "reload"}));
}

TEST_F(CanvasTest, unlinkingOpensTheLinksAndDropsParagraphsThatHeldOnlyThem)
{
    Note* a = harness.addNote(QStringLiteral("A"),
        {QStringLiteral("[[B]]"), QStringLiteral("See [[ b ]] and [[C]] today"), QStringLiteral("  [[ B ]] "),
            QStringLiteral("[[B]] [[B]]")});
    // This block has the same text as the first paragraph, so only its kind can explain a
    // different outcome.
    BlockData todo = harness.paragraph(QStringLiteral("[[B]]"));
    todo.kind = BlockKind::todo;
    QList<BlockData> blocks = a->blocks();
    blocks << todo;
    a->setBlocks(blocks);
    harness.settle();

    // The title is compared trimmed and without regard to case, so it finds [[B]], [[ b ]] and [[
    // B ]].
    model.canvasOps().unlinkNote(*a, QStringLiteral(" b"));
    // Only brackets are removed, so [[ b ]] keeps its inner blanks. The first and third paragraphs
    // were one link with at most blanks around it, and they go. Two links in one paragraph stay as
    // B B, and the to-do stays as B because only paragraphs are dropped.
    EXPECT_EQ(harness.texts(*a), (QStringList{"See  b  and [[C]] today", "B B", "B"}));
    EXPECT_EQ(a->blocks().last().kind, BlockKind::todo);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Unlink");
    model.undo();
    // One undo restores both the dropped and the edited blocks.
    EXPECT_EQ(a->blocks().size(), 5);

    Note* only = harness.addNote(QStringLiteral("Only"), {QStringLiteral("[[B]]")});
    // Dropping the only paragraph would leave the note without blocks, so an empty paragraph takes
    // its place.
    model.canvasOps().unlinkNote(*only, QStringLiteral("B"));
    const QList<BlockData> left = only->blocks();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].kind, BlockKind::paragraph);
    EXPECT_EQ(left[0].text, "");
}

TEST_F(CanvasTest, hidingShowsACountedToastWhoseUndoShowsThemAgain)
{
    Note* a = harness.addNote(QStringLiteral("A"));
    Note* b = harness.addNote(QStringLiteral("B"));
    Sticky* s = addSticky(StickyKind::text);
    harness.settle();

    model.canvasOps().hideFromCanvas({a->uuid(), b->uuid(), s->uuid()});
    EXPECT_TRUE(a->canvasHidden() && b->canvasHidden() && s->canvasHidden());
    EXPECT_EQ(model.canvasOps().hiddenOnCanvasCount(), 3);
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.last().text, "3 cards hidden from Canvas");
    EXPECT_EQ(harness.toasts.shown.last().actionTitle, "Undo");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Hide from Canvas");
    // The toast's action takes back the whole hide, all three cards at once.
    harness.toasts.shown.last().action();
    EXPECT_EQ(model.canvasOps().hiddenOnCanvasCount(), 0);

    // The count is of the ids given, named or not.
    model.canvasOps().hideFromCanvas({a->uuid()});
    EXPECT_EQ(harness.toasts.shown.last().text, "Hidden from Canvas");
    model.canvasOps().hideFromCanvas({b->uuid(), QUuid::createUuid()});
    EXPECT_EQ(harness.toasts.shown.last().text, "2 cards hidden from Canvas");
    // An empty list shows no toast, so the number stays at the three from the calls before.
    model.canvasOps().hideFromCanvas({});
    EXPECT_EQ(harness.toasts.shown.size(), 3);

    harness.settle();
    // A and B are hidden at this point and the sticky is not, which is why the undo below counts
    // 2. Showing all brings no toast.
    model.canvasOps().showAllOnCanvas();
    EXPECT_EQ(model.canvasOps().hiddenOnCanvasCount(), 0);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Show All on Canvas");
    EXPECT_EQ(harness.toasts.shown.size(), 3);
    model.undo();
    EXPECT_EQ(model.canvasOps().hiddenOnCanvasCount(), 2);
    // The redo shows the cards again, which sets up the case with nothing hidden.
    model.redo();

    // With nothing hidden there is nothing to undo afterwards.
    harness.settle();
    model.canvasOps().showAllOnCanvas();
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(CanvasTest, stickyCardTextsByKind)
{
    Sticky* list = addSticky(StickyKind::list);
    QList<CheckItem> items;
    for (const char* text : {"Milk", "", "Eggs"})
        items << CheckItem{QUuid::createUuid(), QString::fromUtf8(text)};
    list->setItems(items);
    // The empty item is left out, together with its separator.
    EXPECT_EQ(model.canvasOps().canvasSnippet(*list), "Milk · Eggs");

    Sticky* text = addSticky(StickyKind::text);
    text->setPlainText(QStringLiteral("\nTitle\n\nFirst line\r\nSecond\u2028Third"));
    // The first line with text is the title and is left out, even behind a leading empty line. A
    // newline, \r\n and U+2028 each end a line; the remaining lines are joined by one space and
    // empty ones vanish.
    EXPECT_EQ(model.canvasOps().canvasSnippet(*text), "First line Second Third");
    Sticky* sketch = addSticky(StickyKind::draw);
    EXPECT_EQ(model.canvasOps().canvasSnippet(*sketch), "");

    Note* note = harness.addNote(QStringLiteral("Trip"), {QStringLiteral("Intro")});
    BlockData todo = harness.paragraph(QStringLiteral("Pack"));
    todo.kind = BlockKind::todo;
    BlockData empty = harness.paragraph(QString());
    empty.kind = BlockKind::todo;
    note->setBlocks({note->blocks().first(), todo, empty, todo});
    Sticky* linked = addSticky(StickyKind::linked);
    linked->setNoteUUID(note->uuid());
    // A linked sticky shows the note's to-dos only, so Intro is missing. Unlike in a list sticky,
    // an empty to-do keeps its slot, which leaves two separators side by side.
    EXPECT_EQ(model.canvasOps().canvasSnippet(*linked), "Pack ·  · Pack");
    note->setLocked(true);
    // The to-dos are still there, but a locked note's text must not appear on the card.
    EXPECT_EQ(model.canvasOps().canvasSnippet(*linked), "Locked note");
    linked->setNoteUUID(QUuid::createUuid());
    // A link to a note that does not exist gives an empty text, not the words for a locked one.
    EXPECT_EQ(model.canvasOps().canvasSnippet(*linked), "");
}

} // namespace
