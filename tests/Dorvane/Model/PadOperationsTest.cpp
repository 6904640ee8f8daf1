/*
 * Drives pad operations on a model built in a temporary folder and checks what each one leaves
 * behind: sheet order, stored frames, the name of the undo step, the toast and the calls made to
 * the desk. Helpers put stickies and pads in place without leaving anything to undo, so a test
 * sees only the steps of the operation it runs. Toast buttons are pressed by calling their action,
 * which takes the same way back that a user would. The clock stands still unless a helper moves
 * it.
 */
#include "Model/PadOps.h"
#include "Model/StickyOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

namespace {

// Member order matters: the harness needs the folder's path and is built while the clock is
// already replaced, and destruction runs the other way round, so the model goes before both. The
// model reference points into the harness and owns nothing.
class PadOperationsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;

    // Loose text stickies, oldest first, titled by their text.
    QList<Sticky*> stickies(const QStringList& titles)
    {
        // The clock moves on one second before each insert, because a standing clock would give
        // all stickies the same moment and leave their age order undecided. It is never set back,
        // so stickies from a later call are newer than those from an earlier one.
        QList<Sticky*> made;
        model.withoutUndo([&] {
            for (const QString& title : titles) {
                clock.set(Clock::now().addSecs(1));
                Sticky* s = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
                s->setPlainText(title);
                made << s;
            }
        });
        // The stickies went straight into the context, past the operations, so the model has to be
        // told that the desk changed.
        model.deskChanged();
        return made;
    }

    Pad* padOf(const QStringList& titles, const QString& name = QStringLiteral("Errands"))
    {
        // The pad is made through the real operation, which records an undo step and shows a
        // toast. The history is emptied afterwards so that a later canUndo check speaks only about
        // the tested operation; the toast stays.
        Pad* pad = model.padOps().makePad(stickies(titles), name, std::nullopt);
        model.undoManager()->removeAllActions();
        return pad;
    }

    QStringList sheetTitles(Pad* pad)
    {
        // Each entry joins text and stored order, as in "B@1", so one comparison checks both the
        // sequence the model returns and the numbers behind it. A gap or a repeated number would
        // show up.
        QStringList titles;
        for (Sticky* s : model.sheets(*pad))
            titles << QStringLiteral("%1@%2").arg(s->plainText()).arg(s->padOrder());
        return titles;
    }

    void setFrame(const QUuid& id, const StoredFrame& frame)
    {
        // Frames live in the device state under the item's id, not on the sticky or pad itself. An
        // existing entry is overwritten.
        model.updateDevice([&](DeviceState& device) { device.frames[id] = frame; });
    }

    void pressToastButton()
    {
        // A failed ASSERT leaves only this helper, not the calling test, so the checks after the
        // call still run and may report follow-up failures.
        ASSERT_TRUE(model.toast() && model.toast()->hasButton());
        model.toast()->action();
        model.deskChanged();
    }
};

// The stickies get different states on purpose: only the first is collapsed and only the last is
// off the floating layer. That shows that joining a pad opens a sticky and that the pad takes its
// layer from the last one.
TEST_F(PadOperationsTest, makingAPadStacksTheStickiesInOrderOverTheLastOnesFrame)
{
    QList<Sticky*> list = stickies({"A", "B", "C"});
    model.withoutUndo([&] {
        list[0]->setCollapsed(true);
        list[2]->setFloat(false);
    });
    setFrame(list[2]->uuid(), StoredFrame{100, 200, 236, 160, QStringLiteral("D1")});
    const qint64 zBefore = model.device().zCounter;

    Pad* pad = model.padOps().makePad(list, QStringLiteral("Errands"), std::nullopt);
    EXPECT_EQ(sheetTitles(pad), (QStringList{"A@0", "B@1", "C@2"}));
    EXPECT_FALSE(list[0]->collapsed());
    EXPECT_FALSE(pad->isFloat());
    // The pad keeps the last sticky's corner, width and display and grows by 34 for its tab: 160 +
    // 34 = 194.
    EXPECT_EQ(model.device().frames.value(pad->uuid()), (StoredFrame{100, 200, 236, 194, QStringLiteral("D1")}));
    // The pad gets the next value of the device's counter, which puts it above whatever was
    // numbered before.
    EXPECT_EQ(model.device().z.value(pad->uuid()), zBefore + 1);
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Pad");
    EXPECT_EQ(harness.onboarding.ticked, QList<int>{1});
    EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("rename:") + pad->uuid().toString()));
    EXPECT_EQ(model.toast()->text, "New pad — give it a name");

    // A given rectangle wins; the display still comes from the last sticky.
    Pad* placed = model.padOps().makePad(stickies({"D"}), QStringLiteral("P"), QRectF(10, 20, 200, 100));
    // The sticky "D" has no stored frame, so there is no display to take over. The given height
    // grows by the same 34: 100 + 34 = 134.
    EXPECT_EQ(model.device().frames.value(placed->uuid()), (StoredFrame{10, 20, 200, 134, std::nullopt}));
    Pad* unplaced = model.padOps().makePad(stickies({"E"}), QStringLiteral("Q"), std::nullopt);
    // With neither a rectangle nor a frame on the last sticky, no entry is stored at all, rather
    // than one with made-up numbers.
    EXPECT_FALSE(model.device().frames.contains(unplaced->uuid()));
}

