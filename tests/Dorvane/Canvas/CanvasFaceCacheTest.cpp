#include "Identifier.h"
#include "WidgetTestApp.h"

#include "Canvas/CanvasCardFace.h"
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

void paintWhole(QPainter& painter, const CanvasCard& card, const QRectF& frame, const CardMarks& marks, Theme::Appearance look)
{
    CanvasCardFace::paint(painter, card.face(), marks, frame.topLeft(), 1, look);
}

void paintOver(QPainter& painter, const CanvasCard& card, const QRectF& frame, const CardMarks& marks, Theme::Appearance look)
{
    CanvasCardFace::paintOverBackdrop(painter, card.face(), marks, frame.topLeft(), 1, look);
}

void paintBackdrop(QPainter& painter, const CardBackdrop& backdrop, QPointF topLeft, Theme::Appearance look)
{
    CanvasCardFace::paintBackdrop(painter, backdrop, topLeft, 1, look);
}

// Faces drawn over a shared backdrop are the very pictures of faces drawn whole, whatever the
// backdrops before them were: a backdrop is shared only by faces of one kind, paper and height.
TEST(CanvasFaceCache, facesOverSharedBackdropsAreTheFacesDrawnWhole)
{
    const auto card = [](bool isNote, const QString& title, const QString& snippet, std::optional<PaperColor> color) {
        return CanvasCard{newIdentifier(), QPointF(0, 0), isNote, title, snippet, color};
    };
    const QString longer = QStringLiteral("Call the venue about the seats and the late check-in, then the bus");
    struct Case {
        CanvasCard card;
        CardMarks marks;
    };
    const QList<Case> cases = {
        {card(true, QStringLiteral("Trip"), QStringLiteral("Pack"), std::nullopt), {}},
        {card(true, QStringLiteral("Trip to Lisbon"), longer, std::nullopt), {}},
        {card(true, QStringLiteral("Plan"), QStringLiteral("Book"), std::nullopt), {true, false, true}},
        {card(false, QStringLiteral("Milk"), QStringLiteral("Eggs"), PaperColor::lilac), {}},
        {card(false, QStringLiteral("Bread"), QStringLiteral("Jam"), PaperColor::sky), {}},
        {card(false, QStringLiteral("Trip"), QStringLiteral("Pack"), PaperColor::sky), {}},
        {card(true, QString(), QString(), std::nullopt), {}},
    };
    CanvasFaceCache whole(&paintWhole);
    CanvasFaceCache shared(&paintOver, &paintBackdrop);
    for (const Theme::Appearance look : {Theme::Appearance::light, Theme::Appearance::dark}) {
        for (const double zoom : {1.0, 0.37, 2.5}) {
            for (const Case& c : cases) {
                const QRectF frame(0, 0, CanvasCardFace::width, CanvasCardFace::height(c.card.face()));
                const auto drawn = [&](CanvasFaceCache& faces) {
                    QImage target(QSize(600, 420), QImage::Format_ARGB32_Premultiplied);
                    target.fill(Qt::white);
                    QPainter painter(&target);
                    faces.beginFrame();
                    faces.draw(painter, c.card, frame, c.marks, look, zoom, QPointF(20, 20));
                    return target;
                };
                EXPECT_EQ(drawn(shared), drawn(whole)) << c.card.title.toStdString() << " at " << zoom;
            }
        }
    }
}

} // namespace
