// The sticky's window as it draws: the paper's layers, the bar, the grip, rings and effects.
// Grabs of every paper colour and state are saved for a look (grabs/ under the build tree).

#include "Desk/DeskController.h"
#include "UI/DragBar.h"
#include "UI/PanelUI.h"
#include "UI/ResizeGrip.h"
#include "UI/StickyBar.h"
#include "UI/StickyDecor.h"
#include "Desk/StickyPanel.h"
#include "UI/StickyView.h"
#include "UI/HoverContainer.h"
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "Model/HintBox.h"
#include "Model/StickyOps.h"
#include "UI/AccessibilityOptions.h"
#include "UI/Components.h"
#include "UI/Theme.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "TestTime.h"
#include "UI/MenuAnchor.h"
#include "WidgetTestApp.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds sticky windows straight from a model, without a desk controller. A test that changes a
// sticky therefore tells its panel itself, through stickyChanged.
class StickyViewTest : public ::testing::Test {
protected:
    // The palette and both accessibility options belong to the whole process, so they are put back
    // here or they would colour the tests that follow.
    ~StickyViewTest() override
    {
        QApplication::setPalette(QPalette());
        AccessibilityOptions::shared().setReduceMotion(false);
        AccessibilityOptions::shared().setIncreaseContrast(false);
    }

    Sticky* addSticky(PaperColor color = PaperColor::lemon, const QString& text = QStringLiteral("Pay rent"))
    {
        // The context takes ownership and the returned pointer stays usable until the sticky is
        // deleted.
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, color));
        sticky->setPlainText(text);
        sticky->setFloat(false);
        // Comes last, so that the model picks up the sticky with its text and layer already set.
        model.reload();
        return sticky;
    }
    std::unique_ptr<StickyPanel> panelFor(Sticky& sticky)
    {
        // The rectangle is the paper's, not the window's: the panel adds its transparent margin
        // around it. A collapsed sticky is only as high as its bar, 26, so the collapsed state has
        // to be set before this call.
        auto panel = std::make_unique<StickyPanel>(model, sticky, QRect(100, 100, int(sticky.width()),
            sticky.collapsed() ? 26 : int(sticky.height())));
        panel->show();
        return panel;
    }
    // The window drawn over a neutral desktop, as a compositor would show it.
    static QImage render(QWidget& window, const QColor& desktop = QColor(0xC8, 0xCC, 0xD2))
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(desktop);
        // Only the children are drawn, without the window's own background, so wherever the paper
        // and its shadow are transparent the desktop colour shows through.
        window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // The same look: every channel of every pixel within two levels. A paper drawn with its edge
    // stroked rather than copied, or its shadow after a move, may differ by that much in a few
    // pixels; anything left drawn differs by far more.
    static bool sameLook(const QImage& a, const QImage& b)
    {
        // Also keeps the loops below within both images, as they index `b` by the size of `a`.
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y) {
            // Reading a line as QRgb needs a format of 32 bits per pixel, which render gives.
            const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                if (std::abs(qRed(left[x]) - qRed(right[x])) > 2 || std::abs(qGreen(left[x]) - qGreen(right[x])) > 2
                    || std::abs(qBlue(left[x]) - qBlue(right[x])) > 2 || std::abs(qAlpha(left[x]) - qAlpha(right[x])) > 2)
                    return false;
            }
        }
        return true;
    }
    // Fails the test when the effects are still running after three seconds, but lets it go on.
    static void waitForEffects(const StickyPanel& panel)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.effects().active(); }, 3000)) << "the effects settle";
    }

    // The order of these members matters. The harness works in the folder, so it is made after it
    // and destroyed before it, and `model` is a reference into the harness.
    QTemporaryDir folder;
    ModelHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
};

