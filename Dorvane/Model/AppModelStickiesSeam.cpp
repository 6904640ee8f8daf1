// Stand-ins for the sticky operations this branch calls, until that branch lands; removed at the merge.
#include "Model/AppModel.h"

#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "Model/StickyText.h"

#include <QPointer>

// Builds the sticky completely before inserting it, then stores its frame, raises it and tells the
// desk. Missing values fall back to lemon, floating and 236 by 160.
Sticky* AppModel::addSticky(const NewSticky& request)
{
    auto made = std::make_unique<Sticky>(request.kind, request.color.value_or(PaperColor::lemon));
    made->setFloat(request.isFloat.value_or(true));
    made->setSize(request.size.value_or(QSizeF(236, 160)));
    if (request.kind == StickyKind::text)
        made->setAttributedText(stickyRichText(request.text));
    made->setListTitle(request.title);
    made->setNoteUUID(request.noteUUID);
    made->setDue(request.due);
    if (request.due)
        made->setLevelRaw(1);
    Sticky* sticky = nullptr;
    withUndoGroup(QStringLiteral("New Sticky"), [&] {
        sticky = context().insert(std::move(made));
        if (request.pad) {
            // Sheets already in the pad move from 0, 1 to 1, 2 before the new one takes 0, all in
            // the group that inserts it.
            for (Sticky* sheet : sheets(*request.pad))
                sheet->setPadOrder(sheet->padOrder() + 1);
            sticky->setPadUUID(request.pad->uuid());
            sticky->setPadOrder(0);
        }
    });
    // A frame is stored only for a requested position on a known screen; the requested screen wins
    // over the main one.
    if (m_screens && request.at) {
        if (const auto screen = request.screen ? request.screen : m_screens->mainScreen()) {
            const QRectF v = screen->visibleFrame;
            const QSizeF size = sticky->size();
            updateDevice([&](DeviceState& d) {
                // The position counts down from the top of the visible area, while stored y counts
                // up. At height 900 from 0, a y of 100 and a size of 160 give 640.
                d.frames[sticky->uuid()] = StoredFrame{v.x() + request.at->x(),
                    v.y() + v.height() - request.at->y() - size.height(), size.width(), size.height(),
                    screen->displayUUID};
            });
        }
    }
    raiseOnDesk(sticky->uuid());
    addToActiveSet(request.pad ? request.pad->uuid() : sticky->uuid());
    deskChanged();
    if (m_desk)
        m_desk->animateIn(sticky->uuid());
    return sticky;
}

// A hidden desk or a running presentation hides everything. Otherwise an id is shown if the active
// set contains it, and also if no set is active, the active id matches no set, or that set has no
// member list.
bool AppModel::isShownOnDesk(const QUuid& id) const
{
    if (m_device.hidden || m_device.presentation)
        return false;
    for (DesktopSet* set : m_sets) {
        if (m_device.activeSet && set->uuid() == *m_device.activeSet) {
            const auto members = set->members();
            return !members || members->contains(id);
        }
    }
    return true;
}

void AppModel::addToActiveSet(const QUuid&) {}

// Opens no undo group and schedules no save itself, so that is up to the caller.
void AppModel::foldSpreadPads()
{
    for (Pad* pad : std::as_const(m_pads)) {
        if (pad->spread())
            pad->setSpread(false);
    }
}

// Sorted by padOrder with the top sheet first; the stable sort keeps equal orders in m_stickies
// order.
QList<Sticky*> AppModel::sheets(const Pad& pad) const
{
    QList<Sticky*> list;
    for (Sticky* sticky : m_stickies) {
        if (!sticky->isDeleted() && sticky->padUUID() == pad.uuid())
            list.push_back(sticky);
    }
    std::stable_sort(list.begin(), list.end(), [](Sticky* a, Sticky* b) { return a->padOrder() < b->padOrder(); });
    return list;
}

QList<Sticky*> AppModel::looseStickies() const
{
    QList<Sticky*> list;
    for (Sticky* sticky : m_stickies) {
        if (!sticky->padUUID())
            list.push_back(sticky);
    }
    return list;
}

// Linked stickies take the note's title, with fixed words when the note is not found; other kinds
// never give an empty title.
QString AppModel::displayTitle(const Sticky& sticky) const
{
    if (sticky.kind() == StickyKind::linked) {
        const Note* shown = note(sticky.noteUUID());
        return shown ? shown->title() : QStringLiteral("Linked note");
    }
    const QString title = sticky.displayTitle();
    return title.isEmpty() ? QStringLiteral("Sticky") : title;
}

// Must run after the sheets have moved. It numbers the rest from 0 without gaps, or removes the
// pad if none are left, so the reference may then name a deleted pad.
void AppModel::settlePad(Pad& pad)
{
    const QList<Sticky*> list = sheets(pad);
    if (list.isEmpty()) {
        context().remove(&pad);
        return;
    }
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i]->setPadOrder(i);
}

// Returns the serial that identifies the finished step. Inside an outer group the step isn't
// closed yet, so the result is 0, as it is without a manager.
quint64 AppModel::undoStep(const QString& actionName, const std::function<void()>& change)
{
    withUndoGroup(actionName, change);
    UndoManager* manager = undoManager();
    return manager && manager->groupingLevel() == 0 ? manager->undoSerial() : 0;
}

// The returned action undoes only while the given step is still the latest. If the serial was 5
// and another step has made it 6, a click does nothing, so newer work isn't undone by mistake. A
// serial of 0 never undoes.
std::function<void()> AppModel::undoStepAction(quint64 serial)
{
    QPointer<AppModel> model(this);
    return [model, serial] {
        if (model && serial != 0 && model->undoManager() && model->undoManager()->undoSerial() == serial)
            model->undo();
    };
}
