/*
 * Groups stickies into pads and carries out the pad actions: make, add, peel off, flip, unstack,
 * delete, rename, hide, spread, and change layer. A pad holds no list of sheets; membership is the
 * sticky's padUUID and position its padOrder, with 0 on top. Model changes run inside undoStep,
 * withUndoGroup or withoutUndo, and the desk or a save is told afterwards. When sheets leave a pad
 * that should live on, settlePad must run in the same step, because it renumbers what is left or
 * removes the emptied pad. Toast actions hold ids or step serials instead of references, since the
 * objects may be gone when clicked.
 */
#include "Model/AppModel.h"

#include "Model/NoteBody.h"
#include "Model/OnboardingService.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QPointer>

namespace {

// The name tab sits above the top sheet.
constexpr double tabHeight = 34;
// Unstacked sheets cascade this far right and down per step.
constexpr double unstackStep = 28;

} // namespace

// The stickies become sheets in list order, so the first is the top one. With an empty list the
// pad starts out floating and gets a stored frame only if a place was passed.
Pad* AppModel::makePad(const QList<Sticky*>& stickies, const QString& name, const std::optional<QRectF>& at)
{
    if (m_onboarding)
        m_onboarding->tick(1);

    // A place passed in wins over the last sticky's stored frame, but the display comes from that
    // stored frame in either case.
    std::optional<QRectF> place = at;
    std::optional<QString> display;
    if (!stickies.isEmpty()) {
        const auto stored = m_device.frames.constFind(stickies.last()->uuid());
        if (stored != m_device.frames.cend()) {
            if (!place)
                place = stored->rect();
            display = stored->display;
        }
    }
    // The former pads are collected before any padUUID changes, since afterwards nothing links the
    // stickies to them. The contains check keeps a pad that gave several sheets from being settled
    // twice.
    QList<Pad*> oldPads;
    for (Sticky* sticky : stickies) {
        if (Pad* old = pad(sticky->padUUID()); old && !oldPads.contains(old))
            oldPads.push_back(old);
    }

    Pad* made = nullptr;
    const quint64 step = undoStep(QStringLiteral("New Pad"), [&] {
        made = context().insert(std::make_unique<Pad>(name));
        // The last sticky decides the layer, just as it supplies the position.
        made->setFloat(stickies.isEmpty() || stickies.last()->isFloat());
        for (qsizetype i = 0; i < stickies.size(); ++i) {
            stickies[i]->setPadUUID(made->uuid());
            stickies[i]->setPadOrder(i);
            stickies[i]->setCollapsed(false);
        }
        // Settling runs after all moves, so a pad that lost every sheet is seen as empty and
        // removed within the same undo step.
        for (Pad* old : std::as_const(oldPads))
            settlePad(*old);
    });

    const QUuid id = made->uuid();
    if (place) {
        // Stored y grows upward, so the added tab height extends the frame above the sheet and
        // leaves its bottom edge in place. A 236 by 160 sticky gives a pad frame of 236 by 194.
        updateDevice([&](DeviceState& device) {
            device.frames[id] = StoredFrame{place->x(), place->y(), place->width(), place->height() + tabHeight, display};
        });
    }
    raiseOnDesk(id);
    addToActiveSet(id);
    deskChanged();
    if (m_desk)
        m_desk->startRenamingPad(id);
    showToast(QStringLiteral("New pad — give it a name"), QStringLiteral("Undo"), undoStepAction(step));
    return made;
}

