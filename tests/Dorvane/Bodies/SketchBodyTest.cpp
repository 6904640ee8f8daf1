// A sketch sticky in its window: strokes drawn and erased with the mouse land in the store as named
// undo steps, the keys switch only the sketch under the pointer, and Clear can be taken back.

#include "Bodies/SketchBody.h"
#include "Bodies/SketchFooter.h"
#include "Bodies/StickyBodies.h"
#include "Desk/StickyPanel.h"
#include "FakeModelServices.h"
#include "Model/InkTool.h"
#include "Model/Seed.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "TestTime.h"
#include "UI/InkCanvas.h"
#include "UI/InkKeys.h"
#include "UI/InkToolbar.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "MouseDrag.h"

#include <gtest/gtest.h>

namespace {

using MouseDrag::drag;
using MouseDrag::send;

// Drives a sketch sticky in a shown StickyPanel with synthetic mouse and key events, then compares
// the strokes held by the sticky, the state of the undo stack and what the canvas holds. A test
// inserts a sticky with addSketch, opens it with panelFor and reaches the canvas through bodyOf.
// The body factory, the pointer hook of InkKeys and the application palette are process-wide, so
// the destructor resets them. Tools are kept per sticky uuid in InkToolStore, which is how a test
// hands the canvas a tool.
class SketchBodyTest : public ::testing::Test {
protected:
    SketchBodyTest()
    {
        StickyBodyFactory::setShared(&bodies);
        InkKeys::setWindowAtPointer([this] { return pointerWindow; });
    }
    ~SketchBodyTest() override
    {
        // The hook's lambda captures this fixture and the factory pointer refers to a member, so
        // both are withdrawn before the members are destroyed.
        InkKeys::setWindowAtPointer({});
        StickyBodyFactory::setShared(nullptr);
        QApplication::setPalette(QPalette());
    }

    Sticky* addSketch(const QList<Stroke>& strokes = {})
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::draw, PaperColor::lilac));
        sticky->setWidth(220);
        sticky->setHeight(190);
        sticky->setInkRaw(0x2E2050);
        sticky->setStrokes(strokes);
        sticky->setFloat(false);
        model.context().processPendingChanges();
        model.reload();
        // Emptied last, after the insert and the setters have been processed, so the first undo
        // step a test sees comes from its own gesture.
        model.undoManager()->removeAllActions();
        return sticky;
    }
    std::unique_ptr<StickyPanel> panelFor(Sticky& sticky)
    {
        auto panel = std::make_unique<StickyPanel>(model, sticky,
            QRect(100, 100, int(sticky.width()), int(sticky.height())));
        panel->show();
        // The panel opened last counts as the one under the pointer, so a test with two panels has
        // to set pointerWindow again. The caller owns the panel; this is a plain pointer to it.
        pointerWindow = panel.get();
        return panel;
    }
    static SketchBody* bodyOf(QWidget& panel) { return panel.findChild<SketchBody*>(); }

    QTemporaryDir folder;
    // Declaration order matters: the harness takes the folder's path, model refers into the
    // harness and bodies takes model. Destruction runs in reverse.
    ModelHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    StickyBodies bodies{model};
    QWidget* pointerWindow = nullptr;
};

TEST_F(SketchBodyTest, mouseStrokesAreStoredAsDrawSteps)
{
    Sticky* sketch = addSketch();
    auto panel = panelFor(*sketch);
    SketchBody* body = bodyOf(*panel);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->title()->placeholderText(), QStringLiteral("Sketch"));
    EXPECT_EQ(body->canvas()->accessibleName(), QStringLiteral("Sketch, 0 strokes"));

    // Three drags starting at y 10, 30 and 50. Each makes one stroke and one undo step, so a
    // single undo below leaves two.
    for (int k = 0; k < 3; ++k)
        drag(body->canvas(), {{10.0, 10.0 + 20 * k}, {50.0, 15.0 + 20 * k}, {90.0, 12.0 + 20 * k}});
    const QList<Stroke> stored = sketch->strokes();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].points, (QList<QPointF>{{10, 10}, {50, 15}, {90, 12}}));
    EXPECT_EQ(stored[0].width, 2.4);
    EXPECT_FALSE(stored[0].highlight);
    EXPECT_EQ(stored[0].color, 0x2E2050u);
    EXPECT_EQ(body->canvas()->accessibleName(), QStringLiteral("Sketch, 3 strokes"));

    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Draw"));
    model.undo();
    EXPECT_EQ(sketch->strokes().size(), 2);
    EXPECT_EQ(body->canvas()->strokes().size(), 2) << "the canvas shows the restored list";

    // A bold highlighter stroke keeps its width and flag.
    InkTool marker;
    marker.mode = InkTool::Mode::highlighter;
    marker.size = InkTool::Size::bold;
    InkToolStore::shared().setTool(marker, sketch->uuid());
    drag(body->canvas(), {{20, 100}, {120, 100}});
    EXPECT_EQ(sketch->strokes().last().width, 18.0);
    // highlight is optional: comparing with true asks for the value, where a plain truth test
    // would pass for a stored false as well.
    EXPECT_EQ(sketch->strokes().last().highlight, true);
}

