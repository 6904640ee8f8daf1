/*
 * Creates, places, copies, edits and removes stickies. Each new sticky goes through createSticky,
 * which fills the object, inserts it, places it on a screen, adds it to the active set and then
 * tells the desk. Edits made by command are undo steps, while resizing and typed text bypass undo,
 * and each ends in deskChanged or scheduleSave. Positions and stacking live in the device state,
 * apart from the sticky itself. Toast actions look the sticky up again by id, because it may be
 * gone by the time they are clicked.
 */
#include "Model/AppModel.h"

#include "Checklist.h"
#include "Identifier.h"
#include "Model/DeskOps.h"
#include "Model/PadOps.h"
#include "Model/StickyText.h"
#include "Store/Clock.h"
#include "Store/KeepOnScreen.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QPointer>

namespace {

constexpr QSizeF defaultStickySize(236, 160);

// Each row needs its own id, even a blank one.
CheckItem emptyRow()
{
    CheckItem row;
    row.id = newIdentifier();
    return row;
}

} // namespace

// Tries the requested screen, then the main one, then the first in the list. The result is empty
// if there is no screen source or no screen at all.
std::optional<Screens::Screen> AppModel::screenFor(const std::optional<Screens::Screen>& requested) const
{
    if (requested)
        return requested;
    if (!m_screens)
        return std::nullopt;
    if (auto main = m_screens->mainScreen())
        return main;
    const QList<Screens::Screen> all = m_screens->screens();
    return all.isEmpty() ? std::nullopt : std::optional(all.first());
}

Sticky* AppModel::addSticky(const NewSticky& request)
{
    return createSticky(request, true, {});
}

// Registration stays off until the pending changes have been processed, so what they record is
// kept out of undo as well. The disable and enable calls must stay paired.
Sticky* AppModel::addStickyWithoutUndo(const NewSticky& request)
{
    UndoManager* manager = undoManager();
    if (manager)
        manager->disableUndoRegistration();
    Sticky* sticky = createSticky(request, false, {});
    context().processPendingChanges();
    if (manager)
        manager->enableUndoRegistration();
    return sticky;
}

