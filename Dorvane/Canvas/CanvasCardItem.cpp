/*
 * Turns mouse input on a canvas card into selection changes, moves, links and menu actions. A
 * press yields a threshold handler whose callbacks lead back here with the card's id, for a tap or
 * for the steps and the end of a drag. While a drag runs, its progress lives in the canvas state;
 * the end clears it there before the model is asked to store the result.
 */
#include "Canvas/CanvasCardItem.h"

#include "Canvas/CanvasCardFace.h"
#include "Canvas/CanvasLinks.h"
#include "Canvas/CanvasView.h"
#include "Model/AppModel.h"
#include "UI/StickyMenus.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

bool ctrlHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::ControlModifier);
}

} // namespace

CanvasCardItem::CanvasCardItem(CanvasView& view)
    : m_view(view)
{
}

// The handle test compares addresses, so `card` has to be the very object `handleAt` points to; an
// equal copy would start a card drag instead.
std::unique_ptr<CanvasPress> CanvasCardItem::press(const CanvasCard& card, QPointF at)
{
    const QUuid id = card.id;
    const bool isNote = card.isNote;
    auto tap = [this, id, isNote](QPointF to, Qt::KeyboardModifiers modifiers) { tapped(id, isNote, to, modifiers); };
    // The handle's drag links and never moves the card; a press on it that never travels is a tap.
    if (m_view.handleAt(at) == &card)
        return std::make_unique<ThresholdPress>(
            at, linkThreshold, [this, id](QPointF, QPointF to, Qt::KeyboardModifiers) { linkDragChanged(id, to); },
            [this, id](QPointF, QPointF to, Qt::KeyboardModifiers) { linkDragEnded(id, to); }, tap);
    return std::make_unique<ThresholdPress>(
        at, dragThreshold,
        [this, id](QPointF start, QPointF to, Qt::KeyboardModifiers modifiers) { dragChanged(id, start, to, modifiers); },
        [this](QPointF, QPointF, Qt::KeyboardModifiers) { dragEnded(); }, tap);
}

void CanvasCardItem::tapped(const QUuid& card, bool isNote, QPointF at, Qt::KeyboardModifiers modifiers)
{
    CanvasState& state = m_view.state();
    m_view.focusCanvas();
    // Closes an open draft before its field's focus loss could make a note.
    state.setDraft(std::nullopt);
    // A double tap returns before the selection is touched, so a Ctrl double-click toggles the
    // card once, on its first tap.
    if (state.isDoubleTap(card, at)) {
        openLater(card, isNote);
        return;
    }
    state.setSelection(CardSelection::afterClick(state.selection(), card, ctrlHeld(modifiers)));
}

void CanvasCardItem::dragChanged(const QUuid& card, QPointF start, QPointF location, Qt::KeyboardModifiers modifiers)
{
    CanvasState& state = m_view.state();
    // The space bar held, or a pan under way: the canvas follows the pointer and the card stays.
    if (state.panIfArmed(location - start))
        return;
    // The first step settles which cards move and selects them; later steps reuse that set, so
    // pressing or releasing Ctrl midway changes nothing.
    UuidSet ids;
    if (const auto& moving = state.moving()) {
        ids = moving->ids;
    } else {
        ids = CardSelection::atDragStart(state.selection(), card, ctrlHeld(modifiers));
        state.setSelection(ids);
    }
    // Measured from the drag's start each time, so a step replaces the one before and rounding
    // errors do not add up.
    const QPointF by = CardSelection::moveBy(location - start, state.camera().zoom);
    state.setMoving(CanvasState::Moving{ids, QSizeF(by.x(), by.y())});
}

// A drag that only panned has set no move, so `finishMove` returns without writing.
void CanvasCardItem::dragEnded()
{
    m_view.state().panFrom.reset();
    finishMove();
}

void CanvasCardItem::finishMove()
{
    CanvasState& state = m_view.state();
    // A copy, because the ids and the offset are still needed once the state is cleared below.
    const std::optional<CanvasState::Moving> moving = state.moving();
    if (!moving)
        return;
    state.setMoving(std::nullopt);
    QList<CanvasCardPlace> places;
    const QList<CanvasCard>& cards = m_view.cards();
    places.reserve(cards.size());
    for (const CanvasCard& card : cards)
        places.append({card.id, card.origin});
    m_view.model().canvasOps().finishMove(places, moving->ids, QPointF(moving->by.width(), moving->by.height()));
}

void CanvasCardItem::linkDragChanged(const QUuid& source, QPointF location)
{
    CanvasState& state = m_view.state();
    state.setLinking(CanvasState::Linking{source, state.camera().toCanvas(location)});
}

void CanvasCardItem::linkDragEnded(const QUuid& source, QPointF location)
{
    CanvasState& state = m_view.state();
    const QPointF q = state.camera().toCanvas(location);
    state.setLinking(std::nullopt);
    // Stickies and the source itself are listed too; `dropTarget` gets each card's kind and the
    // source's id to choose by.
    QList<LinkDropCard> cards;
    for (const CanvasCard& card : m_view.cards())
        cards.append({card.id, card.isNote, state.cardFrame(card)});
    CanvasLinks::drop(m_view.model(), source, CanvasLinks::dropTarget(cards, source, q));
}

QMenu* CanvasCardItem::menu(const CanvasCard& card, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QUuid id = card.id;
    const bool isNote = card.isNote;
    const QList<CardMenuItem> items = m_view.model().canvasOps().menu(id, isNote, m_view.state().selection());
    for (const CardMenuItem& item : items) {
        if (item.kind == CardMenuItem::Kind::divider) {
            menu->addSeparator();
            continue;
        }
        // Titles hold user text, whose "&" a menu would take for a mnemonic.
        QAction* action = menu->addAction(menuTitle(item.title));
        // The view may be gone by the time an item is chosen.
        QObject::connect(action, &QAction::triggered, menu, [this, view = QPointer<CanvasView>(&m_view), item, isNote] {
            if (!view)
                return;
            // With no targets, `value(0)` gives a null id instead of reading past the end.
            if (item.kind == CardMenuItem::Kind::open) {
                openLater(item.targets.value(0), isNote);
                return;
            }
            // Read when the item is chosen, not when the menu was built. `perform` works on this
            // local set, and whatever it holds afterwards becomes the selection.
            UuidSet selection = view->state().selection();
            view->model().canvasOps().perform(item, isNote, selection);
            view->state().setSelection(selection);
        });
    }
    return menu;
}

void CanvasCardItem::openLater(const QUuid& card, bool isNote)
{
    AppModel& model = m_view.model();
    // The lambda holds the model and not `this`, so it still works if the canvas is gone by then;
    // with the model as context, the call is dropped if the model goes first.
    QTimer::singleShot(0, &model, [&model, card, isNote] { model.canvasOps().open(card, isNote); });
}

void CanvasCardItem::toggle(const QUuid& card)
{
    CanvasState& state = m_view.state();
    state.setSelection(CardSelection::afterClick(state.selection(), card, true));
}
