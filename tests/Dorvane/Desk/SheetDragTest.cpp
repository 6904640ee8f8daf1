// Tearing a sheet off a pad by dragging it, with a window manager held in memory.

#include "DeskFixture.h"
#include "Desk/DeskController.h"
#include "Desk/StickyPanel.h"
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "FakeWindowSystem.h"
#include "Model/PadOps.h"
#include "Pads/PadPanel.h"
#include "Pads/PadTab.h"
#include "UI/DragBar.h"
#include "Pads/PadView.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/AccessibilityOptions.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "WidgetTestApp.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Screen = Screens::Screen;
const Screen dragScreen{QStringLiteral("MAIN"), QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805)};

// Runs sheet drags against a desk with one screen. The pointer is a plain field, so a test sets
// where a drag starts by writing `cursor` before it calls beginSheetDrag, which takes no position
// of its own.
class SheetDragTest : public DeskFixture {
protected:
    // The lambda reads `cursor` through `this` each time the desk asks, so later writes to the
    // field are seen without setting the callback again.
    SheetDragTest() : DeskFixture({dragScreen}) { desk.setCursorPosition([this] { return cursor; }); }

    // A pad of three sheets whose content sits with its top-left corner at `at`.
    Pad* addPadAt(const QString& name, QPoint at)
    {
        auto* pad = model.context().insert(std::make_unique<Pad>(name));
        pad->setFloat(false);
        for (int i = 0; i < 3; ++i) {
            auto* sheet = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::mint));
            sheet->setSize(QSizeF(236, 160));
            sheet->setPadUUID(pad->uuid());
            // Order 0 is the top of the pad: the tests take sheets(*pad).first() as the sheet that
            // can be torn off.
            sheet->setPadOrder(i);
        }
        model.reload();
        // The layout is asked for only after the reload, once the model knows the three sheets.
        // Only its size is used; the position comes from `at`.
        const QSizeF size = desk.padLayout(*pad).bounds.size();
        model.updateDevice([&](DeviceState& device) {
            // Frames are stored in the desk's own coordinates, so the screen rectangle goes
            // through toStored, and the screen name must match that of dragScreen.
            device.frames.insert(pad->uuid(), StoredFrame::from(desk.toStored(QRect(at, size.toSize())), QStringLiteral("MAIN")));
        });
        return pad;
    }
    // Gives null when the pad has no window, so callers assert on the result before they use it.
    PadPanel* window(const Pad* pad) const { return qobject_cast<PadPanel*>(desk.padPanels().value(pad->uuid())); }
    // Drags the sheet from `from` to `to` (in steps), the ghost on top of the stack.
    void drag(const QUuid& sheet, bool byCorner, QPointF from, QPointF to, const QList<FloatingPanel*>& under)
    {
        // Must come before beginSheetDrag: the ghost's travel is measured from the pointer's
        // position at that moment.
        cursor = from;
        desk.beginSheetDrag(sheet, byCorner);
        // A failed assertion leaves only this helper, not the calling test. ASSERT macros also
        // need a function that returns void.
        ASSERT_TRUE(desk.sheetDrag());
        QList<FloatingPanel*> stack = under;
        // The list runs from bottom to top, so the ghost, appended last, covers the windows it is
        // dragged over. Finding a drop target therefore has to look past it.
        stack.append(desk.sheetDrag()->ghost);
        stackWindows(stack);
        // Four equal steps, the last exactly on `to`: from 420 to 479 the pointer passes 434.75,
        // 449.5 and 464.25.
        for (int step = 1; step <= 4; ++step)
            desk.moveSheetDrag(from + (to - from) * step / 4.0);
    }

    QPointF cursor;
};

