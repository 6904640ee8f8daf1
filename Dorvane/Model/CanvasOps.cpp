/*
 * Carries out what the user does with cards on the canvas: selecting, moving, opening, linking and
 * hiding them. A card is a note or a sticky known by its id; ids are looked up among the notes
 * first, and one that matches neither is skipped. Changes the user asks for become named undo
 * steps, while positions that are merely written down stay out of undo. A link between notes
 * exists only as [[title]] in the source note's text, so linking and unlinking rewrite that note's
 * blocks through NoteOps.
 */
#include "Model/CanvasOps.h"

#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/ModelServices.h"
#include "Model/NoteBody.h"
#include "Model/NoteOps.h"
#include "Model/NotesUI.h"
#include "Regex.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

#include <algorithm>

namespace CardSelection {

// A plain click leaves just this card selected, even when it was one of several. With ctrl the
// card is toggled: remove() tells whether it was there, and if not it is added.
UuidSet afterClick(const UuidSet& selection, const QUuid& card, bool ctrl)
{
    if (!ctrl)
        return UuidSet{card};
    UuidSet result = selection;
    if (!result.remove(card))
        result.insert(card);
    return result;
}

// Unlike a click, dragging a selected card keeps the whole selection, with or without ctrl, so
// that all of it moves. Dragging an unselected card selects it alone, or adds it with ctrl.
UuidSet atDragStart(const UuidSet& selection, const QUuid& card, bool ctrl)
{
    if (selection.contains(card))
        return selection;
    if (!ctrl)
        return UuidSet{card};
    UuidSet result = selection;
    result.insert(card);
    return result;
}

// Turns a distance on screen into one on the canvas: 30 at zoom 2 is 15. The zoom must not be
// zero.
QPointF moveBy(QPointF translation, double zoom)
{
    return translation / zoom;
}

} // namespace CardSelection

CanvasOps::CanvasOps(AppModel& model) : CanvasOps(model, model.noteOps()) {}

// Gives the cards that stay put a fixed position where they stand now, then moves the others as
// one undo step. A card at (100, 50) moved by (20, 0) goes to (120, 50). False means that nothing
// was written: no distance, or no moved card among those given.
bool CanvasOps::finishMove(const QList<CanvasCardPlace>& cards, const UuidSet& moved, QPointF by)
{
    if (by == QPointF(0, 0) || moved.isEmpty())
        return false;
    QList<CardPoint> others;
    QList<CardPoint> moves;
    for (const CanvasCardPlace& card : cards) {
        if (moved.contains(card.id))
            moves.append({card.id, card.origin + by});
        else
            others.append({card.id, card.origin});
    }
    if (moves.isEmpty())
        return false;
    // The moved cards are left out: undoing the move gives them back their automatic slot.
    placeCards(others);
    moveCards(moves, QStringLiteral("Move"));
    return true;
}

void CanvasOps::open(const QUuid& card, bool isNote)
{
    if (isNote) {
        // Set before the note is shown, so that a narrower filter does not stand in its way.
        m_model.editorOps().ui().setFilter(NotesFilter::all());
        m_notes.showNote(card);
    } else if (DeskService* desk = m_model.desk()) {
        desk->focus(card);
    }
}

// Only hiding acts on the whole selection; opening, unlinking and deleting concern the one card.
// Stickies, locked notes and ids without a note get just the first two entries.
QList<CardMenuItem> CanvasOps::menu(const QUuid& card, bool isNote, const UuidSet& selection) const
{
    QList<CardMenuItem> items;
    items.append({CardMenuItem::Kind::open, QStringLiteral("Open"), {card}, {}, false});

    QList<QUuid> targets{card};
    // With three cards selected, the menu on one of them hides all three; on a card outside the
    // selection it hides that card alone.
    if (selection.contains(card) && selection.size() > 1) {
        targets.clear();
        for (const UuidKey& id : selection)
            targets.append(id);
    }
    items.append({CardMenuItem::Kind::hide, hideTitle(targets.size()), targets, {}, false});

    const Note* note = isNote ? m_model.note(card) : nullptr;
    if (!note || m_notes.isNoteLocked(*note))
        return items;
    const QStringList links = m_notes.outgoingLinks(*note);
    if (!links.isEmpty()) {
        items.append({CardMenuItem::Kind::divider, {}, {}, {}, false});
        for (const QString& link : links)
            items.append({CardMenuItem::Kind::unlink, unlinkTitle(link), {card}, link, false});
    }
    items.append({CardMenuItem::Kind::divider, {}, {}, {}, false});
    items.append({CardMenuItem::Kind::deleteNote, QStringLiteral("Delete Note"), {card}, {}, true});
    return items;
}

