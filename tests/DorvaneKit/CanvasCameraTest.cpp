/*
 * Checks the mapping between canvas and screen, where a screen point is the canvas point times the
 * zoom plus the offset. Panning, zooming and fitting each give a new camera, and their zoom ends
 * up between 0.25 and 2.5. A zoom assigned directly or read from JSON is not brought into that
 * range, so code that takes a camera from there can meet other values. Hit testing and the stored
 * form are covered as well.
 */
#include "CanvasCamera.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Allows for rounding in the divisions by zoom; exact comparison is kept for cases whose numbers
// come out even.
void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(CanvasCamera, constructionClampsTheZoomButAssignmentDoesNot)
{
    EXPECT_EQ(CanvasCamera(5, {}).zoom, 2.5);
    EXPECT_EQ(CanvasCamera(0.1, {}).zoom, 0.25);
    EXPECT_EQ(CanvasCamera(1.7, {}).zoom, 1.7);
    // NaN compares false with both bounds, so an ordinary clamp would let it through; it becomes 1
    // instead.
    EXPECT_EQ(CanvasCamera(std::nan(""), {}).zoom, 1);

    CanvasCamera camera(1, QPointF(10, 20));
    camera.zoom = 3;
    EXPECT_EQ(camera.zoom, 3);
    const CanvasCamera moved = camera.panned(QSizeF(5, -7));
    // Panning builds its result through the constructor, so the assigned zoom of 3 drops to 2.5
    // while the offset moves to (10 + 5, 20 - 7).
    EXPECT_EQ(moved, CanvasCamera(2.5, QPointF(15, 13)));
}

TEST(CanvasCamera, convertsBetweenCanvasAndScreen)
{
    const CanvasCamera camera(2, QPointF(100, 50));
    // 10 * 2 + 100 = 120 and -5 * 2 + 50 = 40.
    EXPECT_EQ(camera.toScreen(QPointF(10, -5)), QPointF(120, 40));
    EXPECT_EQ(camera.toCanvas(QPointF(120, 40)), QPointF(10, -5));
    // A rectangle dragged up-left keeps its origin and gets a positive size.
    EXPECT_EQ(camera.toCanvas(QRectF(120, 40, -20, -10)), QRectF(10, -5, 10, 5));

    for (double zoom : {0.25, 0.3, 1.0, 1.37, 2.5}) {
        const CanvasCamera c(zoom, QPointF(-33.3, 71.9));
        for (QPointF p : {QPointF(0, 0), QPointF(123.4, -56.7), QPointF(-1e4, 3e3)})
            expectNear(c.toCanvas(c.toScreen(p)), p);
    }
}

TEST(CanvasCamera, zoomingKeepsTheCanvasPointUnderTheAnchor)
{
    const QPointF anchor(300, 200);
    // The first start would reach zoom 4 and is held at 2.5. The new offset must come from the
    // held zoom, or the point drifts: (300, 200) is canvas (130, 105), so the offset becomes 300 -
    // 130 * 2.5 = -25 and 200 - 105 * 2.5 = -62.5.
    for (const CanvasCamera& start : {CanvasCamera(2, QPointF(40, -10)), CanvasCamera(0.5, QPointF(0, 0))}) {
        const QPointF under = start.toCanvas(anchor);
        const CanvasCamera by = start.zoomedBy(2, anchor);
        EXPECT_EQ(by.zoom, std::min(2.5, start.zoom * 2));
        expectNear(by.toCanvas(anchor), under);
        // The requested 0.1 is raised to 0.25, and the anchor has to hold at this end of the range
        // too.
        const CanvasCamera to = start.zoomedTo(0.1, anchor);
        EXPECT_EQ(to.zoom, 0.25);
        expectNear(to.toCanvas(anchor), under);
    }
}

struct FitCase {
    // Also becomes the test's name suffix, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    QList<QRectF> rects;
    QSizeF size;
    double padding;
    double zoom;
    QPointF offset;
};

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, matchesTable)
{
    const FitCase& c = GetParam();
    // The zoom is the smaller ratio of free view length to the length of the rectangles' union,
    // with padding taken off both sides, held between 0.25 and 1. The offset then centres the
    // union. For oneSmallRect the ratios are 920 / 100 and 720 / 100, so the zoom stops at 1 and
    // the offset is 500 - 50 and 400 - 50.
    const CanvasCamera camera = CanvasCamera::fitting(c.rects, c.size, c.padding);
    EXPECT_DOUBLE_EQ(camera.zoom, c.zoom);
    expectNear(camera.offset, c.offset);
}

