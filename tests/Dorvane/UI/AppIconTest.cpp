#include "WidgetTestApp.h"

#include "UI/AppIcon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(AppIcon, isAScalableIconCompiledIntoTheProgram)
{
    const QByteArray svg = AppIcon::svg();
    ASSERT_TRUE(svg.startsWith("<svg")) << "the icon resource is missing";
    const QIcon icon = AppIcon::icon();
    ASSERT_FALSE(icon.isNull()) << "Qt reads no SVG: libqt6svg6 is missing (scripts/deps.sh installs it)";
    // Drawn at every size a desktop asks for, mostly opaque paper with the clock in its corner.
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.size(), QSize(side, side)) << side;
        int opaque = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                opaque += image.pixelColor(x, y).alpha() > 200 ? 1 : 0;
        }
        EXPECT_GT(opaque, side * side / 2) << side;
    }
    // Window managers are offered two small sizes only: every window carries them to the server.
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    saveGrab(icon.pixmap(256, 256), QStringLiteral("app-icon"));
}

} // namespace