// An item carries the ids from when the menu was built, so notes are looked up afresh and one that
// has gone since is passed over. Hidden and deleted cards also leave the caller's selection.
void CanvasOps::perform(const CardMenuItem& item, bool isNote, UuidSet& selection)
{
    switch (item.kind) {
    case CardMenuItem::Kind::open:
        if (!item.targets.isEmpty())
            open(item.targets.first(), isNote);
        break;
    case CardMenuItem::Kind::hide:
        hideFromCanvas(item.targets);
        for (const QUuid& id : item.targets)
            selection.remove(id);
        break;
    case CardMenuItem::Kind::divider:
        break;
    case CardMenuItem::Kind::unlink:
        if (Note* note = item.targets.isEmpty() ? nullptr : m_model.note(item.targets.first()))
            unlinkNote(*note, item.link);
        break;
    case CardMenuItem::Kind::deleteNote:
        if (item.targets.isEmpty())
            break;
        selection.remove(item.targets.first());
        if (Note* note = m_model.note(item.targets.first()))
            m_notes.deleteNote(*note);
        break;
    }
}

QString CanvasOps::hideTitle(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Hide from Canvas");
    return QStringLiteral("Hide %1 Cards from Canvas").arg(count);
}

QString CanvasOps::unlinkTitle(const QString& link)
{
    return QStringLiteral("Unlink \u201C%1\u201D").arg(link);
}

namespace {

// The title is one or more characters other than a closing bracket, so "[[]]" is no link. The
// pattern is built once and shared.
const Regex& wikiLinkPattern()
{
    static const Regex pattern(QStringLiteral("\\[\\[([^\\]]+)\\]\\]"));
    return pattern;
}

// The text with every link whose key is `key` opened to its title as written.
QString withoutLinks(const QString& text, const QString& key, bool* onlyThisLink)
{
    const QList<Regex::Match> matches = wikiLinkPattern().allMatches(text);
    QString result;
    qsizetype from = 0;
    int removed = 0;
    for (const Regex::Match& match : matches) {
        const QString title = match.text(text, 1);
        // A link to another title is skipped without moving the copy position, so it is copied
        // unchanged with the next piece of text.
        if (linkKey(title) != key)
            continue;
        result += QStringView(text).sliced(from, match.start() - from);
        result += title;
        from = match.end();
        ++removed;
    }
    // Adds what follows the last opened link, or the whole text if none matched. For the key of
    // "Plan", "See [[Plan]] and [[Ideas]]" becomes "See Plan and [[Ideas]]". A text of just "
    // [[Plan]] " sets the flag, as its 8 trimmed characters are all link; with a second link in
    // the text the flag stays false.
    result += QStringView(text).sliced(from);
    // A paragraph that held nothing but this one link goes with it.
    *onlyThisLink = removed == 1 && matches.size() == 1
        && trimmedSpacesAndTabs(text).size() == matches.first().end() - matches.first().start();
    return result;
}

} // namespace

// All the cards move in one undo step, so a single undo takes the whole group back.
void CanvasOps::moveCards(const QList<CardPoint>& moves, const QString& actionName)
{
    if (moves.isEmpty())
        return;
    m_model.undoStep(actionName, [&] {
        for (const auto& [id, point] : moves) {
            if (Note* card = m_model.note(id)) {
                card->setCanvasX(point.x());
                card->setCanvasY(point.y());
            } else if (Sticky* card = m_model.sticky(id)) {
                card->setCanvasX(point.x());
                card->setCanvasY(point.y());
            }
        }
    });
    m_model.scheduleSave();
}

// Fills in positions only for cards that have none, so a place the user chose is never
// overwritten. It does not schedule a save; in finishMove() the moveCards() call that follows
// does.
void CanvasOps::placeCards(const QList<CardPoint>& places)
{
    m_model.withoutUndo([&] {
        for (const auto& [id, point] : places) {
            if (Note* card = m_model.note(id)) {
                // The x alone tells whether a card has a place, so x and y must always be set
                // together.
                if (!card->canvasX()) {
                    card->setCanvasX(point.x());
                    card->setCanvasY(point.y());
                }
            } else if (Sticky* card = m_model.sticky(id)) {
                if (!card->canvasX()) {
                    card->setCanvasX(point.x());
                    card->setCanvasY(point.y());
                }
            }
        }
    });
}

// The position is set before the insert, so the note never exists in the context without one. The
// context takes ownership; the returned pointer is only for use.
Note* CanvasOps::newCanvasNote(const QString& title, const QPointF& at)
{
    auto made = std::make_unique<Note>(title, m_notes.defaultFolder(), emptyNoteBody());
    made->setCanvasX(at.x());
    made->setCanvasY(at.y());
    Note* note = nullptr;
    m_model.undoStep(QStringLiteral("New Note"), [&] { note = m_model.context().insert(std::move(made)); });
    m_model.deskChanged();
    return note;
}