// Removing the emptied pad belongs to the step that makes the new one, so a single press has to
// bring the old pad back and take the new one away. Both pointers are read after deletion: undo
// revives the same object, it does not build a copy.
TEST_F(PadOperationsTest, takingTheLastSheetsIntoANewPadDeletesTheOldOneInTheSameStep)
{
    Pad* old = padOf({"A"});
    Sticky* a = model.sheets(*old).first();
    Pad* made = model.padOps().makePad({a}, QStringLiteral("New"), std::nullopt);
    EXPECT_TRUE(old->isDeleted());
    pressToastButton();
    EXPECT_FALSE(old->isDeleted());
    EXPECT_TRUE(made->isDeleted());
    EXPECT_EQ(sheetTitles(old), QStringList{"A@0"});
}

// The new sheet takes order 0 and the others move down by one. The pad is collapsed and hidden
// beforehand, outside the history, so the test can see that adding opens and shows it.
TEST_F(PadOperationsTest, addingPutsTheStickyOnTopAndOpensThePad)
{
    Pad* pad = padOf({"A", "B"});
    Sticky* loose = stickies({"C"}).first();
    model.withoutUndo([&] {
        pad->setCollapsed(true);
        pad->setHidden(true);
    });

    model.padOps().addToPad(*loose, *pad);
    EXPECT_EQ(sheetTitles(pad), (QStringList{"C@0", "A@1", "B@2"}));
    EXPECT_FALSE(pad->collapsed());
    EXPECT_FALSE(pad->hidden());
    EXPECT_EQ(model.toast()->text, "Added to “Errands” · 3 sheets");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Add to Pad");

    // Adding a sticky that is already on the pad must do nothing. With the history emptied,
    // canUndo would reveal a recorded step, and the unchanged toast id shows that no second
    // message replaced the first.
    model.undoManager()->removeAllActions();
    const QUuid toast = model.toast()->id;
    model.padOps().addToPad(*loose, *pad);
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_EQ(model.toast()->id, toast);
}

// A pad never stays behind without sheets, so peeling the only one deletes it, and the toast says
// so. The button reverts the whole step, which restores the pad and the sheet's place in it.
TEST_F(PadOperationsTest, peelingTheLastSheetTakesThePadAndPutBackUndoesIt)
{
    Pad* pad = padOf({"Solo"});
    Sticky* solo = model.sheets(*pad).first();
    const Screens::Screen screen = harness.screens.list.first();

    model.padOps().peelOffSheet(*solo, screen, QRectF(300, 400, 236, 160));
    EXPECT_TRUE(pad->isDeleted());
    EXPECT_EQ(solo->padUUID(), std::nullopt);
    // The frame is stored as given, and the display name comes from the screen that was passed in.
    EXPECT_EQ(model.device().frames.value(solo->uuid()), (StoredFrame{300, 400, 236, 160, QStringLiteral("MAIN")}));
    EXPECT_EQ(model.toast()->text, "“Solo” peeled off — “Errands” was empty, so it’s gone");
    EXPECT_EQ(model.toast()->actionTitle, "Put back");

    pressToastButton();
    EXPECT_FALSE(pad->isDeleted());
    EXPECT_EQ(sheetTitles(pad), QStringList{"Solo@0"});
}

