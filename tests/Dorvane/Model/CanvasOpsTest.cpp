/*
 * Exercises the canvas card operations: how a click or a drag changes the selection, how a
 * finished move is stored, and what a card's menu offers and does. The selection rules are plain
 * functions checked on values, while the fixture tests run CanvasOps against a model that a
 * harness builds in a temporary folder. Results are read back from the notes, the caller's
 * selection, the toast and the undo history. A test that expects an empty undo history calls
 * settle after its setup, so that the setup leaves nothing to undo.
 */
#include "FakeIndexServices.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/CanvasOps.h"
#include "Model/EditorOps.h"
#include "Model/NotesUI.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QUuid a = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
const QUuid b = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));
const QUuid c = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000c}"));
const QUuid d = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000d}"));

// One press on a card: the state before it, then two outcomes, because a click and a drag from the
// same state can end differently.
struct SelectionCase {
    const char* what;
    UuidSet before;
    QUuid card;
    bool ctrl;
    UuidSet afterClick;
    UuidSet afterDragStart;
};

TEST(CardSelectionTest, clicksAndDragsFollowTheTable)
{
    // The two outcomes part only on a selected card. From {a, b, c} a plain click on a leaves {a}
    // and a Ctrl click leaves {b, c}, but a drag keeps all three, so the group moves together.
    const SelectionCase cases[] = {
        {"plain click among three selected", {b, c, d}, a, false, {a}, {a}},
        {"plain on a selected card", {a, b, c}, a, false, {a}, {a, b, c}},
        {"ctrl on a selected card", {a, b, c}, a, true, {b, c}, {a, b, c}},
        {"ctrl on an unselected card", {b, c}, a, true, {a, b, c}, {a, b, c}},
        {"ctrl with nothing selected", {}, a, true, {a}, {a}},
        {"plain with nothing selected", {}, a, false, {a}, {a}},
    };
    // Inside the loop c is the table row and hides the id c, which the rows have already copied.
    for (const SelectionCase& c : cases) {
        EXPECT_EQ(CardSelection::afterClick(c.before, c.card, c.ctrl), c.afterClick) << c.what;
        EXPECT_EQ(CardSelection::atDragStart(c.before, c.card, c.ctrl), c.afterDragStart) << c.what;
    }
}

TEST(CardSelectionTest, aDragMovesByScreenDistanceOverZoom)
{
    // Screen distance is divided by the zoom: at 2, a drag of 100 by -40 is 50 by -20 on the
    // canvas, and at 0.5 a drag of 100 becomes 200.
    EXPECT_EQ(CardSelection::moveBy(QPointF(100, -40), 2), QPointF(50, -20));
    EXPECT_EQ(CardSelection::moveBy(QPointF(100, 0), 0.5), QPointF(200, 0));
}

class CanvasOpsTest : public ::testing::Test {
protected:
    // The order of these members matters. The harness needs the folder's path, and model and ops
    // need the harness; destruction runs the other way, so the folder outlives what uses it.
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    IndexHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    CanvasOps ops{model};

    // A place needs both coordinates. One alone counts as no place.
    static std::optional<QPointF> place(const Note& n)
    {
        if (!n.canvasX() || !n.canvasY())
            return std::nullopt;
        return QPointF(*n.canvasX(), *n.canvasY());
    }
    // Dividers become a dash, so one comparison checks both the order and the grouping of the
    // entries.
    static QStringList titles(const QList<CardMenuItem>& items)
    {
        QStringList result;
        for (const CardMenuItem& item : items)
            result << (item.kind == CardMenuItem::Kind::divider ? QStringLiteral("—") : item.title);
        return result;
    }
};

TEST_F(CanvasOpsTest, theFirstMoveStoresTheOtherCardsPlacesAndUndoesAsOneMove)
{
    Note* moved = harness.addNote(QStringLiteral("Moved"));
    Note* other = harness.addNote(QStringLiteral("Other"));
    Note* stored = harness.addNote(QStringLiteral("Stored"));
    stored->setCanvasX(300);
    stored->setCanvasY(50);
    harness.settle();
    const QList<CanvasCardPlace> cards{
        {moved->uuid(), {40, 40}}, {other->uuid(), {540, 40}}, {stored->uuid(), {300, 50}}};

    // The random id in the dragged set matches no card and does not stop the move. Moved has no
    // stored place, so its shown place is the start: 40 + 25 = 65 and 40 - 10 = 30.
    EXPECT_TRUE(ops.finishMove(cards, {moved->uuid(), QUuid::createUuid()}, QPointF(25, -10)));
    EXPECT_EQ(place(*moved), QPointF(65, 30));
    // Other was not dragged, yet the same call stores the place it was shown at.
    EXPECT_EQ(place(*other), QPointF(540, 40));
    EXPECT_EQ(place(*stored), QPointF(300, 50));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move");

    model.undo();
    // One undo empties the history, so storing Other's place added no step of its own.
    EXPECT_FALSE(model.undoManager()->canUndo());
    // Only the moved card goes back to having no place; the others keep theirs.
    EXPECT_EQ(place(*moved), std::nullopt);
    EXPECT_EQ(place(*other), QPointF(540, 40));
    EXPECT_EQ(place(*stored), QPointF(300, 50));
}