// True means that the link is there afterwards, also when it was there before. Only the source
// must be unlocked, since the target's text is not touched.
bool CanvasOps::linkNotes(const QUuid& from, const QUuid& to)
{
    if (from == to)
        return false;
    Note* source = m_model.note(from);
    Note* target = m_model.note(to);
    if (!source || !target || m_notes.isNoteLocked(*source))
        return false;
    const QString title = trimmedSpacesAndTabs(target->title());
    // A link title cannot hold a closing bracket: the text would never read back as a link.
    if (title.isEmpty() || title.contains(u']'))
        return false;
    // Made before the blocks are read and alive until the function returns, so that it spans both
    // the reading and the write.
    const EditorOps::OutsideWrite editing(m_model, source);
    for (const QString& existing : m_notes.outgoingLinks(*source)) {
        // Letter case is ignored: an existing [[plan]] counts as a link to "Plan", and no second
        // one is written.
        if (existing.compare(title, Qt::CaseInsensitive) == 0)
            return true;
    }
    QList<BlockData> blocks = source->blocks();
    const QString link = QStringLiteral("[[") + title + QStringLiteral("]]");
    // An empty last paragraph takes the link, so no blank line is left above it; otherwise a new
    // paragraph is added.
    if (!blocks.isEmpty() && blocks.last().kind == BlockKind::paragraph
        && trimmedSpacesAndTabs(blocks.last().text).isEmpty())
        blocks.last().text = link;
    else
        blocks.append(BlockData::make(BlockKind::paragraph, link));
    m_notes.setBlocks(*source, blocks, QStringLiteral("Link Notes"));
    m_model.deskChanged();
    return true;
}

void CanvasOps::unlinkNote(Note& note, const QString& title)
{
    const QString key = linkKey(title);
    const EditorOps::OutsideWrite editing(m_model, &note);
    const QList<BlockData> before = note.blocks();
    QList<BlockData> blocks;
    blocks.reserve(before.size());
    // Works on a copy of each block, so that the old list stays whole for the comparison below.
    for (BlockData block : before) {
        bool onlyThisLink = false;
        block.text = withoutLinks(block.text, key, &onlyThisLink);
        // Only a paragraph is dropped. A to-do that held just the link keeps the title as plain
        // text.
        if (block.kind == BlockKind::paragraph && onlyThisLink)
            continue;
        blocks.append(block);
    }
    // Dropping the only paragraph would leave the note without blocks, so it gets an empty body
    // instead.
    if (blocks.isEmpty())
        blocks = emptyNoteBody();
    // With no matching link there is nothing to undo, so no step is made.
    if (blocks == before)
        return;
    m_notes.setBlocks(note, blocks, QStringLiteral("Unlink"));
    m_model.deskChanged();
}

void CanvasOps::hideFromCanvas(const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The step's number ties the toast's Undo button to this very change.
    const quint64 step = m_model.undoStep(QStringLiteral("Hide from Canvas"), [&] {
        for (const QUuid& id : ids) {
            if (Note* card = m_model.note(id))
                card->setCanvasHidden(true);
            else if (Sticky* card = m_model.sticky(id))
                card->setCanvasHidden(true);
        }
    });
    m_model.deskChanged();
    m_model.showToast(ids.size() == 1 ? QStringLiteral("Hidden from Canvas")
                              : QStringLiteral("%1 cards hidden from Canvas").arg(ids.size()),
        QStringLiteral("Undo"), m_model.undoStepAction(step));
}

int CanvasOps::hiddenOnCanvasCount() const
{
    const auto notes = std::ranges::count_if(m_model.notes(), [](const Note* n) { return n->canvasHidden(); });
    const auto stickies = std::ranges::count_if(m_model.stickies(), [](const Sticky* s) { return s->canvasHidden(); });
    return int(notes + stickies);
}

void CanvasOps::showAllOnCanvas()
{
    // Without this test an undo step that changes nothing would be recorded.
    if (hiddenOnCanvasCount() == 0)
        return;
    m_model.undoStep(QStringLiteral("Show All on Canvas"), [&] {
        for (Note* card : m_model.notes())
            card->setCanvasHidden(false);
        for (Sticky* card : m_model.stickies())
            card->setCanvasHidden(false);
    });
    m_model.deskChanged();
}

// The line of text under a card's title. For a linked sticky it is the note's to-dos, ticked or
// not, and nothing when the note is gone; for a list, the items that have text.
QString CanvasOps::canvasSnippet(const Sticky& sticky) const
{
    static const QString dot = QStringLiteral(" · ");
    QStringList parts;
    switch (sticky.kind()) {
    case StickyKind::linked: {
        const Note* linked = m_model.note(sticky.noteUUID());
        if (!linked)
            return {};
        // Tested before the blocks are read, so that a locked note's text does not show on the
        // canvas.
        if (m_notes.isNoteLocked(*linked))
            return QStringLiteral("Locked note");
        for (const BlockData& block : linked->blocks()) {
            if (block.kind == BlockKind::todo)
                parts.append(block.text);
        }
        return parts.join(dot);
    }
    case StickyKind::list:
        for (const CheckItem& item : sticky.items()) {
            if (!item.text.isEmpty())
                parts.append(item.text);
        }
        return parts.join(dot);
    case StickyKind::text:
    case StickyKind::draw:
        break;
    }
    // The first line is the card's title.
    QStringList lines = nonEmptyLines(sticky.plainText());
    // The lines "Shop", "milk" and "eggs" give "milk eggs"; a single line gives an empty snippet.
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines.join(u' ');
}