TEST_F(PadOperationsTest, peelingOneOfThreeCountsWhatIsLeftAndPutBackPutsItOnTop)
{
    Pad* pad = padOf({"A", "B", "C"});
    Sticky* b = model.sheets(*pad)[1];
    model.padOps().peelOffSheet(*b, std::nullopt, QRectF(0, 0, 236, 160));
    EXPECT_EQ(sheetTitles(pad), (QStringList{"A@0", "C@1"}));
    // Without a screen the frame is stored with no display.
    EXPECT_EQ(model.device().frames.value(b->uuid()).display, std::nullopt);
    EXPECT_EQ(model.toast()->text, "“B” peeled off · 2 sheets left");

    pressToastButton();
    // The pad still exists here, so the button does not undo but adds the sheet again as a new
    // step. B was at 1 before the peel and therefore comes back at 0, on top.
    EXPECT_EQ(sheetTitles(pad), (QStringList{"B@0", "A@1", "C@2"}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Add to Pad");
}

// Cycling moves the top sheet to the bottom and renumbers: A, B, C becomes B, C, A. It is left out
// of the history, while flipping a sheet to the back is a named step.
TEST_F(PadOperationsTest, cyclingAndFlippingReorderTheSheets)
{
    Pad* pad = padOf({"A", "B", "C"});
    model.padOps().cycleTopSheet(*pad);
    EXPECT_EQ(sheetTitles(pad), (QStringList{"B@0", "C@1", "A@2"}));
    // Pending events run first, so a step registered only from the event loop would be noticed
    // too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.undoManager()->canUndo());

    // After the cycle, index 1 is C, so sending it to the back turns B, C, A into B, A, C.
    model.padOps().flipToBack(*model.sheets(*pad)[1]);
    EXPECT_EQ(sheetTitles(pad), (QStringList{"B@0", "A@1", "C@2"}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Flip to Back");

    Pad* single = padOf({"Only"});
    // Saving first clears the pending flag, so it can tell afterwards whether cycling a single
    // sheet wrote anything. It should only show the hint.
    model.saveNow();
    model.padOps().cycleTopSheet(*single);
    EXPECT_EQ(model.toast()->text, "Drag the corner to peel this one off");
    EXPECT_FALSE(model.savePending());
}

TEST_F(PadOperationsTest, unstackingCascadesTheSheetsUnderTheTab)
{
    Pad* pad = padOf({"A", "B"});
    setFrame(pad->uuid(), StoredFrame{100, 500, 236, 194, QStringLiteral("D2")});
    const QList<Sticky*> sheets = model.sheets(*pad);

    model.padOps().unstackPad(*pad);
    EXPECT_TRUE(pad->isDeleted());
    // The first sheet keeps the pad's corner and loses the tab's share of the height: 194 - 34 =
    // 160.
    EXPECT_EQ(model.device().frames.value(sheets[0]->uuid()), (StoredFrame{100, 500, 236, 160, QStringLiteral("D2")}));
    // The next sheet is shifted by 28 on both axes, added to x and taken off y: 100 + 28 = 128 and
    // 500 - 28 = 472.
    EXPECT_EQ(model.device().frames.value(sheets[1]->uuid()), (StoredFrame{128, 472, 236, 160, QStringLiteral("D2")}));
    EXPECT_EQ(model.looseStickies().size(), 2);
    EXPECT_EQ(model.toast()->text, "Unstacked into 2 stickies");

    pressToastButton();
    EXPECT_EQ(sheetTitles(pad), (QStringList{"A@0", "B@1"}));
}

// Pad and sheets go in one step, so one press must revive all three with their old order.
TEST_F(PadOperationsTest, deletingAPadTakesItsSheetsAndUndoBringsThemBack)
{
    Pad* pad = padOf({"A", "B"});
    const QList<Sticky*> sheets = model.sheets(*pad);
    model.padOps().deletePad(*pad);
    EXPECT_TRUE(pad->isDeleted() && sheets[0]->isDeleted() && sheets[1]->isDeleted());
    EXPECT_EQ(model.toast()->text, "Pad “Errands” deleted");
    pressToastButton();
    EXPECT_EQ(sheetTitles(pad), (QStringList{"A@0", "B@1"}));
}

TEST_F(PadOperationsTest, openingAsANoteCopiesEverySheet)
{
    Pad* pad = padOf({"Milk\n\nEggs\nFlour", "Single line"});
    Sticky* list = nullptr;
    model.withoutUndo([&] {
        list = model.context().insert(std::make_unique<Sticky>(StickyKind::list, PaperColor::mint));
        list->setListTitle(QStringLiteral("Groceries"));
        list->setItems({CheckItem{QUuid::createUuid(), QStringLiteral("Bread"), true, 0},
            CheckItem{QUuid::createUuid(), QStringLiteral("Butter"), false, 1}});
    });
    model.deskChanged();
    // Adding puts the list on top; flipping it to the back makes its blocks come last in the note.
    model.padOps().addToPad(*list, *pad);
    model.padOps().flipToBack(*list);

    model.padOps().openPadAsNote(*pad);
    ASSERT_EQ(model.notes().size(), 1);
    Note* note = model.notes().first();
    EXPECT_EQ(note->title(), "Errands");
    EXPECT_EQ(describe(note->blocks()),
        (QStringList{"h3:Milk", "p:Eggs\nFlour", "h3:Single line", "h3:Groceries", "todo:Bread:x:0",
            "todo:Butter: :1"}));
    EXPECT_EQ(model.toast()->text, "Opened “Errands” as a note");
    // The note is a copy, so the pad keeps its three sheets, and taking the note back does not
    // involve them.
    EXPECT_EQ(model.sheets(*pad).size(), 3);

    pressToastButton();
    EXPECT_TRUE(note->isDeleted());
}

TEST_F(PadOperationsTest, renamingTrimsAndNamesABlankPad)
{
    Pad* pad = padOf({"A"});
    model.padOps().renamePad(*pad, QStringLiteral("  Trips \n"));
    EXPECT_EQ(pad->name(), "Trips");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Rename Pad");
    model.padOps().renamePad(*pad, QStringLiteral("  \n"));
    EXPECT_EQ(pad->name(), "Untitled pad");

    model.undoManager()->removeAllActions();
    // The comparison is made after trimming: this text ends up equal to the current name, so no
    // step is recorded.
    model.padOps().renamePad(*pad, QStringLiteral("Untitled pad "));
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(PadOperationsTest, hidingShowsAToastWhoseUndoShowsThePadAsANewStep)
{
    Pad* pad = padOf({"A"});
    // Making the pad already left calls in the desk's record. They are cleared so that the exact
    // list below holds only what hiding caused.
    harness.desk.calls.clear();
    model.padOps().setPadHidden(*pad, true);
    EXPECT_TRUE(pad->hidden());
    EXPECT_EQ(model.toast()->text, "“Errands” hidden — it’s still in the sidebar and tray");
    EXPECT_EQ(harness.desk.calls, QStringList{"sync:0"});

    // This button does not undo the hiding. It records a step of its own, so one undo afterwards
    // hides the pad again and leaves "Hide Pad" as the next step to take back.
    pressToastButton();
    EXPECT_FALSE(pad->hidden());
    EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("front:") + pad->uuid().toString()));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Show Pad");
    model.undo();
    EXPECT_TRUE(pad->hidden());
    EXPECT_EQ(model.undoManager()->undoActionName(), "Hide Pad");
}

TEST_F(PadOperationsTest, layerAndSpreadSwitchesNameTheirSteps)
{
    Pad* pad = padOf({"A"});
    model.padOps().togglePadLayer(*pad);
    EXPECT_EQ(model.toast()->text, "“Errands” stays on the desktop layer");
    model.padOps().togglePadLayer(*pad);
    EXPECT_EQ(model.toast()->text, "“Errands” floats above windows");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Pad Layer");

    // A collapsed pad cannot show its sheets side by side, so spreading has to open it as well.
    model.withoutUndo([&] { pad->setCollapsed(true); });
    harness.desk.calls.clear();
    model.padOps().setPadSpread(*pad, true);
    EXPECT_TRUE(pad->spread());
    EXPECT_FALSE(pad->collapsed());
    EXPECT_EQ(model.undoManager()->undoActionName(), "Spread Pad");
    EXPECT_EQ(harness.desk.calls, QStringList{"sync:1"});
    model.padOps().setPadSpread(*pad, false);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Stack Pad");
}

// The new sheet goes on top and copies colour and size from the sheet that was there before. Those
// are set to unusual values first, so defaults could not pass. Focus must be the last desk call.
TEST_F(PadOperationsTest, aNewSheetTakesTheTopSheetsPaperAndFocus)
{
    Pad* pad = padOf({"A"});
    Sticky* top = model.sheets(*pad).first();
    model.withoutUndo([&] {
        top->setColor(PaperColor::peach);
        top->setSize(QSizeF(300, 200));
    });
    model.stickyOps().addSheet(*pad);
    const QList<Sticky*> sheets = model.sheets(*pad);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0]->color(), PaperColor::peach);
    EXPECT_EQ(sheets[0]->size(), QSizeF(300, 200));
    EXPECT_EQ(sheets[1], top);
    EXPECT_EQ(harness.desk.calls.last(), QStringLiteral("focus:") + sheets[0]->uuid().toString());
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Sticky");
}

} // namespace
