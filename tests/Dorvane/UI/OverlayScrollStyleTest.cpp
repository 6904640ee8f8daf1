// The thin overlay scroller: over the content, no arrows, shown while scrolling and then faded.

#include "UI/OverlayScrollStyle.h"
#include "WidgetTestApp.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The darkest pixel of the bar's strip at the view's right edge (white content below it).
int darkest(QScrollArea& area)
{
    const QImage image = area.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = image.width() - OverlayScrollStyle::thickness; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

TEST(OverlayScrollStyle, aThinScrollerLiesOverTheContentWhileItScrollsAndThenFades)
{
    OverlayScrollStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QScrollArea area;
    area.setStyle(&style);
    area.verticalScrollBar()->setStyle(&style);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    content->setAutoFillBackground(true);
    content->setMinimumSize(200, 600);
    area.setWidgetResizable(true);
    area.setWidget(content);
    area.resize(200, 150);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    QScrollBar* bar = area.verticalScrollBar();
    EXPECT_EQ(area.viewport()->width(), area.width()) << "the scroller takes no room from the content";
    EXPECT_EQ(bar->width(), OverlayScrollStyle::thickness);
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.rect = bar->rect();
    for (QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarFirst})
        EXPECT_TRUE(style.subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
    EXPECT_GT(darkest(area), 240) << "hidden until the view scrolls";

    bar->setValue(100);
    EXPECT_LT(darkest(area), 200) << "shown while it scrolls";
    saveGrab(area.grab(), QStringLiteral("overlay-scroller"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OverlayScrollStyle::knobOpacity(bar) == 0; }, 10000));
    EXPECT_GT(darkest(area), 240) << "faded a moment later";
}

} // namespace