TEST_F(SheetDragTest, theGhostFollowsThePointerAndTiltsOnlyWhenHeldByTheCorner)
{
    Pad* pad = addPadAt(QStringLiteral("Errands"), QPoint(200, 200));
    desk.syncPanels(false);
    PadPanel* source = window(pad);
    ASSERT_TRUE(source);
    const QUuid top = model.sheets(*pad).first()->uuid();
    const QRect sheetRect = *source->sheetFrame(top);
    // The pad's content starts at y 200 and its top sheet at 234, so the tab takes the first 34
    // pixels.
    EXPECT_EQ(sheetRect, QRect(200, 234, 236, 160));

    // Near the sheet's bottom right corner, which is at (436, 394).
    cursor = QPointF(420, 380);
    desk.beginSheetDrag(top, true);
    ASSERT_TRUE(desk.sheetDrag());
    StickyPanel* ghost = desk.sheetDrag()->ghost;
    EXPECT_EQ(ghost->contentFrame(), sheetRect);
    EXPECT_EQ(source->ui().hiddenSheet(), top) << "its place in the pad is drawn empty";
    EXPECT_FALSE(ghost->ui().lifted());
    EXPECT_EQ(ghost->level(), source->level());

    struct Case {
        double dx;
        double tilt;
    };
    // The rows fit one degree for 16 pixels of sideways travel, held to 9 either way: 80 / 16
    // gives 5, while 200 / 16 would be 12.5 and stops at 9. The steady 33 pixels downward add no
    // tilt, and coming back to 0 straightens the sheet, so the tilt depends on the distance from
    // the start and not on the last step.
    for (const Case row : {Case{80, 5}, Case{200, 9}, Case{-400, -9}, Case{0, 0}}) {
        desk.moveSheetDrag(QPointF(420 + row.dx, 380 + 33));
        EXPECT_DOUBLE_EQ(ghost->ui().tilt(), row.tilt) << row.dx;
        EXPECT_EQ(ghost->contentFrame(), sheetRect.translated(int(row.dx), 33));
    }
    // Passing false cancels: the ghost goes, the hidden sheet is drawn again and the pad keeps its
    // order.
    desk.endSheetDrag(false, QPointF(420, 413));
    EXPECT_FALSE(desk.sheetDrag());
    EXPECT_EQ(source->ui().hiddenSheet(), std::nullopt);
    EXPECT_EQ(model.sheets(*pad).first()->uuid(), top) << "no commit, no change";

    // By its bar: lifted, never turned.
    cursor = QPointF(300, 250);
    desk.beginSheetDrag(top, false);
    ASSERT_TRUE(desk.sheetDrag());
    EXPECT_TRUE(desk.sheetDrag()->ghost->ui().lifted());
    // The same 200 pixels that gave the full 9 degrees by the corner give none by the bar.
    desk.moveSheetDrag(QPointF(500, 250));
    EXPECT_EQ(desk.sheetDrag()->ghost->ui().tilt(), 0);
    desk.endSheetDrag(false, QPointF(500, 250));
}

TEST_F(SheetDragTest, aShortDragPutsTheSheetBackWithAPulseAndALongOneFreesIt)
{
    Pad* pad = addPadAt(QStringLiteral("Errands"), QPoint(200, 200));
    desk.syncPanels(false);
    PadPanel* source = window(pad);
    const QList<Sticky*> sheets = model.sheets(*pad);
    const QUuid top = sheets.first()->uuid();

    // One pixel short of the distance that frees a sheet. The second drag below is exactly long
    // enough, since 36 and 48 are the sides of a triangle whose long side is 60.
    drag(top, true, QPointF(420, 380), QPointF(420 + 59, 380), {source});
    // Both counters are read after the moves and before the release, so a difference can come only
    // from endSheetDrag.
    const int pulses = source->ui().pulse();
    const quint64 steps = model.undoManager()->undoSerial();
    desk.endSheetDrag(true, QPointF(420 + 59, 380));
    EXPECT_EQ(source->ui().pulse(), pulses + 1) << "put back with a pulse";
    EXPECT_EQ(model.sheets(*pad).size(), 3);
    EXPECT_EQ(model.undoManager()->undoSerial(), steps) << "the model is not touched";
    EXPECT_EQ(source->ui().hiddenSheet(), std::nullopt);

    // Over the pad itself (no target) and 60 away: a free sticky where it was let go.
    drag(top, true, QPointF(420, 380), QPointF(420 + 36, 380 + 48), {source});
    // Kept before the release, because the drag's record is gone afterwards and the test must show
    // that the very same window lives on as the sticky's.
    StickyPanel* ghost = desk.sheetDrag()->ghost;
    EXPECT_EQ(source->ui().dropLabel(), std::nullopt) << "its own pad is never a target";
    desk.endSheetDrag(true, QPointF(420 + 36, 380 + 48));
    Sticky* freed = model.sticky(top);
    ASSERT_TRUE(freed);
    EXPECT_EQ(freed->padUUID(), std::nullopt);
    EXPECT_EQ(model.sheets(*pad).size(), 2);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Peel Off Pad");
    EXPECT_EQ(desk.stickyPanels().value(top), ghost) << "the ghost stays as the sticky's window";
    EXPECT_EQ(ghost->contentFrame(), QRect(200 + 36, 234 + 48, 236, 160));
    EXPECT_EQ(ghost->ui().tilt(), 0);
    EXPECT_FALSE(ghost->ui().lifted());
    // The freed sticky now has a frame of its own, stored under its own id and no longer derived
    // from the pad's.
    EXPECT_EQ(model.device().frames.value(top).rect(), desk.toStored(QRect(236, 282, 236, 160)));
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->actionTitle, "Put back");
}

