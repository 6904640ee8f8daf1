// The pad window and its view, tab, curl and menus, offscreen.

#include "FakeModelServices.h"
#include "FakeWindowSystem.h"
#include "Model/AppModel.h"
#include "Pads/PadCurl.h"
#include "Pads/PadEffects.h"
#include "Pads/PadMenus.h"
#include "Pads/PadPanel.h"
#include "Pads/PadTab.h"
#include "Pads/PadView.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "TestTime.h"
#include "UI/AccessibilityOptions.h"
#include "UI/DragBar.h"
#include "UI/HoverContainer.h"
#include "UI/MenuAnchor.h"
#include "UI/PanelUI.h"
#include "UI/StickyView.h"
#include "UI/Theme.h"
#include "WidgetTestApp.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds a model over a temporary folder and the sheets a, b and c. Members are built in the order
// of their declaration, so the folder is there before the harness takes its path and is removed
// after the harness is gone.
class PadPanelTest : public ::testing::Test {
protected:
    // The palette and the Reduce Motion option are shared by the whole process, so they are put
    // back here. The destructor also runs when an ASSERT ends a test early.
    ~PadPanelTest() override
    {
        QApplication::setPalette(QPalette());
        AccessibilityOptions::shared().setReduceMotion(false);
    }

    // The context takes over the sticky, and the raw pointer returned is for use until the sticky
    // is removed from it. The reload comes after text and size are set, so the model picks up a
    // finished sheet.
    Sticky* addSticky(PaperColor color, const QString& text, QSizeF size = QSizeF(236, 160))
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, color));
        sticky->setPlainText(text);
        sticky->setSize(size);
        model.reload();
        return sticky;
    }
    Pad* addPad(const QString& name, const QList<Sticky*>& sheets) { return harness.addPad(name, sheets); }
    // The sheets are listed from the top down, so a is the top sheet. Each call makes three new
    // ones and overwrites a, b and c, so a test that calls it again must be done with the earlier
    // pointers.
    Pad* threeSheets(const QString& name = QStringLiteral("Groceries"))
    {
        a = addSticky(PaperColor::lemon, QStringLiteral("Milk\nEggs"));
        b = addSticky(PaperColor::mint, QStringLiteral("Bread"));
        c = addSticky(PaperColor::sky, QStringLiteral("Coffee"));
        return addPad(name, {a, b, c});
    }
    // The pad's window with its content where the layout puts it.
    std::unique_ptr<PadPanel> panelFor(Pad& pad, QPoint at = QPoint(100, 100))
    {
        QList<QSizeF> sizes;
        for (const Sticky* sheet : model.sheets(pad))
            sizes << sheet->size();
        // PadPanel takes the content's rectangle, not the window's, so the layout's bounds are
        // used without any margin added.
        const QSizeF size = PadLayout::layout(sizes, pad.spread(), pad.collapsed()).bounds.size();
        auto panel = std::make_unique<PadPanel>(model, pad, QRect(at, size.toSize()));
        panel->show();
        return panel;
    }
    // Gives the sheets' ids from the top down as the model has them, which lets a test tell a
    // change in the pad from a change that is merely drawn.
    QList<QUuid> order(const Pad& pad) const
    {
        QList<QUuid> ids;
        for (const Sticky* sheet : model.sheets(pad))
            ids << sheet->uuid();
        return ids;
    }
    // With DrawChildren alone the window's own background is not painted, so the desktop colour
    // stays wherever no child widget draws.
    static QImage render(QWidget& window, const QColor& desktop)
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(desktop);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QTemporaryDir folder;
    ModelHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    Sticky* a = nullptr;
    Sticky* b = nullptr;
    Sticky* c = nullptr;
};