TEST_F(StickyViewTest, everyPaperColourLightAndDarkInEveryStateLooksRight)
{
    const QList<PaperColor> colours(allPaperColors.begin(), allPaperColors.end());
    const QStringList states{"plain", "hovered", "collapsed", "ringing", "lifted", "drop target", "hint"};
    for (const bool dark : {false, true}) {
        // Set before any panel is made, so that each one is drawn with this palette from the
        // start.
        QApplication::setPalette(Theme::palette(dark));
        // One cell for each colour and state. The width of 380 is that of a lifted window, the
        // widest shown: 236 for the paper and 72 on either side.
        QImage sheet(QSize(380 * states.size(), 300 * colours.size()), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(dark ? QColor(0x30, 0x32, 0x38) : QColor(0xC8, 0xCC, 0xD2));
        QPainter sheetPainter(&sheet);
        for (qsizetype row = 0; row < colours.size(); ++row) {
            for (qsizetype column = 0; column < states.size(); ++column) {
                const QString state = states.at(column);
                Sticky* sticky = addSticky(colours.at(row), QStringLiteral("Pay rent\nCall the bank"));
                // Collapsing and ringing are properties of the sticky and are set before its panel
                // exists, as panelFor reads the collapsed height. Hover, lift and drop label
                // belong to the panel's PanelUI and can only follow it.
                if (state == "collapsed")
                    sticky->setCollapsed(true);
                if (state == "ringing") {
                    // A due time, stage 2 and level 3 together make a red ring, as the row "fired
                    // alarm" in the table further down shows.
                    sticky->setDue(TestTime::worked(TestTime::calendar()));
                    sticky->setStageRaw(2);
                    sticky->setLevelRaw(3);
                }
                auto panel = panelFor(*sticky);
                if (state == "hovered")
                    panel->ui().setHovered(true);
                if (state == "lifted")
                    panel->ui().setLifted(true);
                if (state == "drop target")
                    panel->ui().setDropLabel(DeskController::dropOnSticky);
                if (state == "hint")
                    model.hintBox(sticky->uuid())->setText(QStringLiteral("Fri 9:00 AM · every month · !!"));
                QTest::qWait(250);
                // A held lift is left out of the wait. The sheet only needs its look after 250
                // milliseconds, not the end of its effects.
                if (state != "lifted")
                    waitForEffects(*panel);
                // The desktop colour is read back from the sheet's corner, so that each window
                // blends into the grid around it.
                const QImage image = render(*panel, sheet.pixelColor(0, 0));
                sheetPainter.drawImage(QPoint(380 * int(column), 300 * int(row)), image);
                // Single grabs are saved for the first colour and for graphite only; the other
                // colours are found in the whole sheet.
                if (row == 0 || colours.at(row) == PaperColor::graphite) {
                    saveGrab(QPixmap::fromImage(image), QStringLiteral("sticky-%1-%2-%3")
                        .arg(title(colours.at(row)), dark ? "dark" : "light", QString(state).replace(' ', '-')));
                }
                if (state == "hint") {
                    // The pill keeps its natural width and is not cut by the window.
                    const QRect pill = panel->view()->mapTo(panel.get(), QPoint(0, 0)).y() > 0
                        ? StickyDecor::hintPillRect(QRectF(panel->container()->contentArea()),
                              *model.hintBox(sticky->uuid())->text(), false).toAlignedRect()
                        : QRect();
                    // The pill has to fit with 8 pixels to spare on the right and 12 below.
                    EXPECT_TRUE(QRect(QPoint(0, 0), panel->size()).contains(pill.adjusted(0, 0, 8, 12)));
                }
                if (state == "lifted") {
                    EXPECT_TRUE(panel->drawsEffects());
                    EXPECT_EQ(panel->contentFrame(), QRect(100, 100, 236, 160)) << "the paper stays put";
                    // The margin doubles from the 36 pixels at rest to 72 on each side. The window
                    // grows around the paper, from (100, 100) out to (28, 28), so the content
                    // frame does not change.
                    EXPECT_EQ(panel->geometry(), QRect(100 - 72, 100 - 72, 236 + 144, 160 + 144)) << "a wider margin";
                    // The deepest shadow fades out before the window's edge.
                    const QColor edge = image.pixelColor(image.width() / 2, image.height() - 1);
                    EXPECT_EQ(edge, sheet.pixelColor(0, 0)) << "nothing drawn at the window's edge";
                }
            }
        }
        sheetPainter.end();
        saveGrab(QPixmap::fromImage(sheet), dark ? QStringLiteral("sticky-view-dark") : QStringLiteral("sticky-view-light"));
    }
}

TEST_F(StickyViewTest, aCollapsedLooseStickyIsItsBarAloneWithItsTitle)
{
    // The text is left empty on purpose, to bring out the fallback title.
    Sticky* sticky = addSticky(PaperColor::mint, QString());
    sticky->setCollapsed(true);
    auto panel = panelFor(*sticky);
    StickyPaper* paper = panel->view()->paper();
    EXPECT_EQ(paper->height(), 26);
    EXPECT_FALSE(paper->body()->isVisible());
    EXPECT_FALSE(paper->grip()->isVisible());
    EXPECT_EQ(paper->bar()->title(), "Sticky") << "an empty title shows the fallback";
    EXPECT_TRUE(paper->bar()->isActive()) << "always active while collapsed";
    EXPECT_TRUE(paper->bar()->collapseButton()->isVisible());
    EXPECT_EQ(paper->bar()->collapseButton()->symbol(), "chevron.down");
    EXPECT_EQ(paper->bar()->collapseButton()->toolTip(), "Collapse (double-click the bar)");
    for (QAbstractButton* dot : paper->bar()->dots())
        EXPECT_FALSE(dot->isVisible()) << "the title stands in for the dots";
}

TEST_F(StickyViewTest, theBarShowsItsControlsWhileHoveredAndActsOnTheSticky)
{
    Sticky* sticky = addSticky(PaperColor::lemon);
    auto panel = panelFor(*sticky);
    StickyBar* bar = panel->view()->paper()->bar();
    EXPECT_FALSE(bar->isActive());
    EXPECT_FALSE(bar->moreButton()->isVisible()) << "quiet bars take no clicks but drags";
    panel->ui().setHovered(true);
    // The controls are polled, as they need not be there at once. More is tested first, so the
    // dots are looked at only once it is visible.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->moreButton()->isVisible() && bar->dots().first()->isVisible(); }, 2000));

    EXPECT_EQ(bar->pinButton()->toolTip(), "On the desktop layer — click to float above windows");
    EXPECT_EQ(bar->moreButton()->toolTip(), "More");
    EXPECT_EQ(bar->moreButton()->accessibleName(), "More actions");
    // Stops here on a wrong number, because the dots are picked by index below.
    ASSERT_EQ(bar->dots().size(), 6);
    EXPECT_EQ(bar->dots().at(3)->toolTip(), "Sky");
    EXPECT_EQ(bar->dots().at(3)->accessibleName(), "Sky colour");
    EXPECT_TRUE(bar->dots().at(0)->isChecked()) << "the current colour is selected";
    // Read out as the selected one of the colours, not as a check box.
    for (int i : {0, 3}) {
        QAccessibleInterface* dot = QAccessible::queryAccessibleInterface(bar->dots().at(i));
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->role(), QAccessible::Button);
        EXPECT_FALSE(dot->state().checkable);
        EXPECT_FALSE(dot->state().checked);
        EXPECT_EQ(dot->state().selected, i == 0);
    }

    QTest::mouseClick(bar->dots().at(3), Qt::LeftButton, {}, bar->dots().at(3)->rect().center());
    EXPECT_EQ(sticky->color(), PaperColor::sky);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Change Color");
    // The click has changed the model; the bar shows it once the panel is told.
    panel->stickyChanged();
    EXPECT_TRUE(bar->dots().at(3)->isChecked());

    // addSticky puts the sticky on the desktop layer, so one click makes it float.
    bar->pinButton()->click();
    EXPECT_TRUE(sticky->isFloat());
    panel->stickyChanged();
    EXPECT_EQ(bar->pinButton()->symbol(), "pin.fill");
    EXPECT_EQ(bar->pinButton()->toolTip(), "Floating above windows — click to keep on the desktop layer");

    // One press on More opens the menu at once, also in a window without the keyboard.
    QTest::mousePress(bar->moreButton(), Qt::LeftButton, {}, QPoint(10, 10));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Sticky");
    // The menu drops from 24 pixels below the button's top edge, in global coordinates.
    EXPECT_EQ(menu->pos().y(), bar->moreButton()->mapToGlobal(QPoint(0, 24)).y());
    // Closed so that no popup is open when the bar gets its double-click.
    menu->close();

    // A double-click on the bar collapses the sticky.
    DragBarView* drag = bar->dragBar();
    // Close to the middle of the bar, which is 236 wide and 26 high.
    QTest::mouseDClick(drag, Qt::LeftButton, {}, QPoint(120, 13));
    EXPECT_TRUE(sticky->collapsed());
}

