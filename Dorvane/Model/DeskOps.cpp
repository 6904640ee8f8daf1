/*
 * Decides what shows on the desk, where it sits and which set filters it. Operations change the
 * DeviceState through updateDevice, and most then save it and let the desk service sync its
 * panels. Stored frames have y growing upward, so the edge seen as the top is y plus height, which
 * QRectF calls bottom(). For placing, deskFrames works out the occupied areas, and clearPlaceFor
 * and moveOff search around them. The desk, chrome and screens services may be unset, and the code
 * then goes on without them.
 */
#include "Model/DeskOps.h"

#include "Model/AppModel.h"
#include "Model/DeskChromeService.h"
#include "Model/FreePlace.h"
#include "Model/SettingsOpenerService.h"
#include "Store/DesktopSet.h"
#include "Store/HotKeyName.h"
#include "Store/KeepOnScreen.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "TidyLayout.h"
#include "UuidKey.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

DeskOps::DeskOps(AppModel& model) : m_model(model) {}

void DeskOps::toggleHidden()
{
    m_model.updateDevice([](DeviceState& device) { device.hidden = !device.hidden; });
    m_model.device().save(m_model.dataFolder());
    // The flag is already flipped and saved here, so the panels follow the new state and a missing
    // desk service loses nothing.
    if (DeskService* desk = m_model.desk())
        desk->syncPanels(false);
    if (m_deskChrome)
        m_deskChrome->refreshWidgets();
    m_model.showToast(
        m_model.device().hidden ? QStringLiteral("Stickies hidden — desk clear") : QStringLiteral("Stickies back"));
}

void DeskOps::setPresentation(bool on, bool automatic)
{
    // A call that changes nothing ends here, without a toast and without reaching
    // clearAutoPresentation.
    if (m_model.device().presentation == on)
        return;
    m_model.updateDevice([on](DeviceState& device) { device.presentation = on; });
    m_model.device().save(m_model.dataFolder());
    if (DeskService* desk = m_model.desk())
        desk->syncPanels(false);
    if (m_deskChrome) {
        m_deskChrome->refreshWidgets();
        m_deskChrome->updatePresenting();
    }
    // A switch made by the watcher stays silent and keeps its mark as automatic; a manual one
    // clears that mark below.
    if (automatic)
        return;
    if (m_deskChrome)
        m_deskChrome->clearAutoPresentation();
    m_model.showToast(on ? QStringLiteral("Presentation Mode — stickies hidden")
                         : QStringLiteral("Presentation Mode off — stickies back"));
}

bool DeskOps::isShownOnDesk(const QUuid& id) const
{
    if (m_model.device().hidden || m_model.device().presentation)
        return false;
    // An id that belongs to no pad, such as a sticky's, passes this check.
    if (const Pad* shownPad = m_model.pad(id); shownPad && shownPad->hidden())
        return false;
    const DesktopSet* set = activeSet();
    if (!set)
        return true;
    // A set without stored members, or with a list that cannot be read, filters nothing. A
    // readable but empty list hides everything.
    const std::optional<QByteArray> data = set->membersData();
    if (!data)
        return true;
    // Same buffer, same list: the stored bytes are shared until the column is written again.
    const bool cached = m_membersCache && m_membersCache->data.constData() == data->constData()
        && m_membersCache->data.size() == data->size();
    if (!cached) {
        const std::optional<QList<QUuid>> members = set->members();
        if (!members) {
            m_membersCache.reset();
            return true;
        }
        // The cache holds its own share of the bytes. That keeps the buffer alive, so its address
        // cannot be reused for other data and the pointer comparison above stays reliable.
        m_membersCache = MembersCache{*data, UuidSet(members->cbegin(), members->cend())};
    }
    return m_membersCache->members.contains(id);
}

DesktopSet* DeskOps::activeSet() const
{
    if (!m_model.device().activeSet)
        return nullptr;
    // An id that matches no set falls through to null, which callers treat like having no active
    // set.
    for (DesktopSet* set : m_model.sets()) {
        if (set->uuid() == *m_model.device().activeSet)
            return set;
    }
    return nullptr;
}

