/*
 * Derives the canvas cards from the model in passes: filter the items, collect the room of those
 * with a stored place, then build the cards. Collecting comes first so that an automatic slot
 * never meets the room of a placed card, even one later in the list. Note snippets are kept
 * between derivations, with a round number telling which were asked for.
 */
#include "Canvas/CanvasLayout.h"

#include "Model/AppModel.h"
#include "Model/CanvasOps.h"
#include "Model/NoteOps.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

namespace CanvasLayout {

namespace {

// A stored place; a missing y reads as 0.
template <typename Item>
std::optional<QPointF> storedPlace(const Item& item)
{
    // Only x decides: an item with a y but no x counts as unplaced.
    if (!item.canvasX())
        return std::nullopt;
    return QPointF(*item.canvasX(), item.canvasY().value_or(0));
}

QRectF slotRoom(QPointF origin)
{
    return {origin, QSizeF(slotWidth, slotHeight)};
}

} // namespace

QPointF Slots::next()
{
    for (;;) {
        // The row uses integer division: `m_n` 5 gives column 1 and row 1, so the point (290,
        // 190).
        const QPointF candidate(40 + (m_n % 4) * 250.0, 40 + (m_n / 4) * 150.0);
        ++m_n;
        const QRectF room = slotRoom(candidate);
        const bool free = std::none_of(m_taken.cbegin(), m_taken.cend(),
            [&](const QRectF& taken) { return taken.intersects(room); });
        if (free) {
            m_taken.append(room);
            return candidate;
        }
    }
}

QString Snippets::of(const Note& note)
{
    Entry& entry = m_entries[note.uuid()];
    // Counts a note once per round, however often it is asked for; this must run before the round
    // is updated below.
    if (entry.round != m_round)
        ++m_asked;
    std::optional<QByteArray> blocks = note.blocksData();
    // Round 0 marks a new entry. Without that test, a note without blocks would match the new
    // entry's empty blocks and get an empty snippet.
    if (entry.round == 0 || entry.blocks != blocks) {
        entry.blocks = std::move(blocks);
        entry.snippet = note.snippet();
    }
    entry.round = m_round;
    return entry.snippet;
}

void Snippets::sweep()
{
    // `m_asked` is the number of entries used this round, so a larger total means some are stale;
    // otherwise the scan is skipped.
    if (m_entries.size() > m_asked)
        m_entries.removeIf([this](const auto& entry) { return entry.value().round != m_round; });
    ++m_round;
    m_asked = 0;
}

QList<CanvasCard> cards(const AppModel& model, Snippets* snippets)
{
    QList<const Note*> notes;
    for (const Note* note : model.notes()) {
        if (!note->isDeleted() && !note->canvasHidden())
            notes.append(note);
    }
    const QString sketch = rawValue(StickyKind::draw);
    QList<const Sticky*> stickies;
    for (const Sticky* sticky : model.stickies()) {
        if (!sticky->isDeleted() && !sticky->canvasHidden() && sticky->kindRaw() != sketch)
            stickies.append(sticky);
    }

    QList<QRectF> taken;
    for (const Note* note : notes) {
        if (const auto place = storedPlace(*note))
            taken.append(slotRoom(*place));
    }
    for (const Sticky* sticky : stickies) {
        if (const auto place = storedPlace(*sticky))
            taken.append(slotRoom(*place));
    }

    Slots free(std::move(taken));
    QList<CanvasCard> result;
    result.reserve(notes.size() + stickies.size());
    for (const Note* note : notes) {
        CanvasCard card;
        card.id = note->uuid();
        const auto place = storedPlace(*note);
        // Slots go out in list order, notes first, so another unplaced note can shift the unplaced
        // cards after it.
        card.origin = place ? *place : free.next();
        card.isNote = true;
        card.title = note->title().isEmpty() ? QStringLiteral("Untitled") : note->title();
        // A locked note is not asked for in `snippets`, so the sweep drops any snippet kept from
        // before it was locked.
        if (model.noteOps().isNoteLocked(*note))
            card.snippet = QStringLiteral("Locked");
        else
            card.snippet = snippets ? snippets->of(*note) : note->snippet();
        result.append(std::move(card));
    }
    // Only after the last note: an earlier sweep would drop the entries of notes still to come.
    if (snippets)
        snippets->sweep();
    for (const Sticky* sticky : stickies) {
        CanvasCard card;
        card.id = sticky->uuid();
        const auto place = storedPlace(*sticky);
        card.origin = place ? *place : free.next();
        card.title = model.displayTitle(*sticky);
        card.snippet = model.canvasOps().canvasSnippet(*sticky);
        card.color = sticky->color();
        result.append(std::move(card));
    }
    return result;
}

} // namespace CanvasLayout
