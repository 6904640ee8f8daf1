// A drawing block in a note: each stroke, erase and clearing one undo step, the canvas following
// undo, and stored drawings that cannot be read never drawn over.

#include "NotePageFixture.h"
#include "QtPrint.h"

#include "Editor/DrawingBlockView.h"
#include "Model/DrawingOperations.h"
#include "UI/InkCanvas.h"
#include "UI/InkToolbar.h"

#include <limits>

namespace {

// Two points, the second 50 to the right and 5 below the first: line(20) runs from (10, 20) to
// (60, 25). The tests vary only y, so two such strokes in one drawing lie apart.
Stroke line(qreal y)
{
    return Stroke{0x2E2050, {QPointF(10, y), QPointF(60, y + 5)}, 3.0, std::nullopt};
}

class DrawingBlockViewTest : public NotePageFixture {
protected:
    // The row at index must hold a drawing block. The view is looked up on every call, so a test
    // asks again after a step that has changed the page's rows.
    DrawingBlockView& drawing(int index)
    {
        auto* view = qobject_cast<DrawingBlockView*>(row(index).embedded());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // The note keeps a block's strokes under this id, so the tests use it to look past the canvas
    // at what is stored.
    QUuid blockID(int index) { return pageDoc().blocks().at(index).id; }
    // With no toast showing this gives an empty string, so a comparison fails plainly and no
    // absent toast is dereferenced.
    QString toastText() const { return model.toast() ? model.toast()->text : QString(); }
};

// The toolbar offers other buttons once its own Clear has emptied the drawing.
TEST_F(DrawingBlockViewTest, theToolbarsClearButtonEmptiesTheDrawing)
{
    openPage({blockOf(BlockKind::drawing), paragraph(QString())});
    DrawingBlockView& view = drawing(0);
    // Calling onAdd hands over a finished stroke without acting out a mouse drag.
    view.canvas()->onAdd(line(20));
    // Fetched after the stroke, because an empty drawing's toolbar has no clear button.
    QAbstractButton* clear = view.toolbar()->clearButton();
    ASSERT_NE(clear, nullptr);
    // A real click rather than view.clear(), because the button that receives it is gone from the
    // toolbar once its own work is done.
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    settle();
    EXPECT_TRUE(view.canvas()->strokes().isEmpty());
    EXPECT_EQ(model.undoManager()->undoActionName(), "Clear Drawing");
    EXPECT_EQ(view.toolbar()->clearButton(), nullptr);
}

// The default ink stays readable on the dark page: drawn in its light counterpart, stored as it was,
// and its swatch in the toolbar shows it the same.
TEST_F(DrawingBlockViewTest, theDefaultInkIsDrawnLightOnDarkPaper)
{
    openPage({blockOf(BlockKind::drawing), paragraph(QString())});
    DrawingBlockView& view = drawing(0);
    // Both strokes are level and run from x 10 to x 110, so (60, 40) and (60, 80) lie at their
    // middles, well away from the ends.
    view.canvas()->onAdd(Stroke{0x2E2050, {QPointF(10, 40), QPointF(110, 40)}, 4.0, std::nullopt});
    view.canvas()->onAdd(Stroke{0xFF3B30, {QPointF(10, 80), QPointF(110, 80)}, 4.0, std::nullopt});
    // Grabs the canvas anew on each call, so the same point can be compared before and after the
    // appearance changes.
    const auto inkAt = [&](QPoint at) { return view.canvas()->grab().toImage().pixelColor(at); };
    const auto inkSwatch = [&] {
        for (QAbstractButton* button : view.toolbar()->findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == QStringLiteral("Ink ink"))
                return button->grab().toImage().pixelColor(button->rect().center());
        }
        // An invalid colour has lightness 0, so a missing swatch fails the check for more than 180
        // below.
        return QColor();
    };
    // Lightness is the mean of the largest and smallest channel. For 0x2E2050 that is (80 + 32) /
    // 2 = 56, under the limit of 80.
    EXPECT_LT(inkAt({60, 40}).lightness(), 80);
    EXPECT_LT(inkSwatch().lightness(), 80);
    // The appearance changes while the page is open, so the view already on screen has to repaint
    // its strokes and its swatch.
    useAppearance(true);
    EXPECT_GT(inkAt({60, 40}).lightness(), 180);
    EXPECT_GT(inkSwatch().lightness(), 180);
    // Other inks are drawn as stored.
    EXPECT_EQ(inkAt({60, 80}).rgb() & 0xFFFFFF, 0xFF3B30u);
    // Read from the note and not from the canvas: the light counterpart must stay a matter of
    // painting and never reach the stored stroke.
    EXPECT_EQ(DrawingOperations::strokes(*note, blockID(0)).first().color, 0x2E2050u);
    saveGrab(page->grab(), QStringLiteral("drawing-block-dark"));
}

TEST_F(DrawingBlockViewTest, drawingErasingAndClearingAreEachOneStep)
{
    openPage({blockOf(BlockKind::drawing), paragraph(QString())});
    DrawingBlockView& view = drawing(0);
    EXPECT_EQ(view.accessibleLabel(), "Drawing, 0 strokes");
    // There is nothing to clear yet, but an empty drawing can still be removed.
    EXPECT_EQ(view.toolbar()->clearButton(), nullptr);
    EXPECT_NE(view.toolbar()->removeButton(), nullptr);

    view.canvas()->onAdd(line(20));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Draw");
    EXPECT_EQ(DrawingOperations::strokes(*note, blockID(0)).size(), 1);
    EXPECT_EQ(view.accessibleLabel(), "Drawing, 1 strokes");
    EXPECT_NE(view.toolbar()->clearButton(), nullptr);
    model.undo();
    EXPECT_TRUE(view.canvas()->strokes().isEmpty());
    // Undoing the first stroke takes the block's whole entry out of the note, as if nothing had
    // been drawn.
    EXPECT_FALSE(note->drawings().contains(blockID(0)));
    model.redo();
    EXPECT_EQ(view.canvas()->strokes().size(), 1);

    // onReplace takes the strokes that are left after erasing, so an empty list means that the
    // last one went.
    view.canvas()->onReplace({});
    EXPECT_EQ(model.undoManager()->undoActionName(), "Erase");
    EXPECT_FALSE(note->drawings().contains(blockID(0))); // no empty list left behind

    view.canvas()->onAdd(line(20));
    view.canvas()->onAdd(line(40));
    view.clear();
    EXPECT_EQ(model.undoManager()->undoActionName(), "Clear Drawing");
    EXPECT_TRUE(view.canvas()->strokes().isEmpty());
    // One undo brings back both strokes, which shows that clearing is a single step and not one
    // for each stroke.
    model.undo();
    EXPECT_EQ(view.canvas()->strokes().size(), 2);
}

TEST_F(DrawingBlockViewTest, twoDrawingsKeepTheirOwnStrokesAndTools)
{
    openPage({blockOf(BlockKind::drawing), blockOf(BlockKind::drawing)});
    drawing(0).canvas()->onAdd(line(20));
    EXPECT_EQ(drawing(0).canvas()->strokes().size(), 1);
    EXPECT_TRUE(drawing(1).canvas()->strokes().isEmpty());
    const int steps = int(model.undoManager()->canUndo());
    // The ink belongs to one drawing's own canvas, so picking it in the second must leave the
    // first as it was.
    drawing(1).toolbar()->pickInk(0xFF3B30);
    EXPECT_EQ(drawing(1).canvas()->ink(), 0xFF3B30u);
    EXPECT_NE(drawing(0).canvas()->ink(), 0xFF3B30u);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Draw"); // tool changes are not steps
    EXPECT_EQ(int(model.undoManager()->canUndo()), steps);
}

TEST_F(DrawingBlockViewTest, removingADrawingOffersUndoThatBringsItsStrokesBack)
{
    openPage({paragraph(QStringLiteral("a")), blockOf(BlockKind::drawing)});
    drawing(1).canvas()->onAdd(line(20));
    // Kept from before the removal: the block has to return under the same id, or its strokes
    // would no longer be found.
    const QUuid id = blockID(1);
    drawing(1).remove();
    EXPECT_EQ(pageBlocks(), QStringList{"p:a"});
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Block");
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, "Drawing removed");
    // Runs the action the toast offers, in place of a click on it.
    model.toast()->action();
    settle();
    // Stops here if the block is not back, since the lines below read row 1.
    ASSERT_EQ(pageBlocks(), (QStringList{"p:a", "draw:"}));
    EXPECT_EQ(blockID(1), id);
    EXPECT_EQ(drawing(1).canvas()->strokes().size(), 1);
}

