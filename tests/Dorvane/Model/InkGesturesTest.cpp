// A drag on the ink canvas without a window: what a pen, highlighter or eraser drag ends as.

#include "Model/InkGestures.h"

#include <gtest/gtest.h>

namespace {

// Sets mode, size and eraseWhole and leaves the tool's own ink at its default. The colour of a
// drawn stroke comes from the separate ink argument of end(), as the drawing tests show with
// 0xFF3B30.
InkTool toolOf(InkTool::Mode mode, InkTool::Size size = InkTool::Size::medium, bool whole = true)
{
    InkTool tool;
    tool.mode = mode;
    tool.size = size;
    tool.eraseWhole = whole;
    return tool;
}

// Builds a stroke of 21 evenly spaced points, both ends included: one 100 long has a point every
// 5, one 200 long every 10. Without a width argument the stroke carries no width, as opposed to a
// width of zero.
Stroke line(QPointF from, QPointF to, std::optional<double> width = std::nullopt, quint32 color = 0x2E2050)
{
    QList<QPointF> points;
    // The divisor is a double on purpose: with integer division the factor would be 0 for the
    // first 20 points, which would pile up on the start.
    for (int i = 0; i <= 20; ++i)
        points << from + (to - from) * (i / 20.0);
    return Stroke{color, points, width, std::nullopt};
}

// Drags through the points and returns what the drag ended as.
InkGestures::Outcome dragThrough(InkGestures& gestures, const QList<QPointF>& points, const InkTool& tool,
                                 const QList<Stroke>& strokes, quint32 ink = 0xFF3B30)
{
    // Each point stands for one pointer event. The same strokes go to each drag() and to end(), so
    // as far as the gesture can tell the host's list stays unchanged during the drag.
    for (const QPointF& point : points)
        gestures.drag(point, tool, strokes);
    return gestures.end(tool, ink, strokes);
}

TEST(InkGestures, aClickAddsNothingAndTwoEventsMakeAStroke)
{
    InkGestures gestures;
    const InkTool pen = toolOf(InkTool::Mode::pen);
    EXPECT_TRUE(gestures.drag({10, 10}, pen, {})) << "the first event starts the drag";
    EXPECT_EQ(gestures.end(pen, 0xFF3B30, {}), InkGestures::Outcome{});
    // The mode is empty again once a drag has ended, which is what lets one InkGestures object
    // serve several drags in a row.
    EXPECT_FALSE(gestures.mode());

    // The second drag runs on the object that took the click. Were the click's point left over,
    // the stroke would have three points and not two.
    const InkGestures::Outcome outcome = dragThrough(gestures, {{10, 10}, {40, 25}}, pen, {});
    ASSERT_TRUE(outcome.added);
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, but not at those inside parentheses.
    EXPECT_EQ(outcome.added->points, (QList<QPointF>{{10, 10}, {40, 25}}));
    EXPECT_EQ(outcome.added->color, 0xFF3B30u);
    EXPECT_FALSE(outcome.replaced);
}

struct DrawCase {
    InkTool::Mode mode;
    InkTool::Size size;
    double width;
    // Expected to be absent for the pen, not false; the comparison below tells the two apart.
    std::optional<bool> highlight;
};

class InkGesturesDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(InkGesturesDraw, storesTheToolsWidthAndFlag)
{
    const DrawCase& c = GetParam();
    InkGestures gestures;
    const InkGestures::Outcome outcome
        = dragThrough(gestures, {{0, 0}, {3, 4}, {3, 4}, {9, 1}}, toolOf(c.mode, c.size), {});
    ASSERT_TRUE(outcome.added);
    EXPECT_EQ(outcome.added->points.size(), 4) << "every recorded point is kept, repeats too";
    // The stored width is optional, and an empty optional is unequal to any number, so this also
    // proves that a drawn stroke carries its width.
    EXPECT_EQ(outcome.added->width, c.width);
    EXPECT_EQ(outcome.added->highlight, c.highlight);
}

INSTANTIATE_TEST_SUITE_P(Tools, InkGesturesDraw, ::testing::Values(
    DrawCase{InkTool::Mode::pen, InkTool::Size::fine, 1.6, std::nullopt},
    DrawCase{InkTool::Mode::pen, InkTool::Size::medium, 2.4, std::nullopt},
    DrawCase{InkTool::Mode::pen, InkTool::Size::bold, 4.5, std::nullopt},
    DrawCase{InkTool::Mode::highlighter, InkTool::Size::fine, 8, true},
    DrawCase{InkTool::Mode::highlighter, InkTool::Size::bold, 18, true}));

TEST(InkGestures, theModeIsFixedAtTheFirstEvent)
{
    InkGestures gestures;
    const QList<Stroke> strokes{line({0, 50}, {100, 50})};
    gestures.drag({0, 50}, toolOf(InkTool::Mode::pen), strokes);
    // "e" pressed during the drag: the drag still ends as a stroke and erases nothing.
    const InkTool eraser = toolOf(InkTool::Mode::eraser);
    gestures.drag({50, 50}, eraser, strokes);
    // The eraser is passed to end() too, so neither a later drag() nor the end itself can turn a
    // pen drag into an erase.
    const InkGestures::Outcome outcome = gestures.end(eraser, 0x2E2050, strokes);
    ASSERT_TRUE(outcome.added);
    EXPECT_EQ(outcome.added->points.size(), 2);
    EXPECT_FALSE(outcome.replaced);
}

TEST(InkGestures, wholeEraserRemovesTouchedStrokesAndKeepsTheOrder)
{
    // The lines lie 40 apart, so an eraser of radius 9 touches at most one of them at a time.
    // Their widths differ on purpose: absent, 4.5, absent.
    const QList<Stroke> strokes{line({0, 10}, {100, 10}), line({0, 50}, {100, 50}, 4.5),
                                line({0, 90}, {100, 90}, std::nullopt, 0xFF3B30)};
    InkGestures gestures;
    // Radius 9 + half of 4.5 reaches the middle line from 11 points away, not 12.
    InkGestures::Outcome outcome = dragThrough(gestures, {{50, 38.8}}, toolOf(InkTool::Mode::eraser), strokes);
    // The eraser is 50 - 38.8 = 11.2 from the middle line, just within its reach of 9 + 2.25 =
    // 11.25.
    ASSERT_TRUE(outcome.replaced);
    EXPECT_EQ(*outcome.replaced, (QList<Stroke>{strokes[0], strokes[2]}));
    // Now the distance is 50 - 37.5 = 12.5, out of reach, and the first line is 27.5 away. The
    // const list still holds the three strokes, since an erase hands back a new list and leaves
    // the given one alone.
    outcome = dragThrough(gestures, {{50, 37.5}}, toolOf(InkTool::Mode::eraser), strokes);
    EXPECT_FALSE(outcome.replaced) << "an erase that touches nothing reports nothing";
    // A stored stroke without a width is erased as if 2.4 wide: 9 + 1.2 reaches it, 9 + 1.3 does not.
    EXPECT_TRUE(dragThrough(gestures, {{50, 100.1}}, toolOf(InkTool::Mode::eraser), strokes).replaced);
    EXPECT_FALSE(dragThrough(gestures, {{50, 100.3}}, toolOf(InkTool::Mode::eraser), strokes).replaced);
}

TEST(InkGestures, partialEraserSplitsTrimsAndRemoves)
{
    // The marker sets both optional fields, so a piece that lost its width or flag would show up
    // in the comparisons below.
    const Stroke marker{0x34C759, line({0, 50}, {200, 50}).points, 12.0, true};
    const InkTool partial = toolOf(InkTool::Mode::eraser, InkTool::Size::medium, false);
    InkGestures gestures;

    // Across the middle: two pieces with the stroke's colour, width and flag.
    InkGestures::Outcome outcome = dragThrough(gestures, {{100, 20}, {100, 80}}, partial, {marker});
    ASSERT_TRUE(outcome.replaced);
    ASSERT_EQ(outcome.replaced->size(), 2);
    for (const Stroke& piece : *outcome.replaced) {
        EXPECT_EQ(piece.color, marker.color);
        EXPECT_EQ(piece.width, marker.width);
        EXPECT_EQ(piece.highlight, marker.highlight);
    }
    // The bounds use the eraser's radius alone: the left piece must end below 91 and the right one
    // begin above 109. How far beyond that the cut reaches is left open here.
    EXPECT_LT(outcome.replaced->at(0).points.last().x(), 100 - 9);
    EXPECT_GT(outcome.replaced->at(1).points.first().x(), 100 + 9);

    // Near an end: one shorter stroke.
    outcome = dragThrough(gestures, {{198, 50}}, partial, {marker});
    ASSERT_TRUE(outcome.replaced);
    ASSERT_EQ(outcome.replaced->size(), 1);
    // 198 - 9 = 189, so what is left must end below 190, while the untouched end stays at 0.
    EXPECT_LT(outcome.replaced->at(0).points.last().x(), 190);
    EXPECT_DOUBLE_EQ(outcome.replaced->at(0).points.first().x(), 0);

    // A short stroke rubbed over is gone; an absent width and flag stay absent on pieces.
    const Stroke tiny{0x2E2050, {{10, 10}, {14, 10}}, std::nullopt, std::nullopt};
    const Stroke plain = line({0, 100}, {200, 100});
    // Both ends of the tiny stroke are 2 away from the first event, and the second event lies on
    // the plain line. The two strokes that come back are therefore the pieces of the plain one; a
    // surviving tiny stroke would make the count larger.
    outcome = dragThrough(gestures, {{12, 10}, {100, 100}}, partial, {tiny, plain});
    ASSERT_TRUE(outcome.replaced);
    ASSERT_EQ(outcome.replaced->size(), 2);
    EXPECT_FALSE(outcome.replaced->at(0).width);
    EXPECT_FALSE(outcome.replaced->at(0).highlight);
}

TEST(InkGestures, aFastEraserDragStillCutsAThinLine)
{
    // With two stored points, each 100 away from the crossing, the cut has to be found along the
    // segment between them. Both events are 95 from the line, while the eraser reaches about 5 +
    // 0.8.
    const Stroke thin{0x2E2050, {{100, 0}, {100, 200}}, 1.6, std::nullopt};
    InkGestures gestures;
    // Two events 190 points apart on either side of the line: the movement is sampled in between.
    const InkGestures::Outcome outcome = dragThrough(gestures, {{5, 100}, {195, 100}},
        toolOf(InkTool::Mode::eraser, InkTool::Size::fine, false), {thin});
    ASSERT_TRUE(outcome.replaced);
    EXPECT_EQ(outcome.replaced->size(), 2);
}

TEST(InkGestures, anEraseOverStrokesThatChangedMeanwhileIsDropped)
{
    const QList<Stroke> before{line({0, 10}, {100, 10})};
    InkGestures gestures;
    const InkTool eraser = toolOf(InkTool::Mode::eraser);
    gestures.drag({50, 10}, eraser, before);
    // The drag has already removed the touched stroke from its working copy, although end() has
    // not been called and the host's list still holds it.
    EXPECT_TRUE(gestures.erasing()->isEmpty());
    EXPECT_TRUE(gestures.shown(before).isEmpty()) << "the view shows the working copy";
    // Undo changed the host's strokes under the drag.
    const QList<Stroke> undone{line({0, 10}, {100, 10}), line({0, 60}, {100, 60})};
    // The list given to end() differs from the one the drag worked on, so the outcome is empty.
    // Handing out the working copy, an empty list, would have wiped the line at y 60 that the
    // eraser did not touch.
    EXPECT_EQ(gestures.end(eraser, 0, undone), InkGestures::Outcome{});
    // After the end the working copy is gone and the host's own strokes are shown again.
    EXPECT_EQ(gestures.shown(undone), undone);
}

TEST(InkGestures, strokesOfOnePointCanBeErased)
{
    // One point makes no segment, so the distance has to be taken to the point itself: 2, well
    // within 9.
    const QList<Stroke> strokes{Stroke{0x2E2050, {{30, 30}}, std::nullopt, std::nullopt}};
    InkGestures gestures;
    const InkGestures::Outcome outcome = dragThrough(gestures, {{32, 30}}, toolOf(InkTool::Mode::eraser), strokes);
    // An outcome that holds an empty list means that the last stroke went; an outcome without a
    // list means that nothing was touched.
    ASSERT_TRUE(outcome.replaced);
    EXPECT_TRUE(outcome.replaced->isEmpty());
}

} // namespace
