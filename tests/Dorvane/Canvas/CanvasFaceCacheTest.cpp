#include "Identifier.h"
#include "WidgetTestApp.h"

#include "Canvas/CanvasFaceCache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

int facesPainted = 0;

void countFace(QPainter&, const CanvasCard&, const QRectF&, const CardMarks&, Theme::Appearance)
{
    ++facesPainted;
}

// A face is drawn again for a new zoom, but not for a return to the zoom before, unless what it
// shows changed meanwhile.
TEST(CanvasFaceCache, theZoomBeforeKeepsItsPictureUntilTheFaceChanges)
{
    CanvasFaceCache faces(&countFace);
    CanvasCard card{newIdentifier(), QPointF(0, 0), true, QStringLiteral("Trip"), QStringLiteral("Pack"), std::nullopt};
    const QRectF frame(0, 0, 190, 90);
    QImage target(400, 300, QImage::Format_ARGB32_Premultiplied);
    const auto drawAt = [&](double zoom, const CardMarks& marks = {}) {
        QPainter painter(&target);
        faces.beginFrame();
        faces.draw(painter, card, frame, marks, Theme::Appearance::light, zoom, QPointF(0, 0));
        EXPECT_FALSE(faces.sharpening()) << zoom;
    };
    facesPainted = 0;
    drawAt(1);
    drawAt(2);
    EXPECT_EQ(facesPainted, 2);
    drawAt(1);
    drawAt(2);
    drawAt(2);
    EXPECT_EQ(facesPainted, 2);
    drawAt(1.5);
    drawAt(1);
    EXPECT_EQ(facesPainted, 4) << "only the last zoom before is kept";

    drawAt(1, CardMarks{true, false, false});
    drawAt(2, CardMarks{true, false, false});
    EXPECT_EQ(facesPainted, 6) << "a selected face is drawn afresh at either zoom";
    card.title = QStringLiteral("Trip to Lisbon");
    drawAt(1, CardMarks{true, false, false});
    EXPECT_EQ(facesPainted, 7) << "a new title is drawn afresh at the zoom before too";
}

} // namespace
