/*
 * Groups stickies into pads, takes them out again, and changes a pad's sheet order, name and
 * display state. A sticky carries its own membership, a pad id and an order in which 0 is the top
 * sheet, so moving a sheet means rewriting those fields and then settling the pad it left. Most
 * operations change the store inside an undo step or group, then tell the desk or schedule a save,
 * and many end with a toast. Toast actions run later, so they hold ids and step numbers instead of
 * pointers to pads or stickies.
 */
#include "Model/PadOps.h"

#include "Model/AppModel.h"
#include "Model/DeskOps.h"
#include "Model/NoteBody.h"
#include "Model/NoteOps.h"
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

PadOps::PadOps(AppModel& model, DeskOps& desk, NoteOps& notes) : m_model(model), m_desk(desk), m_notes(notes) {}

Pad* PadOps::makePad(const QList<Sticky*>& stickies, const QString& name, const std::optional<QRectF>& at)
{
    if (OnboardingService* onboarding = m_model.onboarding())
        onboarding->tick(1);

    // The last sticky decides where the pad goes. A given place wins over its stored frame, but
    // the display is still taken from that frame; with neither, no frame is written for the pad.
    std::optional<QRectF> place = at;
    std::optional<QString> display;
    if (!stickies.isEmpty()) {
        const DeviceState& state = m_model.device();
        const auto stored = state.frames.constFind(stickies.last()->uuid());
        if (stored != state.frames.cend()) {
            if (!place)
                place = stored->rect();
            display = stored->display;
        }
    }
    // Collected before the loop below overwrites the pad ids, and each pad only once, so it is
    // settled once however many sheets it loses.
    QList<Pad*> oldPads;
    for (Sticky* sticky : stickies) {
        if (Pad* old = m_model.pad(sticky->padUUID()); old && !oldPads.contains(old))
            oldPads.push_back(old);
    }

    Pad* made = nullptr;
    const quint64 step = m_model.undoStep(QStringLiteral("New Pad"), [&] {
        made = m_model.context().insert(std::make_unique<Pad>(name));
        // The pad takes the layer of the last sticky; one made from no stickies floats.
        made->setFloat(stickies.isEmpty() || stickies.last()->isFloat());
        for (qsizetype i = 0; i < stickies.size(); ++i) {
            stickies[i]->setPadUUID(made->uuid());
            stickies[i]->setPadOrder(i);
            stickies[i]->setCollapsed(false);
        }
        // Runs after the sheets have moved, so each old pad is settled by what it has left.
        for (Pad* old : std::as_const(oldPads))
            m_model.settlePad(*old);
    });

    const QUuid id = made->uuid();
    if (place) {
        m_model.updateDevice([&](DeviceState& device) {
            // The height grows by the tab while y stays: a sticky at y 100 and 200 high gives a
            // pad at y 100 and 234 high. Since y is the bottom edge, the tab goes on top and the
            // sheet stays where it was.
            device.frames[id] = StoredFrame{place->x(), place->y(), place->width(), place->height() + tabHeight, display};
        });
    }
    m_desk.raiseOnDesk(id);
    m_desk.addToActiveSet(id);
    m_model.deskChanged();
    if (DeskService* desk = m_model.desk())
        desk->startRenamingPad(id);
    m_model.showToast(QStringLiteral("New pad — give it a name"), QStringLiteral("Undo"),
        m_model.undoStepAction(step));
    return made;
}

void PadOps::addToPad(Sticky& sticky, Pad& target)
{
    // Read before the sticky's pad id is replaced. A sticky already in the target returns here, so
    // dropping it on its own pad changes no order and records no step.
    Pad* old = m_model.pad(sticky.padUUID());
    if (old && old->uuid() == target.uuid())
        return;
    const quint64 step = m_model.undoStep(QStringLiteral("Add to Pad"), [&] {
        // Orders 0, 1, 2 become 1, 2, 3, which frees 0 for the new top sheet.
        for (Sticky* sheet : m_model.sheets(target))
            sheet->setPadOrder(sheet->padOrder() + 1);
        sticky.setPadUUID(target.uuid());
        sticky.setPadOrder(0);
        sticky.setCollapsed(false);
        // The target is opened and shown, or the added sheet would vanish into a collapsed or
        // hidden pad.
        target.setCollapsed(false);
        target.setHidden(false);
        if (old)
            m_model.settlePad(*old);
    });
    m_desk.raiseOnDesk(target.uuid());
    m_model.deskChanged();
    const QString count = QString::number(m_model.sheets(target).size());
    // Both texts go in with one call, so a pad name that itself contains “%2” is not filled in
    // with the count.
    m_model.showToast(QStringLiteral("Added to “%1” · %2 sheets").arg(target.name(), count), QStringLiteral("Undo"),
        m_model.undoStepAction(step));
}

