/*
 * Drives the canvas view with synthetic mouse, key, wheel and menu events and checks the view's
 * state, the stored notes and the undo stack. Most tests build on CanvasCards, whose row of notes
 * stands at known places, so that points in view coordinates can be worked out. Events go in
 * through the view, its state keeps selection, hover, drags and draft, and finished gestures end
 * up in the model as undo steps. Time for double-clicks comes from a counter the fixture owns. The
 * remaining tests build the whole pane with its header, and several save pictures for a look.
 */
#include "UuidKey.h"
#include "CanvasHarness.h"

#include "Canvas/CanvasDraft.h"
#include "Canvas/CanvasHeader.h"
#include "Canvas/CanvasPane.h"
#include "Model/CanvasOps.h"
#include "Store/UndoManager.h"
#include "UI/ThemedLabel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCursor>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWheelEvent>

namespace {

// Three notes in a row at zoom 1, offset (0, 0): a at 100, b at 400, c at 700, all from y 100;
// and one sticky without a stored place. The faces are measured by the first frame.
class CanvasCards : public CanvasRow {
protected:
    // Starts without a stored place, which the move test relies on: dragging another card must
    // give it one.
    Sticky* sticky = nullptr;
    // The view's clock in milliseconds. It stands still unless singleClick moves it, so two plain
    // click calls happen at the same instant and count as a double-click.
    qint64 now = 0;

