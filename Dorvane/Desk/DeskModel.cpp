/*
 * Looks up stickies, sheets, titles and the active set in the model, and writes frames, ranks and
 * the collapsed flag back. The pointers returned are the model's own. Writers change the model
 * first, then tell the desk if windows must follow, and finish by saving or scheduling a save.
 */
#include "Desk/DeskModel.h"

#include "Model/AppModel.h"
#include "Store/DesktopSet.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <algorithm>
#include <cmath>

namespace DeskModel {

QList<Sticky*> looseStickies(const AppModel& model)
{
    QList<Sticky*> loose;
    for (Sticky* sticky : model.stickies()) {
        if (!sticky->padUUID())
            loose.append(sticky);
    }
    return loose;
}

QList<Sticky*> sheets(const AppModel& model, const Pad& pad)
{
    QList<Sticky*> result;
    const QUuid padID = pad.uuid();
    for (Sticky* sticky : model.stickies()) {
        if (sticky->padUUID() == padID)
            result.append(sticky);
    }
    std::stable_sort(result.begin(), result.end(),
        [](const Sticky* a, const Sticky* b) { return a->padOrder() < b->padOrder(); });
    return result;
}

QString displayTitle(const AppModel& model, const Sticky& sticky)
{
    if (sticky.kind() == StickyKind::linked) {
        const Note* note = model.note(sticky.noteUUID());
        return note ? note->title() : QStringLiteral("Linked note");
    }
    // A title of nothing but blanks trims to empty and gets the fallback too.
    const QString own = sticky.displayTitle().trimmed();
    return own.isEmpty() ? QStringLiteral("Sticky") : own;
}

DesktopSet* activeSet(const AppModel& model)
{
    const std::optional<QUuid>& active = model.device().activeSet;
    if (!active)
        return nullptr;
    // An active id that matches no set gives null, just as having no active id does.
    for (DesktopSet* set : model.sets()) {
        if (set->uuid() == *active)
            return set;
    }
    return nullptr;
}

void recordFrame(AppModel& model, const QUuid& id, const std::optional<QString>& display, const QRectF& rect)
{
    model.updateDevice([&](DeviceState& device) { device.frames.insert(id, StoredFrame::from(rect, display)); });
    Sticky* sticky = model.sticky(id);
    // Half a point of slack keeps pixel rounding from counting as a resize: 240 against 240.4
    // stays, against 241 is written.
    if (sticky && !sticky->padUUID() && !sticky->collapsed()
        && (std::abs(sticky->width() - rect.width()) > 0.5 || std::abs(sticky->height() - rect.height()) > 0.5)) {
        model.withoutUndo([&] { sticky->setSize(rect.size()); });
    }
    model.scheduleSave();
}

void bringToFront(AppModel& model, const QUuid& id)
{
    model.updateDevice([&](DeviceState& device) {
        // Counting up before use ranks the id above earlier ones from this counter: 7 becomes 8.
        ++device.zCounter;
        device.z.insert(id, device.zCounter);
    });
    // With no desk attached the new rank is still saved.
    if (DeskService* desk = model.desk())
        desk->restack();
    model.device().save(model.dataFolder());
}

void toggleCollapsed(AppModel& model, Sticky& sticky)
{
    model.withUndoGroup(QStringLiteral("Collapse"), [&] { sticky.setCollapsed(!sticky.collapsed()); });
    if (DeskService* desk = model.desk())
        desk->syncPanels(false);
    model.scheduleSave();
}

} // namespace DeskModel
