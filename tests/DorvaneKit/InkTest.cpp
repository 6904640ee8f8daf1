#include "Ink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Ink::Polyline;

struct DistanceCase {
    QPointF p, a, b;
    double expected;
};

class InkDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(InkDistance, matchesTable)
{
    const DistanceCase& c = GetParam();
    EXPECT_DOUBLE_EQ(Ink::distance(c.p, c.a, c.b), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InkDistance,
                         ::testing::Values(DistanceCase{{3, 4}, {0, 0}, {0, 0}, 5},     // degenerate segment
                                           DistanceCase{{5, 5}, {0, 0}, {10, 0}, 5},    // above the middle
                                           DistanceCase{{-3, 4}, {0, 0}, {10, 0}, 5},   // beyond a
                                           DistanceCase{{13, -4}, {0, 0}, {10, 0}, 5},  // beyond b
                                           DistanceCase{{5, 0}, {0, 0}, {10, 0}, 0},    // on it
                                           DistanceCase{{0, 0}, {-1, 1}, {1, -1}, 0})); // diagonal

struct HitCase {
    const char* name;
    Polyline points;
    QPointF p;
    double radius, width;
    bool hit;
};

class InkHits : public ::testing::TestWithParam<HitCase> {};

TEST_P(InkHits, matchesTable)
{
    const HitCase& c = GetParam();
    EXPECT_EQ(Ink::hits(c.points, c.p, c.radius, c.width), c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InkHits,
    ::testing::Values(HitCase{"reachIsRadiusPlusHalfWidth", {{0, 0}, {10, 0}}, {5, 4}, 2, 4, true},
                      HitCase{"justBeyondReach", {{0, 0}, {10, 0}}, {5, 4.01}, 2, 4, false},
                      HitCase{"laterSegment", {{0, 0}, {10, 0}, {10, 10}}, {13, 8}, 2, 2, true},
                      HitCase{"beyondTheEnd", {{0, 0}, {10, 0}}, {13.5, 0}, 2, 2, false},
                      HitCase{"dot", {{1, 1}}, {4, 5}, 4, 2, true},
                      HitCase{"dotMissed", {{1, 1}}, {4, 5}, 3, 2, false},
                      HitCase{"empty", {}, {0, 0}, 100, 100, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ink, densifiedCutsEachSegmentIntoEqualParts)
{
    const Polyline line{{0, 0}, {10, 0}};
    EXPECT_EQ(Ink::densified(line, 3), (Polyline{{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}));
    EXPECT_EQ(Ink::densified(line, 0), line);
    EXPECT_EQ(Ink::densified(line, -2), line);
    EXPECT_EQ(Ink::densified(line, std::nan("")), line);
    EXPECT_EQ(Ink::densified({{4, 4}}, 1), (Polyline{{4, 4}}));
    // Short segments add only their end; a repeated point stays repeated.
    EXPECT_EQ(Ink::densified({{0, 0}, {2, 0}, {2, 0}, {2, 5}}, 2.5),
              (Polyline{{0, 0}, {2, 0}, {2, 0}, {2, 2.5}, {2, 5}}));
    // A point at infinity cannot be subdivided (and must not loop forever).
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Ink::densified({{0, 0}, {inf, 0}}, 1).size(), 2);
}

TEST(Ink, lengthSumsTheSegments)
{
    EXPECT_DOUBLE_EQ(Ink::length({{0, 0}, {3, 4}, {3, 10}}), 11);
    EXPECT_EQ(Ink::length({{3, 4}}), 0);
    EXPECT_EQ(Ink::length({}), 0);
}

TEST(Ink, eraseOutOfReachReturnsTheStrokeUnchanged)
{
    const Polyline stroke{{0, 0}, {100, 0}, {100, 100}};
    EXPECT_EQ(Ink::erase(stroke, {50, 20}, 5, 2), QList<Polyline>{stroke});
    EXPECT_EQ(Ink::erase({}, {0, 0}, 5, 2), QList<Polyline>{Polyline{}});
    EXPECT_EQ(Ink::erase({{0, 0}}, {10, 0}, 5, 2), (QList<Polyline>{Polyline{{0, 0}}}));
}

TEST(Ink, eraseAcrossTheMiddleLeavesTwoPieces)
{
    const Polyline stroke{{0, 0}, {100, 0}};
    const QList<Polyline> pieces = Ink::erase(stroke, {50, 1}, 4, 2);
    ASSERT_EQ(pieces.size(), 2);
    // Left piece runs from the start to just short of the eraser; right piece on to the end.
    EXPECT_EQ(pieces[0].first(), QPointF(0, 0));
    EXPECT_EQ(pieces[1].last(), QPointF(100, 0));
    EXPECT_LT(pieces[0].last().x(), 50 - std::sqrt(15.0));
    EXPECT_GT(pieces[1].first().x(), 50 + std::sqrt(15.0));
    EXPECT_GT(pieces[0].last().x(), 50 - std::sqrt(15.0) - 2); // subdivided every 2 near the eraser
    for (const Polyline& piece : pieces) {
        for (QPointF point : piece)
            EXPECT_GT(std::hypot(point.x() - 50, point.y() - 1), 4);
    }
}

TEST(Ink, eraseSubdividesOnlyNearTheEraser)
{
    // Five long segments; only the one under the eraser gains points.
    const Polyline stroke{{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}};
    const QList<Polyline> pieces = Ink::erase(stroke, {250, 0}, 10, 1);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].mid(0, 3), (Polyline{{0, 0}, {100, 0}, {200, 0}}));
    EXPECT_EQ(pieces[1].mid(pieces[1].size() - 3), (Polyline{{300, 0}, {400, 0}, {500, 0}}));
    // 6 points, 19 inserted every 5 on the rubbed segment, 5 of them within the radius.
    EXPECT_EQ(pieces[0].size() + pieces[1].size(), 6 + 19 - 5);
}

TEST(Ink, eraseDropsShortPiecesAndDots)
{
    const Polyline stroke{{0, 0}, {100, 0}};
    // At one end: one shorter piece remains.
    const QList<Polyline> atEnd = Ink::erase(stroke, {0, 0}, 4, 2);
    ASSERT_EQ(atEnd.size(), 1);
    EXPECT_EQ(atEnd[0].last(), QPointF(100, 0));
    EXPECT_LT(Ink::length(atEnd[0]), 100 - 4);

    // Near the start, the piece before the eraser is shorter than minLength and goes.
    const QList<Polyline> nearStart = Ink::erase(stroke, {8, 0}, 4, 5);
    ASSERT_EQ(nearStart.size(), 1);
    EXPECT_GT(nearStart[0].first().x(), 12);
    // With a smaller minimum the short piece stays.
    EXPECT_EQ(Ink::erase(stroke, {8, 0}, 4, 1).size(), 2);

    EXPECT_TRUE(Ink::erase({{3, 3}}, {4, 4}, 2, 0).isEmpty());
    EXPECT_TRUE(Ink::erase(stroke, {50, 0}, 200, 0).isEmpty());
}

} // namespace
