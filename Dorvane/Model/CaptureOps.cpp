/*
 * Turns capture lines and pasted text into stickies or notes. Each path builds a request or a
 * block list and hands it to the sticky operations, the note operations or the model's context;
 * new stickies and Drawer notes are reported with a toast. A paste is tried as a checklist first,
 * otherwise its first line is parsed and goes the way of a captured line. Toast actions outlive
 * the call, so they hold a guarded model pointer and an id instead of the sticky or note.
 */
#include "Model/CaptureOps.h"

#include "Capture.h"
#include "Identifier.h"
#include "Model/AppModel.h"
#include "Model/NoteOps.h"
#include "Model/StickyOps.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Each row gets a fresh id, as rows are later looked up by it. The items are filled by position,
// so a change in the order of CheckItem's fields must be followed here.
QList<CheckItem> newItems(const QStringList& texts)
{
    QList<CheckItem> items;
    items.reserve(texts.size());
    for (const QString& text : texts)
        items.append(CheckItem{newIdentifier(), text, false, 0, {}, {}, {}});
    return items;
}

// The width is fixed; the height grows by 26 per row over a base of 100, up to 420: 3 items give
// 178, 12 give 412, and 13 or more stay at 420.
QSizeF checklistSize(qsizetype items)
{
    return QSizeF(236, std::min<qreal>(26.0 * qreal(items) + 100, 420));
}

} // namespace

CaptureOps::CaptureOps(AppModel& model, StickyOps& stickies, NoteOps& notes)
    : m_model(model), m_stickies(stickies), m_notes(notes)
{
}

// An index only fits the pad list it was made from. With 3 pads, 0 to 2 give a pad, while -1, 3 or
// no index give null.
Pad* CaptureOps::padAtIndex(std::optional<int> index) const
{
    const QList<Pad*>& pads = m_model.pads();
    if (!index || *index < 0 || *index >= pads.size())
        return nullptr;
    return pads[*index];
}