TEST_F(CanvasOpsTest, aMoveBackToTheStartWritesNothing)
{
    Note* note = harness.addNote(QStringLiteral("Note"));
    Note* other = harness.addNote(QStringLiteral("Other"));
    harness.settle();
    // A zero offset is no move, and then the shown places are not stored either.
    EXPECT_FALSE(ops.finishMove({{note->uuid(), {40, 40}}, {other->uuid(), {290, 40}}}, {note->uuid()}, QPointF()));
    // The offset is real here, but the dragged note is not among the cards given, so it has no
    // start place to add the offset to.
    EXPECT_FALSE(ops.finishMove({{other->uuid(), {290, 40}}}, {note->uuid()}, QPointF(5, 5)));
    EXPECT_EQ(place(*note), std::nullopt);
    EXPECT_EQ(place(*other), std::nullopt);
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(CanvasOpsTest, theMenuHidesTheSelectionOnlyFromASelectedCard)
{
    Note* note = harness.addNote(QStringLiteral("Note"));
    const QUuid x = QUuid::createUuid();
    const QUuid y = QUuid::createUuid();
    const QUuid z = QUuid::createUuid();

    // Only the first id belongs to a note. The other three are unknown to the model and still
    // count in the title, the targets and the toast.
    UuidSet four{note->uuid(), x, y, z};
    QList<CardMenuItem> items = ops.menu(note->uuid(), true, four);
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[1].title, "Hide 4 Cards from Canvas");
    EXPECT_EQ(items[1].targets.size(), 4);
    // The selection is passed by reference, and perform takes the hidden cards out of it.
    ops.perform(items[1], true, four);
    EXPECT_TRUE(four.isEmpty());
    EXPECT_TRUE(note->canvasHidden());
    EXPECT_EQ(model.toast()->text, "4 cards hidden from Canvas");

    UuidSet others{x, y};
    // z lies outside the selection, so the entry targets z alone, and performing it leaves x and y
    // selected.
    items = ops.menu(z, false, others);
    EXPECT_EQ(titles(items), (QStringList{"Open", "Hide from Canvas"}));
    EXPECT_EQ(items[1].targets, QList<QUuid>{z});
    ops.perform(items[1], false, others);
    EXPECT_EQ(others, (UuidSet{x, y}));
}

TEST_F(CanvasOpsTest, anUnlockedNoteOffersOneUnlinkPerTitleAndDelete)
{
    // Plan is linked three times in two spellings. The menu ignores case and shows the first
    // spelling, so one Unlink entry covers all three.
    Note* note = harness.addNote(QStringLiteral("Note"),
        {QStringLiteral("[[Plan]] and [[Trip]]"), QStringLiteral("[[plan]]"), QStringLiteral("[[Plan]]")});
    harness.settle();
    UuidSet selection{note->uuid()};
    const QList<CardMenuItem> items = ops.menu(note->uuid(), true, selection);
    EXPECT_EQ(titles(items), (QStringList{"Open", "Hide from Canvas", "—", "Unlink \u201CPlan\u201D",
                                 "Unlink \u201CTrip\u201D", "—", "Delete Note"}));
    EXPECT_TRUE(items.last().destructive);

    // Index 3 is the entry for Plan. The first paragraph only loses the brackets, while the other
    // two held nothing but the link and go completely.
    ops.perform(items[3], true, selection);
    EXPECT_EQ(harness.texts(*note), QStringList{"Plan and [[Trip]]"});
    EXPECT_EQ(model.undoManager()->undoActionName(), "Unlink");

    ops.perform(items.last(), true, selection);
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(model.note(note->uuid()), nullptr);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Note");
}

TEST_F(CanvasOpsTest, lockedAndMissingNotesOfferOnlyOpenAndHide)
{
    // The link in the body would bring an Unlink entry if the note were not locked.
    Note* locked = harness.addNote(QStringLiteral("Locked"), {QStringLiteral("[[Plan]]")});
    locked->setLocked(true);
    harness.settle();
    EXPECT_EQ(titles(ops.menu(locked->uuid(), true, {})), (QStringList{"Open", "Hide from Canvas"}));
    EXPECT_EQ(titles(ops.menu(QUuid::createUuid(), true, {})), (QStringList{"Open", "Hide from Canvas"}));
}

TEST_F(CanvasOpsTest, openingANoteShowsItInAllNotesAndAStickyFocusesItsWindow)
{
    Note* note = harness.addNote(QStringLiteral("Note"));
    // Starting from the canvas filter makes the switch to all notes visible.
    model.editorOps().ui().setFilter(NotesFilter::canvas());
    ops.open(note->uuid(), true);
    EXPECT_EQ(model.editorOps().ui().filter(), NotesFilter::all());
    EXPECT_EQ(model.selectedNote(), note->uuid());

    const QUuid sticky = QUuid::createUuid();
    // No sticky with this id exists; the focus request reaches the desk with the id alone.
    ops.open(sticky, false);
    EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("focus:") + sticky.toString()));
}

} // namespace
