/*
 * Checks how screens are identified, looked up and placed. The identifier and coordinate tests
 * call pure functions with fixed values, and the lookup test feeds a hand-made screen list to
 * FakeScreens. The last test starts a real QGuiApplication and compares QtScreens with what Qt
 * itself reports, so it needs a platform with at least one screen.
 */
#include "FakeScreens.h"
#include "QtScreens.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

TEST(Screens, displayIdentifierIsStableUpperCaseAndKeyedOnTheRightParts)
{
    const auto id = Screens::displayIdentifier("DEL", "U2720Q", "ABC123", "DP-1");
    ASSERT_TRUE(id);
    // The pattern accepts only upper-case hex in the layout of a version 5 (name-based) UUID: the
    // third group starts with 5 and the fourth with 8, 9, A or B.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(*id)
                    .hasMatch())
        << id->toStdString();
    EXPECT_EQ(id, Screens::displayIdentifier("DEL", "U2720Q", "ABC123", "DP-1"));

    // With a serial number the connector does not matter; without one it tells the screens apart.
    EXPECT_EQ(id, Screens::displayIdentifier("DEL", "U2720Q", "ABC123", "HDMI-2"));
    EXPECT_NE(id, Screens::displayIdentifier("DEL", "U2720Q", "ABC124", "DP-1"));
    EXPECT_NE(Screens::displayIdentifier("DEL", "U2720Q", "", "DP-1"),
              Screens::displayIdentifier("DEL", "U2720Q", "", "DP-2"));
    // Parts are kept apart, not run together.
    EXPECT_NE(Screens::displayIdentifier("AB", "C", "1", ""), Screens::displayIdentifier("A", "BC", "1", ""));
    EXPECT_EQ(Screens::displayIdentifier("", "", "", ""), std::nullopt);
    // A connector name alone is enough for an identifier; only four empty parts give none.
    EXPECT_TRUE(Screens::displayIdentifier("", "", "", "VGA-1"));
}

TEST(Screens, forDisplayUUIDComparesOptionalIdentifiersInOrder)
{
    const Screens::Screen anonymous{std::nullopt, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 90)};
    const Screens::Screen first{QStringLiteral("A"), QRectF(100, 0, 100, 100), QRectF(100, 0, 100, 90)};
    // Shares its identifier with `first` and differs only in position, so the lookup has to settle
    // a duplicate: the earlier entry in the list wins.
    const Screens::Screen twin{QStringLiteral("A"), QRectF(200, 0, 100, 100), QRectF(200, 0, 100, 90)};

    FakeScreens screens({first, twin});
    EXPECT_EQ(screens.forDisplayUUID(QStringLiteral("A")), first);
    EXPECT_EQ(screens.forDisplayUUID(QStringLiteral("B")), std::nullopt);
    // No identifier is not a wildcard: it matches only a screen that has none itself, and both
    // screens here have one.
    EXPECT_EQ(screens.forDisplayUUID(std::nullopt), std::nullopt);

    screens.set({first, anonymous});
    EXPECT_EQ(screens.forDisplayUUID(std::nullopt), anonymous);
}

struct ConversionCase {
    const char* name;
    QRectF qt;
    QRectF primary;
    // Stored y is the primary's bottom edge minus the rectangle's bottom edge, while x and size
    // stay the same. In the first case that is 1080 - (50 + 200) = 830; in the third, (100 + 1024)
    // - (300 + 100) = 724.
    QRectF stored;
};

TEST(Screens, coordinatesFlipAroundThePrimaryScreensBottomEdge)
{
    const ConversionCase cases[] = {
        {"on the primary", QRectF(100, 50, 300, 200), QRectF(0, 0, 1920, 1080), QRectF(100, 830, 300, 200)},
        {"screen above the primary", QRectF(0, -1080, 1920, 1080), QRectF(0, 0, 1920, 1080),
         QRectF(0, 1080, 1920, 1080)},
        {"primary away from the origin", QRectF(2000, 300, 400, 100), QRectF(1920, 100, 1280, 1024),
         QRectF(2000, 724, 400, 100)},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toStoredCoordinates(c.qt, c.primary), c.stored);
        // The flip is its own inverse, so the same row also checks the way back.
        EXPECT_EQ(toQtCoordinates(c.stored, c.primary), c.qt);
    }
}

TEST(QtScreens, primaryScreenStartsAtTheStoredOrigin)
{
    // QGuiApplication keeps references to argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "ScreensTest";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);

    QtScreens screens;
    const auto main = screens.mainScreen();
    ASSERT_TRUE(main);
    const QRect geometry = QGuiApplication::primaryScreen()->geometry();
    // The primary's own bottom edge is the zero line, so its stored y is 0 wherever Qt places it,
    // while x is carried over.
    EXPECT_EQ(main->frame, QRectF(geometry.x(), 0, geometry.width(), geometry.height()));
    EXPECT_EQ(main->displayUUID, QtScreens::displayUUID(QGuiApplication::primaryScreen()));
    EXPECT_EQ(screens.screens().size(), QGuiApplication::screens().size());
}
