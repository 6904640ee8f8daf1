#include "Identifier.h"
#include "UuidKey.h"
#include "FakeIndexServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Canvas/CanvasLinks.h"
#include "Model/AppModel.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CanvasLinksTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    IndexHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;

    Sticky* addSticky(StickyKind kind, const std::optional<QUuid>& note)
    {
        Sticky* sticky = model.context().insert(std::make_unique<Sticky>(kind, PaperColor::mint));
        sticky->setNoteUUID(note);
        model.reload();
        return sticky;
    }
    // The cards the canvas shows: notes and then non-sketch stickies not hidden from it.
    QList<QUuid> cardIds() const
    {
        QList<QUuid> ids;
        for (const Note* note : model.notes()) {
            if (!note->canvasHidden())
                ids << note->uuid();
        }
        for (const Sticky* sticky : model.stickies()) {
            if (!sticky->canvasHidden() && sticky->kind() != StickyKind::draw)
                ids << sticky->uuid();
        }
        return ids;
    }
    QSet<CardLink> links()
    {
        const QList<CardLink> list = CanvasLinks::between(model, cardIds());
        EXPECT_EQ(QSet<CardLink>(list.begin(), list.end()).size(), list.size()) << "no pair twice";
        return QSet<CardLink>(list.begin(), list.end());
    }
};

TEST_F(CanvasLinksTest, pairsFollowTitlesWithoutRegardToCaseOrSpaces)
{
    Note* a = harness.addNote(QStringLiteral("A"), {QStringLiteral("see [[ plan ]] and [[Nowhere]]")});
    Note* plan = harness.addNote(QStringLiteral("  Plan\t"), {QStringLiteral("back to [[a]], and [[PLAN]]")});
    Note* hidden = harness.addNote(QStringLiteral("Hidden"));
    hidden->setCanvasHidden(true);
    Note* toHidden = harness.addNote(QStringLiteral("Points"), {QStringLiteral("[[Hidden]]")});
    Sticky* shows = addSticky(StickyKind::linked, plan->uuid());
    Sticky* sketch = addSticky(StickyKind::draw, plan->uuid());
    Sticky* showsHidden = addSticky(StickyKind::linked, hidden->uuid());
    Sticky* plain = addSticky(StickyKind::text, std::nullopt);
    Q_UNUSED(toHidden);
    Q_UNUSED(sketch);
    Q_UNUSED(showsHidden);
    Q_UNUSED(plain);

    // Mutual links give two pairs; the self link, the unknown title and every link to or from
    // a card the canvas does not show give none.
    EXPECT_EQ(links(), (QSet<CardLink>{{a->uuid(), plan->uuid()}, {plan->uuid(), a->uuid()},
                           {shows->uuid(), plan->uuid()}}));
}

TEST_F(CanvasLinksTest, theFirstNoteOfATitleTakesItsLinksEvenWhenHidden)
{
    Note* one = harness.addNote(QStringLiteral("Trip"));
    Note* two = harness.addNote(QStringLiteral("trip "));
    Note* source = harness.addNote(QStringLiteral("Source"), {QStringLiteral("[[TRIP]]")});
    const qsizetype firstIndex = std::min(model.notes().indexOf(one), model.notes().indexOf(two));
    Note* first = model.notes().at(firstIndex);
    Note* second = first == one ? two : one;
    EXPECT_EQ(links(), (QSet<CardLink>{{source->uuid(), first->uuid()}}));

    // Hidden, the first still holds the title, so the link is not drawn at all.
    first->setCanvasHidden(true);
    EXPECT_EQ(links(), QSet<CardLink>{});
    Q_UNUSED(second);
}

TEST(CanvasLinkGeometryTest, curvesLeaveAndEnterLevelAndCentresKeepTheFirstCard)
{
    const QPainterPath path = CanvasLinks::curve(QPointF(10, 20), QPointF(110, 220));
    ASSERT_EQ(path.elementCount(), 4);
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(60, 20));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(60, 220));
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(110, 220));

    const QUuid id = newIdentifier();
    const UuidHash<QPointF> centres = CanvasLinks::centres(
        {{id, QRectF(0, 0, 190, 90)}, {id, QRectF(500, 500, 190, 90)}}, CanvasCamera(2, QPointF(10, 5)));
    EXPECT_EQ(centres.value(id), QPointF(200, 95));
}

TEST(CanvasLinkGeometryTest, aDropLandsOnTheFirstOtherNoteUnderThePoint)
{
    const QUuid sticky = newIdentifier();
    const QUuid source = newIdentifier();
    const QUuid b = newIdentifier();
    const QUuid c = newIdentifier();
    const QList<LinkDropCard> cards{{sticky, false, QRectF(0, 0, 190, 90)}, {source, true, QRectF(0, 100, 190, 90)},
        {b, true, QRectF(300, 0, 190, 90)}, {c, true, QRectF(400, 50, 190, 90)}};
    const struct {
        const char* where;
        QPointF q;
        std::optional<QUuid> target;
    } cases[] = {
        {"a sticky", QPointF(50, 50), std::nullopt},
        {"the source itself", QPointF(50, 150), std::nullopt},
        {"empty canvas", QPointF(250, 250), std::nullopt},
        {"one note", QPointF(310, 10), b},
        {"two overlapping notes", QPointF(450, 60), b},
        {"the far edge of the first", QPointF(490, 60), c},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanvasLinks::dropTarget(cards, source, c.q), c.target) << c.where;
}