// Pins the layout down with numbers worked out by hand. The window reaches 36 past its content on
// each side: 300 by 200 at (100, 100) becomes 372 by 272 at (64, 64).
TEST(PadGeometry, workedFramesHold)
{
    // Window frame from content, and a sheet placed on screen (y upward).
    EXPECT_EQ(FloatingPanel::windowFrame(QRect(100, 100, 300, 200)), QRect(64, 64, 372, 272));
    // With y upward the content's top is at 100 + 200 = 300. The sheet begins 34 below that and is
    // 160 high, so its lower edge is at 300 - 34 - 160 = 106.
    EXPECT_EQ(PadPanel::sheetOnScreen(QRectF(100, 100, 300, 200), QRectF(0, 34, 240, 160)), QRectF(100, 106, 240, 160));

    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        bool spread;
        bool collapsed;
        QList<QRectF> rects;
        double tabWidth;
        QRectF bounds;
    };
    const QSizeF s(236, 160);
    // Stacked sheets step 3 right and 5 down until the fourth, and the bounds add 4 beyond the
    // last step. Spread sheets stand 12 apart: 10 + 236 + 12 = 258 for the second column and 42 +
    // 160 + 12 = 214 for the second row. The tab is as wide as the widest sheet, 300 in the
    // collapsed case, and 200 when there are no sheets.
    const QList<Case> cases{
        {"five stacked: the deepest two share (9, 49)", {s, s, s, s, s}, false, false,
            {{0, 34, 236, 160}, {3, 39, 236, 160}, {6, 44, 236, 160}, {9, 49, 236, 160}, {9, 49, 236, 160}}, 236,
            {0, 0, 236 + 9 + 4, 160 + 34 + 15 + 4}},
        {"spread rows of three", {s, s, s, QSizeF(200, 100)}, true, false,
            {{10, 42, 236, 160}, {258, 42, 236, 160}, {506, 42, 236, 160}, {10, 214, 200, 100}}, 236,
            {0, 0, 236 * 3 + 24 + 20, 206 + 100 + 18}},
        {"collapsed: the tab alone", {s, QSizeF(300, 100)}, false, true, {}, 300, {0, 0, 300, 40}},
        {"no sheets", {}, false, false, {}, 200, {}},
    };
    for (const Case& row : cases) {
        const PadGeometry geometry = PadLayout::layout(row.sizes, row.spread, row.collapsed);
        QList<QRectF> rects;
        for (const SheetFrame& frame : geometry.sheets)
            rects << frame.rect;
        EXPECT_EQ(rects, row.rects) << row.name;
        EXPECT_EQ(geometry.tabWidth, row.tabWidth) << row.name;
        EXPECT_EQ(geometry.bounds, row.bounds) << row.name;
    }

    // Collapsed edges: 10 narrower than the tab from y 29, each deeper 12 narrower and 3 lower, three at most.
    EXPECT_EQ(PadEffects::collapsedEdges(1, 236), (QList<QRectF>{{5, 29, 226, 4}}));
    // Five sheets still give three edges, each centred under the tab: 5 + 226 + 5, 11 + 214 + 11
    // and 17 + 202 + 17 all make 236.
    EXPECT_EQ(PadEffects::collapsedEdges(5, 236), (QList<QRectF>{{5, 29, 226, 4}, {11, 32, 214, 4}, {17, 35, 202, 4}}));
    EXPECT_TRUE(PadEffects::collapsedEdges(0, 200).isEmpty());
}

TEST(PadEffectsTest, sheetMotionAndCurlFollowTheirTables)
{
    // The first argument stands for peeling and the second for flipping. With both set the peel's
    // values come back, 18 and (40, 140), and not the flip's 7 and (26, -18).
    EXPECT_EQ(PadEffects::sheetLook(true, true), (PadEffects::SheetLook{18, true, QPointF(40, 140), 0})) << "peeling wins";
    EXPECT_EQ(PadEffects::sheetLook(false, true), (PadEffects::SheetLook{7, false, QPointF(26, -18), 0}));
    EXPECT_EQ(PadEffects::sheetLook(false, false), PadEffects::SheetLook{});
    EXPECT_EQ(PadEffects::sheetMotionMs(true), 500);
    EXPECT_EQ(PadEffects::sheetMotionMs(false), 200);
    EXPECT_EQ(PadEffects::curlSize(false, false), 24);
    EXPECT_EQ(PadEffects::curlSize(false, true), 34);
    EXPECT_EQ(PadEffects::curlSize(true, false), 52);
    // The peel turns about the top-left corner: that corner only slides.
    const QRectF sheet(0, 34, 236, 160);
    EXPECT_EQ(PadEffects::sheetLook(true, false).matrix(sheet).map(sheet.topLeft()), sheet.topLeft() + QPointF(40, 140));
    // The fold is white mixed 45 % towards the paper.
    const QColor fold = PadEffects::mixPerceptual(Qt::white, QColor(0xFF, 0xEB, 0x94), 0.45);
    // Blue is the channel in which white (0xFF) and this paper (0x94) differ most, so it shows
    // best that the mix lies between them. The bounds are loose on purpose: an even mix of the raw
    // values would give about 0xCF, while a perceptual one may land a little elsewhere.
    EXPECT_GT(fold.blue(), 0xC0);
    EXPECT_LT(fold.blue(), 0xFF);
    // At a share of 1 nothing of the white may be left. Comparing rgb() compares whole 8-bit
    // channels, so tiny rounding in the conversion does not count.
    EXPECT_EQ(PadEffects::mixPerceptual(Qt::white, QColor(0x3B, 0x3B, 0x40), 1).rgb(), QColor(0x3B, 0x3B, 0x40).rgb());
    EXPECT_NEAR(PadEffects::spring(10, 0.38, 0.6), 1, 1e-6);
}

