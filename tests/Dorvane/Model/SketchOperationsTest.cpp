// The sketch's writes: one named undo step per stroke, erase and clearing; ink and title outside undo.

#include "FakeModelServices.h"
#include "Model/SketchOperations.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "TestTime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SketchOperationsTest : public ::testing::Test {
protected:
    // Creates the sketch on first use and returns the same one afterwards. Pending changes are
    // processed before the undo stack is cleared, so the insert cannot turn up as a step later and
    // a test starts with nothing to undo.
    Sticky& sketch()
    {
        if (!m_sketch) {
            m_sketch = model.context().insert(std::make_unique<Sticky>(StickyKind::draw, PaperColor::lilac));
            model.context().processPendingChanges();
            model.reload();
            model.undoManager()->removeAllActions();
        }
        return *m_sketch;
    }
    // A horizontal line whose height tells it apart when lists of strokes are compared.
    static Stroke stroke(double y) { return Stroke{0x2E2050, {{0, y}, {50, y}}, 2.4, std::nullopt}; }

    QTemporaryDir folder;
    ModelHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    // Does not own the sticky; insert() took the unique_ptr and handed back this plain pointer.
    Sticky* m_sketch = nullptr;
};

TEST_F(SketchOperationsTest, eachStrokeIsOneDrawStep)
{
    Sticky& s = sketch();
    for (double y : {10.0, 20.0, 30.0})
        SketchOperations::addStroke(model, s, stroke(y));
    EXPECT_EQ(s.strokes().size(), 3);
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Draw"));
    EXPECT_TRUE(model.savePending());
    model.undo();
    // One undo takes back only the stroke at 30.
    EXPECT_EQ(s.strokes(), (QList<Stroke>{stroke(10), stroke(20)}));
    model.redo();
    EXPECT_EQ(s.strokes().size(), 3);
}

TEST_F(SketchOperationsTest, anEraseOfSeveralStrokesIsOneStep)
{
    Sticky& s = sketch();
    for (double y : {10.0, 20.0, 30.0})
        SketchOperations::addStroke(model, s, stroke(y));
    // Two of the three strokes go in this one write, so a single undo has to bring both back and
    // uncover the last "Draw" step.
    SketchOperations::replaceStrokes(model, s, {stroke(20)});
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Erase"));
    model.undo();
    EXPECT_EQ(s.strokes().size(), 3);
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Draw"));
}

TEST_F(SketchOperationsTest, clearingToastsAndItsUndoBringsEveryStrokeBack)
{
    Sticky& s = sketch();
    SketchOperations::addStroke(model, s, stroke(10));
    SketchOperations::addStroke(model, s, stroke(20));
    SketchOperations::clearSketch(model, s);
    EXPECT_TRUE(s.strokes().isEmpty());
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Clear Sketch"));
    ASSERT_FALSE(harness.toasts.shown.isEmpty());
    // A copy, so running the action does not depend on the list of shown toasts staying unchanged.
    const ToastMessage toast = harness.toasts.shown.last();
    EXPECT_EQ(toast.text, QStringLiteral("Sketch cleared"));
    EXPECT_EQ(toast.actionTitle, QStringLiteral("Undo"));
    ASSERT_TRUE(toast.hasButton());
    toast.action();
    EXPECT_EQ(s.strokes().size(), 2);
}

TEST_F(SketchOperationsTest, theToastsUndoLeavesALaterStepAlone)
{
    Sticky& s = sketch();
    SketchOperations::addStroke(model, s, stroke(10));
    SketchOperations::clearSketch(model, s);
    const ToastMessage toast = harness.toasts.shown.last();
    // This puts a newer step above the clearing that the toast belongs to.
    SketchOperations::addStroke(model, s, stroke(40));
    toast.action();
    // Had the action simply undone the top step, the sketch would now be empty.
    EXPECT_EQ(s.strokes(), QList<Stroke>{stroke(40)}) << "the newer stroke is not undone by the old toast";
}

TEST_F(SketchOperationsTest, clearingAnEmptySketchIsStillAStep)
{
    Sticky& s = sketch();
    SketchOperations::clearSketch(model, s);
    // The step and the toast do not depend on there being strokes to remove.
    EXPECT_TRUE(model.undoManager()->canUndo());
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Clear Sketch"));
    EXPECT_EQ(harness.toasts.shown.last().text, QStringLiteral("Sketch cleared"));
}

TEST_F(SketchOperationsTest, inkAndTitleAreNotUndoable)
{
    Sticky& s = sketch();
    SketchOperations::setInk(model, s, 0xFF3B30);
    SketchOperations::setTitle(model, s, QStringLiteral("Floor plan"));
    EXPECT_EQ(s.inkRaw(), 0xFF3B30u);
    EXPECT_EQ(s.listTitle(), QStringLiteral("Floor plan"));
    // The stack was empty after sketch(), so a step here could only come from these two writes.
    // They still have to be saved.
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_TRUE(model.savePending());
}

} // namespace
