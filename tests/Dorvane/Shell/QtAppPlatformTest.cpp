#include "FakeColorScheme.h"
#include "FakeModelServices.h"
#include "WidgetTestApp.h"

#include "Shell/QtAppPlatform.h"
#include "Store/Prefs.h"
#include "UI/FloatingPanel.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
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

// Quitting quits even while a window refuses to close, as the notes window does when it keeps to
// the task bar; Qt's own quit would give up there and leave the app running.
TEST(QtAppPlatform, terminateLeavesTheLoopWhenAWindowRefusesToClose)
{
    class Refusing : public QWidget {
    protected:
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    };
    QtAppPlatform platform;
    Refusing window;
    window.show();
    bool ended = false;
    QObject scope; // ends the timers and the connection with the test
    QTimer::singleShot(0, &scope, [&] { platform.terminate(); });
    // Only a bound for a failing run, never reached by a passing one.
    QTimer::singleShot(30000, &scope, [] { QCoreApplication::exit(1); });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &scope, [&] { ended = true; });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ended);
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
