/*
 * Checks how a card face is measured, painted and named, and how the dot grid behind the cards is
 * laid out. Rules about size and place are tested on plain heights, rectangles and points. Rules
 * about looks go through paintedCard, which draws one card on a plain backdrop so that a test can
 * compare whole pictures or single pixels. The last test instead saves pictures of a full scene,
 * at two zooms and in both looks, for a person to judge. The tests share just one constant face
 * and keep no state between them.
 */
#include "Identifier.h"
#include "UuidKey.h"
#include "WidgetTestApp.h"

#include "Canvas/CanvasCardFace.h"
#include "Canvas/CanvasLinks.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A note carries no paper colour, hence the empty last field. Tests that need a sticky copy this
// face and then change isNote and color. The accessible names are checked against this title.
const CardFace shortNoteFace{true, QStringLiteral("Trip plan"), QStringLiteral("Flights · Hotel"), std::nullopt};

// Two backdrops of the same size and look are equal, so a difference found after painting comes
// from what was painted on top.
QImage faceBackdrop(QSize size, Theme::Appearance look)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Theme::surface().resolve(look));
    return image;
}

// Puts the card's top left corner on pixel (30, 30) at zoom 1, which leaves room for marks drawn
// outside the card. The pixel checks add this 30 to their card coordinates, so a change of place
// or zoom here has to be carried into them.
QImage paintedCard(const CardFace& face, const CardMarks& marks, Theme::Appearance look)
{
    QImage image = faceBackdrop(QSize(260, 200), look);
    QPainter painter(&image);
    CanvasCardFace::paint(painter, face, marks, QPointF(30, 30), 1, look);
    return image;
}

// Line limits are read from the height: more text makes a card taller until the limit is reached,
// and after that the height must stand still.
TEST(CanvasCardFaceTest, titlesWrapToTwoLinesAndSnippetsToThree)
{
    const QString words = QStringLiteral("a rather long title that keeps going well past the width of one card ");
    const CardFace twoLines{true, words, QString(), std::nullopt};
    const CardFace tenLines{true, words.repeated(5), QString(), std::nullopt};
    EXPECT_GT(CanvasCardFace::height(twoLines), CanvasCardFace::height({true, QStringLiteral("Short"), {}, {}}));
    // Five times the words are no taller than the words once, so a single run already fills the
    // title's two lines.
    EXPECT_EQ(CanvasCardFace::height(tenLines), CanvasCardFace::height(twoLines));

    // The one-letter title keeps the title's share of the height fixed, so a difference could come
    // just from the snippet. Two runs of the words reach the limit and nine must add nothing.
    const CardFace threeLines{true, QStringLiteral("T"), words.repeated(2), std::nullopt};
    const CardFace manyLines{true, QStringLiteral("T"), words.repeated(9), std::nullopt};
    EXPECT_EQ(CanvasCardFace::height(manyLines), CanvasCardFace::height(threeLines));

    // A sticky has no caption line.
    CardFace sticky = shortNoteFace;
    // Title and snippet stay as they are, so the lower height comes from the change of kind.
    sticky.isNote = false;
    sticky.color = PaperColor::lemon;
    EXPECT_LT(CanvasCardFace::height(sticky), CanvasCardFace::height(shortNoteFace));
    EXPECT_EQ(CanvasCardFace::accessibleName(sticky), "Sticky: Trip plan");
    EXPECT_EQ(CanvasCardFace::accessibleName(shortNoteFace), "Note: Trip plan");
}

TEST(CanvasCardFaceTest, aSelectedLinkTargetShowsOneRing)
{
    const auto look = Theme::Appearance::light;
    const QImage plain = paintedCard(shortNoteFace, {}, look);
    const QImage selected = paintedCard(shortNoteFace, {true, false, false}, look);
    EXPECT_NE(plain, selected);
    // The marks are selected, link target and handle, in that order. Both of the first two
    // together, or the second alone, must give the same picture as selection alone, pixel for
    // pixel; a second ring painted over the first could change the blended edge pixels.
    EXPECT_EQ(paintedCard(shortNoteFace, {true, true, false}, look), selected);
    EXPECT_EQ(paintedCard(shortNoteFace, {false, true, false}, look), selected);
    // The ring lies 3 points outside the card's left edge, halfway down.
    const int y = 30 + int(CanvasCardFace::height(shortNoteFace) / 2);
    const QColor ring = selected.pixelColor(28, y);
    // Asks for a clear blue tint, not an exact colour. The same pixel without marks must be nearly
    // neutral, which shows that the tint belongs to the ring and not to the backdrop.
    EXPECT_GT(ring.blue(), ring.red() + 60);
    EXPECT_LT(plain.pixelColor(28, y).blue(), plain.pixelColor(28, y).red() + 10);
}