void PadOps::peelOffSheet(Sticky& sticky, const std::optional<Screens::Screen>& screen, const QRectF& rect)
{
    Pad* owner = m_model.pad(sticky.padUUID());
    if (!owner)
        return;
    // Copied now because settling may delete the pad, while the toast still needs its name and the
    // action its id.
    const QUuid padID = owner->uuid();
    const QUuid stickyID = sticky.uuid();
    const QString padName = owner->name();
    m_model.updateDevice([&](DeviceState& device) {
        device.frames[stickyID] = StoredFrame::from(rect, screen ? screen->displayUUID : std::nullopt);
    });
    const quint64 step = m_model.undoStep(QStringLiteral("Peel Off Pad"), [&] {
        sticky.setPadUUID(std::nullopt);
        sticky.setPadOrder(0);
        m_model.settlePad(*owner);
    });
    m_desk.raiseOnDesk(stickyID);
    m_desk.addToActiveSet(stickyID);
    // A pad that went with its last sheet counts as 0, which picks the second toast text below.
    const qsizetype left = owner->isDeleted() ? 0 : m_model.sheets(*owner).size();
    m_model.deskChanged();

    const QString title = m_model.displayTitle(sticky);
    const QString text = left > 0
        ? QStringLiteral("“%1” peeled off · %2 sheets left").arg(title, QString::number(left))
        : QStringLiteral("“%1” peeled off — “%2” was empty, so it’s gone").arg(title, padName);
    // The toast can outlast the model; the guarded pointer is then null and the action does
    // nothing.
    QPointer<AppModel> model(&m_model);
    m_model.showToast(text, QStringLiteral("Put back"), [model, padID, stickyID, step] {
        if (model)
            model->padOps().putBackSheet(padID, stickyID, step);
    });
}

void PadOps::putBackSheet(const QUuid& padID, const QUuid& stickyID, quint64 peelStep)
{
    // While the pad exists, the sheet goes back as a new “Add to Pad” step. It lands on top,
    // whatever its place was before the peel, and edits made since the peel are kept.
    Pad* owner = m_model.pad(padID);
    if (owner && !owner->isDeleted()) {
        if (Sticky* sheet = m_model.sticky(stickyID))
            addToPad(*sheet, *owner);
        return;
    }
    // The pad went with its last sheet: only undoing the peel brings both back.
    if (const auto undoPeel = m_model.undoStepAction(peelStep))
        undoPeel();
}

void PadOps::cycleTopSheet(Pad& pad)
{
    const QList<Sticky*> list = m_model.sheets(pad);
    // With fewer than two sheets there is nothing to turn to, so only a hint is shown.
    if (list.size() < 2) {
        m_model.showToast(QStringLiteral("Drag the corner to peel this one off"));
        return;
    }
    m_model.withoutUndo([&] {
        // Sheets A, B, C with orders 0, 1, 2 get A 2, B 0 and C 1, so B comes to the top. No undo
        // step is recorded for leafing through.
        list[0]->setPadOrder(list.size() - 1);
        for (qsizetype k = 1; k < list.size(); ++k)
            list[k]->setPadOrder(k - 1);
    });
    m_model.scheduleSave();
}

void PadOps::flipToBack(Sticky& sticky)
{
    Pad* owner = m_model.pad(sticky.padUUID());
    if (!owner)
        return;
    QList<Sticky*> list = m_model.sheets(*owner);
    // Unlike cycling, this works for a sheet at any position and can be undone. Flipping B in A,
    // B, C gives A 0, C 1, B 2; renumbering the whole list also closes any gaps.
    list.removeIf([&](Sticky* sheet) { return sheet->uuid() == sticky.uuid(); });
    list.push_back(&sticky);
    m_model.withUndoGroup(QStringLiteral("Flip to Back"), [&] {
        for (qsizetype i = 0; i < list.size(); ++i)
            list[i]->setPadOrder(i);
    });
    m_model.scheduleSave();
}

void PadOps::unstackPad(Pad& pad)
{
    // The list is taken before the step clears the pad ids, and the frame is copied because the
    // loop writes to the same device state. Without a stored pad frame the sheets get no new
    // frames.
    const QList<Sticky*> list = m_model.sheets(pad);
    const DeviceState& state = m_model.device();
    const std::optional<StoredFrame> padFrame = state.frames.contains(pad.uuid())
        ? std::optional(state.frames.value(pad.uuid()))
        : std::nullopt;
    const quint64 step = m_model.undoStep(QStringLiteral("Unstack Pad"), [&] {
        for (qsizetype i = 0; i < list.size(); ++i) {
            Sticky* sheet = list[i];
            sheet->setPadUUID(std::nullopt);
            sheet->setPadOrder(0);
            if (padFrame) {
                // Each top edge starts under the tab, cascading right and down.
                const StoredFrame& p = *padFrame;
                // y is the bottom edge, so the top edge is y plus height. For a pad at y 100, 234
                // high, with sheets 200 high, the first lands at 100 + 234 - 34 - 200 = 100, the
                // second 28 further right at y 72.
                const StoredFrame frame{p.x + unstackStep * double(i),
                    p.y + p.h - tabHeight - unstackStep * double(i) - sheet->height(), sheet->width(), sheet->height(),
                    p.display};
                m_model.updateDevice([&](DeviceState& device) { device.frames[sheet->uuid()] = frame; });
            }
        }
        m_model.context().remove(&pad);
    });
    for (Sticky* sheet : list)
        m_desk.addToActiveSet(sheet->uuid());
    m_model.deskChanged();
    m_model.showToast(QStringLiteral("Unstacked into %1 stickies").arg(list.size()), QStringLiteral("Undo"),
        m_model.undoStepAction(step));
}