TEST_F(DrawingBlockViewTest, drawingsThatCannotBeReadAreShownAsSuchAndNeverReplaced)
{
    openPage({blockOf(BlockKind::drawing)});
    const QByteArray unreadable("{\"not\": [drawings");
    // Written outside the undo history, so the check on canUndo below can only be upset by the
    // view's own calls.
    model.withoutUndo([&] { note->setDrawingsData(unreadable); });
    model.deskChanged();
    settle();
    DrawingBlockView& view = drawing(0);
    EXPECT_TRUE(view.unreadable());
    EXPECT_FALSE(view.canvas()->isEnabled());
    // A disabled canvas takes no mouse input, but these two calls go straight to the view, which
    // has to refuse them by itself.
    view.addStroke(line(20));
    view.clear();
    EXPECT_EQ(note->drawingsData(), unreadable);
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_EQ(toastText(), "This drawing can’t be read, so it can’t be changed");
}

TEST_F(DrawingBlockViewTest, aStrokeWithPointsThatAreNotNumbersIsDropped)
{
    openPage({blockOf(BlockKind::drawing)});
    drawing(0).canvas()->onAdd(line(20));
    // The whole stored data is compared, so any rewriting of it by the refused stroke would show
    // as well.
    const std::optional<QByteArray> before = note->drawingsData();
    Stroke broken = line(30);
    // Two sound points and a third whose x is not a number: one bad coordinate drops the whole
    // stroke, not just that point.
    broken.points << QPointF(std::numeric_limits<double>::quiet_NaN(), 4);
    drawing(0).addStroke(broken);
    EXPECT_EQ(note->drawingsData(), before);
    EXPECT_EQ(drawing(0).canvas()->strokes().size(), 1);
    EXPECT_TRUE(DrawingOperations::readable(*note));
}

} // namespace