TEST_F(StickyViewTest, aWindowWhoseStickyIsGoneShowsNothing)
{
    Sticky* sticky = addSticky();
    auto panel = panelFor(*sticky);
    EXPECT_TRUE(panel->view()->present());
    // From here on `sticky` must not be used. The panel outlives it and finds out through
    // stickyChanged.
    model.stickyOps().deleteSticky(*sticky, false);
    panel->stickyChanged();
    EXPECT_FALSE(panel->view()->present());
    EXPECT_FALSE(panel->view()->paper()->isVisible());
    // Over a white desktop, any paper left in the middle would show as a colour other than white.
    const QImage image = render(*panel, Qt::white);
    EXPECT_EQ(image.pixelColor(image.rect().center()), QColor(Qt::white)) << "no blank paper";
}

TEST_F(StickyViewTest, aWindowBeingTornDownNoLongerHearsItsHintOrTheModel)
{
    // A child that clears the hint as it goes, as an editor losing the keyboard does, and notes
    // whether the half-gone window still listened.
    struct Leaving : QObject {
        // The panel is the parent, so Qt deletes this object while the panel is being destroyed,
        // after the body of StickyPanel's own destructor has run.
        Leaving(StickyPanel* panel, HintBox* hint, AppModel* model, QList<bool>* listened)
            : QObject(panel), panel(panel), hint(hint), model(model), listened(listened) {}
        // disconnect returns true only if it broke a connection, so false means that the panel had
        // already let go. Both calls come before the hint is cleared, so even a panel that was
        // still connected would not be called half destroyed; the test would fail on the list
        // instead.
        ~Leaving() override
        {
            *listened = {QObject::disconnect(hint, &HintBox::textChanged, panel, nullptr),
                         QObject::disconnect(model, &AppModel::shakingChanged, panel, nullptr)};
            hint->setText(std::nullopt);
        }
        StickyPanel* panel;
        HintBox* hint;
        AppModel* model;
        // Points to a list owned by the test, since this object is gone by the time the result is
        // read.
        QList<bool>* listened;
    };
    Sticky* sticky = addSticky();
    auto panel = panelFor(*sticky);
    HintBox* hint = model.hintBox(sticky->uuid());
    hint->setText(QStringLiteral("Fri 9:00 AM"));
    QList<bool> listened;
    // Never deleted by hand: its parent, the panel, owns it.
    new Leaving(panel.get(), hint, &model, &listened);
    panel.reset();
    EXPECT_EQ(listened, (QList<bool>{false, false}));
    // The cleared text shows that the child's destructor really ran to its end.
    EXPECT_FALSE(hint->text());
}