// Follows one panel while its pad is stacked, spread, collapsed and finally removed. The panel is
// never rebuilt, so its answers have to follow the pad.
TEST_F(PadPanelTest, topSheetCommandTargetAndSheetFrames)
{
    Pad* pad = threeSheets();
    auto panel = panelFor(*pad);
    EXPECT_EQ(panel->accessibleName(), "Pad: Groceries");
    EXPECT_EQ(panel->topSheetID(), a->uuid());
    EXPECT_EQ(panel->objectID(), a->uuid()) << "a stacked pad's keys act on its top sheet";
    // Two sheets lie under the top one, which adds 2 * 3 to the width and 2 * 5 to the height: 246
    // by 208 in all.
    EXPECT_EQ(panel->contentFrame(), QRect(100, 100, 236 + 6 + 4, 160 + 34 + 10 + 4));
    EXPECT_EQ(panel->sheetFrame(a->uuid()), QRect(100, 134, 236, 160)) << "34 below the content's top";
    EXPECT_EQ(panel->sheetFrame(b->uuid()), QRect(103, 139, 236, 160));
    // An id that is not in the pad gives no frame at all, not an empty rectangle.
    EXPECT_EQ(panel->sheetFrame(QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(panel->level(), FloatingPanel::desktopLevel);

    // The pad is changed with no refresh in between, so what the panel says must fit the pad's
    // state at once.
    pad->setSpread(true);
    EXPECT_EQ(panel->objectID(), std::nullopt) << "spread: no command target";
    EXPECT_TRUE(panel->sheetFrame(c->uuid()));
    pad->setSpread(false);
    pad->setCollapsed(true);
    EXPECT_EQ(panel->objectID(), std::nullopt);
    for (const Sticky* sheet : {a, b, c})
        EXPECT_EQ(panel->sheetFrame(sheet->uuid()), std::nullopt) << "a collapsed pad shows no sheets";

    // The panel outlives its pad here. Once the model has reloaded, its queries must answer with
    // nothing.
    model.context().remove(pad);
    model.reload();
    EXPECT_EQ(panel->topSheetID(), std::nullopt);
    EXPECT_EQ(panel->objectID(), std::nullopt);
    // Nothing is checked afterwards: the call just has to return when there is no pad left to
    // flip.
    panel->flip();
}

TEST_F(PadPanelTest, floatingPadSitsOnTheFloatingLevel)
{
    Sticky* sheet = addSticky(PaperColor::peach, QStringLiteral("Call"));
    Pad* pad = addPad(QStringLiteral("Calls"), {sheet});
    // Set before the panel is made, so the level comes from the pad as it was found; a pad without
    // this flag starts on the desktop level.
    pad->setFloat(true);
    auto panel = panelFor(*pad);
    EXPECT_EQ(panel->level(), FloatingPanel::Level::floating);
}

// Two steps are told apart: the panel first marks the top sheet as flipping, and only when that
// mark clears does the pad's order change from a, b, c to b, c, a. Reduce Motion skips the mark
// and changes the order within the call.
TEST_F(PadPanelTest, flipSendsTheTopSheetToTheBackAfterTheFlipShows)
{
    Pad* pad = threeSheets();
    auto panel = panelFor(*pad);
    QElapsedTimer clock;
    // Started before the flip, so the time measured cannot come out shorter than the flip itself.
    clock.start();
    panel->flip();
    EXPECT_EQ(panel->ui().flippingSheet(), a->uuid());
    EXPECT_EQ(order(*pad), (QList<QUuid>{a->uuid(), b->uuid(), c->uuid()})) << "not yet";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->ui().flippingSheet(); }, 3000));
    // The 5 ms allow for a timer that fires slightly early. There is no upper limit other than the
    // wait above, since a busy machine may be late.
    EXPECT_GE(clock.elapsed(), PadPanel::flipMs - 5);
    EXPECT_EQ(order(*pad), (QList<QUuid>{b->uuid(), c->uuid(), a->uuid()}));

    // The old top sheet settles back at the back of the stack, then nothing moves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->view()->animating(); }, 3000));
    EXPECT_EQ(panel->view()->sheetIDs().first(), b->uuid());
    EXPECT_TRUE(panel->view()->paper(b->uuid()));

    AccessibilityOptions::shared().setReduceMotion(true);
    // Made after the first flip has ended, so it counts the second one alone. No event loop runs
    // between that flip and the checks.
    QSignalSpy flipping(&panel->ui(), &PanelUI::flippingSheetChanged);
    panel->flip();
    EXPECT_EQ(order(*pad), (QList<QUuid>{c->uuid(), a->uuid(), b->uuid()})) << "at once under Reduce Motion";
    EXPECT_EQ(flipping.count(), 0);
}

// Covers motion that is started through the panel's PanelUI and read back from the view, first
// played out and then with Reduce Motion on.
TEST_F(PadPanelTest, pulseAndSheetMotionPlayUnlessMotionIsReduced)
{
    Pad* pad = threeSheets();
    auto panel = panelFor(*pad);
    PadView* view = panel->view();
    // A pulse is asked for by raising a number, so the same request can be made again without
    // being reset first.
    panel->ui().setPulse(panel->ui().pulse() + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->pulseScale() > 1.03; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->animating(); }, 3000));
    // Compared without tolerance: the scale has to end on exactly 1, or the pad would stay
    // slightly enlarged.
    EXPECT_EQ(view->pulseScale(), 1);

    // A sheet dragged out keeps its place, drawn as nothing.
    const QRect place = view->paper(a->uuid())->geometry();
    // The paper keeps its geometry and gets a graphics effect while it is hidden. The effect has
    // to be gone once hiddenSheet is cleared, or the sheet would stay out of sight.
    panel->ui().setHiddenSheet(a->uuid());
    EXPECT_EQ(view->paper(a->uuid())->geometry(), place);
    EXPECT_TRUE(view->paper(a->uuid())->graphicsEffect());
    panel->ui().setHiddenSheet(std::nullopt);
    EXPECT_FALSE(view->paper(a->uuid())->graphicsEffect());

    AccessibilityOptions::shared().setReduceMotion(true);
    panel->ui().setPulse(panel->ui().pulse() + 1);
    // Read straight after the request with no events processed, so a pulse that had merely started
    // would be noticed.
    EXPECT_FALSE(view->animating()) << "no pulse under Reduce Motion";
    panel->ui().setPeelingSheet(a->uuid());
    EXPECT_EQ(view->sheetLook(a->uuid()), PadEffects::sheetLook(true, false)) << "at once";
    panel->ui().setPeelingSheet(std::nullopt);
    EXPECT_EQ(view->sheetLook(a->uuid()), PadEffects::SheetLook{});
}

