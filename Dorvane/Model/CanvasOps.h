#pragma once

#include "UuidKey.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <utility>

class AppModel;
class NoteOps;
class Note;
class Sticky;

// A card where the canvas shows it while nothing moves it: stored, or its automatic slot.
struct CanvasCardPlace {
    QUuid id;
    QPointF origin;
    bool operator==(const CanvasCardPlace&) const = default;
};

// What pointer input on a card does to the canvas selection. Only Ctrl counts; Shift and the
// other modifiers act as a plain click.
namespace CardSelection {

// A single click (not the second of a double-click): Ctrl toggles the card, else only it is selected.
UuidSet afterClick(const UuidSet& selection, const QUuid& card, bool ctrl);
// The first movement of a drag on a card. A selected card leaves the selection as it is; an
// unselected one joins it with Ctrl and replaces it without. The result is also what moves.
UuidSet atDragStart(const UuidSet& selection, const QUuid& card, bool ctrl);
// A drag's translation on screen as a move in canvas points; nothing is snapped or clamped.
QPointF moveBy(QPointF translation, double zoom);

} // namespace CardSelection

// One entry of a card's context menu, top to bottom.
struct CardMenuItem {
    enum class Kind : int { open = 0, hide = 1, divider = 2, unlink = 3, deleteNote = 4 };
    Kind kind = Kind::open;
    QString title;
    // The hide item's cards; for the others the card itself.
    QList<QUuid> targets;
    // The unlink item's link title, as the note first writes it.
    QString link;
    bool destructive = false;
    bool operator==(const CardMenuItem&) const = default;
};

// The canvas's card operations that reach the model: ending a move, opening a card, the card
// menu and its items, placing, linking and hiding cards. Main thread only. Reached through
// `AppModel::canvasOps`.
class CanvasOps {
public:
    CanvasOps(AppModel& model, NoteOps& notes) : m_model(model), m_notes(notes) {}
    // The model's own note operations (a canvas made on the spot, as in tests).
    explicit CanvasOps(AppModel& model);

    // A card on the canvas and a point in canvas coordinates.
    using CardPoint = std::pair<QUuid, QPointF>;
    void moveCards(const QList<CardPoint>& moves, const QString& actionName);
    // Stores where unplaced cards are shown, so undoing a move returns them there; not undoable.
    void placeCards(const QList<CardPoint>& places);
    Note* newCanvasNote(const QString& title, const QPointF& at);
    // True when the source links to the target afterwards; false for every refusal.
    bool linkNotes(const QUuid& from, const QUuid& to);
    void unlinkNote(Note& note, const QString& title);
    void hideFromCanvas(const QList<QUuid>& ids);
    int hiddenOnCanvasCount() const;
    void showAllOnCanvas();
    QString canvasSnippet(const Sticky& sticky) const;

    // Ends a move of the cards in `moved` by `by` (canvas points). A zero move writes nothing.
    // Otherwise the other cards of `cards` (the whole card list, in its order) that have no stored
    // place keep the place they are shown at, without an undo step, and the moved ones go to
    // origin + by in one "Move" step; undoing it returns only the moved cards. Ids of `moved` that
    // are not in `cards` are not written. Answers whether anything was moved.
    bool finishMove(const QList<CanvasCardPlace>& cards, const UuidSet& moved, QPointF by);

    // A note opens in the notes window's All Notes list; a sticky's window comes forward with
    // its text ready for typing (nothing without a desk).
    void open(const QUuid& card, bool isNote);

    // The context menu of a card: "Open", the hide item, and for an existing unlocked note its
    // unlink items and "Delete Note". Opening the menu changes nothing.
    QList<CardMenuItem> menu(const QUuid& card, bool isNote, const UuidSet& selection) const;
    // Runs a menu item. Hiding and deleting take their cards out of `selection`.
    void perform(const CardMenuItem& item, bool isNote, UuidSet& selection);

    static QString hideTitle(qsizetype count);
    static QString unlinkTitle(const QString& link);

private:
    AppModel& m_model;
    NoteOps& m_notes;
};