TEST(CanvasCardFaceTest, stickyPaperKeepsItsLightToneInTheDark)
{
    CardFace sticky{false, QStringLiteral("Call"), QString(), PaperColor::sky};
    const int height = int(CanvasCardFace::height(sticky));
    // A point inside the card, below the text and clear of the rounded corners.
    const QPoint inside(30 + 150, 30 + height - 6);
    // The same swatch is expected in both looks, so the paper must not pass through the theme's
    // dark colours.
    for (const Theme::Appearance look : {Theme::Appearance::light, Theme::Appearance::dark})
        EXPECT_EQ(paintedCard(sticky, {}, look).pixelColor(inside), swatchColor(PaperColor::sky));
    CardFace note = sticky;
    note.isNote = true;
    note.color.reset();
    // The note is taller than the sticky by its caption line, so its sample point is worked out
    // from its own height.
    const QPoint noteInside(30 + 150, 30 + int(CanvasCardFace::height(note)) - 6);
    EXPECT_EQ(paintedCard(note, {}, Theme::Appearance::dark).pixelColor(noteInside),
        Theme::surface().resolve(Theme::Appearance::dark));
}

TEST(CanvasCardFaceTest, theHandleSitsOnTheTrailingEdgeAndHitsAsACircle)
{
    const QRectF card(0, 0, 190, 90);
    // The handle is 28 wide and ends 4 past the card: 190 + 4 - 28 = 166. It is centred in height:
    // 45 - 14 = 31. At scale 2 size and overhang double: 480 + 8 - 56 = 432.
    EXPECT_EQ(CanvasCardFace::handleFrame(card), QRectF(166, 31, 28, 28));
    EXPECT_EQ(CanvasCardFace::handleFrame(QRectF(100, 100, 380, 180), 2), QRectF(432, 162, 56, 56));
    // The circle has its centre at (180, 45) and radius 14. The point (193, 45) is 13 away and
    // hits although it lies outside the card; (167, 32) is about 18 away and misses although it
    // lies inside the handle's square.
    EXPECT_TRUE(CanvasCardFace::hitsHandle(card, QPointF(180, 45)));
    EXPECT_TRUE(CanvasCardFace::hitsHandle(card, QPointF(193, 45)));
    EXPECT_FALSE(CanvasCardFace::hitsHandle(card, QPointF(167, 32)));
    EXPECT_EQ(CanvasCardFace::handleToolTip(), "Drag onto another note to link them");
    EXPECT_EQ(CanvasCardFace::handleAccessibleName(), "Link to another note");
}

TEST(CanvasCardFaceTest, heightsUpdateOnlyBeyondHalfAPointAndHandlesOnlyOnIdleNotes)
{
    // With no height known yet the new one is compared with 0, so 0.6 counts and exactly 0.5 does
    // not. The same tolerance stops a difference of 0.4 from causing another update, in either
    // direction.
    EXPECT_TRUE(CanvasCardFace::isNewHeight(std::nullopt, 0.6));
    EXPECT_FALSE(CanvasCardFace::isNewHeight(std::nullopt, 0.5));
    EXPECT_FALSE(CanvasCardFace::isNewHeight(80.0, 80.4));
    EXPECT_TRUE(CanvasCardFace::isNewHeight(80.0, 81.0));
    EXPECT_TRUE(CanvasCardFace::isNewHeight(80.0, 79.0));

    // Either of the last two conditions is enough to show the handle, but the second argument
    // rules it out, and so does a card that is not a note.
    EXPECT_TRUE(CanvasCardFace::showsHandle(true, false, true, false));
    EXPECT_TRUE(CanvasCardFace::showsHandle(true, false, false, true));
    EXPECT_FALSE(CanvasCardFace::showsHandle(true, false, false, false));
    EXPECT_FALSE(CanvasCardFace::showsHandle(true, true, true, true));
    EXPECT_FALSE(CanvasCardFace::showsHandle(false, false, true, true));
}

TEST(CanvasDotGridTest, dotsFollowThePhaseAndVanishBelowEightPoints)
{
    const QSizeF size(200, 120);
    // Just the remainder of the phase by the spacing matters: -13 and 27 both leave 7, and -27 and
    // 33 both leave 13.
    EXPECT_EQ(CanvasCardFace::dots(size, 20, QPointF(-13, -27)), CanvasCardFace::dots(size, 20, QPointF(27, 33)));
    EXPECT_EQ(CanvasCardFace::dots(size, 20, QPointF(-13, -27)).first(), QPointF(7, 13));
    // Columns run from 7 to 187 and rows from 13 to 113, in steps of 20.
    EXPECT_EQ(CanvasCardFace::dots(size, 20, QPointF(-13, -27)).size(), 10 * 6);
    // From phase 0 the dots start on the near edges and none sits on the far ones: 0 to 192 is 25
    // columns, 0 to 112 is 15 rows.
    EXPECT_EQ(CanvasCardFace::dots(size, 8, QPointF()).size(), 25 * 15);
    EXPECT_TRUE(CanvasCardFace::dots(size, 7.99, QPointF()).isEmpty());

    const auto look = Theme::Appearance::light;
    const auto inked = [look](double zoom) {
        QImage image = faceBackdrop(QSize(200, 120), look);
        QPainter painter(&image);
        CanvasCardFace::paintGrid(painter, QSizeF(200, 120), CanvasCamera(zoom, QPointF(3, 4)), look);
        // Painting has to be finished before the picture is compared.
        painter.end();
        return image != faceBackdrop(QSize(200, 120), look);
    };
    // This fits a grid of 20 points at zoom 1: 20 × 0.4 is exactly the 8 points still drawn, while
    // 20 × 0.39 is 7.8 and leaves the backdrop untouched.
    EXPECT_TRUE(inked(0.4));
    EXPECT_FALSE(inked(0.39));
}