// With a single sheet there is no other to bring up, so a flip must leave the order alone, never
// mark a sheet as flipping, and show a hint instead.
TEST_F(PadPanelTest, flippingOneSheetOnlySaysHowToPeelIt)
{
    Sticky* only = addSticky(PaperColor::lilac, QStringLiteral("Only"));
    Pad* pad = addPad(QStringLiteral("One"), {only});
    auto panel = panelFor(*pad);
    QSignalSpy flipping(&panel->ui(), &PanelUI::flippingSheetChanged);
    panel->view()->curl()->flip(); // no desk: the curl reaches no window
    EXPECT_FALSE(model.toast());
    // The curl reads as one button; its press is a click on it.
    QAccessibleInterface* curl = QAccessible::queryAccessibleInterface(panel->view()->curl());
    ASSERT_TRUE(curl);
    EXPECT_EQ(curl->role(), QAccessible::Button);
    EXPECT_EQ(curl->text(QAccessible::Name), "Peel corner");
    EXPECT_EQ(curl->text(QAccessible::Description), "Flips to the next sheet");
    EXPECT_EQ(curl->childCount(), 0);
    // This goes to the panel directly, past the curl, and so reaches the code that puts up the
    // hint.
    panel->flip();
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, "Drag the corner to peel this one off");
    EXPECT_EQ(flipping.count(), 0);
    EXPECT_EQ(order(*pad), QList<QUuid>{only->uuid()});
}

// Once laid out, the room between the count and the buttons that nothing in the tab took.
int gapBeforeButtons(PadTab& tab)
{
    // Sizes and visibility may have just changed, and the layout catches up in the event loop, so
    // pending events run before positions are read.
    QApplication::processEvents();
    // Starting from the tab's width means that with no button to count, the gap runs to the tab's
    // right edge.
    int buttons = tab.width();
    // The more button is named separately because the cast to TabButton is not relied on to find
    // it. A hidden button counts as well when it keeps its room in the layout, since the name
    // cannot use that space.
    for (const QWidget* button : tab.findChildren<QWidget*>()) {
        if ((qobject_cast<const TabButton*>(button) || button == tab.moreButton())
            && (button->isVisibleTo(&tab) || button->sizePolicy().retainSizeWhenHidden()))
            buttons = std::min(buttons, button->x());
    }
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. If the pill ends
    // on pixel 69 and the first button starts at 80, pixels 70 to 79 are free: 80 - 69 - 1 = 10.
    return buttons - tab.countPill()->geometry().right() - 1;
}

