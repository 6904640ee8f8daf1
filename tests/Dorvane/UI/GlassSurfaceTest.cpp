/*
 * Checks how a glass surface picks its look from two accessibility options and what it then
 * paints. Most tests paint straight into a transparent image and read single pixels back, so
 * colour, translucency, border and corners are tested without a window. The options live in one
 * shared object, which the fixture resets after each test. The last test puts real widgets over a
 * colourful backdrop and saves a sheet of every look in light and dark.
 */
#include "UI/AccessibilityOptions.h"
#include "UI/GlassSurface.h"
#include "UI/Theme.h"

#include "WidgetTestApp.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

using Look = GlassSurface::Look;
using Theme::Appearance;

namespace {

class GlassSurfaceTest : public ::testing::Test {
protected:
    // The options outlive a test, so without this reset a later test could start with an opaque
    // look.
    void TearDown() override
    {
        AccessibilityOptions::shared().setIncreaseContrast(false);
        AccessibilityOptions::shared().setReduceTransparency(false);
    }
};

// The image starts fully transparent, so the alpha read back is that of the surface alone. The
// tests sample (60, 30), the centre, which is clear of border and corners.
QImage surface(Look look, qreal scrim, qreal radius = 12, Appearance appearance = Appearance::light)
{
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    GlassSurface::paint(painter, QRectF(0, 0, 120, 60), radius, scrim, appearance, look);
    return image;
}

// A colourful desk to see translucency against.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0xFF, 0x9F, 0x0A));
        gradient.setColorAt(0.5, QColor(0x5E, 0x5C, 0xE6));
        gradient.setColorAt(1, QColor(0x30, 0xB0, 0xC7));
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

// Each row is checked twice: through the static functions with the flags passed in, and through a
// new widget that takes them from the shared options. With both flags on, the high-contrast look
// with its border of 1.0 must win.
TEST_F(GlassSurfaceTest, increasedContrastWinsOverReducedTransparency)
{
    const struct {
        bool contrast, transparency;
        Look look;
        qreal border;
    } cases[] = {
        {false, false, Look::glass, 0},
        {false, true, Look::opaque, 0.5},
        {true, false, Look::opaqueHighContrast, 1.0},
        {true, true, Look::opaqueHighContrast, 1.0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(GlassSurface::look(row.contrast, row.transparency), row.look);
        EXPECT_EQ(GlassSurface::borderWidth(row.look), row.border);
        AccessibilityOptions::shared().setIncreaseContrast(row.contrast);
        AccessibilityOptions::shared().setReduceTransparency(row.transparency);
        EXPECT_EQ(GlassSurface(12, 0.5).currentLook(), row.look);
    }
}

TEST_F(GlassSurfaceTest, opaqueLooksIgnoreTheScrimAndFillWithTheSurfaceColour)
{
    for (Look look : {Look::opaque, Look::opaqueHighContrast}) {
        // Scrim 0 and scrim 1 are the two extremes; equal images show that the value has no effect
        // on an opaque look.
        const QImage clear = surface(look, 0);
        EXPECT_EQ(clear, surface(look, 1));
        EXPECT_EQ(clear.pixelColor(60, 30), Theme::surface().light);
        EXPECT_EQ(surface(look, 0, 12, Appearance::dark).pixelColor(60, 30), Theme::surface().dark);
    }
    // Glass lets the scrim through: fully opaque tint at 1, none at 0.
    EXPECT_EQ(surface(Look::glass, 1).pixelColor(60, 30), Theme::surface().light);
    EXPECT_NE(surface(Look::glass, 0).pixelColor(60, 30), Theme::surface().light);
    EXPECT_LT(surface(Look::glass, 0).pixelColor(60, 30).alpha(), 255);
}

// The blur flag is static and TearDown does not touch it, so the test first asserts that it is off
// and clears it at the end. The checks in between are EXPECTs, which let the run reach that last
// line even when one fails.
TEST_F(GlassSurfaceTest, glassIsNearlyOpaqueUnlessTheCompositorBlursBehindIt)
{
    ASSERT_FALSE(GlassSurface::blurredBehind());
    for (Appearance appearance : {Appearance::light, Appearance::dark})
        EXPECT_GE(surface(Look::glass, 0, 12, appearance).pixelColor(60, 30).alphaF(), 0.9);
    GlassSurface::setBlurredBehind(true);
    for (Appearance appearance : {Appearance::light, Appearance::dark})
        EXPECT_LT(surface(Look::glass, 0, 12, appearance).pixelColor(60, 30).alphaF(), 0.7);
    GlassSurface::setBlurredBehind(false);
}

TEST_F(GlassSurfaceTest, theBorderLiesInsideAndIsHeavierWithIncreasedContrast)
{
    // The edge rows carry the border; nothing is drawn outside the rectangle either way.
    const QImage plain = surface(Look::glass, 1);
    const QImage thin = surface(Look::opaque, 1);
    const QImage thick = surface(Look::opaqueHighContrast, 1);
    const auto darkness = [](const QImage& image, int x, int y) { return 255 - qGray(image.pixel(x, y)); };
    // Glass has a border width of 0, so its edge must look just like its centre.
    EXPECT_EQ(darkness(plain, 60, 0), darkness(plain, 60, 30));
    EXPECT_GT(darkness(thin, 60, 0), darkness(thin, 60, 30));
    EXPECT_GT(darkness(thick, 60, 0), darkness(thin, 60, 0));
    EXPECT_GT(darkness(thick, 0, 30), darkness(thin, 0, 30));
}

// With radius 12 the centre of pixel (0, 0) lies about 16 from the corner's arc centre at (12,
// 12), so it must stay empty. With radius 0 the same pixel is filled.
TEST_F(GlassSurfaceTest, cornersFollowTheRadius)
{
    for (Look look : {Look::glass, Look::opaque, Look::opaqueHighContrast}) {
        EXPECT_EQ(qAlpha(surface(look, 1, 12).pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(surface(look, 1, 0).pixel(0, 0)), 200);
    }
}

TEST_F(GlassSurfaceTest, rendersEachLookInLightAndDark)
{
    Backdrop desk;
    // Each cell is 190 by 90 and holds a surface of 180 by 80, which leaves gaps of 10 between
    // neighbours.
    desk.resize(3 * 190 + 20, 2 * 90 + 20);
    const Look looks[] = {Look::glass, Look::opaque, Look::opaqueHighContrast};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* label = new QLabel(QStringLiteral("Glass"));
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignCenter);
            label->setFont(Theme::bodyFont());
            auto* surface = glass(label, 16, 0.45);
            // The desk becomes the parent, so the surfaces are deleted with it when the test ends.
            surface->setParent(&desk);
            surface->setPalette(Theme::palette(row == 1));
            label->setPalette(Theme::palette(row == 1));
            surface->setGeometry(10 + column * 190, 10 + row * 90, 180, 80);
            AccessibilityOptions::shared().setIncreaseContrast(looks[column] == Look::opaqueHighContrast);
            AccessibilityOptions::shared().setReduceTransparency(looks[column] == Look::opaque);
            // Each surface reads the options when it paints; grab them one by one.
            EXPECT_EQ(surface->size(), QSize(180, 80));
        }
    }
    QPixmap sheet(desk.size());
    QPainter painter(&sheet);
    // The options apply to all surfaces at once, so one grab could show only one look. Each column
    // is therefore grabbed as its own strip with its options set. The strips meet halfway between
    // surfaces: the first ends at 195, between 190 and 200, and the next starts there.
    for (int column = 0; column < 3; ++column) {
        AccessibilityOptions::shared().setIncreaseContrast(looks[column] == Look::opaqueHighContrast);
        AccessibilityOptions::shared().setReduceTransparency(looks[column] == Look::opaque);
        const int left = column == 0 ? 0 : 5 + column * 190;
        const int right = column == 2 ? desk.width() : 5 + (column + 1) * 190;
        const QRect strip(left, 0, right - left, desk.height());
        painter.drawPixmap(strip.topLeft(), desk.grab(strip));
    }
    // Painting has to end before the pixmap is handed on for saving.
    painter.end();
    saveGrab(sheet, QStringLiteral("glass-surface-looks-light-dark"));
}