// The optional fill callback writes further content inside the creating step. The returned sticky
// is owned by the context.
Sticky* AppModel::createSticky(const NewSticky& request, bool undoable, const std::function<void(Sticky&)>& fill)
{
    // The requested colour wins, then the stored preference; lemon is used when that preference is
    // not a known colour.
    const PaperColor color = request.color
        ? *request.color
        : paperColorFromRaw(prefs().stringValue(QStringLiteral("defaultColor"))).value_or(PaperColor::lemon);
    auto made = std::make_unique<Sticky>(request.kind, color);
    Sticky& fresh = *made;
    fresh.setFloat(request.isFloat.value_or(prefs().boolValue(QStringLiteral("defaultFloat"))));
    fresh.setSize(request.size.value_or(defaultStickySize));
    if (request.kind == StickyKind::text)
        fresh.setAttributedText(stickyRichText(request.text));
    fresh.setListTitle(request.title);
    // A list without items gets one blank row, so there is something to type into.
    if (request.kind == StickyKind::list)
        fresh.setItems(request.items.isEmpty() ? QList<CheckItem>{emptyRow()} : request.items);
    fresh.setNoteUUID(request.noteUUID);
    fresh.setDue(request.due);
    // An explicit level wins. A due time without one gets the banner level, and with neither the
    // level is left untouched.
    if (request.level)
        fresh.setLevelRaw(rawValue(*request.level));
    else if (request.due)
        fresh.setLevelRaw(rawValue(AlertLevel::banner));
    fresh.setRepeatRule(request.repeatRule);
    fresh.setEarly(request.early);
    // Minutes become seconds, so 25 gives a total of 1500 and an end 1500 seconds from now.
    if (request.timerMinutes) {
        const qint64 seconds = *request.timerMinutes * 60;
        fresh.setTimerTotal(double(seconds));
        fresh.setTimerEnd(Clock::now().addSecs(seconds));
    }
    fresh.setTag(request.tag);
    fresh.setMeet(request.meet);
    fresh.setMeetURL(request.meetURL);
    fresh.setPlanDay(request.planDay);

    // A pad that was deleted in the meantime counts as no pad, so the sticky becomes loose.
    Pad* pad = request.pad && !request.pad->isDeleted() ? request.pad : nullptr;
    Sticky* sticky = nullptr;
    const auto insert = [&] {
        // Ownership moves to the context here, so this function can run only once.
        sticky = context().insert(std::move(made));
        if (pad) {
            // The pad's sheets make room at 0 before the new one joins, so the new sheet ends on
            // top with a number of its own.
            for (Sticky* sheet : sheets(*pad))
                sheet->setPadOrder(sheet->padOrder() + 1);
            sticky->setPadUUID(pad->uuid());
            sticky->setPadOrder(0);
        }
        if (fill)
            fill(*sticky);
    };
    if (undoable)
        undoStep(QStringLiteral("New Sticky"), insert);
    else
        withoutUndo(insert);

    // Placing follows the insertion because the frame is stored under the sticky's uuid and uses
    // its final size.
    placeNewSticky(*sticky, request);
    // A sheet is visible through its pad, so the pad's id is added to the set and not the sheet's
    // own.
    deskOps().addToActiveSet(pad ? pad->uuid() : sticky->uuid());
    deskChanged();
    const QUuid id = sticky->uuid();
    if (m_desk)
        m_desk->animateIn(id);
    if (!request.quiet) {
        // Undoing here is a new step that deletes the sticky, so it works after other changes too.
        showToast(QStringLiteral("Stuck to desktop"), QStringLiteral("Undo"), [model = QPointer<AppModel>(this), id] {
            if (!model)
                return;
            if (Sticky* made = model->liveSticky(id))
                model->deleteSticky(*made, false);
        });
    }
    return sticky;
}

// Stores the frame and puts the sticky at the top of the stacking order. Without a screen no frame
// is stored, but the counters still advance.
void AppModel::placeNewSticky(Sticky& sticky, const NewSticky& request)
{
    const std::optional<Screens::Screen> screen = screenFor(request.screen);
    const QSizeF size = sticky.size();
    updateDevice([&](DeviceState& device) {
        // The double remainder keeps the step between 0 and 4 even for a negative count: 7 gives
        // 2, and -2 gives 3.
        const qint64 step = ((device.newCount % 5) + 5) % 5;
        // A position is measured from the visible area's top left corner with y going down. Step 2
        // gives 448, 150, and after five stickies the cascade starts again.
        const QPointF at = request.at.value_or(QPointF(380 + 34 * step, 90 + 30 * step));
        device.newCount += 1;
        if (screen) {
            // Stored coordinates grow upward: the visible frame's top edge is its bottom().
            const QRectF visible = screen->visibleFrame;
            // Flips y into stored form. In a visible area from 0 to 900, a sticky 160 high at y
            // 150 gets 900 - 150 - 160 = 590 as its lower edge.
            const QRectF wanted(visible.left() + at.x(), visible.bottom() - at.y() - size.height(), size.width(),
                size.height());
            QRectF kept = m_screens ? keepOnScreen(wanted, screen, *m_screens)
                                    : keepOnScreen(wanted, QList<QRectF>{visible}, visible);
            // A pad's new sheet goes where its pad is.
            if (!request.pad && !request.keepPlace)
                kept = deskOps().clearPlaceFor(sticky.uuid(), kept, visible, device);
            device.frames.insert(sticky.uuid(), StoredFrame::from(kept, screen->displayUUID));
        }
        // The counter only rises, so the newest sticky gets the highest value.
        device.zCounter += 1;
        device.z.insert(sticky.uuid(), device.zCounter);
    });
}