// One pad goes through all the rows in turn, so each row starts with the name that the row before
// it stored. Return, Escape and losing the focus all store what was typed.
TEST_F(PadPanelTest, renameCommitsOnReturnEscapeAndFocusLoss)
{
    Pad* pad = threeSheets(QStringLiteral("Untitled pad"));
    auto panel = panelFor(*pad);
    panel->activateWindow();
    PadTab* tab = panel->view()->tab();
    QLineEdit* field = tab->nameField();

    enum class Ending { returnKey, escape, focusLoss };
    struct Case {
        Ending ending;
        QString typed;
        QString stored;
    };
    // The first row shows that blanks around a name are cut off, and the last that a name of
    // blanks alone becomes "Untitled pad". The long name is there to fill the tab, which the width
    // checks need.
    const QList<Case> cases{
        {Ending::returnKey, QStringLiteral("  Errands  "), QStringLiteral("Errands")},
        {Ending::escape, QStringLiteral("Kept on Escape"), QStringLiteral("Kept on Escape")},
        {Ending::focusLoss, QStringLiteral("Weekend"), QStringLiteral("Weekend")},
        {Ending::returnKey, QStringLiteral("Errands and groceries for the weekend"), QStringLiteral("Errands and groceries for the weekend")},
        {Ending::returnKey, QStringLiteral("   "), QStringLiteral("Untitled pad")},
    };
    bool first = true;
    for (const Case& row : cases) {
        panel->ui().setRenaming(true);
        EXPECT_TRUE(field->isVisibleTo(tab));
        EXPECT_FALSE(tab->nameBar()->isVisibleTo(tab));
        // The default name is not offered for editing. From the second row on the field starts
        // with the stored name.
        if (first)
            EXPECT_EQ(field->text(), QString()) << "\"Untitled pad\" starts from an empty field";
        else
            EXPECT_EQ(field->text(), pad->name());
        first = false;
        EXPECT_EQ(field->placeholderText(), "Name this pad");
        EXPECT_LE(gapBeforeButtons(*tab), 2 * 7) << "the field has the name's room: " << field->width();
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000)) << "focus on the next turn";
        // The field may hold the old name, and selecting it makes the typed text replace it
        // instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, row.typed);
        switch (row.ending) {
        case Ending::returnKey:
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case Ending::escape:
            QTest::keyClick(field, Qt::Key_Escape);
            break;
        case Ending::focusLoss:
            // Giving the focus to another widget of the same window ends the renaming without any
            // key.
            panel->container()->setFocus(Qt::OtherFocusReason);
            break;
        }
        EXPECT_FALSE(panel->ui().renaming());
        EXPECT_EQ(pad->name(), row.stored);
        EXPECT_EQ(panel->windowTitle(), "Pad: " + row.stored) << "the window's title follows";
        // Checked in every row, so a rename has to be undoable whichever way it ended.
        EXPECT_EQ(model.undoManager()->undoActionName(), "Rename Pad");
        EXPECT_FALSE(field->isVisibleTo(tab));
        // A name is cut only where the tab has no room left for it.
        const QWidget* bar = tab->nameBar();
        // Either the bar has the full width it asks for, or at most 14 pixels are left unused
        // before the buttons.
        EXPECT_TRUE(bar->width() >= bar->sizeHint().width() || gapBeforeButtons(*tab) <= 2 * 7) << bar->width();
    }
    // A second ending after the first finds nothing to commit.
    const quint64 steps = model.undoManager()->undoSerial();
    // The serial is compared because the action's name would read "Rename Pad" with or without a
    // second undo step.
    tab->commitName();
    EXPECT_EQ(model.undoManager()->undoSerial(), steps);
}

// Takes one pad from stacked to collapsed to spread by clicking the tab's own controls, and checks
// after each step which buttons show and what they offer. Motion is reduced, and the checks follow
// each change without waiting.
TEST_F(PadPanelTest, tabShowsItsButtonsWhenHoveredOrCollapsed)
{
    AccessibilityOptions::shared().setReduceMotion(true);
    Pad* pad = threeSheets();
    auto panel = panelFor(*pad);
    PadTab* tab = panel->view()->tab();
    EXPECT_EQ(tab->accessibleName(), "Pad Groceries, 3 sheets");
    {
        // A pad of one sheet needs the singular in its spoken name. The inner block closes this
        // panel before the main one is examined further.
        Pad* one = addPad(QStringLiteral("Tea"), {addSticky(PaperColor::peach, QStringLiteral("Green"))});
        auto onePanel = panelFor(*one);
        EXPECT_EQ(onePanel->view()->tab()->accessibleName(), "Pad Tea, 1 sheet");
    }
    EXPECT_EQ(tab->countPill()->text(), "3");
    EXPECT_EQ(tab->countPill()->toolTip(), "Collapse to the name tab");
    EXPECT_TRUE(tab->collapseButton()->isVisibleTo(tab));
    // isVisibleTo asks whether the button would show if the tab did, so the answer does not depend
    // on the window itself being on screen.
    EXPECT_FALSE(tab->newSheetButton()->isVisibleTo(tab));
    EXPECT_FALSE(tab->spreadButton()->isVisibleTo(tab));
    EXPECT_FALSE(tab->moreButton()->isVisibleTo(tab));
    panel->ui().setHovered(true);
    EXPECT_TRUE(tab->newSheetButton()->isVisibleTo(tab));
    EXPECT_TRUE(tab->moreButton()->isVisibleTo(tab));
    EXPECT_EQ(tab->spreadButton()->toolTip(), "Spread out");
    EXPECT_EQ(tab->spreadButton()->symbol(), "square.grid.2x2");
    EXPECT_EQ(tab->collapseButton()->toolTip(), "Collapse to the name tab");
    EXPECT_EQ(tab->moreButton()->accessibleName(), "Pad menu");
    panel->ui().setHovered(false);

    // The pill collapses the pad; collapsed, every button shows.
    tab->countPill()->click();
    EXPECT_TRUE(pad->collapsed());
    EXPECT_EQ(model.undoManager()->undoActionName(), "Collapse Pad");
    // The click has changed the pad; the refresh brings the tab's texts and symbols up to date
    // before they are read.
    panel->view()->refresh();
    EXPECT_EQ(tab->accessibleName(), "Pad Groceries, 3 sheets, collapsed");
    EXPECT_TRUE(tab->newSheetButton()->isVisibleTo(tab));
    EXPECT_EQ(tab->collapseButton()->symbol(), "chevron.down");
    EXPECT_EQ(tab->collapseButton()->toolTip(), "Expand (show the sheets)");
    EXPECT_EQ(tab->countPill()->toolTip(), "Show the sheets");
    // Clicked while the pad is collapsed: one click has to set spread and clear collapsed,
    // otherwise the spread sheets would stay out of view.
    tab->spreadButton()->click();
    EXPECT_TRUE(pad->spread());
    EXPECT_FALSE(pad->collapsed()) << "spreading expands";
    panel->view()->refresh();
    EXPECT_EQ(tab->spreadButton()->symbol(), "square.stack");
    EXPECT_EQ(tab->spreadButton()->toolTip(), "Stack");
    // The sheets move with it: stacked, the first one is at (0, 34), and spread at (10, 42).
    EXPECT_EQ(panel->view()->tabRect().topLeft(), QPointF(10, 8)) << "the tab moves in when spread";
    tab->newSheetButton()->click();
    EXPECT_EQ(model.sheets(*pad).size(), 4);
}

