// Dropping one sticky on another or on a pad, and the peel-off animation, with a window manager
// held in memory.

#include "DeskFixture.h"
#include "Desk/DeskController.h"
#include "Model/DeskOps.h"
#include "UI/FloatingPanel.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "Desk/StickyPanel.h"
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "FakeWindowSystem.h"
#include "Model/StickyOps.h"
#include "Pads/PadPanel.h"
#include "UI/AccessibilityOptions.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "WidgetTestApp.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Screen = Screens::Screen;
// The name matches the "MAIN" under which addStickyAt stores its frames, and the full size matches
// the primary geometry the fixture gives the desk.
const Screen peelScreen{QStringLiteral("MAIN"), QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805)};

class DeskDropAndPeelTest : public DeskFixture {
protected:
    DeskDropAndPeelTest() : DeskFixture({peelScreen}) {}

    // Finds the panel by the sticky's uuid. The result is null while the desk has no window for
    // it, and most tests dereference it at once, so syncPanels has to run first.
    StickyPanel* window(const Sticky* sticky) const { return desk.stickyPanels().value(sticky->uuid()); }
};

TEST_F(DeskDropAndPeelTest, draggingOverAStickyOffersAPadAndDroppingMakesOne)
{
    Sticky* below = addStickyAt(QRect(300, 300, 236, 160));
    Sticky* dragged = addStickyAt(QRect(700, 300, 236, 160));
    desk.syncPanels(false);
    StickyPanel* target = window(below);
    StickyPanel* moving = window(dragged);
    // Bottom first, so the dragged window lies on top of its target, as it would under the pointer
    // in a real drag.
    stackWindows({target, moving});

    desk.beginStickyDrag(dragged->uuid());
    // The target's paper covers x 300 to 536 and y 300 to 460, so this pointer is well inside it.
    // The call only reports the pointer; it is the test that moves the window, further down.
    desk.stickyDragMoved(dragged->uuid(), QPointF(400, 380));
    EXPECT_EQ(target->ui().dropLabel(), QStringLiteral("Drop to make a pad"));
    ASSERT_TRUE(desk.dropTarget());
    EXPECT_EQ(desk.dropTarget()->panel, target);

    // Into the target's transparent margin: under the pointer, yet no target.
    desk.stickyDragMoved(dragged->uuid(), QPointF(300 - 10, 380));
    // The resting margin is 36 pixels, so x = 290 is inside the window, which starts at 264, but
    // 10 pixels short of the paper. Leaving the paper has to clear both the label and the target.
    EXPECT_EQ(target->ui().dropLabel(), std::nullopt);
    EXPECT_FALSE(desk.dropTarget());
    // On empty desktop, then back.
    desk.stickyDragMoved(dragged->uuid(), QPointF(1000, 800));
    EXPECT_FALSE(desk.dropTarget());
    desk.stickyDragMoved(dragged->uuid(), QPointF(310, 310));
    EXPECT_TRUE(target->ui().dropLabel());

    // Brings the dragged paper from x = 700 to 320, near the target but not on its exact place, so
    // the frame check below can tell the two positions apart.
    moving->move(moving->pos() - QPoint(380, 0));
    // Read before the drop, so the new pad's place is compared with where the target stood at that
    // moment.
    const QRectF place = desk.toStored(target->contentFrame());
    desk.endStickyDrag(dragged->uuid(), true);
    EXPECT_EQ(target->ui().dropLabel(), std::nullopt);
    ASSERT_EQ(model.pads().size(), 1);
    const Pad* pad = model.pads().first();
    EXPECT_EQ(pad->name(), "Untitled pad");
    EXPECT_EQ(model.sheets(*pad), (QList<Sticky*>{dragged, below})) << "the dragged sticky on top";
    EXPECT_EQ(model.device().frames.value(below->uuid()).rect(), place);
    EXPECT_EQ(desk.dragging(), std::nullopt);
}