// A canvas with its grid, links and cards of every kind, light and dark, for a look.
TEST(CanvasCardFaceTest, grabsOfCardsOnTheGrid)
{
    // The place is in canvas coordinates; the camera turns it into a screen position for painting.
    struct Placed {
        CardFace face;
        CardMarks marks;
        QPointF at;
    };
    const QList<Placed> cards{
        {{true, QStringLiteral("Lisbon trip"), QStringLiteral("Flights on Friday · Hotel near the river · Pack light"), {}},
            {true, false, true}, {40, 40}},
        {{true, QStringLiteral("A title long enough that it has to wrap onto a second line and then be cut short"),
             QStringLiteral("Locked"), {}},
            {}, {290, 40}},
        {{true, QStringLiteral("Plan"), QString(), {}}, {false, true, false}, {540, 40}},
        {{false, QStringLiteral("Call the dentist"), QStringLiteral("Tuesday at 9"), PaperColor::lemon}, {}, {40, 220}},
        {{false, QStringLiteral("Groceries"), QStringLiteral("Milk · Eggs · Bread"), PaperColor::mint}, {true, false, false},
            {290, 220}},
        {{false, QStringLiteral("Ideas"), QStringLiteral("Sketch the garden"), PaperColor::graphite}, {}, {540, 220}},
        {{false, QStringLiteral("Peach"), QString(), PaperColor::peach}, {}, {40, 360}},
        {{false, QStringLiteral("Sky"), QString(), PaperColor::sky}, {}, {290, 360}},
        {{false, QStringLiteral("Lilac"), QString(), PaperColor::lilac}, {}, {540, 360}},
    };
    const CanvasCamera camera(1, QPointF(10, 10));
    for (const Theme::Appearance look : {Theme::Appearance::light, Theme::Appearance::dark}) {
        QImage image = faceBackdrop(QSize(780, 480), look);
        QPainter painter(&image);
        CanvasCardFace::paintGrid(painter, image.size(), camera, look);
        // Links name their ends by id and a face has none, so each card gets a fresh id here, in
        // the order of the list: ids[0] is the Lisbon trip.
        QList<std::pair<QUuid, QRectF>> frames;
        QList<QUuid> ids;
        for (const Placed& card : cards) {
            ids << newIdentifier();
            frames.append({ids.last(), QRectF(card.at, QSizeF(190, CanvasCardFace::height(card.face)))});
        }
        // Links are painted before the cards, so the cards cover the line ends that run to their
        // centres.
        const UuidHash<QPointF> centres = CanvasLinks::centres(frames, camera);
        CanvasLinks::paint(painter, {{ids[0], ids[2]}, {ids[3], ids[0]}}, centres,
            LiveLink{centres.value(ids[0]), QPointF(560, 140)}, look);
        for (const Placed& card : cards)
            CanvasCardFace::paint(painter, card.face, card.marks, camera.toScreen(card.at), camera.zoom, look);
        painter.end();
        const bool dark = look == Theme::Appearance::dark;
        saveGrab(QPixmap::fromImage(image), dark ? QStringLiteral("canvas-cards-dark") : QStringLiteral("canvas-cards-light"));

        // The same scene at half size: everything scales with the camera.
        QImage small = faceBackdrop(QSize(400, 250), look);
        QPainter half(&small);
        // Zoom and offset are both halved, so a card at (290, 40) lands on (150, 25) instead of
        // (300, 50). The links are left out of this picture.
        const CanvasCamera zoomed(0.5, QPointF(5, 5));
        CanvasCardFace::paintGrid(half, small.size(), zoomed, look);
        for (const Placed& card : cards)
            CanvasCardFace::paint(half, card.face, card.marks, zoomed.toScreen(card.at), zoomed.zoom, look);
        half.end();
        saveGrab(QPixmap::fromImage(small), dark ? QStringLiteral("canvas-cards-half-dark") : QStringLiteral("canvas-cards-half-light"));
    }
}

} // namespace
