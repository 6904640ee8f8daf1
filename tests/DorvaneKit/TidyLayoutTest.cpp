/*
 * Checks the positions that arrange() gives units stacked in columns from the right edge, and the
 * offsets cascade() gives to successive windows.
 */
#include "TidyLayout.h"

#include <gtest/gtest.h>

// Stays in the global namespace beside QPointF, where GoogleTest's lookup by argument type finds
// it.
void PrintTo(const QPointF& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

using TidyUnit = TidyLayout::Unit;

TEST(TidyLayout, arrangeFillsColumnsFromTheRightTopmostFirst)
{
    const QList<TidyUnit> units = {{"c", 500, 300}, {"a", 100, 300}, {"b", 300, 300}};
    const QHash<QString, QPointF> positions = TidyLayout::arrange(units, QSizeF(1440, 900), 240, 40, 40);
    // x is 1440 - 240 - 10 = 1190. b starts at 40 + 300 + 12 = 352; c would end at 964, past 900 -
    // 40, so it moves one width left.
    const QHash<QString, QPointF> expected = {{"a", {1190, 40}}, {"b", {1190, 352}}, {"c", {950, 40}}};
    EXPECT_EQ(positions, expected);
}

TEST(TidyLayout, arrangeEdgeCases)
{
    EXPECT_TRUE(TidyLayout::arrange({}, QSizeF(1440, 900), 240, 40, 40).isEmpty());

    // Equal tops keep their order; an oversized unit still takes an empty column's top;
    // columns run on past the left edge.
    const QList<TidyUnit> units = {{"tall", 0, 1000}, {"x", 0, 10}, {"y", 0, 10}, {"z", 0, 10}};
    const QHash<QString, QPointF> positions = TidyLayout::arrange(units, QSizeF(300, 100), 200, 0, 60);
    const QHash<QString, QPointF> expected = {{"tall", {90, 0}}, {"x", {-110, 0}}, {"y", {-110, 22}},
                                              {"z", {-310, 0}}};
    EXPECT_EQ(positions, expected);

    // A later unit with the same id wins.
    const QHash<QString, QPointF> repeated = TidyLayout::arrange({{"s", 0, 50}, {"s", 1, 50}}, QSizeF(500, 900), 100, 10, 0);
    EXPECT_EQ(repeated, (QHash<QString, QPointF>{{"s", {390, 72}}}));
}

TEST(TidyLayout, cascadeRepeatsEveryFiveWindows)
{
    // Each step adds (34, 30) times n % 5. The remainder keeps its sign: -9 gives -4, hence 380 -
    // 136 = 244.
    const std::pair<int, QPointF> cases[] = {
        {0, {380, 90}}, {1, {414, 120}}, {4, {516, 210}}, {5, {380, 90}}, {12, {448, 150}}, {-1, {346, 60}}, {-9, {244, -30}},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(TidyLayout::cascade(n), expected) << n;
}

} // namespace
