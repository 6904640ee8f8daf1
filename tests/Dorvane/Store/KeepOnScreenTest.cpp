/*
 * Runs keepOnScreen over a table of frames and screen layouts and compares the resulting
 * rectangle. Each case builds a fake set of screens, looks up the preferred display in it and
 * passes both on. Coordinates have y growing upwards, so a frame's top is y plus height.
 */
#include "Store/KeepOnScreen.h"

#include "FakeScreens.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// A laptop screen with a 25-point panel on top, and a larger screen to its right with a dock below.
const Screens::Screen laptop{QStringLiteral("LAPTOP"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)};
// The second rectangle is the visible part. The dock takes y 0 to 40 here, so placement starts
// from 40.
const Screens::Screen right{QStringLiteral("RIGHT"), QRectF(1440, 0, 1920, 1080), QRectF(1440, 40, 1920, 1040)};
const Screens::Screen narrow{QStringLiteral("NARROW"), QRectF(0, 0, 200, 900), QRectF(0, 0, 200, 875)};

// A mainIndex of -1 means there is no main screen.
struct KeepCase {
    const char* name;
    QList<Screens::Screen> screens;
    qsizetype mainIndex;
    std::optional<QString> preferredDisplay; // looked up among the current screens
    QRectF frame;
    QRectF expected;
};

// The visible area grows by 20 on each side for the test of the grab point, with left and bottom
// edges inside, right and top outside. For y 808 and height 100 the point is at 808 + 100 - 13 =
// 895, which is 875 + 20 and so outside. A frame that has to move ends up 8 inside: 875 - 8 - 100
// = 767, or 1440 - 8 - 200 = 1232 at the right. If it does not fit, the right and top edges win:
// 200 - 8 - 300 = -108.
const KeepCase kCases[] = {
    // The grab point is (midX, top - 13); the laptop's visible top is at 875.
    {"grab point 15 above the visible top stays", {laptop}, 0, std::nullopt, QRectF(100, 803, 200, 100),
     QRectF(100, 803, 200, 100)},
    {"grab point 25 above moves down to 8 below the top", {laptop}, 0, std::nullopt, QRectF(100, 813, 200, 100),
     QRectF(100, 767, 200, 100)},
    {"grab point on the grown top edge is outside", {laptop}, 0, std::nullopt, QRectF(100, 808, 200, 100),
     QRectF(100, 767, 200, 100)},
    {"grab point on the grown bottom edge is inside", {laptop}, 0, std::nullopt, QRectF(100, -107, 200, 100),
     QRectF(100, -107, 200, 100)},
    {"grab point on the grown left edge is inside", {laptop}, 0, std::nullopt, QRectF(-120, 400, 200, 100),
     QRectF(-120, 400, 200, 100)},
    {"grab point on the grown right edge is outside", {laptop}, 0, std::nullopt, QRectF(1360, 400, 200, 100),
     QRectF(1232, 400, 200, 100)},
    {"wider than the screen: right edge 8 inside, left edge out", {narrow}, 0, std::nullopt,
     QRectF(500, 400, 300, 100), QRectF(-108, 400, 300, 100)},
    {"larger both ways: right and top edges 8 inside", {laptop}, 0, std::nullopt, QRectF(-50, -50, 1600, 1000),
     QRectF(-168, -133, 1600, 1000)},
    {"on the second screen stays", {laptop, right}, 0, std::nullopt, QRectF(2000, 500, 200, 100),
     QRectF(2000, 500, 200, 100)},
    {"its screen is gone: onto the main screen", {laptop}, 0, QStringLiteral("RIGHT"), QRectF(2000, 500, 200, 100),
     QRectF(1232, 500, 200, 100)},
    {"the main screen, not the first", {right, laptop}, 1, std::nullopt, QRectF(100, -2000, 200, 100),
     QRectF(100, 8, 200, 100)},
    {"the preferred screen before the main one", {laptop, right}, 0, QStringLiteral("RIGHT"),
     QRectF(100, -2000, 200, 100), QRectF(1448, 48, 200, 100)},
    {"no main screen: the first", {right, laptop}, -1, std::nullopt, QRectF(100, -2000, 200, 100),
     QRectF(1448, 48, 200, 100)},
    {"no screen at all: unchanged", {}, -1, std::nullopt, QRectF(100, -2000, 200, 100),
     QRectF(100, -2000, 200, 100)},
};

// Lets GoogleTest show a case by its name instead of its raw bytes.
void PrintTo(const KeepCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeepOnScreen : public ::testing::TestWithParam<KeepCase> {};

} // namespace

TEST_P(KeepOnScreen, placesTheFrame)
{
    const KeepCase& c = GetParam();
    const FakeScreens screens(c.screens, c.mainIndex);
    // A display that is not among the current screens gives no preference, which leads to the main
    // screen.
    const std::optional<Screens::Screen> preferred =
        c.preferredDisplay ? screens.forDisplayUUID(c.preferredDisplay) : std::nullopt;
    EXPECT_EQ(keepOnScreen(c.frame, preferred, screens), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepOnScreen, ::testing::ValuesIn(kCases));