// The sticky becomes the top sheet, and the pad is opened and shown so that the new sheet can be
// seen. A sticky already in the target is left where it is.
void AppModel::addToPad(Sticky& sticky, Pad& target)
{
    Pad* old = pad(sticky.padUUID());
    if (old && old->uuid() == target.uuid())
        return;
    const quint64 step = undoStep(QStringLiteral("Add to Pad"), [&] {
        // Existing sheets move down one place, from 0, 1, 2 to 1, 2, 3, which frees 0. This must
        // come before the sticky gets the target's id, or it would be shifted along with them.
        for (Sticky* sheet : sheets(target))
            sheet->setPadOrder(sheet->padOrder() + 1);
        sticky.setPadUUID(target.uuid());
        sticky.setPadOrder(0);
        sticky.setCollapsed(false);
        target.setCollapsed(false);
        target.setHidden(false);
        if (old)
            settlePad(*old);
    });
    raiseOnDesk(target.uuid());
    deskChanged();
    // Both values go into one arg call, so a pad name that contains a place marker such as %2 is
    // not filled in by the count.
    showToast(QStringLiteral("Added to “%1” · %2 sheets").arg(target.name(), QString::number(sheets(target).size())),
        QStringLiteral("Undo"), undoStepAction(step));
}

// Turns one sheet into a loose sticky at the given rectangle. A sticky without a pad is ignored.
void AppModel::peelOffSheet(Sticky& sticky, const std::optional<Screens::Screen>& screen, const QRectF& rect)
{
    Pad* owner = pad(sticky.padUUID());
    if (!owner)
        return;
    // Ids and name are copied now because settlePad removes the pad when this was its last sheet,
    // and the toast still needs them.
    const QUuid padID = owner->uuid();
    const QUuid stickyID = sticky.uuid();
    const QString padName = owner->name();
    updateDevice([&](DeviceState& device) {
        device.frames[stickyID] = StoredFrame::from(rect, screen ? screen->displayUUID : std::nullopt);
    });
    const quint64 step = undoStep(QStringLiteral("Peel Off Pad"), [&] {
        sticky.setPadUUID(std::nullopt);
        sticky.setPadOrder(0);
        settlePad(*owner);
    });
    raiseOnDesk(stickyID);
    addToActiveSet(stickyID);
    // Peeling one of three sheets leaves 2. A pad removed by settlePad counts as 0, which selects
    // the message that it is gone.
    const qsizetype left = owner->isDeleted() ? 0 : sheets(*owner).size();
    deskChanged();

    const QString title = displayTitle(sticky);
    const QString text = left > 0
        ? QStringLiteral("“%1” peeled off · %2 sheets left").arg(title, QString::number(left))
        : QStringLiteral("“%1” peeled off — “%2” was empty, so it’s gone").arg(title, padName);
    QPointer<AppModel> model(this);
    showToast(text, QStringLiteral("Put back"), [model, padID, stickyID, step] {
        if (model)
            model->putBackSheet(padID, stickyID, step);
    });
}

// While the pad lives, the sheet returns through addToPad, as a new step and on top, whatever its
// earlier position. If the sheet itself no longer exists, nothing happens.
void AppModel::putBackSheet(const QUuid& padID, const QUuid& stickyID, quint64 peelStep)
{
    Pad* owner = pad(padID);
    if (owner && !owner->isDeleted()) {
        if (Sticky* sheet = sticky(stickyID))
            addToPad(*sheet, *owner);
        return;
    }
    // The pad went with its last sheet: only undoing the peel brings both back.
    if (const auto undoPeel = undoStepAction(peelStep))
        undoPeel();
}

// Sends the top sheet to the bottom without recording an undo step. A pad with fewer than two
// sheets has nothing to cycle and shows a hint instead.
void AppModel::cycleTopSheet(Pad& pad)
{
    const QList<Sticky*> list = sheets(pad);
    if (list.size() < 2) {
        showToast(QStringLiteral("Drag the corner to peel this one off"));
        return;
    }
    withoutUndo([&] {
        // The list is a snapshot, so the new numbers don't disturb the loop. Sheets A, B, C at 0,
        // 1, 2 end at 2, 0, 1, which puts B on top.
        list[0]->setPadOrder(list.size() - 1);
        for (qsizetype k = 1; k < list.size(); ++k)
            list[k]->setPadOrder(k - 1);
    });
    scheduleSave();
}

