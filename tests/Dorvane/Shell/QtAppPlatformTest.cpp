#include "FakeColorScheme.h"
#include "FakeModelServices.h"
#include "WidgetTestApp.h"

#include "Shell/QtAppPlatform.h"
#include "Store/Prefs.h"
#include "UI/FloatingPanel.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QtAppPlatform, hidingTheAppLeavesTheDeskWindowsOnTheDesktop)
{
    QtAppPlatform platform;
    QWidget ordinary;
    ordinary.show();
    FloatingPanel sticky(QRect(100, 100, 236, 160));
    sticky.orderFrontRegardless();
    ASSERT_TRUE(ordinary.isVisible());
    ASSERT_TRUE(sticky.isVisible());

    platform.hide();
    EXPECT_FALSE(ordinary.isVisible());
    EXPECT_TRUE(sticky.isVisible());

    platform.activate();
    EXPECT_TRUE(ordinary.isVisible());
    EXPECT_TRUE(sticky.isVisible());
}

// "System" follows the desktop's light or dark setting while the app runs, from the first time
// launch applies the appearance.
TEST(QtAppPlatform, systemAppearanceFollowsTheDesktopsPreferenceWhileRunning)
{
    QTemporaryDir folder;
    ModelHarness harness(folder.path());
    FakeColorScheme desktop;
    QtAppPlatform platform(&desktop);
    const QPalette light = QApplication::palette();
    ASSERT_FALSE(Theme::isDarkPalette(light));
    desktop.set(ColorScheme::Preference::dark);
    EXPECT_FALSE(Theme::isDarkPalette(QApplication::palette())) << "not applied before launch does";

    platform.applyAppearance();
    EXPECT_TRUE(Theme::isDarkPalette(QApplication::palette()));
    desktop.set(ColorScheme::Preference::none);
    EXPECT_EQ(QApplication::palette(), light);
    desktop.set(ColorScheme::Preference::dark);
    EXPECT_TRUE(Theme::isDarkPalette(QApplication::palette()));

    // A chosen appearance is kept whatever the desktop does.
    harness.model.prefs().setValue(QStringLiteral("appearance"), QStringLiteral("light"));
    platform.applyAppearance();
    desktop.set(ColorScheme::Preference::dark);
    EXPECT_FALSE(Theme::isDarkPalette(QApplication::palette()));
    Theme::applyAppearance(Prefs::Appearance::system);
}

} // namespace