TEST_F(CanvasLinksTest, droppingWritesTheTrimmedTitleOnceAndSaysWhyItCannot)
{
    Note* a = harness.addNote(QStringLiteral("A"), {QStringLiteral("Intro")});
    Note* plan = harness.addNote(QStringLiteral("  Plan  "));
    Note* lower = harness.addNote(QStringLiteral("plan"));
    Note* blank = harness.addNote(QStringLiteral(" \t "));
    Note* locked = harness.addNote(QStringLiteral("Locked"), {QStringLiteral("Body")});
    locked->setLocked(true);
    harness.settle();

    EXPECT_EQ(CanvasLinks::drop(model, a->uuid(), std::nullopt), CanvasLinks::DropOutcome::nothing);
    EXPECT_EQ(CanvasLinks::drop(model, a->uuid(), plan->uuid()), CanvasLinks::DropOutcome::linked);
    EXPECT_EQ(harness.texts(*a), (QStringList{"Intro", "[[Plan]]"}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Link Notes");

    // Already linked, in any letter case: nothing changes and nothing is said.
    EXPECT_EQ(CanvasLinks::drop(model, a->uuid(), plan->uuid()), CanvasLinks::DropOutcome::linked);
    EXPECT_EQ(CanvasLinks::drop(model, a->uuid(), lower->uuid()), CanvasLinks::DropOutcome::linked);
    EXPECT_EQ(harness.texts(*a), (QStringList{"Intro", "[[Plan]]"}));
    EXPECT_FALSE(model.toast().has_value());

    EXPECT_EQ(CanvasLinks::drop(model, a->uuid(), blank->uuid()), CanvasLinks::DropOutcome::untitled);
    EXPECT_EQ(model.toast()->text, "Give that note a title first, then link to it");
    EXPECT_EQ(CanvasLinks::drop(model, locked->uuid(), plan->uuid()), CanvasLinks::DropOutcome::refused);
    EXPECT_EQ(model.toast()->text, QString::fromUtf8("Couldn\u2019t link those notes"));
    EXPECT_EQ(harness.texts(*locked), QStringList{"Body"});
    // Only the source's lock counts.
    EXPECT_EQ(CanvasLinks::drop(model, plan->uuid(), locked->uuid()), CanvasLinks::DropOutcome::linked);

    model.undo();
    model.undo();
    EXPECT_EQ(harness.texts(*a), QStringList{"Intro"});
}

// Whether some pixel of the rectangle is mostly `ink` blended over `background` (antialiased
// edges never show the ink itself).
bool showsInk(const QImage& image, const QRect& area, const QColor& background, const QColor& ink)
{
    const int channels[2][3] = {{background.red(), background.green(), background.blue()}, {ink.red(), ink.green(), ink.blue()}};
    int widest = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::abs(channels[1][k] - channels[0][k]) > std::abs(channels[1][widest] - channels[0][widest]))
            widest = k;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const int seen[3] = {p.red(), p.green(), p.blue()};
            const double a = double(seen[widest] - channels[0][widest]) / (channels[1][widest] - channels[0][widest]);
            if (a < 0.6 || a > 1.01)
                continue;
            bool fits = true;
            for (int k = 0; k < 3; ++k)
                fits = fits && std::abs(seen[k] - (channels[0][k] + a * (channels[1][k] - channels[0][k]))) < 8;
            if (fits)
                return true;
        }
    }
    return false;
}

// The share of pixels along a row that differ from the background.
double inkedShare(const QImage& image, int y, int from, int to, QRgb background)
{
    int inked = 0;
    for (int x = from; x < to; ++x)
        inked += image.pixel(x, y) != background ? 1 : 0;
    return double(inked) / (to - from);
}

TEST(CanvasLinkPaintTest, linksAreDashedCurvesAndTheLiveLinkTakesTheAccent)
{
    const QUuid a = newIdentifier();
    const QUuid b = newIdentifier();
    const QUuid c = newIdentifier();
    const UuidHash<QPointF> centres{{a, QPointF(60, 80)}, {b, QPointF(540, 80)}, {c, QPointF(300, 260)}};
    for (const Theme::Appearance look : {Theme::Appearance::light, Theme::Appearance::dark}) {
        QImage image(600, 340, QImage::Format_RGB32);
        const QColor background = Theme::surface().resolve(look);
        image.fill(background);
        QPainter painter(&image);
        CanvasLinks::paint(painter, {{a, b}, {c, a}, {b, newIdentifier()}}, centres,
            LiveLink{QPointF(300, 260), QPointF(560, 320)}, look);
        painter.end();
        const bool dark = look == Theme::Appearance::dark;
        saveGrab(QPixmap::fromImage(image), dark ? QStringLiteral("canvas-links-dark") : QStringLiteral("canvas-links-light"));

        // A level link is a straight dashed line: about half of it is drawn.
        const double share = inkedShare(image, 80, 100, 500, background.rgb());
        EXPECT_GT(share, 0.35);
        EXPECT_LT(share, 0.65);
        EXPECT_TRUE(showsInk(image, QRect(100, 79, 400, 2), background, Theme::textTertiary().resolve(look)));
        EXPECT_FALSE(showsInk(image, QRect(100, 79, 400, 2), background, Theme::accent().resolve(look)));
        EXPECT_TRUE(showsInk(image, QRect(300, 250, 270, 80), background, Theme::accent().resolve(look)));
    }
}

} // namespace