// Unlike cycling, this works for a sheet at any position and can be undone. The sheet is taken
// out, appended and the whole list renumbered from 0, so no gaps remain.
void AppModel::flipToBack(Sticky& sticky)
{
    Pad* owner = pad(sticky.padUUID());
    if (!owner)
        return;
    QList<Sticky*> list = sheets(*owner);
    list.removeIf([&](Sticky* sheet) { return sheet->uuid() == sticky.uuid(); });
    list.push_back(&sticky);
    withUndoGroup(QStringLiteral("Flip to Back"), [&] {
        for (qsizetype i = 0; i < list.size(); ++i)
            list[i]->setPadOrder(i);
    });
    scheduleSave();
}

// Frees all sheets and removes the pad in one step. No settlePad is needed, because the pad goes
// in any case.
void AppModel::unstackPad(Pad& pad)
{
    const QList<Sticky*> list = sheets(pad);
    // The frame is copied out of the map, since the loop below inserts sheet frames into that same
    // map.
    const std::optional<StoredFrame> padFrame = m_device.frames.contains(pad.uuid())
        ? std::optional(m_device.frames.value(pad.uuid()))
        : std::nullopt;
    const quint64 step = undoStep(QStringLiteral("Unstack Pad"), [&] {
        for (qsizetype i = 0; i < list.size(); ++i) {
            Sticky* sheet = list[i];
            sheet->setPadUUID(std::nullopt);
            sheet->setPadOrder(0);
            if (padFrame) {
                // Each top edge starts under the tab, cascading right and down.
                const StoredFrame& p = *padFrame;
                // Subtracting the sheet's height turns its top edge into the stored lower edge.
                // With a pad at x 100, y 200 and height 194, two sheets 160 high land at 100, 200
                // and 128, 172.
                const StoredFrame frame{p.x + unstackStep * double(i),
                    p.y + p.h - tabHeight - unstackStep * double(i) - sheet->height(), sheet->width(), sheet->height(),
                    p.display};
                updateDevice([&](DeviceState& device) { device.frames[sheet->uuid()] = frame; });
            }
        }
        context().remove(&pad);
    });
    // Set membership is kept by id and the pad's id no longer stands for its sheets, so each one
    // is added by itself.
    for (Sticky* sheet : list)
        addToActiveSet(sheet->uuid());
    deskChanged();
    showToast(QStringLiteral("Unstacked into %1 stickies").arg(list.size()), QStringLiteral("Undo"),
        undoStepAction(step));
}

// The sheets are removed together with the pad and don't become loose. The name is copied first
// because the toast uses it after the removal.
void AppModel::deletePad(Pad& pad)
{
    const QString name = pad.name();
    const QList<Sticky*> list = sheets(pad);
    const quint64 step = undoStep(QStringLiteral("Delete Pad"), [&] {
        for (Sticky* sheet : list)
            context().remove(sheet);
        context().remove(&pad);
    });
    deskChanged();
    showToast(QStringLiteral("Pad “%1” deleted").arg(name), QStringLiteral("Undo"), undoStepAction(step));
}