// Compares the entries as data first, then builds real menus and triggers actions by position. The
// more menu has a collapse entry at position 2 that the context menu lacks, so what follows sits
// one place further down there.
TEST_F(PadPanelTest, menusMatchTheirTables)
{
    Pad* pad = threeSheets();
    using PadMenus::Command;
    struct Row {
        const char* title;
        const char* symbol;
    };
    // Boils an entry down to title and symbol, so whole menus can be compared as lists. The pair
    // of empty strings is the separator.
    const auto rows = [](const QList<PadMenus::Entry>& entries) {
        QList<std::pair<QString, QString>> out;
        for (const PadMenus::Entry& entry : entries)
            out << std::pair{entry.title, entry.symbol};
        return out;
    };
    using Rows = QList<std::pair<QString, QString>>;
    EXPECT_EQ(rows(PadMenus::contextMenuItems(*pad)),
        (Rows{{"Rename…", "pencil"}, {"New Sheet on Top", "plus"}, {"Spread Out", "square.grid.2x2"},
            {"Float Above Windows", "pin"}, {"Hide Pad", "eye.slash"}, {"", ""}, {"Open as Note", "doc.text"},
            {"Unstack into Stickies", "rectangle.3.group"}, {"Delete Pad and Sheets", "trash"}}));
    EXPECT_EQ(rows(PadMenus::moreMenuItems(*pad)),
        (Rows{{"Rename…", "pencil"}, {"New Sheet on Top", "plus"}, {"Collapse to Name", "chevron.up"},
            {"Spread Out", "square.grid.2x2"}, {"Float Above Windows", "pin"}, {"Hide Pad", "eye.slash"}, {"", ""},
            {"Open as Note", "doc.text"}, {"Unstack into Stickies", "rectangle.3.group"},
            {"Delete Pad and Sheets", "trash"}}));
    // The last entry is the same in both menus, yet only the context menu marks it as destructive.
    EXPECT_TRUE(PadMenus::contextMenuItems(*pad).last().destructive);
    EXPECT_FALSE(PadMenus::moreMenuItems(*pad).last().destructive);

    // All three states are switched at once, so every entry that toggles shows its other title.
    // The context menu keeps its symbols when that happens, while the more menu changes them:
    // "pin" stays "pin" in one and becomes "pin.slash" in the other.
    pad->setSpread(true);
    pad->setFloat(true);
    pad->setCollapsed(true);
    const QList<PadMenus::Entry> context = PadMenus::contextMenuItems(*pad);
    EXPECT_EQ(rows(context).at(2), (std::pair<QString, QString>{"Stack Sheets", "square.grid.2x2"}));
    EXPECT_EQ(rows(context).at(3), (std::pair<QString, QString>{"Stay on Desktop Layer", "pin"}));
    const QList<PadMenus::Entry> more = PadMenus::moreMenuItems(*pad);
    EXPECT_EQ(rows(more).at(2), (std::pair<QString, QString>{"Expand Pad", "chevron.down"}));
    EXPECT_EQ(rows(more).at(3), (std::pair<QString, QString>{"Stack Sheets", "square.stack"}));
    EXPECT_EQ(rows(more).at(4), (std::pair<QString, QString>{"Stay on Desktop Layer", "pin.slash"}));

    // The built menus carry the same titles and run their commands on the pad.
    std::unique_ptr<QMenu> menu(PadMenus::moreMenu(model, *pad));
    EXPECT_EQ(menu->title(), "Pad");
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    EXPECT_EQ(titles.first(), "Rename…");
    EXPECT_TRUE(menu->actions().at(6)->isSeparator());
    // Position 2 is "Expand Pad", since the pad was collapsed when this menu was built.
    menu->actions().at(2)->trigger();
    EXPECT_FALSE(pad->collapsed());
    // Position 4 is "Stay on Desktop Layer", which takes the floating flag away again.
    menu->actions().at(4)->trigger();
    EXPECT_FALSE(pad->isFloat());
    EXPECT_EQ(model.undoManager()->undoActionName(), "Pad Layer");
    std::unique_ptr<QMenu> context2(PadMenus::contextMenu(model, *pad));
    // In the context menu position 4 is "Hide Pad", because there is no collapse entry before it.
    context2->actions().at(4)->trigger();
    EXPECT_TRUE(pad->hidden());
    // Rename asks the desk, which the recording desk notes.
    PadMenus::run(model, Command::rename, pad->uuid());
    EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("rename:") + pad->uuid().toString()));
}