TEST_F(DeskDropAndPeelTest, droppingOnAPadAddsToItAndOnlyTheWindowRightBelowCounts)
{
    Sticky* sheet = addStickyAt(QRect(300, 300, 236, 160));
    Pad* pad = addPad(QStringLiteral("Errands"), {sheet});
    Sticky* dragged = addStickyAt(QRect(800, 300, 236, 160));
    desk.syncPanels(false);
    FloatingPanel* padWindow = desk.padPanels().value(pad->uuid());
    ASSERT_TRUE(padWindow);
    StickyPanel* moving = window(dragged);
    // Converting to QRectF first keeps the centre exact; QRect::center works in whole pixels and
    // rounds.
    const QPointF onPad = QRectF(padWindow->contentFrame()).center();

    // Another application's window between them hides the pad.
    stackWindows({padWindow, moving}, {});
    // The stack becomes pad, foreign window, dragged window. The foreign one spans the whole
    // screen and has no clickable region, and it must still count as covering the pad.
    windows.stack.insert(1, {WId(0xABC), QRect(0, 0, 1440, 900), std::nullopt});
    desk.beginStickyDrag(dragged->uuid());
    desk.stickyDragMoved(dragged->uuid(), onPad);
    EXPECT_FALSE(desk.dropTarget());
    EXPECT_EQ(padWindow->ui().dropLabel(), std::nullopt);

    // Replaces the whole stack, which removes the foreign window. The same drag goes on, so the
    // next move has to look at the stack as it is now and not as it was when the drag began.
    stackWindows({padWindow, moving});
    desk.stickyDragMoved(dragged->uuid(), onPad);
    EXPECT_EQ(padWindow->ui().dropLabel(), QStringLiteral("Add to pad"));
    // A sheet's drag gets no hint on its own pad.
    desk.updateDropTarget(*moving, pad->uuid(), onPad);
    EXPECT_EQ(padWindow->ui().dropLabel(), std::nullopt);
    // Sets the target again after the call above cleared it; without this move the drop would have
    // no pad to add to.
    desk.stickyDragMoved(dragged->uuid(), onPad);
    desk.endStickyDrag(dragged->uuid(), true);
    EXPECT_EQ(model.sheets(*pad), (QList<Sticky*>{dragged, sheet}));
}

TEST_F(DeskDropAndPeelTest, aClickWithoutMovingDropsNothing)
{
    Sticky* below = addStickyAt(QRect(300, 300, 236, 160));
    Sticky* dragged = addStickyAt(QRect(310, 310, 236, 160));
    desk.syncPanels(false);
    stackWindows({window(below), window(dragged)});
    const StoredFrame before = model.device().frames.value(dragged->uuid());
    desk.beginStickyDrag(dragged->uuid());
    // The pointer is over both papers, so a target is offered even here. Only the false passed to
    // endStickyDrag, meaning the window did not move, keeps the drop from making a pad.
    desk.stickyDragMoved(dragged->uuid(), QPointF(320, 320));
    EXPECT_TRUE(window(below)->ui().dropLabel());
    desk.endStickyDrag(dragged->uuid(), false);
    EXPECT_EQ(window(below)->ui().dropLabel(), std::nullopt);
    EXPECT_TRUE(model.pads().isEmpty());
    EXPECT_EQ(model.device().frames.value(dragged->uuid()), before);
}

TEST_F(DeskDropAndPeelTest, aLiftedWindowGrowsItsMarginAndTheDragKeepsThePaperUnderThePointer)
{
    Sticky* sticky = addStickyAt(QRect(300, 300, 236, 160));
    desk.syncPanels(false);
    StickyPanel* panel = window(sticky);
    desk.beginStickyDrag(sticky->uuid());
    EXPECT_EQ(panel->contentFrame(), QRect(300, 300, 236, 160));
    // Lifting doubles the margin from 36 to 72 on each side: the window goes from 264,264 at
    // 308x232 to 228,228 at 380x304, while the paper inside stays put.
    EXPECT_EQ(panel->geometry(), QRect(300 - 72, 300 - 72, 236 + 144, 160 + 144));
    desk.endStickyDrag(sticky->uuid(), false);
    // The margin does not have to shrink back at once, so the resting geometry is polled for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->geometry() == QRect(264, 264, 308, 232); }, 3000));
    EXPECT_EQ(panel->contentFrame(), QRect(300, 300, 236, 160));
}