// Copies the pad's content into a new note, top sheet first, and leaves the pad as it is. Each
// sheet starts with a subheading holding its title.
void AppModel::openPadAsNote(Pad& pad)
{
    QList<BlockData> blocks;
    for (Sticky* sheet : sheets(pad)) {
        blocks << BlockData::make(BlockKind::subheading, displayTitle(*sheet));
        switch (sheet->kind()) {
        case StickyKind::text: {
            // Blank lines are dropped. With the lines Milk, Eggs and Bread, Milk is left to the
            // subheading and the other two form one paragraph; a single line adds no paragraph.
            QStringList lines = nonEmptyLines(sheet->plainText());
            if (!lines.isEmpty())
                lines.removeFirst(); // the title, already the subheading
            if (!lines.isEmpty())
                blocks << BlockData::make(BlockKind::paragraph, lines.join(u'\n'));
            break;
        }
        case StickyKind::draw:
            blocks << BlockData::make(BlockKind::drawing);
            break;
        case StickyKind::list:
        case StickyKind::linked:
            for (const CheckItem& item : sheet->items())
                blocks << BlockData::make(BlockKind::todo, item.text, item.done, item.indent);
            break;
        }
    }
    const QString name = pad.name();
    const QUuid id = newNote(name, std::nullopt, blocks, true)->uuid();
    QPointer<AppModel> model(this);
    // Undo deletes the note by its id and doesn't go through the undo manager, so it doesn't
    // depend on which step came last.
    showToast(QStringLiteral("Opened “%1” as a note").arg(name), QStringLiteral("Undo"), [model, id] {
        if (model)
            model->deleteNoteByID(id);
    });
}

// A name of only spaces becomes the fallback title. The comparison uses the cleaned name, so added
// outer spaces alone don't count as a change.
void AppModel::renamePad(Pad& pad, const QString& name)
{
    QString cleaned = name.trimmed();
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("Untitled pad");
    // Leaving the tab without a change is no step to undo.
    if (cleaned == pad.name())
        return;
    withUndoGroup(QStringLiteral("Rename Pad"), [&] { pad.setName(cleaned); });
    scheduleSave();
}

// Showing a pad ends by bringing it to the front and gives no toast. Hiding offers an Undo that
// calls this method again with false, which records a further step.
void AppModel::setPadHidden(Pad& pad, bool hidden)
{
    withUndoGroup(hidden ? QStringLiteral("Hide Pad") : QStringLiteral("Show Pad"), [&] { pad.setHidden(hidden); });
    if (m_desk)
        m_desk->syncPanels(false);
    scheduleSave();
    if (!hidden) {
        // The panels were synced above, so the shown state has reached the desk before it is asked
        // to raise the pad.
        if (m_desk)
            m_desk->bringToFront(pad.uuid());
        return;
    }
    const QUuid id = pad.uuid();
    QPointer<AppModel> model(this);
    showToast(QStringLiteral("“%1” hidden — it’s still in the sidebar and tray").arg(pad.name()),
        QStringLiteral("Undo"), [model, id] {
            if (model) {
                if (Pad* found = model->pad(id))
                    model->setPadHidden(*found, false);
            }
        });
}

// Both directions also clear the collapsed state, so a collapsed pad opens when it is spread or
// stacked.
void AppModel::setPadSpread(Pad& pad, bool spread)
{
    withUndoGroup(spread ? QStringLiteral("Spread Pad") : QStringLiteral("Stack Pad"), [&] {
        pad.setSpread(spread);
        pad.setCollapsed(false);
    });
    if (m_desk)
        m_desk->syncPanels(true);
    scheduleSave();
}

void AppModel::togglePadLayer(Pad& pad)
{
    withUndoGroup(QStringLiteral("Pad Layer"), [&] { pad.setFloat(!pad.isFloat()); });
    if (m_desk)
        m_desk->syncPanels(false);
    scheduleSave();
    // The message reads the layer after the flip, so it names the new state.
    showToast(pad.isFloat() ? QStringLiteral("“%1” floats above windows").arg(pad.name())
                            : QStringLiteral("“%1” stays on the desktop layer").arg(pad.name()));
}

void AppModel::setPadCollapsed(Pad& pad, bool collapsed)
{
    undoStep(collapsed ? QStringLiteral("Collapse Pad") : QStringLiteral("Expand Pad"),
        [&] { pad.setCollapsed(collapsed); });
    if (m_desk)
        m_desk->syncPanels(true);
    scheduleSave();
    if (collapsed)
        showToast(QStringLiteral("“%1” collapsed — click ⌄ to open it again").arg(pad.name()));
}