// The first part needs no pad: updateHover works on bare ids and rectangles and writes to the
// state object kept for each id. The second part checks that a real panel passes focus requests
// and the pointer on.
TEST_F(PadPanelTest, hoverGoesToTheTopSheetOrAnySpreadSheetAndFocusToTheTop)
{
    const QList<QUuid> ids{QUuid::createUuid(), QUuid::createUuid()};
    const QList<QRectF> rects{{0, 34, 236, 160}, {3, 39, 236, 160}};
    struct Case {
        std::optional<QPointF> point;
        bool spread;
        bool top;
        bool under;
    };
    // The first sheet reaches to (236, 194) and the second to (239, 199), so (237, 197) lies on
    // the second one alone. Stacked, that sheet takes no hover; spread, it does.
    const QList<Case> cases{
        {QPointF(100, 100), false, true, false},
        {QPointF(237, 197), false, false, false}, // only the sheet under it is there
        {QPointF(237, 197), true, false, true},
        {std::nullopt, true, false, false},
    };
    // The state objects live on from row to row, so the later rows also show that an earlier hover
    // is cleared, the last one by having no pointer at all.
    for (const Case& row : cases) {
        PadView::updateHover(row.point, ids, rects, row.spread);
        EXPECT_EQ(PadView::sheetUI(ids[0]).hovered(), row.top);
        EXPECT_EQ(PadView::sheetUI(ids[1]).hovered(), row.under);
    }
    // Compares addresses, not values: asking twice for the same id must give the same object, or a
    // change made through one would be missed by the other.
    EXPECT_EQ(&PadView::sheetUI(ids[0]), &PadView::sheetUI(ids[0])) << "one state object per sheet";

    Pad* pad = threeSheets();
    auto panel = panelFor(*pad);
    // Focus requests are counted up, and the sheet's counter need not start at zero, so the checks
    // are relative to this value.
    const int before = PadView::sheetUI(a->uuid()).focusRequest();
    panel->ui().setFocusRequest(panel->ui().focusRequest() + 1);
    EXPECT_EQ(PadView::sheetUI(a->uuid()).focusRequest(), before + 1);
    pad->setSpread(true);
    panel->view()->refresh();
    panel->ui().setFocusRequest(panel->ui().focusRequest() + 1);
    EXPECT_EQ(PadView::sheetUI(a->uuid()).focusRequest(), before + 1) << "a spread pad focuses nothing";

    // The pointer over the top sheet grows the curl.
    pad->setSpread(false);
    panel->view()->refresh();
    AccessibilityOptions::shared().setReduceMotion(true);
    // (50, 100) falls inside the top sheet, which spans 0 to 236 across and 34 to 194 down. With
    // motion reduced the curl has its new size at once.
    panel->ui().setHoverPoint(QPointF(50, 100));
    EXPECT_EQ(panel->view()->curl()->size(), 34);
    panel->ui().setHoverPoint(std::nullopt);
    EXPECT_EQ(panel->view()->curl()->size(), 24);
}