// Copies look and content but not the due time, repeat rule, timer or pad, so the copy of a sheet
// is a loose sticky.
void AppModel::duplicate(Sticky& source)
{
    if (source.isDeleted())
        return;
    NewSticky request;
    request.kind = source.kind();
    request.color = source.color();
    request.title = source.listTitle();
    request.size = source.size();
    request.noteUUID = source.noteUUID();
    request.isFloat = source.isFloat();
    // Suppresses the toast from createSticky, as this method shows its own.
    request.quiet = true;
    for (const CheckItem& item : source.items()) {
        CheckItem copy;
        // Rows get new ids, so the copy and its source don't share any.
        copy.id = newIdentifier();
        copy.text = item.text;
        copy.done = item.done;
        copy.indent = item.indent;
        request.items.append(copy);
    }
    const auto frame = m_device.frames.constFind(source.uuid());
    if (frame != m_device.frames.constEnd() && m_screens) {
        std::optional<Screens::Screen> screen;
        if (frame->display)
            screen = m_screens->forDisplayUUID(frame->display);
        // If the remembered display is not connected, the main screen is used.
        if (!screen)
            screen = m_screens->mainScreen();
        if (screen) {
            const QRectF visible = screen->visibleFrame;
            request.screen = screen;
            // Turns the stored frame back into a top-left position, 24 to the right and 24 lower.
            // A frame at 100, 590 and 160 high in an area from 0 to 900 gives 124, 174, which is
            // stored again as 124, 566.
            request.at = QPointF(frame->x - visible.left() + 24, visible.bottom() - (frame->y + frame->h) + 24);
            // Without this, the search for a clear place could move the copy away from its source.
            request.keepPlace = true;
        }
    }
    // The body is written inside the copy's own step, so undoing it never leaves a blank copy.
    const StickyKind kind = source.kind();
    const std::optional<QByteArray> richText = source.richText();
    const QString plainText = source.plainText();
    const std::optional<QByteArray> strokes = source.strokesData();
    const quint32 ink = source.inkRaw();
    Sticky* copy = createSticky(request, true, [&](Sticky& made) {
        if (kind == StickyKind::text) {
            made.setRichText(richText);
            made.setPlainText(plainText);
        } else if (kind == StickyKind::draw) {
            made.setStrokesData(strokes);
            made.setInkRaw(ink);
        }
    });
    const QUuid id = copy->uuid();
    showToast(QStringLiteral("Duplicated"), QStringLiteral("Undo"), [model = QPointer<AppModel>(this), id] {
        if (!model)
            return;
        if (Sticky* made = model->liveSticky(id))
            model->deleteSticky(*made, false);
    });
}

// Shared by deleting and peeling off. The toast text needs a %1 for the title; an empty text means
// no toast.
void AppModel::removeSticky(Sticky& sticky, const QString& actionName, const QString& toastText)
{
    if (sticky.isDeleted())
        return;
    // Title and pad are read first, since both depend on the sticky that is about to be removed.
    const QString title = displayTitle(sticky);
    Pad* pad = this->pad(sticky.padUUID());
    const quint64 step = undoStep(actionName, [&] {
        context().remove(&sticky);
        // In the same step as the removal, so one undo brings back the sheet, the old numbering
        // and a pad that was emptied.
        if (pad)
            settlePad(*pad);
    });
    deskChanged();
    if (!toastText.isEmpty())
        showToast(toastText.arg(title), QStringLiteral("Undo"), undoStepAction(step));
}

void AppModel::deleteSticky(Sticky& sticky, bool toast)
{
    removeSticky(sticky, QStringLiteral("Delete Sticky"), toast ? QStringLiteral("Deleted “%1”") : QString());
}

void AppModel::peelOff(Sticky& sticky)
{
    removeSticky(sticky, QStringLiteral("Peel Off"), QStringLiteral("Peeled off “%1”"));
}

// Replaces the whole row list, so callers pass every row and not just the changed ones.
void AppModel::setItems(Sticky& sticky, const QList<CheckItem>& items, const QString& actionName)
{
    undoStep(actionName, [&] { sticky.setItems(items); });
    scheduleSave();
    // Plan rows carry alert times.
    if (sticky.planDay() && m_alerts)
        m_alerts->scheduleReschedule();
}

