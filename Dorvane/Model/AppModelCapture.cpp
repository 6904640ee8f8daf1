/*
 * Turns captured and pasted text into stickies or notes. Pasted text becomes a checklist sticky if
 * it reads as one; otherwise its first line is parsed and goes the same way as a typed capture,
 * through addCapturedSticky. A capture can also be saved as a note in "Inbox" or opened as a new
 * note. Toast actions keep ids rather than pointers, since the object may be gone by the time they
 * run.
 */
#include "Model/AppModel.h"

#include "Capture.h"
#include "Identifier.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

QList<CheckItem> newItems(const QStringList& texts)
{
    QList<CheckItem> items;
    items.reserve(texts.size());
    for (const QString& text : texts)
        items.append(CheckItem{newIdentifier(), text, false, 0, {}, {}, {}});
    return items;
}

// Grows by 26 for each row on top of 100, up to 420: 3 rows give 178, 12 give 412, and from 13 on
// the height stays at 420.
QSizeF checklistSize(qsizetype items)
{
    return QSizeF(236, std::min<qreal>(26.0 * qreal(items) + 100, 420));
}

} // namespace

// The index is a position in m_pads, in the order in which addPastedSticky lists the pad names for
// the parser. A missing, negative or too large index gives null, which means no pad.
Pad* AppModel::padAtIndex(std::optional<int> index) const
{
    if (!index || *index < 0 || *index >= m_pads.size())
        return nullptr;
    return m_pads[*index];
}

Sticky* AppModel::addCapturedSticky(const CaptureResult& result)
{
    Pad* pad = padAtIndex(result.padIndex);
    const When& when = result.when;

    NewSticky request;
    if (m_screens) {
        if (const auto main = m_screens->mainScreen()) {
            // The random part spreads captures so that they do not all land on one spot. On a
            // visible width of 1440, x falls from 880 up to 940 and y from 40 up to 120. Without a
            // main screen the point stays unset.
            QRandomGenerator* random = QRandomGenerator::global();
            request.at = QPointF(main->visibleFrame.width() - 560 + random->generateDouble() * 60,
                40 + random->generateDouble() * 80);
        }
    }
    request.color = result.color;
    if (result.list) {
        request.kind = StickyKind::list;
        // The first of these that is present wins: the title, the parent entry, then "Checklist".
        request.title = result.title.value_or(result.parent.value_or(QStringLiteral("Checklist")));
        request.items = newItems(*result.list);
        request.size = checklistSize(request.items.size());
    } else {
        request.kind = StickyKind::text;
        // `rest` is preferred when it has text; a capture that leaves it empty falls back to the
        // full text, so the sticky is not blank.
        request.text = when.rest.isEmpty() ? result.text : when.rest;
        request.size = QSizeF(236, 120);
    }
    request.pad = pad;
    request.due = when.due;
    request.level = when.level;
    request.repeatRule = when.repeatRule;
    if (when.early)
        request.early = *when.early;
    if (when.timer)
        request.timerMinutes = *when.timer;
    // A sticky takes one tag, so further tags of the capture are not carried over.
    if (!result.tags.isEmpty())
        request.tag = result.tags.first();
    request.quiet = true;

    Sticky* sticky = addSticky(request);
    if (!sticky)
        return nullptr;

    QStringList parts;
    if (when.due)
        parts << QStringLiteral("🔔 ") + Shorthand::when(*when.due, Clock::now(), m_calendar, m_calendar.locale());
    if (when.repeatRule)
        parts << when.repeatRule->label;
    // The timer is in minutes and the duration text is made from seconds: 25 is passed as 1500.
    if (when.timer)
        parts << QStringLiteral("⏱ ") + Shorthand::duration(*when.timer * 60.0) + QStringLiteral(" running");
    QString text = QStringLiteral("Stuck");
    if (pad)
        text += QStringLiteral(" onto “") + pad->name() + QStringLiteral("”");
    if (!parts.isEmpty())
        text += QStringLiteral(" · ") + parts.join(QStringLiteral(" · "));

    // The action holds the sticky's id: undo may already have taken the sticky away.
    const QUuid id = sticky->uuid();
    showToast(text, QStringLiteral("Undo"), [this, id] {
        if (Sticky* created = liveSticky(id))
            deleteSticky(*created, false);
    });
    // The first captured reminder asks for notification permission.
    if (when.due && m_alerts)
        m_alerts->ensureAuthorization();
    return sticky;
}

void AppModel::saveCaptureToDrawer(const CaptureResult& result)
{
    QList<BlockData> blocks;
    QString title;
    if (result.title) {
        for (const QString& entry : result.list.value_or(QStringList()))
            blocks.append(BlockData::make(BlockKind::todo, entry));
        title = *result.title;
    } else {
        blocks.append(BlockData::make(BlockKind::paragraph, result.text));
        // Only the note's title is shortened to `rest`; the paragraph above keeps the text in
        // full.
        title = result.when.rest.isEmpty() ? result.text : result.when.rest;
    }
    Note* note = nullptr;
    withUndoGroup(QStringLiteral("Save to Drawer"),
        [&] { note = context().insert(std::make_unique<Note>(title, QStringLiteral("Inbox"), blocks)); });
    deskChanged();
    const QUuid id = note->uuid();
    showToast(QStringLiteral("Saved to Drawer"), QStringLiteral("Open"), [this, id] { showNote(id); });
}

void AppModel::openCaptureAsNote(const CaptureResult& result)
{
    QList<BlockData> blocks;
    if (result.list) {
        if (result.parent)
            blocks.append(BlockData::make(BlockKind::todo, *result.parent));
        for (const QString& entry : *result.list)
            blocks.append(BlockData::make(BlockKind::todo, entry, false, result.parent ? 1 : 0));
    }
    // value_or only covers values that are absent. One that is present but empty still gets
    // through, hence the separate check for "Untitled".
    QString title = result.title.value_or(result.parent.value_or(result.when.rest));
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    newNote(title, std::nullopt, blocks, true);
}

void AppModel::addPastedSticky(const QString& text)
{
    // The checklist reading goes first, because the path below uses one line only and would lose
    // the other items.
    if (const std::optional<Capture::PastedChecklist> checklist = Capture::pastedChecklist(text)) {
        NewSticky request;
        request.kind = StickyKind::list;
        request.color = PaperColor::mint;
        request.title = checklist->title;
        request.items = newItems(checklist->items);
        request.size = checklistSize(request.items.size());
        if (m_screens) {
            // Half the new sticky's width of 236 is 118, so it is centred on the visible width:
            // 1440 gives x = 602.
            if (const auto main = m_screens->mainScreen())
                request.at = QPointF(main->visibleFrame.width() * 0.5 - 118, 120);
        }
        request.quiet = true;
        Sticky* sticky = addSticky(request);
        if (!sticky)
            return;
        // The action holds the sticky's id: undo may already have taken the sticky away.
        const QUuid id = sticky->uuid();
        showToast(QStringLiteral("Pasted %1 items as a checklist").arg(request.items.size()), QStringLiteral("Undo"),
            [this, id] {
                if (Sticky* created = liveSticky(id))
                    deleteSticky(*created, false);
            });
        return;
    }
    const QStringList lines = Capture::pasteLines(text);
    if (lines.isEmpty())
        return;
    QStringList padNames;
    for (const Pad* pad : std::as_const(m_pads))
        padNames << pad->name();
    // Only the first line is parsed; further lines are ignored. The names are in m_pads order, so
    // the index in the result fits padAtIndex.
    addCapturedSticky(Capture::parse(lines.first(), padNames, Clock::now(), m_calendar));
}