// In unionOfTwoCentred the union is 2000 by 1200 around (500, 600): 1000 / 2000 = 0.5 is the
// smaller ratio, and the offset is 500 - 250 and 400 - 300. The last three rows have nothing to
// fit or no view to fit it in, and give zoom 1 with no offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fitting,
    ::testing::Values(
        FitCase{"oneSmallRect", {QRectF(0, 0, 100, 100)}, QSizeF(1000, 800), 40, 1, QPointF(450, 350)},
        FitCase{"wideHitsLowerBound", {QRectF(0, 0, 8000, 100)}, QSizeF(1000, 800), 0, 0.25, QPointF(-500, 387.5)},
        FitCase{"wideHalf", {QRectF(0, 0, 2000, 100)}, QSizeF(1000, 800), 0, 0.5, QPointF(0, 375)},
        FitCase{"unionOfTwoCentred", {QRectF(-500, 0, 100, 100), QRectF(1400, 1100, 100, 100)}, QSizeF(1000, 800), 0,
                0.5, QPointF(250, 100)},
        // A zero-sized rectangle still widens the union.
        FitCase{"zeroSizedCounts", {QRectF(0, 0, 100, 100), QRectF(2000, 50, 0, 0)}, QSizeF(1000, 800), 0, 0.5,
                QPointF(0, 375)},
        // Padding larger than the view: both available lengths floor at 1.
        FitCase{"paddingEatsTheView", {QRectF(0, 0, 10, 10)}, QSizeF(100, 100), 80, 0.25, QPointF(48.75, 48.75)},
        FitCase{"emptyList", {}, QSizeF(1000, 800), 40, 1, QPointF(0, 0)},
        FitCase{"zeroWidthView", {QRectF(0, 0, 100, 100)}, QSizeF(0, 800), 40, 1, QPointF(0, 0)},
        FitCase{"negativeHeightView", {QRectF(0, 0, 100, 100)}, QSizeF(800, -1), 40, 1, QPointF(0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasCamera, hitsIgnoreTheDragDirection)
{
    const QList<std::pair<QString, QRectF>> cards = {
        {QStringLiteral("a"), QRectF(0, 0, 190, 90)},
        {QStringLiteral("b"), QRectF(300, 0, 190, 90)},
        {QStringLiteral("c"), QRectF(100, 200, 190, 90)},
        {QStringLiteral("d"), QRectF(190, 90, 50, 50)},
    };
    const QList<QString> expected = {QStringLiteral("a"), QStringLiteral("c")};
    // The box reaches x = 200 and y = 250, so it takes in a, c and d. The next one stops at x =
    // 180, short of d, which starts at 190.
    EXPECT_EQ(CanvasCamera::hits(cards, QRectF(50, 50, 150, 200)).size(), 3);
    EXPECT_EQ(CanvasCamera::hits(cards, QRectF(50, 50, 130, 170)), expected);
    // The same box as above drawn from its opposite corner: 180 - 130 = 50 and 220 - 170 = 50.
    EXPECT_EQ(CanvasCamera::hits(cards, QRectF(180, 220, -130, -170)), expected);
    // Sharing an edge is no hit, and neither is a zero-sized box.
    EXPECT_TRUE(CanvasCamera::hits(cards, QRectF(190, 0, 50, 50)).isEmpty());
    // The point (185, 45) lies inside a, so it is the missing size, not the position, that rules
    // out a hit.
    EXPECT_TRUE(CanvasCamera::hits(cards, QRectF(185, 45, 0, 0)).isEmpty());
    EXPECT_TRUE(CanvasCamera::hits(QList<std::pair<int, QRectF>>{}, QRectF(0, 0, 10, 10)).isEmpty());
}

TEST(CanvasCamera, jsonRoundTripsAndRefusesIncompleteForms)
{
    CanvasCamera camera(1.3, QPointF(-12.75, 0.1));
    const QByteArray text = QJsonDocument(camera.toJson()).toJson(QJsonDocument::Compact);
    // 1.3 and 0.1 have no exact binary form, so this also shows that the text keeps enough digits
    // to restore the same doubles.
    EXPECT_EQ(CanvasCamera::fromJson(QJsonDocument::fromJson(text).object()), camera);
    EXPECT_EQ(text, R"({"offset":[-12.75,0.1],"zoom":1.3})");

    // Reading keeps an out-of-range zoom as stored.
    EXPECT_EQ(CanvasCamera::fromJson(QJsonDocument::fromJson(R"({"zoom":4,"offset":[1,2]})").object())->zoom, 4);

    // Both keys are required, the offset must be an array of exactly two entries, and the zoom
    // must be a number above zero, because converting to canvas divides by it.
    for (const char* bad : {R"({"offset":[1,2]})", R"({"zoom":1})", R"({"zoom":"1","offset":[1,2]})",
                            R"({"zoom":1,"offset":[1]})", R"({"zoom":1,"offset":[1,2,3]})",
                            R"({"zoom":1,"offset":{"x":1,"y":2}})", R"({"zoom":0,"offset":[1,2]})",
                            R"({"zoom":-1,"offset":[1,2]})", R"([1,2])"}) {
        const QJsonDocument doc = QJsonDocument::fromJson(bad);
        // The last form is an array. Taking object() from it would give an empty object and test a
        // missing key instead, so the value is wrapped according to its kind.
        const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        EXPECT_FALSE(CanvasCamera::fromJson(value)) << bad;
    }
}

TEST(CanvasCamera, refusesCamerasThatWouldDivideByZeroOrSaveANaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto stored = [](double zoom, double x, double y) {
        // Built in memory because JSON text has no way to write NaN or infinity.
        return QJsonObject{{QStringLiteral("zoom"), zoom}, {QStringLiteral("offset"), QJsonArray{x, y}}};
    };
    for (const QJsonObject& bad : {stored(0, 1, 2), stored(-0.5, 1, 2), stored(nan, 1, 2), stored(inf, 1, 2),
                                   stored(1, nan, 2), stored(1, 2, -inf), stored(1, inf, nan)})
        EXPECT_FALSE(CanvasCamera::fromJson(bad)) << QJsonDocument(bad).toJson(QJsonDocument::Compact).constData();
    // A zoom far below 0.25 and huge offsets are still read: the values must be finite and the
    // zoom positive, but they need not lie in the usual range.
    EXPECT_TRUE(CanvasCamera::fromJson(stored(1e-9, -1e300, 1e300)));
}

} // namespace
