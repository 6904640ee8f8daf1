/*
 * Changes the canvas cards, which are notes and stickies addressed by the same kind of id: an id
 * is tried as a note first, then as a sticky, and skipped if it is neither. User edits run inside
 * undoStep or setBlocks, so each action is one undo step, while placeCards fills in positions
 * outside undo. Links are not stored apart from the text: they are "[[title]]" inside a note's
 * blocks, so linkNotes and unlinkNote rewrite the blocks and keep the rest of the text.
 */
#include "Model/AppModel.h"

#include "Model/EditorOps.h"
#include "Model/ModelServices.h"
#include "Model/NoteBody.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

#include "Regex.h"


namespace {

// Matches "[[", at least one character that is not a closing bracket, then "]]"; group 1 is the
// title. "[[]]" is therefore no link. The static pattern is built on the first call and reused.
const Regex& wikiLinkPattern()
{
    static const Regex pattern(QStringLiteral("\\[\\[([^\\]]+)\\]\\]"));
    return pattern;
}

// The text with every link whose key is `key` opened to its title as written.
QString withoutLinks(const QString& text, const QString& key, bool* onlyThisLink)
{
    // Copies the text piecewise around the matching links. With the key of "Plan", "see [[Plan]]
    // and [[Trip]]" becomes "see Plan and [[Trip]]".
    const QList<Regex::Match> matches = wikiLinkPattern().allMatches(text);
    QString result;
    qsizetype from = 0;
    int removed = 0;
    for (const Regex::Match& match : matches) {
        const QString title = match.text(text, 1);
        // Skipping without moving `from` is what keeps other links: their text is copied whole by
        // the next slice.
        if (linkKey(title) != key)
            continue;
        result += QStringView(text).sliced(from, match.start() - from);
        result += title;
        from = match.end();
        ++removed;
    }
    result += QStringView(text).sliced(from);
    // A paragraph that held nothing but this one link goes with it.
    *onlyThisLink = removed == 1 && matches.size() == 1
        && trimmedSpacesAndTabs(text).size() == matches.first().end() - matches.first().start();
    return result;
}

} // namespace

// The whole list moves in one undo step, so a drag of several cards is taken back at once. An
// empty list returns early and leaves no empty step behind.
void AppModel::moveCards(const QList<CardPoint>& moves, const QString& actionName)
{
    if (moves.isEmpty())
        return;
    undoStep(actionName, [&] {
        for (const auto& [id, point] : moves) {
            if (Note* card = note(id)) {
                card->setCanvasX(point.x());
                card->setCanvasY(point.y());
            } else if (Sticky* card = sticky(id)) {
                card->setCanvasX(point.x());
                card->setCanvasY(point.y());
            }
        }
    });
    scheduleSave();
}

// Gives a position only to cards that have none. canvasX alone decides, so x and y must be set
// together, and a card that was placed before keeps its spot even when it is in the list.
void AppModel::placeCards(const QList<CardPoint>& places)
{
    withoutUndo([&] {
        for (const auto& [id, point] : places) {
            if (Note* card = note(id)) {
                if (!card->canvasX()) {
                    card->setCanvasX(point.x());
                    card->setCanvasY(point.y());
                }
            } else if (Sticky* card = sticky(id)) {
                if (!card->canvasX()) {
                    card->setCanvasX(point.x());
                    card->setCanvasY(point.y());
                }
            }
        }
    });
}

// The position is set before the insert, so the note and its place arrive in the same undo step.
// Ownership passes to the context; the returned pointer is only a borrowed one.
Note* AppModel::newCanvasNote(const QString& title, const QPointF& at)
{
    auto made = std::make_unique<Note>(title, defaultFolder(), emptyNoteBody());
    made->setCanvasX(at.x());
    made->setCanvasY(at.y());
    Note* note = nullptr;
    undoStep(QStringLiteral("New Note"), [&] { note = context().insert(std::move(made)); });
    deskChanged();
    return note;
}