// Works on a copy of the rows and stores it through setItems, so a tick and the changes it causes
// in other rows are one undo step. An index outside the list is ignored.
void AppModel::toggleItem(Sticky& sticky, qsizetype index)
{
    QList<CheckItem> rows = sticky.items();
    if (index < 0 || index >= rows.size())
        return;
    // The result, if there is one, is the index of a row whose subtasks have just been finished.
    const std::optional<int> completed = Checklist::toggle(rows, int(index));
    setItems(sticky, rows, QStringLiteral("Tick"));
    if (completed)
        showToast(QStringLiteral("“%1” done — all subtasks finished").arg(rows.at(*completed).text));
    if (Checklist::allDone(rows) && sticky.kind() == StickyKind::list) {
        const QUuid id = sticky.uuid();
        showToast(QStringLiteral("All done — peel it off?"), QStringLiteral("Peel off"),
            [model = QPointer<AppModel>(this), id] {
                // The sticky is looked up on the click and once more when the desk calls back, as
                // it could be deleted at either point.
                if (!model || !model->desk() || !model->liveSticky(id))
                    return;
                model->desk()->peelOff(id, [model, id] {
                    if (!model)
                        return;
                    if (Sticky* done = model->liveSticky(id))
                        model->peelOff(*done);
                });
            });
    }
}

void AppModel::setColor(Sticky& sticky, PaperColor color)
{
    undoStep(QStringLiteral("Change Color"), [&] { sticky.setColor(color); });
    scheduleSave();
}

// The old state is read first, because it picks the step's name and the value to set.
void AppModel::toggleFloat(Sticky& sticky)
{
    const bool floated = sticky.isFloat();
    undoStep(floated ? QStringLiteral("Stay on Desktop") : QStringLiteral("Float Above Windows"),
        [&] { sticky.setFloat(!floated); });
    if (m_desk)
        m_desk->syncPanels(false);
    scheduleSave();
    showToast(sticky.isFloat() ? QStringLiteral("Floating above windows")
                               : QStringLiteral("On the desktop layer — behind your windows"));
}

// A sheet can't collapse alone: the call goes to its pad, which opens or closes as a whole.
void AppModel::toggleCollapsed(Sticky& sticky)
{
    if (Pad* pad = this->pad(sticky.padUUID())) {
        padOps().setPadCollapsed(*pad, !pad->collapsed());
        return;
    }
    undoStep(QStringLiteral("Collapse"), [&] { sticky.setCollapsed(!sticky.collapsed()); });
    if (m_desk)
        m_desk->syncPanels(false);
    scheduleSave();
}

// An unchanged size stops here, so it causes no sync and no save. A real change is kept out of
// undo.
void AppModel::resizeSticky(Sticky& sticky, double width, double height)
{
    if (width == sticky.width() && height == sticky.height())
        return;
    withoutUndo([&] {
        sticky.setWidth(width);
        sticky.setHeight(height);
    });
    if (m_desk)
        m_desk->syncPanels(false);
    scheduleSave();
}

// Changes the text without an undo step of its own and without syncing the panels; only a save is
// scheduled.
void AppModel::storeRichText(Sticky& sticky, const RichText& text)
{
    withoutUndo([&] { sticky.setAttributedText(text); });
    scheduleSave();
}

// The new sheet goes on top and takes the colour and size of the sheet that was there. An empty
// pad gives none, so the defaults apply. Afterwards the desk focuses the new sheet.
void AppModel::addSheet(Pad& pad)
{
    NewSticky request;
    request.pad = &pad;
    request.quiet = true;
    const QList<Sticky*> list = sheets(pad);
    if (!list.isEmpty()) {
        request.color = list.first()->color();
        request.size = list.first()->size();
    }
    Sticky* created = addSticky(request);
    if (m_desk && created)
        m_desk->focus(created->uuid());
}
