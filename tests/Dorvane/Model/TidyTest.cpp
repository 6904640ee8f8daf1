/*
 * Checks how tidying lays out stickies and pads: down the right edge of a screen in columns that
 * grow leftwards, with the resulting frames saved at once and no undo step left behind. The
 * fixture detaches the desk, so positions come from the stored frames that stickyAt writes, and
 * placed turns the results into distances from the top of the visible area. Later tests cover what
 * is left out of the layout, which of two screens is chosen, the order of calls when a desk is
 * attached, and what still happens when nothing can be placed.
 */
#include "Model/DeskOps.h"
#include "Model/PadOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Store/DesktopSet.h"

#include <gtest/gtest.h>

namespace {

class TidyTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;

    void SetUp() override { model.setDesk(nullptr); } // rectangles come from the stored frames

    // The full frame is 25 taller than the visible one and both start at y 0. The tests measure
    // from visibleHeight, not from the top of the full frame.
    void useScreen(double visibleHeight)
    {
        harness.screens.set({Screens::Screen{QStringLiteral("MAIN"), QRectF(0, 0, 1440, visibleHeight + 25),
            QRectF(0, 0, 1440, visibleHeight)}});
    }

    // A loose sticky whose stored frame has its top edge `top` points above the screen's bottom.
    Sticky* stickyAt(double x, double top, double height = 160)
    {
        Sticky* made = nullptr;
        model.withoutUndo([&] {
            // Moves the clock on one second per sticky, so no two are made at the same moment.
            clock.set(Clock::now().addSecs(1));
            made = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            made->setSize(QSizeF(236, height));
        });
        // Stored frames keep the bottom edge, with y growing upwards: top 300 and height 160 give
        // y 140.
        model.updateDevice([&](DeviceState& d) { d.frames[made->uuid()] = StoredFrame{x, top - height, 236, height, {}}; });
        model.deskChanged();
        return made;
    }

    // (x, distance of the top edge below the visible top) after tidying.
    QPointF placed(const QUuid& id, double visibleTop)
    {
        // The top edge is y + h. On an 875 high area a sticky with y 701 and height 160 ends at
        // 861, which gives 14.
        const StoredFrame f = model.device().frames.value(id);
        return QPointF(f.x, visibleTop - (f.y + f.h));
    }
};

// The stickies are made in the order low, high, middle, so only sorting by top edge gives the
// expected result. x is 1440 - 236 - 26 = 1178. The first top is 14 down, and each next one is 160
// + 12 further: 186, then 358.
TEST_F(TidyTest, stacksStickiesAlongTheRightEdgeInTheirVerticalOrder)
{
    useScreen(875);
    Sticky* low = stickyAt(40, 300);
    Sticky* high = stickyAt(900, 800);
    Sticky* middle = stickyAt(10, 500);
    model.undoManager()->removeAllActions();

    model.deskOps().tidy();
    EXPECT_EQ(placed(high->uuid(), 875), QPointF(1178, 14));
    EXPECT_EQ(placed(middle->uuid(), 875), QPointF(1178, 186));
    EXPECT_EQ(placed(low->uuid(), 875), QPointF(1178, 358));
    EXPECT_EQ(model.device().frames.value(low->uuid()).display, QStringLiteral("MAIN"));
    EXPECT_EQ(DeviceState::load(folder.path()).frames, model.device().frames); // written at once
    EXPECT_EQ(model.toast()->text, "Stickies tidied");
    // Runs queued events first, so an undo step registered by deferred work would show up in the
    // check too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.undoManager()->canUndo());
}

struct ColumnCase {
    double visibleHeight;
    int stickies;
    QList<QPointF> spots;
};