TEST_F(StickyViewTest, increasedContrastBordersThePaperInItsInk)
{
    Sticky* sticky = addSticky(PaperColor::sky);
    auto panel = panelFor(*sticky);
    // On the paper's left edge, halfway down: the margin is 36 and the paper is 160 high.
    const QPoint edge(36, 36 + 80);
    const QColor plain = render(*panel).pixelColor(edge);
    // Switched on while the panel is open. The next render of the same window must already have
    // the border.
    AccessibilityOptions::shared().setIncreaseContrast(true);
    const QColor bordered = render(*panel).pixelColor(edge);
    EXPECT_LT(bordered.lightness(), plain.lightness() - 40) << "a dark ink border inside the edge";
}

TEST_F(StickyViewTest, thePaperNamesItsColourAndTitle)
{
    Sticky* sticky = addSticky(PaperColor::peach, QString());
    auto panel = panelFor(*sticky);
    // The name joins the colour and the bar's title, so an empty sticky is read out with its
    // fallback title.
    EXPECT_EQ(panel->view()->paper()->accessibleName(), "Peach sticky, Sticky");
    auto* linked = model.context().insert(std::make_unique<Sticky>(StickyKind::linked, PaperColor::sky));
    // A fresh id belongs to no note, so the title has to come from the fallback for linked
    // stickies.
    linked->setNoteUUID(QUuid::createUuid());
    model.reload();
    auto linkedPanel = panelFor(*linked);
    EXPECT_EQ(linkedPanel->view()->paper()->accessibleName(), "Sky sticky, Linked note");
}