void DeskOps::addToActiveSet(const QUuid& id)
{
    DesktopSet* set = activeSet();
    if (!set)
        return;
    std::optional<QList<QUuid>> members = set->members();
    // Without a readable list the set filters nothing, so the item shows anyway and the stored
    // data is left alone.
    if (!members || members->contains(id))
        return;
    members->append(id);
    // Pending changes are processed before undo is turned off for the membership change.
    m_model.context().processPendingChanges();
    m_model.withoutUndo([&] { set->setMembers(members); });
}

void DeskOps::bringToFront(const QUuid& id)
{
    // The counter just grows, so the new number lies above those it gave out before and no other
    // item needs renumbering: at 7, this item gets 8.
    m_model.updateDevice([&id](DeviceState& device) {
        device.zCounter += 1;
        device.z.insert(id, device.zCounter);
    });
    if (DeskService* desk = m_model.desk())
        desk->restack();
    m_model.device().save(m_model.dataFolder());
}

void DeskOps::recordFrame(const QUuid& id, const std::optional<QString>& display, const QRectF& rect)
{
    // The frame is stored in every case; the checks below decide just whether the sticky's own
    // size follows it.
    m_model.updateDevice([&](DeviceState& device) { device.frames.insert(id, StoredFrame::from(rect, display)); });
    // Collapsed stickies and pad sheets keep their own size; fractions from window managers do not count.
    Sticky* moved = m_model.liveSticky(id);
    // For a stored width of 240, a reported 240.4 is ignored while 241 is written.
    if (moved && !moved->padUUID() && !moved->collapsed()
        && (std::abs(moved->width() - rect.width()) > 0.5 || std::abs(moved->height() - rect.height()) > 0.5)) {
        m_model.withoutUndo([&] {
            moved->setWidth(rect.width());
            moved->setHeight(rect.height());
        });
    }
    m_model.scheduleSave();
}

void DeskOps::foldSpreadPads()
{
    // Closing spread pads belongs to the tidy-up, which is not undoable either.
    m_model.withoutUndo([this] {
        for (Pad* pad : m_model.pads()) {
            // Pads that are already stacked are not written to.
            if (pad->spread())
                pad->setSpread(false);
        }
    });
}

void DeskOps::raiseOnDesk(const QUuid& id)
{
    // Gives the item the highest number, as bringToFront does, but leaves restacking and saving to
    // the caller.
    m_model.updateDevice([&](DeviceState& device) { device.z[id] = ++device.zCounter; });
}