void PadOps::deletePad(Pad& pad)
{
    const QString name = pad.name();
    const QList<Sticky*> list = m_model.sheets(pad);
    // The sheets and the pad go in one step, so a single Undo brings them all back.
    const quint64 step = m_model.undoStep(QStringLiteral("Delete Pad"), [&] {
        for (Sticky* sheet : list)
            m_model.context().remove(sheet);
        m_model.context().remove(&pad);
    });
    m_model.deskChanged();
    m_model.showToast(QStringLiteral("Pad “%1” deleted").arg(name), QStringLiteral("Undo"),
        m_model.undoStepAction(step));
}

void PadOps::openPadAsNote(Pad& pad)
{
    // The sheets are only read: the pad stays as it is, and Undo deletes just the new note.
    QList<BlockData> blocks;
    for (Sticky* sheet : m_model.sheets(pad)) {
        blocks << BlockData::make(BlockKind::subheading, m_model.displayTitle(*sheet));
        switch (sheet->kind()) {
        case StickyKind::text: {
            // A sheet with the lines “Shop”, “milk”, “eggs” adds a paragraph of the last two; one
            // with a title alone adds no paragraph.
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
    // Without a folder the note goes where the notes list is filtered to, else to “Inbox”.
    const QUuid id = m_notes.newNote(name, std::nullopt, blocks, true)->uuid();
    QPointer<AppModel> model(&m_model);
    m_model.showToast(QStringLiteral("Opened “%1” as a note").arg(name), QStringLiteral("Undo"), [model, id] {
        if (model)
            model->noteOps().deleteNoteByID(id);
    });
}

void PadOps::renamePad(Pad& pad, const QString& name)
{
    QString cleaned = name.trimmed();
    // The fallback is set before the comparison, so clearing the name of a pad already called
    // “Untitled pad” changes nothing.
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("Untitled pad");
    // Leaving the tab without a change is no step to undo.
    if (cleaned == pad.name())
        return;
    m_model.withUndoGroup(QStringLiteral("Rename Pad"), [&] { pad.setName(cleaned); });
    m_model.scheduleSave();
}

void PadOps::setPadHidden(Pad& pad, bool hidden)
{
    m_model.withUndoGroup(hidden ? QStringLiteral("Hide Pad") : QStringLiteral("Show Pad"),
        [&] { pad.setHidden(hidden); });
    if (DeskService* desk = m_model.desk())
        desk->syncPanels(false);
    m_model.scheduleSave();
    // Showing a pad ends here without a toast. The Undo below takes this path too, so it records a
    // “Show Pad” group of its own and brings the pad to the front.
    if (!hidden) {
        if (DeskService* desk = m_model.desk())
            desk->bringToFront(pad.uuid());
        return;
    }
    const QUuid id = pad.uuid();
    QPointer<AppModel> model(&m_model);
    m_model.showToast(QStringLiteral("“%1” hidden — it’s still in the sidebar and tray").arg(pad.name()),
        QStringLiteral("Undo"), [model, id] {
            if (model) {
                if (Pad* found = model->pad(id))
                    model->padOps().setPadHidden(*found, false);
            }
        });
}

void PadOps::setPadSpread(Pad& pad, bool spread)
{
    m_model.withUndoGroup(spread ? QStringLiteral("Spread Pad") : QStringLiteral("Stack Pad"), [&] {
        pad.setSpread(spread);
        // Cleared both when spreading and when stacking, so the sheets are not left folded away.
        pad.setCollapsed(false);
    });
    if (DeskService* desk = m_model.desk())
        desk->syncPanels(true);
    m_model.scheduleSave();
}

void PadOps::togglePadLayer(Pad& pad)
{
    m_model.withUndoGroup(QStringLiteral("Pad Layer"), [&] { pad.setFloat(!pad.isFloat()); });
    if (DeskService* desk = m_model.desk())
        desk->syncPanels(false);
    m_model.scheduleSave();
    // Read after the flip, so the text names the layer the pad is on now.
    m_model.showToast(pad.isFloat() ? QStringLiteral("“%1” floats above windows").arg(pad.name())
                                    : QStringLiteral("“%1” stays on the desktop layer").arg(pad.name()));
}

void PadOps::setPadCollapsed(Pad& pad, bool collapsed)
{
    // The step number is dropped because the toast below offers no Undo; the step itself is still
    // recorded.
    m_model.undoStep(collapsed ? QStringLiteral("Collapse Pad") : QStringLiteral("Expand Pad"),
        [&] { pad.setCollapsed(collapsed); });
    if (DeskService* desk = m_model.desk())
        desk->syncPanels(true);
    m_model.scheduleSave();
    if (collapsed)
        m_model.showToast(QStringLiteral("“%1” collapsed — click ⌄ to open it again").arg(pad.name()));
}