// Returns true when the source holds the link afterwards, whether it was added now or was there
// before. It returns false for a note linked to itself, an unknown id, a locked source or a title
// that cannot be written as a link.
bool AppModel::linkNotes(const QUuid& from, const QUuid& to)
{
    if (from == to)
        return false;
    Note* source = note(from);
    Note* target = note(to);
    if (!source || !target || isNoteLocked(*source))
        return false;
    const QString title = trimmedSpacesAndTabs(target->title());
    // A link title cannot hold a closing bracket: the text would never read back as a link.
    if (title.isEmpty() || title.contains(u']'))
        return false;
    // Lives until the method returns, so it spans the reading of the blocks as well as the
    // writing.
    const EditorOps::OutsideWrite editing(*this, source);
    // Titles are compared without regard to case: with "[[plan]]" in the text, linking to "Plan"
    // adds nothing and still reports success.
    for (const QString& existing : outgoingLinks(*source)) {
        if (existing.compare(title, Qt::CaseInsensitive) == 0)
            return true;
    }
    QList<BlockData> blocks = source->blocks();
    const QString link = QStringLiteral("[[") + title + QStringLiteral("]]");
    // A blank last paragraph is filled rather than followed by another one, so the link does not
    // end up below an empty line.
    if (!blocks.isEmpty() && blocks.last().kind == BlockKind::paragraph
        && trimmedSpacesAndTabs(blocks.last().text).isEmpty())
        blocks.last().text = link;
    else
        blocks.append(BlockData::make(BlockKind::paragraph, link));
    setBlocks(*source, blocks, QStringLiteral("Link Notes"));
    deskChanged();
    return true;
}

// Opens links to plain text instead of deleting words: "see [[Plan]]" becomes "see Plan". A
// paragraph consisting of the link alone is dropped.
void AppModel::unlinkNote(Note& note, const QString& title)
{
    const QString key = linkKey(title);
    const EditorOps::OutsideWrite editing(*this, &note);
    const QList<BlockData> before = note.blocks();
    QList<BlockData> blocks;
    blocks.reserve(before.size());
    for (BlockData block : before) {
        bool onlyThisLink = false;
        block.text = withoutLinks(block.text, key, &onlyThisLink);
        if (block.kind == BlockKind::paragraph && onlyThisLink)
            continue;
        blocks.append(block);
    }
    // Dropping the only paragraph would leave the note without blocks, so it gets the empty body
    // instead.
    if (blocks.isEmpty())
        blocks = emptyNoteBody();
    // Without a matching link nothing has changed, and returning here avoids an undo step that
    // does nothing.
    if (blocks == before)
        return;
    setBlocks(note, blocks, QStringLiteral("Unlink"));
    deskChanged();
}

void AppModel::hideFromCanvas(const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The returned step number ties the toast's Undo to this change.
    const quint64 step = undoStep(QStringLiteral("Hide from Canvas"), [&] {
        for (const QUuid& id : ids) {
            if (Note* card = note(id))
                card->setCanvasHidden(true);
            else if (Sticky* card = sticky(id))
                card->setCanvasHidden(true);
        }
    });
    deskChanged();
    showToast(ids.size() == 1 ? QStringLiteral("Hidden from Canvas")
                              : QStringLiteral("%1 cards hidden from Canvas").arg(ids.size()),
        QStringLiteral("Undo"), undoStepAction(step));
}

int AppModel::hiddenOnCanvasCount() const
{
    const auto notes = std::count_if(m_notes.begin(), m_notes.end(), [](const Note* n) { return n->canvasHidden(); });
    const auto stickies =
        std::count_if(m_stickies.begin(), m_stickies.end(), [](const Sticky* s) { return s->canvasHidden(); });
    return int(notes + stickies);
}

void AppModel::showAllOnCanvas()
{
    // Checked first so that a call with nothing hidden creates no undo step.
    if (hiddenOnCanvasCount() == 0)
        return;
    undoStep(QStringLiteral("Show All on Canvas"), [&] {
        for (Note* card : m_notes)
            card->setCanvasHidden(false);
        for (Sticky* card : m_stickies)
            card->setCanvasHidden(false);
    });
    deskChanged();
}

QString AppModel::canvasSnippet(const Sticky& sticky) const
{
    static const QString dot = QStringLiteral(" · ");
    QStringList parts;
    switch (sticky.kind()) {
    case StickyKind::linked: {
        const Note* linked = note(sticky.noteUUID());
        if (!linked)
            return {};
        if (isNoteLocked(*linked))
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
    // removeFirst needs a non-empty list, and a blank sticky has no lines at all.
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines.join(u' ');
}
