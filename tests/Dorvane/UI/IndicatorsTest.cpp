/*
 * Checks the small status widgets: a tick circle, a progress ring and a progress bar. Most tests
 * grab a widget into an image and compare chosen pixels with theme colours, and pair this with the
 * values the widget reports, such as the shown progress or the accessible name. Clicks and
 * animation need the event loop, so those tests send real events or wait. The last test saves a
 * picture of all three in light and dark for viewing by eye.
 */
#include "UI/AccessibilityOptions.h"
#include "UI/Indicators.h"
#include "UI/Theme.h"

#include "WidgetTestApp.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

namespace {

class IndicatorsTest : public ::testing::Test {
protected:
    // Reduce Motion sits in a shared object, so it is switched off again before another test
    // relies on animation.
    void TearDown() override { AccessibilityOptions::shared().setReduceMotion(false); }
};

// The light palette is set first because the tests compare with the light theme colours; the grab
// also includes the widget's background.
QImage image(QWidget& widget)
{
    widget.setPalette(Theme::palette(false));
    return widget.grab().toImage();
}

// The slack applies to each channel on its own and absorbs rounding and edge smoothing. Alpha is
// not compared.
bool isColor(const QColor& actual, const QColor& expected, int slack = 2)
{
    return std::abs(actual.red() - expected.red()) <= slack && std::abs(actual.green() - expected.green()) <= slack &&
           std::abs(actual.blue() - expected.blue()) <= slack;
}

} // namespace

TEST_F(IndicatorsTest, aTickedCircleIsFilledEdgeToEdgeWithoutItsRing)
{
    const QColor tint = Theme::green().light;
    CheckCircle ticked(true, 20, Theme::green(), inkColor(PaperColor::lemon));
    CheckCircle open(false, 20, Theme::green(), inkColor(PaperColor::lemon));
    EXPECT_EQ(ticked.size(), QSize(20, 20));
    EXPECT_EQ(ticked.symbolSize(), 11);

    const QImage on = image(ticked);
    // These two points lie one pixel in from the top and left edges, so a ring or gap around the
    // fill would show here.
    EXPECT_TRUE(isColor(on.pixelColor(10, 1), tint));
    EXPECT_TRUE(isColor(on.pixelColor(1, 10), tint));
    EXPECT_TRUE(isColor(on.pixelColor(0, 0), Theme::surface().light)); // square corners stay clear
    const QImage off = image(open);
    EXPECT_TRUE(isColor(off.pixelColor(10, 10), Theme::surface().light));
    EXPECT_FALSE(isColor(off.pixelColor(10, 0), Theme::surface().light)); // the ring

    EXPECT_EQ(QAccessible::queryAccessibleInterface(&ticked)->text(QAccessible::Name), "Done");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&open)->text(QAccessible::Name), "Not done");
    // The same accessible object must follow the change of state, not keep the name it had at the
    // start.
    open.setOn(true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&open)->text(QAccessible::Name), "Done");
}