    // The spaces around "Plan" are deliberate: links, and the menu entry naming one, must use the
    // trimmed title, while the card's accessible name keeps them. The undo stack is emptied last,
    // after everything has settled, so a later canUndo speaks just of the test's own steps.
    void SetUp() override
    {
        addRow(QStringLiteral("Alpha"), QStringLiteral("  Plan  "), QStringLiteral("Gamma"));
        sticky = addSticky();
        show(QSize(1000, 600));
        view->state().setClock([this] { return now; });
        view->state().setDoubleClickInterval(400);
        harness.settle();
        // Making the fixture is no step of the user's.
        model.undoManager()->removeAllActions();
    }
    // Gives a reference into the view's own list, not a copy; the handle tests compare its address
    // with what handleAt returns. For a note without a card it records a failure and falls back to
    // the first card, so the list must not be empty.
    const CanvasCard& cardOf(const Note* note) const
    {
        for (const CanvasCard& card : view->cards()) {
            if (card.id == note->uuid())
                return card;
        }
        ADD_FAILURE() << "no card";
        return view->cards().first();
    }
    // A card's centre in view coordinates.
    QPointF centreOf(const Note* note) const
    {
        // Depends on the camera and on where the card is now, so work it out again after either
        // has changed.
        return view->state().camera().toScreen(view->state().cardFrame(cardOf(note)).center());
    }
    void hover(QPointF at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // Clicks that never pair into a double-click.
    void singleClick(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A second between clicks is well past the interval of 400 set in SetUp. A drag along a
        // single point is a press and release in place.
        now += 1000;
        drag({at}, modifiers, modifiers);
    }
};

// Starts with three others selected. A plain click on a leaves a alone, Ctrl on b adds it, Ctrl on
// a takes it out again, and Shift on c replaces what was left.
TEST_F(CanvasCards, clicksAndDragsFollowTheSelectionTable)
{
    const QUuid ida = a->uuid(), idb = b->uuid(), idc = c->uuid();
    view->state().setSelection({idb, idc, sticky->uuid()});
    singleClick(centreOf(a));
    EXPECT_EQ(view->state().selection(), ids({ida}));
    singleClick(centreOf(b), Qt::ControlModifier);
    EXPECT_EQ(view->state().selection(), ids({ida, idb}));
    singleClick(centreOf(a), Qt::ControlModifier);
    EXPECT_EQ(view->state().selection(), ids({idb}));
    singleClick(centreOf(c), Qt::ShiftModifier);
    EXPECT_EQ(view->state().selection(), ids({idc})) << "Shift acts as a plain click";

    // Dragging an unselected card without Ctrl moves only it; with Ctrl the selection moves along.
    view->state().setSelection({ida, idb});
    // The step of 1 point is too short to start a drag; the next one makes it 40, and the card
    // moves by the full 40, not by 39.
    drag({centreOf(c), centreOf(c) + QPointF(0, 1), centreOf(c) + QPointF(0, 40)});
    EXPECT_EQ(view->state().selection(), ids({idc}));
    EXPECT_EQ(a->canvasY(), 100);
    EXPECT_EQ(c->canvasY(), 140);
    view->state().setSelection({ida, idb});
    // The grabbed card joins the selection first, then all three move by 40: a and b from 100 to
    // 140, c from the 140 of the last drag to 180.
    drag({centreOf(c), centreOf(c) + QPointF(0, 40)}, Qt::ControlModifier, Qt::ControlModifier);
    EXPECT_EQ(view->state().selection(), ids({ida, idb, idc}));
    EXPECT_EQ(a->canvasY(), 140);
    EXPECT_EQ(b->canvasY(), 140);
    EXPECT_EQ(c->canvasY(), 180);
    EXPECT_FALSE(view->state().moving());
}

TEST_F(CanvasCards, aDragIsOneMoveStepThatPlacesTheOthersAndHalvesAtZoomTwo)
{
    // Under way the card is drawn and hit where the drag has taken it.
    view->state().setCamera(CanvasCamera(2, QPointF(-100, -100)));
    // Taken after the camera change, because it is a view position. The last drag below can use it
    // again, since undo has put the card back by then.
    const QPointF start = centreOf(a);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPointF(1, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(view->state().moving()) << "a drag on a card starts after 2 points";
    send(QEvent::MouseMove, start + QPointF(100, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(view->state().moving());
    // At zoom 2 a pointer path of 100 is 50 on the canvas. The distance counts from the press, so
    // the part before the drag began is not lost.
    EXPECT_EQ(view->state().moving()->by, QSizeF(50, 0));
    EXPECT_EQ(view->cardAt(start + QPointF(100, 0))->id, a->uuid());
    EXPECT_FALSE(view->handleAt(start + QPointF(100, 0))) << "no handles while cards move";
    send(QEvent::MouseButtonRelease, start + QPointF(100, 0), Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(a->canvasX(), 150);
    EXPECT_EQ(a->canvasY(), 100);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move");
    // The sticky had no stored place: it keeps the slot it was shown at, outside the step.
    ASSERT_TRUE(sticky->canvasX());
    // One undo must take a from 150 back to 100 and leave nothing more to undo, while the sticky
    // keeps its new place. Storing that place inside the step would make undo clear it.
    model.undo();
    EXPECT_EQ(a->canvasX(), 100);
    EXPECT_TRUE(sticky->canvasX());
    EXPECT_FALSE(model.undoManager()->canUndo()) << "one step";

    // A drag that comes back to where it began writes nothing.
    drag({start, start + QPointF(30, 30), start});
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(CanvasCards, aHandleDragOntoAnotherNoteLinksThemOnce)
{
    // The handle shows while the pointer is over a note and sits 4 points past its trailing edge.
    const QRectF frameA = view->state().cardFrame(cardOf(a));
    // The handle is 28 wide and ends 4 past the edge, so its centre lies 10 inside the card.
    const QPointF handle(frameA.right() - 10, frameA.center().y());
    hover(frameA.center());
    EXPECT_EQ(view->state().hover(), a->uuid());
    EXPECT_TRUE(view->marksOf(cardOf(a)).handle);
    // Compares addresses: the view must hand back the card from its own list.
    EXPECT_EQ(view->handleAt(handle), &cardOf(a));
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    hover(handle);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);

    send(QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    // The first move starts the link drag while still over the source; the target is marked once
    // the pointer reaches b.
    send(QEvent::MouseMove, handle + QPointF(60, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(view->state().linking());
    EXPECT_FALSE(view->state().moving()) << "the handle's drag never moves the card";
    send(QEvent::MouseMove, centreOf(b), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view->marksOf(cardOf(b)).linkTarget);
    EXPECT_FALSE(view->marksOf(cardOf(c)).linkTarget);
    saveGrab(view->grab(QRect(60, 60, 620, 140)), QStringLiteral("canvas-linking"));
    send(QEvent::MouseButtonRelease, centreOf(b), Qt::LeftButton, Qt::NoButton);

    EXPECT_FALSE(view->state().linking());
    // The link is stored as text in the source note, with the target's title trimmed.
    EXPECT_EQ(harness.texts(*a), QStringList{"[[Plan]]"});
    EXPECT_EQ(model.undoManager()->undoActionName(), "Link Notes");
    EXPECT_EQ(a->canvasX(), 100) << "the source stays";
    // The pointer came to rest over the target: its handle shows, the source's no longer.
    EXPECT_EQ(view->state().hover(), b->uuid());
    EXPECT_FALSE(view->marksOf(cardOf(a)).handle);
    // The view reads its links back from the note's text, so this also shows that the new text was
    // picked up.
    EXPECT_EQ(view->links(), (QList<CardLink>{{a->uuid(), b->uuid()}}));

    // Onto a sticky or empty canvas: nothing.
    hover(frameA.center());
    drag({handle, handle + QPointF(10, 0), QPointF(500, 450)});
    EXPECT_EQ(harness.texts(*a), QStringList{"[[Plan]]"});
    // One undo empties the note again and the stack with it, so the drag that ended on nothing
    // left no step of its own.
    model.undo();
    EXPECT_TRUE(harness.texts(*a).join(QString()).trimmed().isEmpty());
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(CanvasCards, aDoubleClickThenReturnMakesOneSelectedNote)
{
    const QPointF at(300, 400);
    // The point is below the row, on empty canvas. Both clicks fall on the same clock time and so
    // pair up.
    click(at);
    click(at);
    ASSERT_TRUE(view->state().draft());
    ASSERT_TRUE(view->draft().isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->draft().field()->hasFocus(); }, 5000));
    QTest::keyClicks(view->draft().field(), QStringLiteral("  Shopping  "));
    // The draft keeps the text as typed; the spaces are taken off when the note is made, which the
    // search for "Shopping" below relies on.
    EXPECT_EQ(view->state().draft()->title, "  Shopping  ");
    QTest::keyClick(view->draft().field(), Qt::Key_Return);
    // Closing the draft is finished through the event loop, so it gets two turns before the result
    // is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_FALSE(view->state().draft());
    EXPECT_FALSE(view->draft().isOpen());
    // Counts the matches instead of stopping at the first, because Return and the loss of focus
    // that follows could each make a note.
    Note* made = nullptr;
    int count = 0;
    for (Note* note : model.notes()) {
        if (note->title() == "Shopping") {
            made = note;
            ++count;
        }
    }
    ASSERT_EQ(count, 1);
    // At zoom 1 and offset (0, 0) the clicked view position is also the canvas position.
    EXPECT_EQ(made->canvasX(), 300);
    EXPECT_EQ(made->canvasY(), 400);
    EXPECT_EQ(view->state().selection(), ids({made->uuid()}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Note");
    // The keyboard must come back to the canvas once the field has closed.
    EXPECT_TRUE(view->hasFocus());
    model.undo();
    EXPECT_TRUE(made->isDeleted());
}

TEST_F(CanvasCards, aTapOnACardClosesTheDraftWithoutANote)
{
    // Counted before the draft opens, to show that the typed title is dropped. The tap still does
    // its own work and selects the card.
    const qsizetype before = model.notes().size();
    view->state().setDraft(CanvasState::Draft{{300, 400}, QString()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->draft().field()->hasFocus(); }, 5000));
    QTest::keyClicks(view->draft().field(), QStringLiteral("Never"));
    // The press takes the focus from the field before the canvas sees it.
    view->setFocus(Qt::MouseFocusReason);
    singleClick(centreOf(a));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->draft().isOpen());
    EXPECT_EQ(model.notes().size(), before);
    EXPECT_EQ(view->state().selection(), ids({a->uuid()}));

    // The field follows the camera.
    view->state().setDraft(CanvasState::Draft{{100, 100}, QString()});
    view->state().setCamera(CanvasCamera(0.5, QPointF(20, 10)));
    // The draft's place comes to 100 × 0.5 + 20 = 70 and 100 × 0.5 + 10 = 60, and the field sits 6
    // further in each way at this zoom.
    EXPECT_EQ(view->draft().field()->mapTo(view, QPoint(0, 0)), QPoint(76, 66));
}

TEST_F(CanvasCards, theMenuHidesTheSelectionOrTheCardAndOffersUnlink)
{
    model.canvasOps().linkNotes(a->uuid(), b->uuid());
    // Sends a context menu event to the note's card and returns the open menu with its titles, a
    // dash for a separator. No earlier menu may be left under the view, or findChild could return
    // the old one; that is why callers close theirs and let events run before they ask again.
    const auto menuTitles = [&](const Note* note) {
        const CanvasCard* card = view->cardAt(centreOf(note));
        QMenu* menu = view->findChild<QMenu*>();
        EXPECT_EQ(menu, nullptr);
        QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(note).toPoint(), view->mapToGlobal(centreOf(note).toPoint()));
        QApplication::sendEvent(view, &event);
        menu = view->findChild<QMenu*>();
        QStringList titles;
        for (QAction* action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
        EXPECT_EQ(card->id, note->uuid());
        return std::pair{menu, titles};
    };
    // The clicked card is part of the selection, so the entry speaks for both cards and hides
    // both. Hidden cards leave the selection, which ends up empty.
    view->state().setSelection({a->uuid(), c->uuid()});
    auto [menu, titles] = menuTitles(a);
    EXPECT_EQ(titles, (QStringList{"Open", "Hide 2 Cards from Canvas", "—", QString::fromUtf8("Unlink \u201CPlan\u201D"), "—",
                          "Delete Note"}));
    menu->actions().at(1)->trigger();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->canvasHidden());
    EXPECT_TRUE(c->canvasHidden());
    EXPECT_TRUE(view->state().selection().isEmpty());

    // Here the clicked card is outside the selection, so the entry means this card alone, and the
    // selected sticky is neither hidden nor deselected.
    view->state().setSelection({sticky->uuid()});
    auto [single, only] = menuTitles(b);
    EXPECT_EQ(only, (QStringList{"Open", "Hide from Canvas", "—", "Delete Note"}));
    single->actions().at(1)->trigger();
    single->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(b->canvasHidden());
    EXPECT_EQ(view->state().selection(), ids({sticky->uuid()}));
}

TEST_F(CanvasCards, theZoomBarStepsTheCameraAboutTheCentreAndFits)
{
    CanvasZoomBar& bar = view->zoomBar();
    // Bottom right, 12 points in from the corner.
    EXPECT_EQ(bar.geometry().right(), view->width() - 1 - CanvasZoomBar::cornerInset);
    EXPECT_EQ(bar.geometry().bottom(), view->height() - 1 - CanvasZoomBar::cornerInset);
    // Without motion the camera is at its target as soon as the click returns, so the checks below
    // need no waiting.
    view->state().reduceMotion = true;
    bar.button(ZoomCommand::zoomIn)->click();
    EXPECT_EQ(view->state().camera(), CanvasZoom::stepped(CanvasCamera(1, {}), ZoomCommand::zoomIn, view->state().size()));
    EXPECT_EQ(bar.button(ZoomCommand::actualSize)->text(), "125%");
    bar.button(ZoomCommand::actualSize)->click();
    EXPECT_DOUBLE_EQ(view->state().camera().zoom, 1);
    bar.button(ZoomCommand::zoomToFit)->click();
    // Zooming to fit may shrink the view but must not enlarge it past actual size.
    EXPECT_LE(view->state().camera().zoom, 1);
    // Turns the visible area into canvas coordinates, where it must hold the full frame of each
    // card.
    const QRectF shown = view->state().camera().toCanvas(QRectF(QPointF(), view->state().size()));
    for (const CanvasCard& card : view->cards())
        EXPECT_TRUE(shown.contains(view->state().cardFrame(card))) << card.title.toStdString();
}

// The zoom bar's glide ends on its own; what moves the camera next must not reach back for it.
TEST_F(CanvasCards, aScrollOrAnotherZoomAfterAGlideHasEnded)
{
    // Motion has to be on here, as the glide and its end are what the test is about.
    view->state().reduceMotion = false;
    CanvasZoomBar& bar = view->zoomBar();
    const auto click = [&](ZoomCommand command) {
        QAbstractButton* button = bar.button(command);
        // The target is worked out from the camera before the click, so the camera must be at rest
        // when this is called.
        const CanvasCamera target = CanvasZoom::stepped(view->state().camera(), command, view->state().size());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->state().camera() == target; }, 10000));
        // The glide's last frame has run and it has gone.
        QTest::qWait(0);
        // Deferred deletions are carried out here by hand, so that the finished glide is really
        // destroyed before the next input arrives. A pointer still kept to it would then be used
        // after its end.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    click(ZoomCommand::zoomOut);
    const CanvasCamera zoomed = view->state().camera();
    const QPointF pointer(300, 200);
    // A plain wheel notch without modifiers scrolls: the offset changes and the zoom stays.
    QWheelEvent wheel(pointer, view->mapToGlobal(pointer), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_EQ(view->state().camera().zoom, zoomed.zoom);
    EXPECT_NE(view->state().camera().offset, zoomed.offset);
    // Two zooms in a row cover both cases: a glide after a scroll, and a glide straight after
    // another has ended.
    click(ZoomCommand::zoomIn);
    click(ZoomCommand::zoomIn);
}

// A hovered note's link handle is an element of its card; once the card's menu closes with the
// pointer elsewhere, the handle is gone at once, not at the pointer's next move.
TEST_F(CanvasCards, theHandleIsAnElementWhileItShowsAndGoesWithTheMenu)
{
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(canvas, nullptr);
    QAccessibleInterface* alpha = nullptr;
    for (int i = 0; i < canvas->childCount(); ++i) {
        if (canvas->child(i)->text(QAccessible::Name) == "Note: Alpha")
            alpha = canvas->child(i);
    }
    ASSERT_NE(alpha, nullptr);
    // Without hover the card has no child; the handle's element exists just while the handle
    // shows.
    EXPECT_EQ(alpha->childCount(), 0);

    hover(centreOf(a));
    // The sent hover event does not move the real cursor, so it is put on the card as well. Later
    // it is moved off the view while the menu is open, and the hover must follow from that.
    QCursor::setPos(view->mapToGlobal(centreOf(a).toPoint()));
    ASSERT_EQ(alpha->childCount(), 1);
    QAccessibleInterface* handle = alpha->child(0);
    EXPECT_EQ(handle->text(QAccessible::Name), "Link to another note");
    EXPECT_EQ(handle->role(), QAccessible::Button);
    EXPECT_EQ(handle->parent(), alpha);
    EXPECT_EQ(alpha->indexOfChild(handle), 0);
    // The element's rectangle is in screen coordinates; mapped back, its centre must hit the same
    // handle the mouse would.
    EXPECT_EQ(view->handleAt(view->mapFromGlobal(handle->rect().center())), &cardOf(a));

    QContextMenuEvent event(QContextMenuEvent::Mouse, centreOf(a).toPoint(), view->mapToGlobal(centreOf(a).toPoint()));
    QApplication::sendEvent(view, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // An open popup takes the mouse events, so the canvas hears nothing of this move and has to
    // look at the pointer itself once the menu closes.
    QCursor::setPos(view->mapToGlobal(QPoint(-200, -200)));
    menu->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->state().hover(); }, 5000));
    EXPECT_EQ(alpha->childCount(), 0);
}

TEST_F(CanvasCards, eachCardIsAnElementWithItsNameSelectionAndActions)
{
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(canvas, nullptr);
    QAccessibleInterface* alpha = nullptr;
    QStringList names;
    for (int i = 0; i < canvas->childCount(); ++i) {
        QAccessibleInterface* child = canvas->child(i);
        // The canvas has other children too, which are passed over here; the cards are its list
        // items.
        if (child->role() != QAccessible::ListItem)
            continue;
        names << child->text(QAccessible::Name);
        if (child->text(QAccessible::Name) == "Note: Alpha")
            alpha = child;
    }
    EXPECT_EQ(names, (QStringList{"Note: Alpha", "Note:   Plan  ", "Note: Gamma", "Sticky: Sticky"}));
    ASSERT_NE(alpha, nullptr);
    // The four cards come last among the children, so the first of them is four from the end,
    // however many others stand before it.
    EXPECT_EQ(canvas->indexOfChild(alpha), canvas->childCount() - 4);
    // The card is stored at (100, 100), which is the same view position with this camera;
    // accessibility wants it in screen coordinates.
    EXPECT_EQ(alpha->rect().topLeft(), view->mapToGlobal(QPoint(100, 100)));
    EXPECT_EQ(canvas->childAt(alpha->rect().center().x(), alpha->rect().center().y()), alpha);

    QAccessibleActionInterface* actions = alpha->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(alpha->state().selected);
    EXPECT_EQ(actions->actionNames(), (QStringList{"Open", "Select", "Hide from Canvas"}));
    view->state().setSelection({c->uuid()});
    // The action adds to the selection, unlike a plain click, which replaces it. After that it is
    // offered as "Deselect".
    actions->doAction(QStringLiteral("Select"));
    EXPECT_EQ(view->state().selection(), ids({a->uuid(), c->uuid()}));
    EXPECT_TRUE(alpha->state().selected);
    EXPECT_EQ(actions->actionNames().at(1), "Deselect");
    actions->doAction(QStringLiteral("Hide from Canvas"));
    EXPECT_TRUE(a->canvasHidden());
    EXPECT_EQ(view->state().selection(), ids({a->uuid(), c->uuid()})) << "hiding this way leaves the selection";
    // The caller may still hold the element after its card has gone, so it must answer that it is
    // no longer valid.
    EXPECT_FALSE(alpha->isValid());
}

// The whole canvas as the notes window gets it: the header counts the selection.
TEST_F(CanvasHarness, thePaneHasTheHeaderAboveTheCanvas)
{
    storeCamera(1, QPointF(0, 0));
    Note* note = addNote(QStringLiteral("One"));
    QWidget host;
    host.resize(700, 400);
    QWidget* made = makeCanvasView(model, &host);
    auto* pane = qobject_cast<CanvasPane*>(made);
    ASSERT_NE(pane, nullptr);
    made->setGeometry(host.rect());
    host.show();
    // A child counts as visible just when its window is shown, so the label checks below need the
    // host on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(pane->view().geometry().top(), CanvasHeader::barHeight);
    EXPECT_FALSE(pane->header().selectedLabel()->isVisible());
    // Set straight on the state, without a click: the header must follow the state itself.
    pane->view().state().setSelection({note->uuid()});
    EXPECT_TRUE(pane->header().selectedLabel()->isVisible());
    EXPECT_EQ(pane->header().selectedLabel()->text(), "1 selected");
}

} // namespace

namespace {

// The whole canvas with notes, stickies, links, a selection, a hovered note's handle and the
// zoom bar, light and dark, for a look.
TEST_F(CanvasHarness, grabsOfTheWholeCanvas)
{
    Note* trip = harness.addNote(QStringLiteral("Lisbon trip"), {QStringLiteral("Flights on Friday"), QStringLiteral("[[Packing]] and [[Budget]]")});
    Note* packing = harness.addNote(QStringLiteral("Packing"), {QStringLiteral("Passport · Charger · Sandals · Sun cream · Book for the plane")});
    Note* budget = addNote(QStringLiteral("Budget"), QPointF(620, 40));
    budget->setLocked(true);
    // These two were added without a place, so they get one here to keep the picture the same from
    // run to run.
    for (const auto& [note, place] : {std::pair{trip, QPointF(40, 60)}, std::pair{packing, QPointF(330, 230)}}) {
        note->setCanvasX(place.x());
        note->setCanvasY(place.y());
    }
    Sticky* ferry = addSticky(StickyKind::text, QPointF(700, 300));
    ferry->setColor(PaperColor::peach);
    // Showing a note makes the sticky one end of a link, the third one counted at the end.
    ferry->setNoteUUID(trip->uuid());
    Sticky* call = addSticky(StickyKind::list);
    call->setColor(PaperColor::graphite);
    call->setListTitle(QStringLiteral("Call Ana"));
    Sticky* sky = addSticky(StickyKind::text);
    sky->setColor(PaperColor::sky);
    // A hidden note is part of the scene so that the picture can show that it gets no card.
    model.canvasOps().hideFromCanvas({harness.addNote(QStringLiteral("Hidden"))->uuid()});
    harness.settle();
    storeCamera(0.9, QPointF(10, 0));
    for (const bool dark : {false, true}) {
        // Each look gets a new host and a new pane; the palette is set before the pane is made.
        QWidget host;
        host.setPalette(Theme::palette(dark));
        host.resize(1000, 520);
        auto* pane = static_cast<CanvasPane*>(makeCanvasView(model, &host));
        pane->setGeometry(host.rect());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        CanvasView& canvas = pane->view();
        // The first frame measures the card faces, so it is painted before the selection and hover
        // are set and the picture is taken.
        canvas.repaint();
        canvas.state().setSelection({packing->uuid(), ferry->uuid()});
        canvas.state().setHover(trip->uuid());
        QCoreApplication::processEvents();
        const QString path = saveGrab(host.grab(), dark ? QStringLiteral("canvas-whole-dark") : QStringLiteral("canvas-whole-light"));
        EXPECT_FALSE(path.isEmpty());
        // The header counts a note and a sticky alike.
        EXPECT_EQ(pane->header().selectedLabel()->text(), "2 selected");
        EXPECT_EQ(canvas.links().size(), 3) << "two wiki links and a sticky showing a note";
    }
}

} // namespace