TEST_F(DeskDropAndPeelTest, aPeelWidensTheWindowThenRestoresItAndCompletes)
{
    Sticky* sticky = addStickyAt(QRect(300, 300, 236, 160));
    desk.syncPanels(false);
    StickyPanel* panel = window(sticky);
    const QRect frame = panel->geometry();
    int completions = 0;
    desk.peelOff(sticky->uuid(), [&] { ++completions; });
    EXPECT_EQ(completions, 0);
    // Each edge moves out by 160, so 264,264 at 308x232 becomes 104,104 at 628x552. The widening
    // happens within the call, before any event is processed.
    EXPECT_EQ(panel->geometry(), frame.adjusted(-160, -160, 160, 160));
    EXPECT_EQ(panel->contentFrame(), QRect(300, 300, 236, 160)) << "the paper stays where it is";
    EXPECT_FALSE(panel->ui().peeling()) << "set on the next turn, in the widened window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->ui().peeling(); }, 1000));

    // A second peel of the same window does not widen it again; it ends with the first.
    desk.peelOff(sticky->uuid(), [&] { ++completions; });
    EXPECT_EQ(panel->geometry(), frame.adjusted(-160, -160, 160, 160));
    // Both callbacks must run, one for each call. Had the second call widened the window again, or
    // taken the widened frame as the one to restore, the geometry checks around this line would
    // fail.
    EXPECT_TRUE(QTest::qWaitFor([&] { return completions == 2; }, 3000));
    EXPECT_EQ(panel->geometry(), frame);
}

TEST_F(DeskDropAndPeelTest, aPeelCompletesAtOnceUnderReduceMotionOrWithoutAWindow)
{
    Sticky* sticky = addStickyAt(QRect(300, 300, 236, 160));
    desk.syncPanels(false);
    const QRect frame = window(sticky)->geometry();
    // This option is shared by the whole process; the fixture's destructor turns it off again even
    // when a check fails.
    AccessibilityOptions::shared().setReduceMotion(true);
    bool done = false;
    desk.peelOff(sticky->uuid(), [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(window(sticky)->geometry(), frame);

    // Motion has to be allowed again, or the second half would complete because of the option and
    // not because the window is gone.
    AccessibilityOptions::shared().setReduceMotion(false);
    model.deskOps().toggleHidden();
    done = false;
    desk.peelOff(sticky->uuid(), [&] { done = true; });
    EXPECT_TRUE(done) << "no window to animate";
}

TEST_F(DeskDropAndPeelTest, aPeelThatEndsAfterItsStickyWasDeletedDoesNothing)
{
    Sticky* sticky = addStickyAt(QRect(300, 300, 236, 160));
    desk.syncPanels(false);
    bool ran = false;
    desk.peelOff(sticky->uuid(), [&] { ran = true; });
    model.stickyOps().deleteSticky(*sticky, false);
    // Nothing can be polled for when the callback must not run, so the test waits out the whole
    // animation with 200 ms to spare.
    QTest::qWait(DeskController::peelMs + 200);
    EXPECT_FALSE(ran);
}

TEST_F(DeskDropAndPeelTest, aLowerSheetOfASpreadPadPeelsItselfNotTheTopSheet)
{
    Sticky* top = addStickyAt(QRect(300, 300, 236, 160));
    Sticky* lower = addStickyAt(QRect(300, 300, 236, 160));
    Pad* pad = addPad(QStringLiteral("Spread"), {top, lower});
    pad->setSpread(true);
    desk.syncPanels(false);
    FloatingPanel* padWindow = desk.padPanels().value(pad->uuid());
    ASSERT_TRUE(padWindow);
    const QRect frame = padWindow->geometry();
    bool done = false;
    // A sheet has no window of its own here, so the desk must find the pad's window from the
    // sheet's uuid. The first sheet in the list is the top one, which makes this the lower.
    desk.peelOff(lower->uuid(), [&] { done = true; });
    EXPECT_EQ(padWindow->geometry(), frame.adjusted(-160, -160, 160, 160));
    // The uuid is what tells the sheets apart: naming the top sheet, or none, would animate the
    // wrong paper in the same window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return padWindow->ui().peelingSheet() == lower->uuid(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 3000));
    EXPECT_EQ(padWindow->ui().peelingSheet(), std::nullopt);
    EXPECT_EQ(padWindow->geometry(), frame);
}

} // namespace