// One reminder or timer state and the ring it should give. `red` counts only when `rings` is true,
// and a level of nullopt leaves the sticky's level as it was made.
struct RingCase {
    const char* name;
    std::optional<int> level;
    int stage;
    bool due;
    bool timerRang;
    bool rings;
    bool red;
};

class StickyRings : public StickyViewTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(StickyRings, onlyFiredRemindersThatStayAndRungTimersRing)
{
    const RingCase& c = GetParam();
    Sticky* sticky = addSticky();
    if (c.level)
        sticky->setLevelRaw(*c.level);
    sticky->setStageRaw(c.stage);
    if (c.due)
        sticky->setDue(TestTime::worked(TestTime::calendar()));
    sticky->setTimerRang(c.timerRang);
    EXPECT_EQ(StickyDecor::isRinging(*sticky), c.rings) << c.name;
    if (c.rings) {
        // Compares addresses, not colours: ringColor hands back a reference to the theme's own
        // colour, so the check would still tell the two apart if they had the same value.
        EXPECT_EQ(&StickyDecor::ringColor(*sticky), c.red ? &Theme::red() : &Theme::orange()) << c.name;
    }
}

// A reminder rings only with a due time, at stage 2 and from level 2 upwards; each of the quiet
// reminder rows lacks one of these. A timer that rang needs none of them. When both apply, as in
// the last row, the ring takes the timer's orange and not the alarm's red.
INSTANTIATE_TEST_SUITE_P(Table, StickyRings,
    ::testing::Values(RingCase{"fired banner", 1, 2, true, false, false, false},
        RingCase{"fired without level", std::nullopt, 2, true, false, false, false},
        RingCase{"fired stays", 2, 2, true, false, true, false},
        RingCase{"fired alarm", 3, 2, true, false, true, true},
        RingCase{"warned alarm", 3, 1, true, false, false, false},
        RingCase{"fired alarm without due", 3, 2, false, false, false, false},
        RingCase{"rung timer", std::nullopt, 0, false, true, true, false},
        RingCase{"alarm with rung timer", 3, 2, true, true, true, false}),
    [](const ::testing::TestParamInfo<RingCase>& info) {
        // Turns the row's words into a valid GoogleTest name, for example "fired_banner".
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(StickyViewTest, aRingShowsWithOneRippleExceptUnderReduceMotion)
{
    // Left of the paper, where the ripple passes early on; the shadow is the same for all three.
    const auto leftOfPaper = [](const QImage& image) {
        // Twelve pixels in a line, ending just before the paper's left edge at 36 and halfway down
        // its height.
        QList<QRgb> pixels;
        for (int x = 24; x < 36; ++x)
            pixels << image.pixel(x, 36 + 80);
        return pixels;
    };
    const auto ringing = [&](bool rang) {
        Sticky* sticky = addSticky();
        sticky->setTimerRang(rang);
        return panelFor(*sticky);
    };
    // The order matters: `quiet` and `full` are made before reduce motion is turned on, `reduced`
    // after it. The ripple of `full` still has to play.
    auto quiet = ringing(false);
    auto full = ringing(true);
    AccessibilityOptions::shared().setReduceMotion(true);
    auto reduced = ringing(true);
    // Long enough for the ripple to be crossing the strip, short enough that it has not yet
    // passed.
    QTest::qWait(150);
    EXPECT_TRUE(full->view()->paper()->ringing());
    EXPECT_TRUE(reduced->view()->paper()->ringing());
    EXPECT_NE(leftOfPaper(render(*full, Qt::white)), leftOfPaper(render(*quiet, Qt::white))) << "a ripple";
    EXPECT_EQ(leftOfPaper(render(*reduced, Qt::white)), leftOfPaper(render(*quiet, Qt::white))) << "no ripple";
    // A ripple that repeated, or that left something behind, would make the strip differ from the
    // quiet one after this second.
    QTest::qWait(1000);
    EXPECT_EQ(leftOfPaper(render(*full, Qt::white)), leftOfPaper(render(*quiet, Qt::white))) << "played once";
}

TEST_F(StickyViewTest, theHintPillIsReadOutAsShorthand)
{
    Sticky* sticky = addSticky();
    auto panel = panelFor(*sticky);
    HintBox& hint = *model.hintBox(sticky->uuid());
    hint.setText(QStringLiteral("Fri 9:00 AM · !!"));
    QWidget* element = panel->hintElement();
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->isVisibleTo(panel.get()));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(element);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Shorthand: Fri 9:00 AM · !!"));
    // The element that is read out covers exactly the pill as it is drawn, so a screen reader
    // points at the right place.
    EXPECT_EQ(element->geometry(), StickyDecor::hintPillRect(QRectF(panel->container()->contentArea()),
                                                             QStringLiteral("Fri 9:00 AM · !!"), false)
                                       .toAlignedRect());
    // Clearing the text hides the element and does not delete it, as the same pointer is asked
    // again afterwards.
    hint.setText(std::nullopt);
    EXPECT_FALSE(element->isVisibleTo(panel.get()));
}

// The hint, the drop label and the lift are made to move only when first needed: each still
// shows on its first use, and once it has gone the window looks and measures as it did at rest.
TEST_F(StickyViewTest, aHintADropLabelAndALiftShowOnFirstUseAndLeaveNoTrace)
{
    // Each pair must undo itself, because the window is compared with its own state before `show`.
    struct Case {
        const char* name;
        std::function<void(StickyPanel&, HintBox&)> show;
        std::function<void(StickyPanel&, HintBox&)> hide;
    };
    const QList<Case> cases{
        {"hint", [](StickyPanel&, HintBox& hint) { hint.setText(QStringLiteral("Fri 9:00 AM")); },
            [](StickyPanel&, HintBox& hint) { hint.setText(std::nullopt); }},
        {"drop label", [](StickyPanel& panel, HintBox&) { panel.ui().setDropLabel(DeskController::dropOnSticky); },
            [](StickyPanel& panel, HintBox&) { panel.ui().setDropLabel(std::nullopt); }},
        {"lift", [](StickyPanel& panel, HintBox&) { panel.ui().setLifted(true); },
            [](StickyPanel& panel, HintBox&) { panel.ui().setLifted(false); }},
    };
    for (const Case& c : cases) {
        Sticky* sticky = addSticky();
        auto panel = panelFor(*sticky);
        HintBox& hint = *model.hintBox(sticky->uuid());
        QTest::qWait(50);
        // Geometry and picture are both taken after a short wait, so that they show the window at
        // rest and not while it is still opening.
        const QRect resting = panel->geometry();
        const QImage atRest = render(*panel);
        c.show(*panel, hint);
        // Either sign is enough: a lift makes the window larger, while a hint or a drop label may
        // change only its pixels.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->size() != resting.size() || render(*panel) != atRest; }, 2000))
            << c.name << " shows";
        // Lets the change play on, so that hiding is tested from a state that has been reached and
        // not from its first frame.
        QTest::qWait(400);
        c.hide(*panel, hint);
        // The whole geometry is compared, not just the size, since a lift also moves the window's
        // top left corner.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->geometry() == resting && !panel->effects().active(); }, 3000))
            << c.name << " leaves the window as it was";
        EXPECT_TRUE(QTest::qWaitFor([&] { return sameLook(render(*panel), atRest); }, 2000)) << c.name << " leaves nothing drawn";
    }
}

// One native window per sticky: every widget in it, the bar's controls made on hover included,
// draws into that window's buffer.
TEST_F(StickyViewTest, aStickyWindowIsOneNativeWindow)
{
    Sticky* sticky = addSticky();
    auto panel = panelFor(*sticky);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Hovering brings in the controls that do not exist before, so that they are among the widgets
    // checked.
    panel->ui().setHovered(true);
    QApplication::processEvents();
    // internalWinId only looks: it is zero for a widget without a native window. Asking with winId
    // would create one and spoil the check.
    for (const QWidget* part : panel->findChildren<QWidget*>())
        EXPECT_FALSE(part->internalWinId()) << part->metaObject()->className();
}

// Laying a shown paper out again moves nothing, so nothing is drawn again; a body made anew goes
// under the edges and the grip.
TEST_F(StickyViewTest, layingOutAPaperAgainDrawsNothingAndANewBodyGoesUnderEdgesAndGrip)
{
    struct Paints : QObject {
        int count = 0;
        // Counts paints and returns false, so that the events still reach the body.
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    Sticky* sticky = addSticky();
    auto panel = panelFor(*sticky);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    waitForEffects(*panel);
    StickyPaper* paper = panel->view()->paper();
    Paints paints;
    paper->body()->installEventFilter(&paints);
    QApplication::processEvents();
    // Paints left over from showing the window have been handled by now and must not be counted.
    paints.count = 0;
    QEvent layoutRequest(QEvent::LayoutRequest);
    // sendEvent delivers the request at once. A repaint that it caused would only be queued, which
    // is why the events are processed before the count is read.
    QCoreApplication::sendEvent(paper, &layoutRequest);
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // A different kind needs a different body, so paper->body() has to be asked again below: the
    // one that was filtered is no longer the current one.
    sticky->setKindRaw(rawValue(StickyKind::list));
    model.deskChanged();
    // Qt keeps sibling widgets in stacking order, with the topmost last.
    const QList<QWidget*> parts = paper->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(parts.last(), paper->grip());
    // The last place is the grip's and the one before it the edges'. With three parts, the body
    // has to be at index 0.
    EXPECT_LT(parts.indexOf(paper->body()), parts.size() - 2) << "under the edges' layer";
}

TEST_F(StickyViewTest, theGripResizesLooseStickiesAndSheetsOfSpreadPadsOnly)
{
    Sticky* loose = addSticky();
    EXPECT_EQ(StickyPaper::gripFor(model, *loose, false), StickyPaper::Grip::window);
    // A collapsed loose sticky is just its bar, so there is nothing to resize.
    loose->setCollapsed(true);
    EXPECT_EQ(StickyPaper::gripFor(model, *loose, false), StickyPaper::Grip::none);

    Sticky* sheet = addSticky();
    // Collapsed from the start, so the checks below show that for a sheet only the pad's spread
    // state decides.
    sheet->setCollapsed(true);
    auto* pad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Pad")));
    sheet->setPadUUID(pad->uuid());
    model.reload();
    EXPECT_EQ(StickyPaper::gripFor(model, *sheet, true), StickyPaper::Grip::none);
    pad->setSpread(true);
    EXPECT_EQ(StickyPaper::gripFor(model, *sheet, true), StickyPaper::Grip::sheet) << "even collapsed";

    // A sheet's grip reports sizes to the model instead of resizing a window.
    PanelUI ui;
    StickyPaper paper(model, sheet->uuid(), ui, true);
    paper.resize(236, 160);
    paper.show();
    EXPECT_TRUE(paper.body()->isVisible()) << "a collapsed sheet keeps its body";
    ResizeGripView* grip = paper.grip();
    // Checked before it is dereferenced. The size goes through this callback to the sheet in the
    // model; no window takes part.
    ASSERT_TRUE(grip->onSize);
    (*grip->onSize)(QSizeF(260, 180));
    EXPECT_EQ(sheet->size(), QSizeF(260, 180));
}

} // namespace