TEST_F(SheetDragTest, droppingOnAStickyMakesAPadAndOnAPadAddsToIt)
{
    Pad* pad = addPadAt(QStringLiteral("Errands"), QPoint(200, 200));
    Sticky* lone = addStickyAt(QRect(800, 200, 236, 160), PaperColor::peach);
    Pad* other = addPadAt(QStringLiteral("Work"), QPoint(800, 500));
    desk.syncPanels(false);
    PadPanel* source = window(pad);
    StickyPanel* target = desk.stickyPanels().value(lone->uuid());
    PadPanel* otherWindow = window(other);
    ASSERT_TRUE(source && target && otherWindow);
    const QUuid first = model.sheets(*pad).at(0)->uuid();

    drag(first, false, QPointF(300, 300), QPointF(900, 280), {source, target, otherWindow});
    EXPECT_EQ(target->ui().dropLabel(), QStringLiteral("Drop to make a pad"));
    // Into the target's transparent margin: no target.
    desk.moveSheetDrag(QPointF(790, 280));
    EXPECT_EQ(target->ui().dropLabel(), std::nullopt);
    desk.moveSheetDrag(QPointF(900, 280));
    // Taken before the drop, as the new pad is measured against where the sticky was.
    const QRectF place = desk.toStored(target->contentFrame());
    desk.endSheetDrag(true, QPointF(900, 280));
    EXPECT_EQ(target->ui().dropLabel(), std::nullopt);
    Pad* made = model.pad(model.sticky(first)->padUUID());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "Untitled pad");
    EXPECT_EQ(model.sheets(*made), (QList<Sticky*>{model.sticky(first), lone})) << "the dragged sheet on top";
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Pad");
    // The new pad's frame is the sticky's frame made 34 taller for the tab (160 + 34 = 194).
    // Taking the 34 off again must give the old place, so the paper does not jump when the sticky
    // turns into a pad.
    EXPECT_EQ(model.device().frames.value(made->uuid()).rect().adjusted(0, 0, 0, -34), place);
    EXPECT_EQ(model.sheets(*pad).size(), 2);

    // The drop changed which windows are needed, so the panels are synced and looked up again and
    // the old pointers are not reused.
    desk.syncPanels(false);
    source = window(pad);
    otherWindow = window(other);
    const QUuid second = model.sheets(*pad).at(0)->uuid();
    drag(second, true, QPointF(300, 300), QPointF(900, 620), {source, otherWindow});
    EXPECT_EQ(otherWindow->ui().dropLabel(), QStringLiteral("Add to pad"));
    desk.endSheetDrag(true, QPointF(900, 620));
    EXPECT_EQ(otherWindow->ui().dropLabel(), std::nullopt);
    EXPECT_EQ(model.sheets(*other).first(), model.sticky(second)) << "on top of the other pad";
    EXPECT_EQ(model.undoManager()->undoActionName(), "Add to Pad");
}

TEST_F(SheetDragTest, theTabMovesThePadAndStoresItsFrameAtEveryRelease)
{
    Pad* pad = addPadAt(QStringLiteral("Errands"), QPoint(200, 200));
    desk.syncPanels(false);
    PadPanel* panel = window(pad);
    PadTab* tab = panel->view()->tab();
    tab->beginTabDrag();
    EXPECT_EQ(desk.dragging(), pad->uuid());
    // Moving the window by hand stands in for the pointer. The new place is stored by endTabDrag,
    // which reads it from the panel.
    panel->move(panel->pos() + QPoint(50, 20));
    tab->endTabDrag();
    EXPECT_EQ(desk.dragging(), std::nullopt);
    EXPECT_EQ(model.device().frames.value(pad->uuid()).rect(), desk.toStored(panel->contentFrame()));
    EXPECT_EQ(panel->contentFrame().topLeft(), QPoint(250, 220));
    // A double click on the name renames, elsewhere on the tab it collapses.
    tab->nameBar()->onDoubleClick();
    EXPECT_TRUE(panel->ui().renaming());
    tab->commitName();
    tab->backgroundBar()->onDoubleClick();
    EXPECT_TRUE(pad->collapsed());
}

TEST_F(SheetDragTest, nothingStartsOnACollapsedPadOrAnUnknownSheet)
{
    Pad* pad = addPadAt(QStringLiteral("Errands"), QPoint(200, 200));
    desk.syncPanels(false);
    // Collapsing leaves all three sheets in the model, so the id passed next is a valid one and it
    // is the collapsed state alone that refuses the drag.
    model.padOps().setPadCollapsed(*pad, true);
    desk.beginSheetDrag(model.sheets(*pad).first()->uuid(), true);
    EXPECT_FALSE(desk.sheetDrag());
    desk.beginSheetDrag(QUuid::createUuid(), true);
    EXPECT_FALSE(desk.sheetDrag());
    // Moving and ending without a drag must do nothing, even with commit set to true: the pad
    // still has its three sheets.
    desk.moveSheetDrag(QPointF(10, 10));
    desk.endSheetDrag(true, QPointF(10, 10));
    EXPECT_EQ(model.sheets(*pad).size(), 3);
}

} // namespace