TEST_F(SketchBodyTest, aPartialEraseSplitsTheStoredStrokeInOneStep)
{
    // Both lines run from x 10 to 190, at y 60 and y 100. The first has a stored point exactly at
    // the crossing x of 100 and the second has none there, so the erase has to work both on a
    // point and between points.
    Sticky* sketch = addSketch({Stroke{0x2E2050, {{10, 60}, {100, 60}, {190, 60}}, 2.4, std::nullopt},
                                Stroke{0xFF3B30, {{10, 100}, {190, 100}}, 2.4, std::nullopt}});
    auto panel = panelFor(*sketch);
    SketchBody* body = bodyOf(*panel);
    InkTool eraser;
    eraser.mode = InkTool::Mode::eraser;
    eraser.eraseWhole = false;
    InkToolStore::shared().setTool(eraser, sketch->uuid());

    // Down across both lines in one drag.
    drag(body->canvas(), {{100, 40}, {100, 70}, {100, 120}});
    const QList<Stroke> stored = sketch->strokes();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[0].color, 0x2E2050u);
    EXPECT_EQ(stored[1].color, 0x2E2050u);
    // The pieces take the place of the stroke they came from, left part first. The strict bounds
    // show that a gap was rubbed out around x 100, not just a cut made at it.
    EXPECT_LT(stored[0].points.last().x(), 100);
    EXPECT_GT(stored[1].points.first().x(), 100);
    EXPECT_EQ(stored[2].color, 0xFF3B30u);
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Erase"));
    model.undo();
    EXPECT_EQ(sketch->strokes().size(), 2) << "both cuts come back in one step";
}

TEST_F(SketchBodyTest, eSwitchesOnlyTheSketchUnderThePointer)
{
    Sticky* first = addSketch();
    Sticky* second = addSketch();
    InkTool bold;
    bold.size = InkTool::Size::bold;
    InkToolStore::shared().setTool(bold, first->uuid());
    auto firstPanel = panelFor(*first);
    auto secondPanel = panelFor(*second);
    // Opening the second panel moved pointerWindow to it, so it is pointed back at the first.
    pointerWindow = firstPanel.get();
    InkCanvas* canvas = bodyOf(*firstPanel)->canvas();
    send(canvas, QEvent::MouseMove, {30, 30}, Qt::NoButton);
    // focusWidget() is null when no child has been given the focus; the key then goes to the panel
    // itself.
    QWidget* focus = firstPanel->focusWidget() ? firstPanel->focusWidget() : firstPanel.get();
    EXPECT_FALSE(InkKeys::isTextInput(focus)) << "the title does not take the focus by itself";
    QTest::keyClick(focus, Qt::Key_E);

    EXPECT_EQ(InkToolStore::shared().tool(first->uuid()).mode, InkTool::Mode::eraser);
    EXPECT_EQ(InkToolStore::shared().tool(first->uuid()).size, InkTool::Size::bold);
    EXPECT_EQ(InkToolStore::shared().tool(second->uuid()).mode, InkTool::Mode::pen);
    EXPECT_EQ(canvas->tool().mode, InkTool::Mode::eraser);

    // Typed into the sketch's title, the letter is text.
    QLineEdit* title = bodyOf(*firstPanel)->title();
    title->setFocus();
    QTest::keyClick(title, Qt::Key_P);
    EXPECT_EQ(InkToolStore::shared().tool(first->uuid()).mode, InkTool::Mode::eraser);
    EXPECT_EQ(first->listTitle(), QStringLiteral("p"));
    EXPECT_FALSE(model.undoManager()->canUndo()) << "the title is not an undo step";
}

TEST_F(SketchBodyTest, clearShowsTheToastAndUndoBringsTheStrokesBack)
{
    Sticky* sketch = addSketch(sampleSketchStrokes());
    const qsizetype count = sketch->strokes().size();
    auto panel = panelFor(*sketch);
    auto* footer = panel->findChild<SketchInkDots*>();
    ASSERT_TRUE(footer);
    ASSERT_TRUE(footer->toolbar()->clearButton());
    EXPECT_FALSE(footer->toolbar()->removeButton());
    footer->toolbar()->clearButton()->click();
    EXPECT_TRUE(sketch->strokes().isEmpty());
    EXPECT_TRUE(bodyOf(*panel)->canvas()->strokes().isEmpty());
    ASSERT_FALSE(harness.toasts.shown.isEmpty());
    const ToastMessage toast = harness.toasts.shown.last();
    EXPECT_EQ(toast.text, QStringLiteral("Sketch cleared"));
    EXPECT_EQ(toast.actionTitle, QStringLiteral("Undo"));
    toast.action();
    EXPECT_EQ(sketch->strokes().size(), count);
    EXPECT_EQ(bodyOf(*panel)->canvas()->strokes().size(), count);

    // A colour picked in the footer is the sketch's ink for the next stroke, outside undo.
    footer->toolbar()->pickInk(0xFF3B30);
    EXPECT_EQ(sketch->inkRaw(), 0xFF3B30u);
    EXPECT_EQ(bodyOf(*panel)->canvas()->ink(), 0xFF3B30u);
}

TEST_F(SketchBodyTest, grabsInLightAndDark)
{
    for (bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        Sticky* sketch = addSketch(sampleSketchStrokes());
        sketch->setListTitle(dark ? QString() : QStringLiteral("Floor plan"));
        auto panel = panelFor(*sketch);
        InkTool eraser;
        eraser.mode = InkTool::Mode::eraser;
        InkToolStore::shared().setTool(eraser, sketch->uuid());
        SketchBody* body = bodyOf(*panel);
        body->refresh();
        send(body->canvas(), QEvent::MouseMove, {150, 60}, Qt::NoButton);
        QTest::qWait(50);
        // Twice the pixels with a device pixel ratio of 2: a 220 by 190 panel gives a 440 by 380
        // image while painting stays in widget coordinates.
        QImage image(panel->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(QColor(0xC8, 0xCC, 0xD2));
        // Without DrawWindowBackground the panel's own background is left out, so the grey fill
        // shows wherever the children paint nothing.
        panel->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        saveGrab(QPixmap::fromImage(image), dark ? QStringLiteral("sketch-sticky-dark") : QStringLiteral("sketch-sticky-light"));
        EXPECT_TRUE(body->isVisible());
    }
}

} // namespace
