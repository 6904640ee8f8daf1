#include "Identifier.h"
#include "UuidKey.h"
#include "CanvasHarness.h"

#include "Store/UndoManager.h"
#include "UI/AccessibilityOptions.h"

#include <QKeyEvent>

#include <functional>

namespace {

// Three cards in a row at zoom 1, offset (0, 0): a (100...290), b (400...590), c (700...890), all from
// y 100 and measured about 55 high (a caption and a title line).
class CanvasBoxes : public CanvasRow {
protected:
    void SetUp() override
    {
        addRow(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
        show(QSize(1000, 600));
    }
};

TEST_F(CanvasBoxes, reverseDragsSelectTheSameCardsAndACornerTouchSelects)
{
    // A press on a card drags the card, so every box starts on empty canvas. Up-left and up-right
    // over the same area clip a's bottom right and b's bottom left corners only; the wider box
    // dragged both ways takes the same cards.
    const QList<std::pair<QPointF, QPointF>> drags = {
        {{450, 300}, {280, 140}}, {{280, 300}, {450, 140}}, {{50, 300}, {450, 140}}, {{450, 300}, {50, 140}}};
    for (const auto& [from, to] : drags) {
        view->state().setSelection({});
        drag({from, (from + to) / 2, to});
        EXPECT_EQ(view->state().selection(), ids({a->uuid(), b->uuid()})) << from.x() << "," << from.y();
        EXPECT_FALSE(view->state().box());
    }
    // Sharing no point with any card clears the selection.
    drag({{300, 300}, {380, 400}});
    EXPECT_TRUE(view->state().selection().isEmpty());
}

TEST_F(CanvasBoxes, aBoxCoversCanvasPointsAtTheZoom)
{
    // At zoom 0.5 a box 100 points wide on screen covers 200 canvas points: 50...250 reaches a at 100.
    view->state().setCamera(CanvasCamera(0.5, QPointF(0, 0)));
    drag({{25, 0}, {125, 200}});
    EXPECT_EQ(view->state().selection(), ids({a->uuid()}));
}

TEST_F(CanvasBoxes, ctrlOrShiftAddsOnlyWhenHeldAtTheRelease)
{
    view->state().setSelection({c->uuid()});
    drag({{80, 80}, {300, 300}}, Qt::ControlModifier, Qt::NoModifier);
    EXPECT_EQ(view->state().selection(), ids({a->uuid()}));

    drag({{380, 80}, {600, 300}}, Qt::NoModifier, Qt::ControlModifier);
    EXPECT_EQ(view->state().selection(), ids({a->uuid(), b->uuid()}));
    drag({{680, 80}, {900, 300}}, Qt::NoModifier, Qt::ShiftModifier);
    EXPECT_EQ(view->state().selection(), ids({a->uuid(), b->uuid(), c->uuid()}));
    // An empty box with the modifier keeps what was selected.
    drag({{10, 400}, {60, 450}}, Qt::NoModifier, Qt::ShiftModifier);
    EXPECT_EQ(view->state().selection().size(), 3);
}

TEST_F(CanvasBoxes, theBoxFollowsThePointerAndIsDrawn)
{
    send(QEvent::MouseButtonPress, {50, 300}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {52, 301}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(view->state().box()) << "a drag starts after 3 points";
    send(QEvent::MouseMove, {500, 250}, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(view->state().box());
    EXPECT_EQ(view->state().box()->from, QPointF(50, 300));
    EXPECT_EQ(view->state().box()->to, QPointF(500, 250));
    view->state().setSelection({b->uuid()});
    const QImage frame = view->grab().toImage();
    saveGrab(QPixmap::fromImage(frame), QStringLiteral("canvas-box"));
    // Inside the box: the accent at 8 % over the surface, bluer than the surface itself.
    // Off the grid's dots, which fall every 20 points.
    const QColor inside = frame.pixelColor(QPoint(int(65 * frame.devicePixelRatio()), int(290 * frame.devicePixelRatio())));
    const QColor outside = frame.pixelColor(QPoint(int(65 * frame.devicePixelRatio()), int(500 * frame.devicePixelRatio())));
    EXPECT_LT(inside.red(), outside.red());
    send(QEvent::MouseButtonRelease, {500, 250}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->state().box());
}

TEST_F(CanvasBoxes, aShortDragIsAClickThatClearsTheSelectionAndClosesTheDraft)
{
    view->state().setSelection({a->uuid()});
    view->state().setDraft(CanvasState::Draft{{5, 5}, QStringLiteral("Half")});
    drag({{50, 400}, {51, 401}, {52, 401}});
    EXPECT_TRUE(view->state().selection().isEmpty());
    EXPECT_FALSE(view->state().draft());
    EXPECT_FALSE(view->state().box());
}

TEST_F(CanvasBoxes, spaceDragPansOneToOneAndKeepsPanningAfterTheSpaceIsLetGo)
{
    view->state().setCamera(CanvasCamera(2, QPointF(100, 50)));
    view->state().spaceDown = true;
    send(QEvent::MouseButtonPress, {500, 500}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {520, 490}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view->state().camera(), CanvasCamera(2, QPointF(120, 40)));
    view->state().spaceDown = false;
    send(QEvent::MouseMove, {560, 530}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view->state().camera(), CanvasCamera(2, QPointF(160, 80)));
    EXPECT_FALSE(view->state().box());
    send(QEvent::MouseButtonRelease, {560, 530}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->state().panFrom);
    EXPECT_TRUE(view->state().selection().isEmpty());
}

TEST_F(CanvasHarness, aDoubleClickOnEmptyCanvasOpensADraftAtTheCanvasPoint)
{
    storeCamera(2, QPointF(100, 50));
    CanvasView& canvas = show();
    qint64 now = 0;
    canvas.state().setClock([&] { return now; });
    canvas.state().setDoubleClickInterval(400);
    canvas.state().setSelection({newIdentifier()});
    click({300, 250});
    EXPECT_FALSE(canvas.state().draft());
    // Qt reports the second press as a double-click; the canvas counts it as a press all the same.
    send(QEvent::MouseButtonDblClick, {302, 251}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {302, 251}, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(canvas.state().draft());
    EXPECT_EQ(canvas.state().draft()->at, QPointF(101, 100.5));
    EXPECT_EQ(canvas.state().draft()->title, QString());
    EXPECT_TRUE(canvas.state().selection().isEmpty());
    EXPECT_TRUE(canvas.hasFocus());

    // The exact point of the table: (300, 250) → (100, 100).
    canvas.state().setDraft(std::nullopt);
    now += 1000;
    click({300, 250});
    click({300, 250});
    ASSERT_TRUE(canvas.state().draft());
    EXPECT_EQ(canvas.state().draft()->at, QPointF(100, 100));
    // A click while the draft is open closes it.
    now += 1000;
    click({400, 400});
    EXPECT_FALSE(canvas.state().draft());
}

TEST_F(CanvasBoxes, keysActOnTheSelectionOnlyWhileNoDraftIsOpen)
{
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(view, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(press(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(view->state().selection(), ids({a->uuid(), b->uuid(), c->uuid()}));
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_TRUE(view->state().selection().isEmpty());
    EXPECT_FALSE(press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(view->state().selection().isEmpty());
    EXPECT_FALSE(press(Qt::Key_Backspace)) << "nothing selected: the key goes on";
    EXPECT_TRUE(press(Qt::Key_Space));

    view->state().setSelection({a->uuid(), c->uuid()});
    view->state().setDraft(CanvasState::Draft{{0, 0}, QString()});
    for (int key : {Qt::Key_Escape, Qt::Key_Space, Qt::Key_Delete})
        EXPECT_FALSE(press(key)) << key;
    EXPECT_FALSE(press(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(view->state().selection().size(), 2);

    view->state().setDraft(std::nullopt);
    EXPECT_TRUE(press(Qt::Key_Delete));
    EXPECT_TRUE(view->state().selection().isEmpty());
    EXPECT_TRUE(a->canvasHidden());
    EXPECT_TRUE(c->canvasHidden());
    EXPECT_FALSE(b->canvasHidden());
    EXPECT_EQ(view->cards().size(), 1);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Hide from Canvas");
}

TEST_F(CanvasBoxes, onlyCardsNearTheViewAreLiveButSelectedOnesStay)
{
    const auto live = [&] {
        UuidSet result;
        for (const CanvasCard* card : view->liveCards())
            result.insert(card->id);
        return result;
    };
    EXPECT_EQ(live().size(), 3);
    view->state().setSelection({a->uuid()});
    // The view now shows canvas x 1100...2100: c ends at 890, 210 short of it, within the margin.
    view->state().setCamera(CanvasCamera(1, QPointF(-1100, 0)));
    EXPECT_EQ(live(), ids({a->uuid(), c->uuid()}));
    view->state().setCamera(CanvasCamera(1, QPointF(-1200, 0)));
    EXPECT_EQ(live(), ids({a->uuid()}));
    view->state().setMoving(CanvasState::Moving{{b->uuid()}, QSizeF()});
    EXPECT_EQ(live(), ids({a->uuid(), b->uuid()}));

    AccessibilityOptions::shared().setScreenReaderOverride(true);
    EXPECT_EQ(live().size(), 3);
    AccessibilityOptions::shared().setScreenReaderOverride(std::nullopt);
}

TEST_F(CanvasHarness, theViewShowsItsCards)
{
    storeCamera(1, QPointF(0, 0));
    addNote(QStringLiteral("Plan the trip"));
    harness.addNote(QStringLiteral("Groceries"), {QStringLiteral("Milk"), QStringLiteral("Eggs and bread")});
    addNote(QString(), QPointF(300, 220));
    Sticky* lilac = addSticky(StickyKind::text);
    lilac->setColor(PaperColor::lilac);
    addSticky(StickyKind::list);
    model.reload();
    CanvasView& canvas = show(QSize(1100, 500));
    canvas.state().setSelection({lilac->uuid()});
    const QImage frame = canvas.grab().toImage();
    saveGrab(QPixmap::fromImage(frame), QStringLiteral("canvas-cards"));
    const qreal ratio = frame.devicePixelRatio();
    // The lilac sticky's paper in the third slot (540, 40), the second taken by the second note.
    EXPECT_EQ(frame.pixelColor(QPoint(int(715 * ratio), int(60 * ratio))), swatchColor(PaperColor::lilac));
    const QColor surface = Theme::surface().resolve(Theme::appearanceOf(&canvas));
    EXPECT_EQ(frame.pixelColor(QPoint(int(30 * ratio), int(30 * ratio))), surface);
    // The ring 2 points outside the selected card.
    EXPECT_NE(frame.pixelColor(QPoint(int(538 * ratio), int(58 * ratio))), surface);
}

TEST_F(CanvasHarness, facesFollowTheSelectionTheTextAndTheZoomAtOnce)
{
    storeCamera(1, QPointF(0, 0));
    Sticky* sticky = addSticky(StickyKind::text, QPointF(100, 100));
    CanvasView& canvas = show();
    const auto pixel = [&](QPointF at) {
        const QImage frame = canvas.grab().toImage();
        return frame.pixelColor((at * frame.devicePixelRatio()).toPoint());
    };
    // Only the card's soft shadow there until the ring, in the accent, is drawn.
    const QPointF ring(98, 115);
    const auto accentBlue = [](const QColor& c) { return c.blue() > c.red() + 60; };
    EXPECT_FALSE(accentBlue(pixel(ring)));
    canvas.state().setSelection({sticky->uuid()});
    EXPECT_TRUE(accentBlue(pixel(ring)));

    // The face is drawn afresh when its text changes: the title's ink reaches the top left.
    const QRectF titleArea(112, 110, 150, 16);
    const auto inked = [&] {
        const QImage frame = canvas.grab().toImage();
        const qreal ratio = frame.devicePixelRatio();
        int count = 0;
        for (int y = int(titleArea.top() * ratio); y < int(titleArea.bottom() * ratio); ++y) {
            for (int x = int(titleArea.left() * ratio); x < int(titleArea.right() * ratio); ++x)
                count += frame.pixelColor(x, y) != swatchColor(PaperColor::lemon) ? 1 : 0;
        }
        return count;
    };
    const int before = inked();
    sticky->setListTitle(QStringLiteral("A much longer title than before"));
    sticky->setKindRaw(rawValue(StickyKind::list));
    EXPECT_GT(inked(), before);

    // Zoom 2 about the origin: the card (two title lines) now spans x 200...580, at once and after the zoom rests.
    canvas.state().setCamera(CanvasCamera(2, QPointF(0, 0)));
    EXPECT_EQ(pixel({572, 250}), swatchColor(PaperColor::lemon));
    QTest::qWait(CanvasFaceCache::settleMs + 50);
    EXPECT_EQ(pixel({572, 250}), swatchColor(PaperColor::lemon));
    saveGrab(canvas.grab(), QStringLiteral("canvas-zoom-2"));
}

// A frame in which only some faces changed draws just their places again: what shows is what a
// canvas drawn whole shows, overlapping cards keeping their order, links following their cards.
TEST_F(CanvasHarness, aFrameRedrawingOnlyChangedFacesShowsWhatAWholeFrameShows)
{
    const CanvasCamera camera(0.8, QPointF(13.5, -7.25));
    storeCamera(camera.zoom, camera.offset);
    Note* a = harness.addNote(QStringLiteral("Under"), {QStringLiteral("[[Far]]")});
    a->setCanvasX(100);
    a->setCanvasY(100);
    Note* b = addNote(QStringLiteral("Between"), QPointF(180, 130));
    Note* c = addNote(QStringLiteral("Over"), QPointF(260, 160));
    addNote(QStringLiteral("Far"), QPointF(600, 400));
    addSticky(StickyKind::text, QPointF(120, 150));
    harness.settle();
    CanvasView& canvas = show();
    ASSERT_EQ(canvas.links().size(), 1);
    canvas.grab();
    const QList<std::pair<const char*, std::function<void()>>> steps = {
        {"select", [&] { canvas.state().setSelection({b->uuid()}); }},
        {"hover", [&] { canvas.state().setHover(a->uuid()); }},
        {"both", [&] {
             canvas.state().setSelection({a->uuid(), c->uuid()});
             canvas.state().setHover(b->uuid());
         }},
        {"retitle", [&] { b->setTitle(QStringLiteral("Between the two others, with a title of two lines")); }},
        {"move a card", [&] { c->setCanvasX(240); }},
        {"move a linked card", [&] { a->setCanvasY(60); }},
        {"clear", [&] {
             canvas.state().setSelection({});
             canvas.state().setHover(std::nullopt);
         }},
        // Frames of a pan, and frames with no card on screen, are drawn without the kept scene.
        {"pan, hover, back", [&] {
             canvas.state().setCamera(camera.panned(QSizeF(30, -12)));
             canvas.grab();
             canvas.state().setHover(c->uuid());
             canvas.grab();
             canvas.state().setCamera(camera);
         }},
        {"away, select, back", [&] {
             canvas.state().setCamera(CanvasCamera(camera.zoom, QPointF(-20000, -20000)));
             canvas.grab();
             canvas.state().setSelection({a->uuid()});
             canvas.grab();
             canvas.state().setCamera(camera);
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        const QImage partly = canvas.grab().toImage();

        CanvasView whole(model);
        whole.resize(canvas.size());
        whole.grab();
        whole.state().setCamera(camera);
        whole.state().setSelection(canvas.state().selection());
        whole.state().setHover(canvas.state().hover());
        EXPECT_EQ(partly, whole.grab().toImage()) << name;
    }
}

} // namespace