Sticky* CaptureOps::addCapturedSticky(const CaptureResult& result)
{
    Pad* pad = padAtIndex(result.padIndex);
    const When& when = result.when;

    StickyOps::NewSticky request;
    if (Screens* screens = m_model.screens()) {
        if (const auto main = screens->mainScreen()) {
            QRandomGenerator* random = QRandomGenerator::global();
            // The random offset makes it unlikely that stickies captured in a row land exactly on
            // each other. On a visible frame 1920 wide, x falls from 1360 up to 1420 and y from 40
            // up to 120. Without a screen the request keeps its default place.
            request.at = QPointF(main->visibleFrame.width() - 560 + random->generateDouble() * 60,
                40 + random->generateDouble() * 80);
        }
    }
    request.color = result.color;
    if (result.list) {
        request.kind = StickyKind::list;
        request.title = result.title.value_or(result.parent.value_or(QStringLiteral("Checklist")));
        request.items = newItems(*result.list);
        request.size = checklistSize(request.items.size());
    } else {
        request.kind = StickyKind::text;
        // When the rest is empty, the full text is used, so a line that was all shorthand doesn't
        // give a blank sticky.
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
    if (!result.tags.isEmpty())
        request.tag = result.tags.first();
    request.quiet = true;

    Sticky* sticky = m_stickies.addSticky(request);
    if (!sticky)
        return nullptr;

    QStringList parts;
    if (when.due)
        parts << QStringLiteral("🔔 ")
                + Shorthand::when(*when.due, Clock::now(), m_model.calendar(), m_model.calendar().locale());
    if (when.repeatRule)
        parts << when.repeatRule->label;
    if (when.timer)
        parts << QStringLiteral("⏱ ") + Shorthand::duration(*when.timer * 60.0) + QStringLiteral(" running");
    QString text = QStringLiteral("Stuck");
    if (pad)
        text += QStringLiteral(" onto “") + pad->name() + QStringLiteral("”");
    if (!parts.isEmpty())
        text += QStringLiteral(" · ") + parts.join(QStringLiteral(" · "));

    // The action holds the sticky's id: undo may already have taken the sticky away.
    const QUuid id = sticky->uuid();
    QPointer<AppModel> model(&m_model);
    m_model.showToast(text, QStringLiteral("Undo"), [model, id] {
        if (!model)
            return;
        if (Sticky* created = model->liveSticky(id))
            model->stickyOps().deleteSticky(*created, false);
    });
    // The first captured reminder asks for notification permission.
    if (when.due && m_model.alerts())
        m_model.alerts()->ensureAuthorization();
    return sticky;
}

void CaptureOps::saveCaptureToDrawer(const CaptureResult& result)
{
    QList<BlockData> blocks;
    QString title;
    // With a title, the list entries become to-do blocks, or none when there is no list. Without
    // one, the full text stays in the body and the rest, if not empty, serves as the title.
    if (result.title) {
        for (const QString& entry : result.list.value_or(QStringList()))
            blocks.append(BlockData::make(BlockKind::todo, entry));
        title = *result.title;
    } else {
        blocks.append(BlockData::make(BlockKind::paragraph, result.text));
        title = result.when.rest.isEmpty() ? result.text : result.when.rest;
    }
    Note* note = nullptr;
    // The lambda assigns the outer pointer, which is read straight after, so the group must run it
    // before returning.
    m_model.withUndoGroup(QStringLiteral("Save to Drawer"),
        [&] { note = m_model.context().insert(std::make_unique<Note>(title, QStringLiteral("Inbox"), blocks)); });
    m_model.deskChanged();
    const QUuid id = note->uuid();
    QPointer<AppModel> model(&m_model);
    m_model.showToast(QStringLiteral("Saved to Drawer"), QStringLiteral("Open"), [model, id] {
        if (model)
            model->noteOps().showNote(id);
    });
}

void CaptureOps::openCaptureAsNote(const CaptureResult& result)
{
    QList<BlockData> blocks;
    if (result.list) {
        // The parent becomes the first to-do and the entries go one level below it; without a
        // parent they stay at level 0.
        if (result.parent)
            blocks.append(BlockData::make(BlockKind::todo, *result.parent));
        for (const QString& entry : *result.list)
            blocks.append(BlockData::make(BlockKind::todo, entry, false, result.parent ? 1 : 0));
    }
    QString title = result.title.value_or(result.parent.value_or(result.when.rest));
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    m_notes.newNote(title, std::nullopt, blocks, true);
}

void CaptureOps::addPastedSticky(const QString& text)
{
    if (const std::optional<Capture::PastedChecklist> checklist = Capture::pastedChecklist(text)) {
        StickyOps::NewSticky request;
        request.kind = StickyKind::list;
        request.color = PaperColor::mint;
        request.title = checklist->title;
        request.items = newItems(checklist->items);
        request.size = checklistSize(request.items.size());
        if (Screens* screens = m_model.screens()) {
            // 118 is half the sticky's width of 236, which centres it across: a frame 1920 wide
            // gives x = 842.
            if (const auto main = screens->mainScreen())
                request.at = QPointF(main->visibleFrame.width() * 0.5 - 118, 120);
        }
        request.quiet = true;
        Sticky* sticky = m_stickies.addSticky(request);
        if (!sticky)
            return;
        // The action holds the sticky's id: undo may already have taken the sticky away.
        const QUuid id = sticky->uuid();
        QPointer<AppModel> model(&m_model);
        m_model.showToast(QStringLiteral("Pasted %1 items as a checklist").arg(request.items.size()),
            QStringLiteral("Undo"), [model, id] {
                if (!model)
                    return;
                if (Sticky* created = model->liveSticky(id))
                    model->stickyOps().deleteSticky(*created, false);
            });
        return;
    }
    const QStringList lines = Capture::pasteLines(text);
    if (lines.isEmpty())
        return;
    // The names keep the order of pads(), since the parsed pad index is looked up in that same
    // list.
    QStringList padNames;
    for (const Pad* pad : m_model.pads())
        padNames << pad->name();
    addCapturedSticky(Capture::parse(lines.first(), padNames, Clock::now(), m_model.calendar()));
}
