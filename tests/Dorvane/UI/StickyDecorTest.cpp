#include "UI/StickyDecor.h"
#include "UI/Theme.h"

#include "WidgetTestApp.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

constexpr QPoint offset(5, 7);
const QColor desk(0xC8, 0xCC, 0xD2);

// The edge of a paper of `size` at `ratio`, over the desk colour or over nothing (a translucent
// window). Source-atop draws the same over an opaque image, but never through the copied edge: it
// stands for stroking every time.
QImage edge(QSize size, qreal ratio, Theme::Appearance look, bool stroked, bool translucent = false,
    StickyDecor::EdgeCache& cache = StickyDecor::EdgeCache::shared(), const QRegion& clip = {})
{
    QImage image((size + QSize(12, 14)) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(translucent ? QColor(Qt::transparent) : desk);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offset);
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    if (stroked)
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    StickyDecor::paintEdge(painter, QRectF(QPointF(), QSizeF(size)), look, cache);
    return image;
}

// What a compositor shows of a translucent window over the desk.
QImage overDesk(const QImage& window)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(window.devicePixelRatio());
    image.fill(desk);
    QPainter painter(&image);
    painter.drawImage(QPoint(), window);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

// Papers of several sizes (a collapsed bar, a tall and a wide one), both appearances and scales 1, 1.5
// and 2, each coming back after another was drawn, on an opaque window and a translucent one: the
// edge drawn is always that paper's own, within rounding of stroking it afresh.
TEST(StickyDecorTest, theEdgeIsEachPapersOwn)
{
    struct Case {
        QSize size;
        Theme::Appearance look;
        qreal ratio = 1;
    };
    const Case cases[] = {
        {{236, 160}, Theme::Appearance::light},
        {{236, 160}, Theme::Appearance::dark},
        {{236, 26}, Theme::Appearance::light},
        {{420, 300}, Theme::Appearance::light},
        {{236, 160}, Theme::Appearance::light},
        {{236, 26}, Theme::Appearance::dark},
        {{236, 160}, Theme::Appearance::dark},
        {{236, 160}, Theme::Appearance::light, 2},
        {{236, 26}, Theme::Appearance::dark, 2},
        {{236, 38}, Theme::Appearance::light, 1.5},
        {{40, 300}, Theme::Appearance::light, 2},
        {{236, 2400}, Theme::Appearance::light},
        {{236, 2400}, Theme::Appearance::dark, 2},
        {{1100, 90}, Theme::Appearance::dark},
        {{236, 160}, Theme::Appearance::dark, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " " << int(c.look) << " at " << c.ratio);
        const QImage stroked = edge(c.size, c.ratio, c.look, true);
        const QImage drawn = edge(c.size, c.ratio, c.look, false);
        EXPECT_LE(largestDifference(drawn, stroked), 6);
        EXPECT_LE(largestDifference(overDesk(edge(c.size, c.ratio, c.look, false, true)), stroked), 6);
        // Nothing outside the paper.
        const QPointF beside = QPointF(offset) + QPointF(c.size.width() + 1, c.size.height() / 2.0);
        EXPECT_EQ(drawn.pixel((beside * c.ratio).toPoint()), desk.rgb());
    }
    // Drawn in a window's update region of several rectangles, the pieces repeated along the sides
    // are stretched as in one.
    const QRegion update = QRegion(0, 0, 236, 40) + QRegion(0, 1000, 100, 1400) + QRegion(200, 300, 36, 500);
    EXPECT_LE(largestDifference(edge({236, 2400}, 2, Theme::Appearance::light, false, false, StickyDecor::EdgeCache::shared(), update),
                  edge({236, 2400}, 2, Theme::Appearance::light, true, false, StickyDecor::EdgeCache::shared(), update)),
        6);
    const QImage light = edge({236, 160}, 2, Theme::Appearance::light, false, true);
    const QImage dark = edge({236, 160}, 2, Theme::Appearance::dark, false, true);
    saveGrab(QPixmap::fromImage(light), "sticky-edge-light-2x");
    saveGrab(QPixmap::fromImage(dark), "sticky-edge-dark-2x");
    EXPECT_GT(qAlpha(light.pixel(QPoint(5 + 118, 7 + 1) * 2)), qAlpha(dark.pixel(QPoint(5 + 118, 7 + 1) * 2)))
        << "the top highlight is stronger in the light appearance";
    EXPECT_EQ(qAlpha(light.pixel(QPoint(5 + 118, 7 + 80) * 2)), 0) << "the paper's middle is left alone";
}

// A paper resized through many sizes, as a frame animation or a sticky growing with its text does,
// to a tall one at scale 2: each size is stroked once, no image is larger than a band along one of
// the paper's sides (never the paper's whole area), and the cache keeps to its budget.
TEST(StickyDecorTest, aPaperResizedThroughManySizesStrokesOnlyItsRim)
{
    constexpr qsizetype budget = 256 * 1024;
    StickyDecor::EdgeCache cache(budget);
    constexpr qreal ratio = 2;
    constexpr int steps = 24;
    constexpr QSize from(236, 160);
    constexpr QSize to(480, 3000);
    QSize largest;
    for (int step = 0; step <= steps; ++step) {
        const QSize size = from + (to - from) * step / steps;
        largest = largest.expandedTo(size);
        // The window's buffer need not hold the whole paper for the edge to be made.
        QImage image(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(desk);
        QPainter painter(&image);
        StickyDecor::paintEdge(painter, QRectF(QPointF(), QSizeF(size)), Theme::Appearance::light, cache);
        painter.end();
        // The corners reach 19 points, the sides 3.
        const qsizetype rimBytes = 4 * qsizetype(ratio * ratio) * (4 * 19 * 19 + 2 * 3 * (size.width() + size.height()));
        EXPECT_LE(cache.bytes(), std::max(budget, rimBytes)) << size.width() << "x" << size.height();
    }
    EXPECT_EQ(cache.stroked(), steps + 1);
    // A band along the top or bottom as deep as a corner reaches, or a side's strip down to where
    // the highlight fades.
    const qsizetype bandBytes = 4 * qsizetype(ratio * ratio) * std::max(19 * largest.width(), 3 * largest.height() / 10);
    EXPECT_LE(cache.largestImage(), bandBytes);
}

// A desk of stickies of a dozen sizes in both appearances, drawn again and again (a repaint of every
// window): each paper is stroked once, not again on every round.
TEST(StickyDecorTest, aDeskOfManyPaperSizesIsStrokedOncePerSize)
{
    StickyDecor::EdgeCache cache;
    const QSize sizes[] = {{236, 150}, {296, 380}, {268, 236}, {248, 236}, {220, 190}, {220, 112}, {236, 226}, {236, 120},
        {236, 160}, {236, 140}, {236, 26}, {320, 240}};
    for (int round = 0; round < 3; ++round) {
        for (const Theme::Appearance look : {Theme::Appearance::light, Theme::Appearance::dark}) {
            for (const QSize size : sizes)
                edge(size, 1, look, false, true, cache);
        }
        EXPECT_EQ(cache.stroked(), 2 * int(std::size(sizes))) << "round " << round;
    }
}