// Without compositing the window cannot be see-through, so its shape has to be cut to what is
// drawn. The points tried are taken from the layout's numbers, inside and just outside the tab and
// the sheets.
TEST_F(PadPanelTest, withoutACompositorThePadIsCutToItsPaperAndTabInEveryState)
{
    FakeWindowSystem windows;
    windows.isCompositing = false;
    // Put in place before the panel is made, and followed by a refresh so that the panel classes
    // take up the new answer about compositing.
    FloatingPanel::setWindowSystem(&windows);
    FloatingPanel::refreshCompositing();
    Pad* pad = threeSheets();
    auto panel = panelFor(*pad);
    panel->view()->refresh();
    EXPECT_TRUE(panel->isMasked());
    const QPoint content = panel->container()->contentArea().topLeft();
    // Takes a point in the content's coordinates, as the layout gives them, and shifts it by the
    // content's corner, because paperShape is in the window's coordinates.
    const auto in = [&](QPointF p) { return panel->paperShape().contains((p + QPointF(content)).toPoint()); };
    EXPECT_TRUE(in(QPointF(100, 14))) << "the tab";
    EXPECT_TRUE(in(QPointF(100, 100))) << "the top sheet";
    // The top sheet ends at 236 and the second at 239, so this point is on paper only thanks to
    // the sheets below.
    EXPECT_TRUE(in(QPointF(238, 120))) << "a sheet peeking out under it";
    EXPECT_FALSE(in(QPointF(-10, 100))) << "the margin";
    EXPECT_FALSE(in(QPointF(100, 31))) << "between tab and sheets";

    pad->setCollapsed(true);
    panel->view()->refresh();
    EXPECT_TRUE(in(QPointF(100, 14)));
    // The first collapsed edge is 4 high and starts at y 29, so 30 lies on it, while 60 is past
    // the collapsed pad's height of 40.
    EXPECT_TRUE(in(QPointF(100, 30))) << "the top edge under the tab";
    EXPECT_FALSE(in(QPointF(100, 60)));

    pad->setCollapsed(false);
    pad->setSpread(true);
    // Lets the sheets take their spread places at once, so the cut can be checked without waiting.
    // It is switched off again below, since the flip that follows has to move.
    AccessibilityOptions::shared().setReduceMotion(true);
    panel->view()->refresh();
    EXPECT_TRUE(in(QPointF(20, 20))) << "the moved-in tab";
    // The second column runs from 258 to 494. The point at 250 falls between it and the first,
    // which ends at 246.
    EXPECT_TRUE(in(QPointF(300, 100))) << "the second sheet";
    EXPECT_FALSE(in(QPointF(250, 100))) << "the gap between sheets shows what is behind";
    AccessibilityOptions::shared().setReduceMotion(false);

    // Flipping: the sheet's moving place is part of the cut while it moves.
    pad->setSpread(false);
    panel->view()->refresh();
    // Going back to the stack is animated now, and a sheet still on its way could cover the points
    // tried next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->view()->animating(); }, 3000));
    panel->ui().setFlippingSheet(a->uuid());
    // 26 is the sideways offset of a flipping sheet, so reaching it means that the move has come
    // to its end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->view()->sheetLook(a->uuid()).offset.x() == 26; }, 3000));
    // At rest the deepest of the three sheets ends at 6 + 236 = 242, so 252 is covered only while
    // the top sheet is moved aside.
    EXPECT_TRUE(in(QPointF(252, 110))) << "the flipping sheet, moved to the right";
    panel->ui().setFlippingSheet(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->view()->animating(); }, 3000));
    // Once the sheet is back, the cut must give up the place it had there.
    EXPECT_FALSE(in(QPointF(252, 110)));

    // The drop ring and label around the tab are part of it.
    panel->ui().setDropLabel(QStringLiteral("Add to pad"));
    // A y of -14 is above the content, in the window's margin, where neither the tab nor a sheet
    // reaches.
    EXPECT_TRUE(panel->paperShape().contains(panel->container()->contentArea().topLeft() + QPoint(100, -14)));
    FloatingPanel::setWindowSystem(nullptr);
    FloatingPanel::refreshCompositing();
}

// Draws each state in both palettes, saves the pictures, and joins them in one image of three
// columns by two rows. A few pixels are checked as well, so the test can fail without anyone
// looking at the pictures.
TEST_F(PadPanelTest, stackedSpreadAndCollapsedPadsLightAndDark)
{
    AccessibilityOptions::shared().setReduceMotion(true);
    QImage sheet(QSize(3 * 820, 2 * 420), QImage::Format_ARGB32_Premultiplied);
    for (const bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        const QColor desktop = dark ? QColor(0x30, 0x32, 0x38) : QColor(0xC8, 0xCC, 0xD2);
        // Made anew for each palette, so it is finished with the image before the image is saved
        // after the loop.
        QPainter painter(&sheet);
        // The image starts out uninitialised; each pass fills its own row of 420 pixels, the light
        // one above the dark one.
        painter.fillRect(QRect(0, dark ? 420 : 0, sheet.width(), 420), desktop);
        int column = 0;
        for (const char* state : {"stacked", "spread", "collapsed"}) {
            Pad* pad = threeSheets(QStringLiteral("Groceries"));
            pad->setSpread(QByteArray(state) == "spread");
            pad->setCollapsed(QByteArray(state) == "collapsed");
            // A dark paper as the top sheet, in the stacked picture only, shows how text and curl
            // look on it.
            if (QByteArray(state) == "stacked")
                a->setColor(PaperColor::graphite);
            auto panel = panelFor(*pad);
            // Hovering makes the tab show its buttons, so they are in the picture in every state.
            panel->ui().setHovered(true);
            panel->view()->refresh();
            const QImage image = render(*panel, desktop);
            saveGrab(QPixmap::fromImage(image), QStringLiteral("pad-%1-%2").arg(state, dark ? "dark" : "light"));
            painter.drawImage(QPoint(820 * column++, dark ? 420 : 0), image);

            // The paper is drawn where the layout puts it, the margin is left clear.
            const QRect content = panel->container()->contentArea();
            const PadGeometry geometry = panel->view()->geometry();
            EXPECT_EQ(image.pixelColor(4, 4), desktop) << state;
            // A collapsed pad has no sheets, so only its tab can be checked.
            if (!geometry.sheets.isEmpty()) {
                const QPoint inTop = content.topLeft() + geometry.sheets.first().rect.center().toPoint();
                EXPECT_NE(image.pixelColor(inTop), desktop) << state;
            }
            const QPoint inTab = content.topLeft() + panel->view()->tabRect().center().toPoint();
            EXPECT_NE(image.pixelColor(inTab), desktop) << state;
            // Pad and sheets are removed one by one, so the next state starts with an empty model.
            // The panel is still open at this point and closes at the end of the pass.
            model.context().remove(pad);
            for (Sticky* s : {a, b, c})
                model.context().remove(s);
            model.reload();
        }
    }
    saveGrab(QPixmap::fromImage(sheet), QStringLiteral("pads"));
}

} // namespace