// With 500 visible, a third sticky would run from 358 to 518, so it opens a column 236 + 16 = 252
// further left, at 926. With 400 visible, even the second, ending at 346, comes too close to the
// bottom. The sixth column would start at 1178 - 5 * 252 = -82, so it is held at 8, and the
// seventh lands on the same spot.
TEST_F(TidyTest, startsANewColumnWhenTheNextStickyWouldReachTheBottomMargin)
{
    const QList<ColumnCase> table{
        {500, 3, {{1178, 14}, {1178, 186}, {926, 14}}},
        {400, 3, {{1178, 14}, {926, 14}, {674, 14}}},
        // Columns that run past the left edge are held 8 pt inside it.
        {400, 7, {{1178, 14}, {926, 14}, {674, 14}, {422, 14}, {170, 14}, {8, 14}, {8, 14}}},
    };
    for (const ColumnCase& c : table) {
        // Clears the stickies of the case before, which would otherwise take the first places in
        // this layout.
        model.withoutUndo([&] {
            for (Sticky* s : model.stickies())
                model.context().remove(s);
        });
        useScreen(c.visibleHeight);
        QList<Sticky*> list;
        // Each top is 10 lower than the last, so the order of creation is also the vertical order
        // and list[i] belongs to spots[i].
        for (int i = 0; i < c.stickies; ++i)
            list << stickyAt(0, c.visibleHeight - 10 * i);
        model.deskOps().tidy();
        for (int i = 0; i < c.stickies; ++i)
            EXPECT_EQ(placed(list[i]->uuid(), c.visibleHeight), c.spots[i]) << c.visibleHeight << " #" << i;
    }
}

// The stored height stays 160 for when the sticky is opened again, but the layout counts only 26
// for the strip, so the next one starts at 14 + 26 + 12 = 52.
TEST_F(TidyTest, aCollapsedStickyReservesItsStripAndKeepsItsSize)
{
    useScreen(875);
    Sticky* collapsed = stickyAt(0, 875);
    Sticky* next = stickyAt(0, 700);
    model.withoutUndo([&] { collapsed->setCollapsed(true); });
    model.deskOps().tidy();
    EXPECT_EQ(placed(collapsed->uuid(), 875), QPointF(1178, 14));
    EXPECT_EQ(model.device().frames.value(collapsed->uuid()).h, 160);
    EXPECT_EQ(placed(next->uuid(), 875), QPointF(1178, 14 + 26 + 12));
}

TEST_F(TidyTest, placesPadsAsStacksAndLeavesSheetsHiddenPadsAndOtherSetsAlone)
{
    useScreen(875);
    Sticky* loose = stickyAt(0, 875);
    Sticky* outside = stickyAt(0, 800);
    Pad* spread = model.padOps().makePad({stickyAt(0, 300)}, QStringLiteral("Spread"), std::nullopt);
    Pad* hidden = model.padOps().makePad({stickyAt(0, 200)}, QStringLiteral("Hidden"), std::nullopt);
    Sticky* sheet = model.sheets(*spread).first();
    // Frames are noted before tidying to prove that the sheet inside the pad and the hidden pad
    // are not moved.
    const StoredFrame sheetFrame = model.device().frames.value(sheet->uuid());
    const StoredFrame hiddenFrame = model.device().frames.value(hidden->uuid());
    model.withoutUndo([&] {
        spread->setSpread(true);
        hidden->setHidden(true);
        auto* set = model.context().insert(std::make_unique<DesktopSet>());
        // The sticky named outside is left out of the active set. Its top at 800 would put it
        // second in the column, so the pad landing at 186 shows that it was skipped and not just
        // placed later.
        set->setMembers(QList<QUuid>{loose->uuid(), spread->uuid(), hidden->uuid()});
        model.updateDevice([&](DeviceState& d) { d.activeSet = set->uuid(); });
    });
    model.deskChanged();
    const StoredFrame outsideFrame = model.device().frames.value(outside->uuid());
    model.undoManager()->removeAllActions();

    model.deskOps().tidy();
    // Tidying folds a spread pad before placing it as one stack, with a frame 194 high in place of
    // separate sheets.
    EXPECT_FALSE(spread->spread());
    EXPECT_EQ(placed(loose->uuid(), 875), QPointF(1178, 14));
    EXPECT_EQ(placed(spread->uuid(), 875), QPointF(1178, 186));
    EXPECT_EQ(model.device().frames.value(spread->uuid()).h, 194);
    EXPECT_EQ(model.device().frames.value(sheet->uuid()), sheetFrame);
    EXPECT_EQ(model.device().frames.value(hidden->uuid()), hiddenFrame);
    EXPECT_EQ(model.device().frames.value(outside->uuid()), outsideFrame);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.undoManager()->canUndo());
}