TEST_F(IndicatorsTest, onlyTheCircleTakesClicks)
{
    int clicks = 0;
    QWidget stage;
    auto* circle = new CheckCircle(false, 20, Theme::green(), Theme::text(), &stage);
    QObject::connect(circle, &QAbstractButton::clicked, [&] { ++clicks; });
    stage.resize(40, 40);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
    // The point (1, 1) is inside the 20 by 20 widget but about 12.7 from its centre, so it falls
    // outside the circle of radius 10.
    QTest::mouseClick(circle, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(circle, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(circle->on()); // the caller toggles it
}

TEST_F(IndicatorsTest, theRingClampsProgressWhenDrawn)
{
    const QColor tint = Theme::accent().light;
    // The expected track is the tint at 20 % over the surface colour, mixed by hand for each
    // channel.
    const QColor track = QColor::fromRgbF(tint.redF() * 0.2f + Theme::surface().light.redF() * 0.8f,
                                          tint.greenF() * 0.2f + Theme::surface().light.greenF() * 0.8f,
                                          tint.blueF() * 0.2f + Theme::surface().light.blueF() * 0.8f);
    // Values above 1 count as full, and negative values and NaN as empty. At 0.5 the arc has
    // passed three o'clock (0.25) and reached six (0.5), but not nine (0.75), hence a bottom arc
    // and no left arc.
    const struct {
        double progress;
        double shown;
        bool bottomArc, leftArc;
    } cases[] = {
        {1.5, 1.0, true, true},
        {1.0, 1.0, true, true},
        {0.5, 0.5, true, false},
        {0.0, 0.0, false, false},
        {-0.2, 0.0, false, false},
        {std::nan(""), 0.0, false, false},
    };
    for (const auto& row : cases) {
        ProgressRing ring(row.progress, 6, Theme::accent());
        ring.resize(60, 60);
        EXPECT_EQ(ring.shownProgress(), row.shown) << row.progress;
        const QImage drawn = image(ring);
        // The arc runs clockwise from twelve o'clock: half way round reaches six, not nine.
        EXPECT_TRUE(isColor(drawn.pixelColor(30, 57), row.bottomArc ? tint : track, 3)) << row.progress;
        EXPECT_TRUE(isColor(drawn.pixelColor(3, 30), row.leftArc ? tint : track, 3)) << row.progress;
        // The right-hand point sits at a quarter of the way round, so it is tinted once the shown
        // progress is past 0.25.
        EXPECT_TRUE(isColor(drawn.pixelColor(57, 30), row.shown > 0.25 ? tint : track, 3)) << row.progress;
    }
    ProgressRing ring(0.3, 4, Theme::accent());
    // The ring is reported as invisible to assistive tools, unlike the circle and the bar, which
    // carry names.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&ring)->state().invisible);
}

TEST_F(IndicatorsTest, progressChangesEaseOutUnlessReduceMotionIsOn)
{
    ProgressRing ring(0.2, 4, Theme::accent());
    // Right after the call the shown value still lags behind the target, which proves that the
    // change is animated.
    ring.setProgress(0.8);
    EXPECT_TRUE(ring.isAnimating());
    EXPECT_LT(ring.shownProgress(), 0.8);
    // The 5000 ms are an upper limit; the wait ends as soon as the animation stops.
    QTRY_VERIFY_WITH_TIMEOUT(!ring.isAnimating(), 5000);
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 0.8);

    AccessibilityOptions::shared().setReduceMotion(true);
    // With Reduce Motion on, the new value must be in place when the call returns, with no event
    // loop in between.
    ring.setProgress(0.4);
    EXPECT_FALSE(ring.isAnimating());
    EXPECT_DOUBLE_EQ(ring.shownProgress(), 0.4);
}

// The fill is done / total of the width, held between nothing and the full width: 3 of 4 in 100
// gives 75, and 7 of 4 in 80 gives 80. A total of zero or less gives 0, so nothing is divided by
// it.
TEST_F(IndicatorsTest, theBarFillsItsShareOfTheTrack)
{
    const struct {
        int done, total;
        qreal width, fill;
    } cases[] = {
        {3, 4, 100, 75}, {4, 4, 80, 80}, {0, 4, 80, 0}, {5, 0, 80, 0}, {7, 4, 80, 80}, {-1, 4, 80, 0}, {1, -3, 80, 0},
    };
    for (const auto& row : cases)
        EXPECT_DOUBLE_EQ(ProgressBar::fillWidth(row.done, row.total, row.width), row.fill)
            << row.done << " of " << row.total;

    const QColor green = Theme::green().light;
    // Three done out of none is the awkward case: the bar must stay empty although the done count
    // is positive.
    ProgressBar empty(3, 0, 120);
    ProgressBar full(5, 5, 120);
    EXPECT_EQ(full.size(), QSize(120, 4));
    const QImage none = image(empty);
    const QImage all = image(full);
    // The samples run along the middle of the 4-pixel bar, near both ends and at the centre.
    for (int x : {3, 60, 116}) {
        EXPECT_FALSE(isColor(none.pixelColor(x, 2), green)) << x;
        EXPECT_TRUE(isColor(all.pixelColor(x, 2), green)) << x;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&full)->text(QAccessible::Name), "5 of 5 done");
}

TEST_F(IndicatorsTest, renderForALook)
{
    // A new stage is built for each palette; the widgets placed through its layouts become its
    // children and go with it. The ring at 1.5 shows how an overfull value looks.
    for (bool dark : {false, true}) {
        QWidget stage;
        stage.setPalette(Theme::palette(dark));
        stage.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&stage);
        auto* circles = new QHBoxLayout;
        circles->addWidget(new CheckCircle(true, 20, Theme::green(), Theme::text()));
        circles->addWidget(new CheckCircle(false, 20, Theme::green(), Theme::text()));
        circles->addWidget(new CheckCircle(true, 14, Theme::accent(), Theme::text()));
        circles->addWidget(new CheckCircle(false, 14, Theme::accent(), Theme::text()));
        for (double progress : {0.0, 0.35, 0.75, 1.5}) {
            auto* ring = new ProgressRing(progress, 5, Theme::green());
            ring->setFixedSize(40, 40);
            circles->addWidget(ring);
        }
        circles->addStretch();
        layout->addLayout(circles);
        layout->addWidget(new ProgressBar(0, 0, 200));
        layout->addWidget(new ProgressBar(2, 5, 200));
        layout->addWidget(new ProgressBar(5, 5, 200));
        stage.resize(420, 120);
        stage.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));
        saveGrab(stage.grab(), dark ? QStringLiteral("indicators-dark") : QStringLiteral("indicators-light"));
    }
}
