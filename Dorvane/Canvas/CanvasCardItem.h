#pragma once

#include "Canvas/CanvasBackground.h"
#include "Canvas/CanvasLayout.h"
#include "Model/CanvasOps.h"

#include <QPointF>
#include <QUuid>

#include <memory>

class CanvasView;
class QMenu;
class QWidget;

// What the pointer does to one card: a click selects it (Ctrl toggles), a double-click opens the
// note or the sticky, a drag moves the card or the whole selection as one "Move" step, a drag
// out of a note's link handle writes a [[Title]] link into it, and the context menu opens,
// hides, unlinks and deletes. Everything transient goes through the canvas state; everything
// stored through the model.
class CanvasCardItem {
public:
    // A drag on a card starts after this many points, one on the link handle after one point.
    static constexpr double dragThreshold = 2;
    static constexpr double linkThreshold = 1;

    explicit CanvasCardItem(CanvasView& view);

    // The handler of a left press on a card: on its shown link handle a link drag, else a card
    // drag or tap.
    std::unique_ptr<CanvasPress> press(const CanvasCard& card, QPointF at);

    void tapped(const QUuid& card, bool isNote, QPointF at, Qt::KeyboardModifiers modifiers);
    void dragChanged(const QUuid& card, QPointF start, QPointF location, Qt::KeyboardModifiers modifiers);
    void dragEnded();
    void linkDragChanged(const QUuid& source, QPointF location);
    void linkDragEnded(const QUuid& source, QPointF location);

    // The card's context menu, built afresh; it deletes itself once closed.
    QMenu* menu(const CanvasCard& card, QWidget* parent);

    // Opens the card once the event that asked has been handled: opening a note leaves the canvas.
    void openLater(const QUuid& card, bool isNote);
    // Adds the card to the selection or takes it out, as a Ctrl-click does.
    void toggle(const QUuid& card);

private:
    // Writes the move in progress: the others keep their shown places, the moved cards go to
    // origin + by in one "Move" step. A cancelled or zero move writes nothing.
    void finishMove();

    CanvasView& m_view;
};
