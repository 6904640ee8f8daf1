#include "WidgetTestApp.h"

#include "UI/FloatingPanel.h"
#include "Shell/QtAppPlatform.h"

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

} // namespace