// Each sticky is 236 wide and the screens meet at x 1440. At 1300 it has 140 on the left and 96 on
// the right; at 1322 the halves are equal at 118 and the first screen wins; at 1400 only 40 is on
// the left. A frame that touches no screen, or an empty one, falls back to the first screen.
TEST_F(TidyTest, aStraddlingStickyGoesToTheScreenWithTheLargerPart)
{
    harness.screens.set({Screens::Screen{QStringLiteral("LEFT"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)},
        Screens::Screen{QStringLiteral("RIGHT"), QRectF(1440, 0, 1440, 900), QRectF(1440, 0, 1440, 875)}});
    Sticky* mostlyLeft = stickyAt(1300, 800);
    Sticky* even = stickyAt(1322, 600);
    Sticky* mostlyRight = stickyAt(1400, 400);
    Sticky* nowhere = stickyAt(-5000, 400);
    model.deskOps().tidy();
    EXPECT_EQ(model.device().frames.value(mostlyLeft->uuid()).display, QStringLiteral("LEFT"));
    EXPECT_EQ(model.device().frames.value(even->uuid()).display, QStringLiteral("LEFT"));
    EXPECT_EQ(model.device().frames.value(nowhere->uuid()).display, QStringLiteral("LEFT"));
    EXPECT_EQ(placed(mostlyRight->uuid(), 875), QPointF(1440 + 1178, 14));
    EXPECT_EQ(model.deskOps().bestScreen(QRectF())->displayUUID, QStringLiteral("LEFT"));
}

TEST_F(TidyTest, withTheDeskTheWindowsAreMeasuredFirstAndMovedAfter)
{
    useScreen(875);
    Sticky* sticky = stickyAt(0, 300);
    model.setDesk(&harness.desk);
    // The desk reports another position than the stored frame. The frames must be read from the
    // desk before the layout and pushed back after it, otherwise the old window positions would
    // overwrite the new ones.
    harness.desk.frame = QRectF(500, 500, 236, 160);
    harness.desk.calls.clear();
    model.deskOps().tidy();
    EXPECT_EQ(harness.desk.calls, (QStringList{"saveFrames", "sync:1"}));
    EXPECT_EQ(placed(sticky->uuid(), 875), QPointF(1178, 14));
}

TEST_F(TidyTest, aHiddenDeskOrNoScreenPlacesNothingButStillFoldsAndSaves)
{
    useScreen(875);
    Sticky* sticky = stickyAt(0, 300);
    Pad* pad = model.padOps().makePad({stickyAt(0, 600)}, QStringLiteral("P"), std::nullopt);
    model.withoutUndo([&] { pad->setSpread(true); });
    // A copy taken before tidying, so later changes to the model's frames do not reach it.
    const auto before = model.device().frames;
    model.updateDevice([](DeviceState& d) { d.hidden = true; });

    model.deskOps().tidy();
    EXPECT_FALSE(pad->spread());
    EXPECT_EQ(model.device().frames, before);
    EXPECT_TRUE(DeviceState::load(folder.path()).hidden);
    EXPECT_EQ(model.toast()->text, "Stickies tidied");

    model.updateDevice([](DeviceState& d) { d.hidden = false; });
    // Second way to have nowhere to place anything: the desk is visible again, but the list of
    // screens is empty.
    harness.screens.set({});
    model.deskOps().tidy();
    EXPECT_EQ(model.device().frames.value(sticky->uuid()), before.value(sticky->uuid()));
}

} // namespace
