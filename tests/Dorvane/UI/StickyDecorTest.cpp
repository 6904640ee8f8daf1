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

// The edge of a paper of `size` on an opaque desk-coloured image. Source-atop draws the same over
// an opaque image, but never through the copied edge: it stands for stroking every time.
QImage edge(QSize size, Theme::Appearance look, bool stroked)
{
    QImage image(size + QSize(12, 14), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xC8, 0xCC, 0xD2));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offset);
    if (stroked)
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    StickyDecor::paintEdge(painter, QRectF(QPointF(), QSizeF(size)), look);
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

// Papers of several sizes and both appearances, each coming back after another was drawn: the edge
// drawn is always that paper's own, within rounding of stroking it afresh.
TEST(StickyDecorTest, theEdgeIsEachPapersOwn)
{
    struct Case {
        QSize size;
        Theme::Appearance look;
    };
    const Case cases[] = {
        {{236, 160}, Theme::Appearance::light},
        {{236, 160}, Theme::Appearance::dark},
        {{236, 26}, Theme::Appearance::light},
        {{420, 300}, Theme::Appearance::light},
        {{236, 160}, Theme::Appearance::light},
        {{236, 26}, Theme::Appearance::dark},
        {{236, 160}, Theme::Appearance::dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " " << int(c.look));
        const QImage drawn = edge(c.size, c.look, false);
        EXPECT_LE(largestDifference(drawn, edge(c.size, c.look, true)), 6);
        // Nothing outside the paper.
        EXPECT_EQ(drawn.pixel(offset.x() + c.size.width() + 1, offset.y() + c.size.height() / 2), QColor(0xC8, 0xCC, 0xD2).rgb());
    }
}