namespace {

constexpr double columnWidth = 252;
constexpr double columnTop = 14;
constexpr double bottomMargin = 70;
// deskFrames and moveOff write the same 26 for a collapsed sticky; the values have to change
// together.
constexpr double collapsedHeight = 26;
// The least distance from the left edge of the visible frame that tidy allows.
constexpr double leftInset = 8;

struct TidyItem {
    QUuid id;
    QRectF rect; // stored coordinates
    double height = 0;
};

double overlapArea(const QRectF& a, const QRectF& b)
{
    const QRectF both = a.intersected(b);
    // isValid needs a width and height above zero, so rectangles that merely touch count as 0.
    return both.isValid() ? both.width() * both.height() : 0;
}

// The index of the screen holding the largest part of the rectangle; the first on ties and misses.
qsizetype bestScreenIndex(const QList<Screens::Screen>& screens, const QRectF& rect)
{
    qsizetype best = 0;
    // Below any real area, so the first screen wins even with no overlap, and the strict
    // comparison keeps the earlier screen on a tie. An empty list also gives 0, so callers must
    // check for that before indexing.
    double bestArea = -1;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const double area = overlapArea(screens[i].frame, rect);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

std::optional<Screens::Screen> DeskOps::bestScreen(const QRectF& rect) const
{
    const QList<Screens::Screen> all = m_model.screens() ? m_model.screens()->screens() : QList<Screens::Screen>();
    if (all.isEmpty())
        return std::nullopt;
    return all[bestScreenIndex(all, rect)];
}

void DeskOps::tidy()
{
    DeskService* desk = m_model.desk();
    // The stored frames supply the sizes further down, so the desk writes its current ones first.
    if (desk)
        desk->saveFrames();

    const QList<Screens::Screen> screens
        = m_model.screens() ? m_model.screens()->screens() : QList<Screens::Screen>();
    // One group per screen, under the same index as in screens. With no screens there are no
    // groups, and the placing loop does not run.
    std::vector<QList<TidyItem>> groups(size_t(screens.size()));
    const auto storedRect = [&](const QUuid& id) {
        const auto found = m_model.device().frames.constFind(id);
        // An item without a stored frame gets an empty rectangle and so lands in the first
        // screen's group.
        return found == m_model.device().frames.cend() ? QRectF() : found->rect();
    };
    // Without a screen nothing can be placed; the rest still happens.
    const auto collect = [&](const TidyItem& item) {
        if (!screens.isEmpty())
            groups[size_t(bestScreenIndex(screens, item.rect))].push_back(item);
    };

    for (Sticky* sticky : m_model.looseStickies()) {
        if (!isShownOnDesk(sticky->uuid()))
            continue;
        const QRectF rect = desk ? desk->stickyFrame(*sticky) : storedRect(sticky->uuid());
        // The layout gets the height as seen, 26 when collapsed, while rect keeps the frame it was
        // given.
        collect(TidyItem{sticky->uuid(), rect, sticky->collapsed() ? collapsedHeight : sticky->height()});
    }

    // Spread pads are measured, and placed, as stacks.
    m_model.context().processPendingChanges();
    // Has to come before the loop below asks for the pads' frames.
    m_model.withoutUndo([&] { foldSpreadPads(); });

    for (Pad* pad : std::as_const(m_model.pads())) {
        if (pad->hidden() || !isShownOnDesk(pad->uuid()))
            continue;
        const QRectF rect = desk ? desk->padFrame(*pad) : storedRect(pad->uuid());
        collect(TidyItem{pad->uuid(), rect, rect.height()});
    }

    m_model.updateDevice([&](DeviceState& device) {
        for (size_t s = 0; s < groups.size(); ++s) {
            const Screens::Screen& screen = screens[qsizetype(s)];
            const QRectF visible = screen.visibleFrame;
            const double visibleTop = visible.y() + visible.height();
            QList<TidyLayout::Unit> units;
            for (const TidyItem& item : groups[s]) {
                // The layout measures downward from the top of the visible frame. With that top at
                // 1000, an item at y 700 and 200 high has its upper edge at 900 and is passed on
                // as 100.
                units.push_back(TidyLayout::Unit{
                    item.id.toString(), visibleTop - (item.rect.y() + item.rect.height()), item.height});
            }
            const QHash<QString, QPointF> spots
                = TidyLayout::arrange(units, visible.size(), columnWidth, columnTop, bottomMargin);
            for (const TidyItem& item : groups[s]) {
                const auto spot = spots.constFind(item.id.toString());
                if (spot == spots.cend())
                    continue;
                // A collapsed sticky keeps its full stored size; only its top edge moves.
                const auto stored = device.frames.constFind(item.id);
                // Copied out before device.frames is written below, since that write may detach or
                // grow the hash and invalidate the iterator.
                const QSizeF size = stored != device.frames.cend() ? QSizeF(stored->w, stored->h) : item.rect.size();
                // Turns the spot back into upward coordinates. With the visible top at 1000, a
                // spot at 14 and a height of 200, y becomes 786 and the upper edge sits at 986. An
                // x of 0 is raised to 8.
                device.frames[item.id] = StoredFrame{visible.x() + std::max(spot->x(), leftInset),
                    visibleTop - spot->y() - size.height(), size.width(), size.height(), screen.displayUUID};
            }
        }
    });
    m_model.device().save(m_model.dataFolder());
    if (desk)
        desk->syncPanels(true);
    m_model.showToast(QStringLiteral("Stickies tidied"));
}

QRectF DeskOps::clearPlaceOnDesk(const QRectF& wanted, const QRectF& visible, const QRectF& itself) const
{
    // The null id matches no item, so none is left out of the occupied frames.
    return clearPlaceFor({}, wanted, visible, m_model.device(), itself);
}

QList<QRectF> DeskOps::deskFrames(const QUuid& id, const QRectF& visible, const DeviceState& device) const
{
    QList<QRectF> desk;
    const auto addFrame = [&](const QUuid& other, std::optional<QSizeF> size) {
        const auto stored = device.frames.constFind(other);
        // The item being placed must not block itself, and one without a stored frame has no known
        // place.
        if (other == id || stored == device.frames.cend())
            return;
        // For example, a sticky stored at y 100 and 200 high has its upper edge at 300; collapsed,
        // it takes up 274 to 300.
        QRectF frame(stored->x, stored->y, stored->w, stored->h);
        // A sticky is shown at its own size, anchored at its stored top edge.
        if (size)
            frame = QRectF(frame.left(), frame.bottom() - size->height(), size->width(), size->height());
        desk << frame;
    };
    // There is no isShownOnDesk check here, so a sticky that the active set leaves out still keeps
    // its place occupied.
    for (const Sticky* other : m_model.looseStickies())
        addFrame(other->uuid(), other->collapsed() ? QSizeF(other->width(), 26) : other->size());
    // Marks where the stickies end and the pads begin, because the loop below treats them
    // differently. The two loops must stay in this order.
    const qsizetype stickies = desk.size();
    for (const Pad* pad : m_model.pads()) {
        if (!pad->hidden())
            addFrame(pad->uuid(), std::nullopt);
    }
    // Where the desk shows them: a frame off the screen comes back onto it; a pad is kept 8 inside
    // the visible frame.
    for (qsizetype i = 0; i < desk.size(); ++i) {
        QRectF& frame = desk[i];
        if (i < stickies) {
            if (Screens* screens = m_model.screens())
                frame = keepOnScreen(frame, std::nullopt, *screens);
        } else if (frame.width() + 16 <= visible.width() && frame.height() + 16 <= visible.height()) {
            // The size check above keeps the lower bound from passing the upper one, which
            // std::clamp requires. In a visible frame from 0 to 1000, a pad 300 wide at 900 moves
            // to 692; a pad too large for the margins stays put.
            frame.moveLeft(std::clamp(frame.left(), visible.left() + 8, visible.right() - frame.width() - 8));
            frame.moveTop(std::clamp(frame.top(), visible.top() + 8, visible.bottom() - frame.height() - 8));
        }
    }
    return desk;
}

QRectF DeskOps::clearPlaceFor(const QUuid& id, const QRectF& wanted, const QRectF& visible,
                             const DeviceState& device, const QRectF& itself) const
{
    const QList<QRectF> desk = deskFrames(id, visible, device);
    // desk stays separate because the last resort below compares with stickies and pads alone.
    QList<QRectF> taken = desk;
    // These areas stay occupied in both searches, unlike those from m_coverLast, which the second
    // search gives up.
    if (m_keepClear)
        taken += m_keepClear();
    constexpr double gap = 8;
    // Empty screen first; a card or the working window's page only where there is none.
    if (m_coverLast) {
        QList<QRectF> rather = m_coverLast();
        rather.removeIf([&](const QRectF& area) {
            // An area within 1 of itself on all four measures is the asker's own and must not
            // block its place. An empty itself removes nothing.
            return !itself.isEmpty() && std::abs(area.left() - itself.left()) < 1 && std::abs(area.top() - itself.top()) < 1
                && std::abs(area.width() - itself.width()) < 1 && std::abs(area.height() - itself.height()) < 1;
        });
        if (const std::optional<QRectF> free = nearestFreePlace(wanted, visible, taken + rather, gap))
            return *free;
    }
    if (const std::optional<QRectF> free = nearestFreePlace(wanted, visible, taken, gap))
        return *free;
    // A full screen: never two new stickies on one spot all the same.
    QRectF place = wanted;
    // Places clash when their left and upper edges both lie within 1 of each other. The limit of
    // 64 ends the search on a crowded desk, and the place reached by then is returned.
    for (int step = 0; step < 64; ++step) {
        const bool onAnother = std::any_of(desk.cbegin(), desk.cend(), [&](const QRectF& frame) {
            return std::abs(frame.left() - place.left()) < 1 && std::abs(frame.bottom() - place.bottom()) < 1;
        });
        if (!onAnother)
            break;
        // To the right and, as y grows upward, down: left 100 and upper edge 500 become 134 and
        // 470.
        place.translate(34, -30);
        // Back to the left side at the same height, with an inset that varies so that returning
        // places do not line up: step 9 gives 8 + 2 * 5 = 18.
        if (!visible.contains(place))
            place.moveTopLeft(QPointF(visible.left() + 8 + step % 7 * 5, place.top()));
    }
    return place;
}

void DeskOps::moveOff(const QRectF& area, const QRectF& visible)
{
    constexpr double gap = 8;
    bool moved = false;
    m_model.updateDevice([&](DeviceState& device) {
        for (const QUuid& id : shownOnDesk()) {
            const auto stored = device.frames.constFind(id);
            if (stored == device.frames.cend())
                continue;
            // As the desk shows it (see deskFrames).
            QRectF frame(stored->x, stored->y, stored->w, stored->h);
            // Null means that the id belongs to a pad, which is shown at its stored size.
            const Sticky* sticky = m_model.liveSticky(id);
            if (sticky) {
                // Size and clamping must match deskFrames, or an item would be tested at another
                // place than the one it occupies for its neighbours.
                const QSizeF size = sticky->collapsed() ? QSizeF(sticky->width(), 26) : sticky->size();
                frame = QRectF(frame.left(), frame.bottom() - size.height(), size.width(), size.height());
                if (Screens* screens = m_model.screens())
                    frame = keepOnScreen(frame, std::nullopt, *screens);
            } else if (frame.width() + 16 <= visible.width() && frame.height() + 16 <= visible.height()) {
                frame.moveLeft(std::clamp(frame.left(), visible.left() + 8, visible.right() - frame.width() - 8));
                frame.moveTop(std::clamp(frame.top(), visible.top() + 8, visible.bottom() - frame.height() - 8));
            }
            // Items clear of the area, or wholly outside this visible frame, stay where they are.
            if (!frame.intersects(area) || !visible.intersects(frame))
                continue;
            // Built anew for each item from the state being edited, so an item moved earlier in
            // this loop already counts at its new place.
            QList<QRectF> taken = deskFrames(id, visible, device);
            if (m_keepClear)
                taken += m_keepClear();
            if (m_coverLast)
                taken += m_coverLast();
            // Without the area itself in the list, the nearest free place could lie inside it
            // again.
            taken << area;
            // An item for which no free place is found keeps its old one.
            if (const std::optional<QRectF> free = nearestFreePlace(frame, visible, taken, gap)) {
                StoredFrame& kept = device.frames[id];
                kept.x = free->left();
                // A sticky keeps its stored size below its top edge.
                kept.y = sticky ? free->bottom() - kept.h : free->top();
                moved = true;
            }
        }
    });
    // When nothing moved, there is no need to save or to sync the panels.
    if (!moved)
        return;
    m_model.device().save(m_model.dataFolder());
    if (DeskService* desk = m_model.desk())
        desk->syncPanels(false);
}

QList<QUuid> DeskOps::shownOnDesk() const
{
    QList<QUuid> shown;
    // Loose stickies come first, then pads. The result also supplies the members of a saved set
    // and the count in the toast of applySet.
    for (const Sticky* sticky : m_model.looseStickies()) {
        if (isShownOnDesk(sticky->uuid()))
            shown << sticky->uuid();
    }
    for (const Pad* each : m_model.pads()) {
        if (!each->isDeleted() && isShownOnDesk(each->uuid()))
            shown << each->uuid();
    }
    return shown;
}

void DeskOps::applySet(const std::optional<QUuid>& id, bool fromFocus)
{
    if (!id)
        return;
    const auto found = std::find_if(m_model.sets().cbegin(), m_model.sets().cend(),
        [&](const DesktopSet* set) { return !set->isDeleted() && set->uuid() == *id; });
    if (found == m_model.sets().cend())
        return;
    const DesktopSet& set = **found;
    // Read before the update, so the widgets are refreshed just when the hidden flag really
    // changed, which a Focus never causes here.
    const bool wasHidden = m_model.device().hidden;
    m_model.updateDevice([&](DeviceState& device) {
        device.activeSet = set.uuid();
        // By hand a set also brings a hidden desk back; a Focus leaves the desk as the user left it.
        if (!fromFocus)
            device.hidden = false;
    });
    m_model.device().save(m_model.dataFolder());
    if (DeskService* desk = m_model.desk())
        desk->syncPanels(false);
    if (wasHidden != m_model.device().hidden && m_deskChrome)
        m_deskChrome->refreshWidgets();

    // Counted after the switch, so the number is the new set's; in presentation mode it is 0. Both
    // values go in through one arg call, so a "%2" in the set's name is not replaced.
    QString text = QStringLiteral("%1 set · %2 on desk").arg(set.name(), QString::number(shownOnDesk().size()));
    // A blank focus name is no focus name.
    const std::optional<QString> focus = set.focusName();
    if (focus && !focus->trimmed().isEmpty())
        text += QStringLiteral(" · turns on with ") + *focus;
    m_model.showToast(text);
}

void DeskOps::applySetNumber(int position)
{
    // Positions count from 0, and one without a set does nothing.
    if (position >= 0 && position < m_model.sets().size())
        applySet(m_model.sets().at(position)->uuid(), false);
}

void DeskOps::saveCurrentSet()
{
    const QList<QUuid> members = shownOnDesk();
    // Taken before the insert: with two sets present, the new one is called "Set 3" and gets 2 as
    // its count.
    const qsizetype count = m_model.sets().size();
    const QString name = QStringLiteral("Set %1").arg(count + 1);
    DesktopSet* made = nullptr;
    m_model.undoStep(QStringLiteral("Save Set"), [&] {
        made = m_model.context().insert(std::make_unique<DesktopSet>(name, members, count, std::nullopt));
    });
    const QUuid id = made->uuid();
    // This lies outside the undo step. If undo takes the set away while its id is still stored,
    // activeSet finds no match and nothing is filtered.
    m_model.updateDevice([&](DeviceState& device) { device.activeSet = id; });
    m_model.deskChanged();

    QString text = QStringLiteral("Saved “%1”").arg(name);
    // Counted again after the insert; as the third set, it looks up the hot key at index 2. Past
    // nine sets, or with an empty key text, the toast names no key.
    const qsizetype k = m_model.sets().size();
    if (k >= 1 && k <= 9 && m_hotKeyText) {
        const QString keys = m_hotKeyText(HotKeyName::sets().at(k - 1));
        if (!keys.isEmpty())
            text += QStringLiteral(" · ") + keys;
    }
    // The button may be pressed after the model is gone, so the action holds the model through a
    // QPointer.
    m_model.showToast(text, QStringLiteral("Rename"), [model = QPointer<AppModel>(&m_model)] {
        if (model && model->settingsOpener())
            model->settingsOpener()->open(SettingsOpener::Tab::sets);
    });
}

void DeskOps::deleteSet(DesktopSet& set)
{
    // A set whose member list cannot be read is kept, just like one that is already deleted.
    if (set.isDeleted() || !set.members())
        return;
    const QUuid id = set.uuid();
    if (m_model.device().activeSet == id) {
        // The first set that remains, never the one going away.
        std::optional<QUuid> next;
        for (const DesktopSet* other : std::as_const(m_model.sets())) {
            if (other != &set && !other->isDeleted()) {
                next = other->uuid();
                break;
            }
        }
        // Switched before the removal, so the device state does not point at the deleted set. If
        // no other set remains, next is empty and the desk is no longer filtered.
        m_model.updateDevice([&](DeviceState& device) { device.activeSet = next; });
    }
    m_model.undoStep(QStringLiteral("Delete Set"), [&] { m_model.context().remove(&set); });
    m_model.deskChanged();
}
