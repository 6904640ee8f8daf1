/*
 * Controls what the desk shows and where. Hidden state, presentation mode, stacking order and
 * frames belong to the device state and change through updateDevice, while sizes, spread pads and
 * set members live in the store and are written outside undo. isShownOnDesk combines the device
 * flags, the pad's own flag and the active set into one answer. clearPlaceFor works from the
 * stored frames to find a free spot for a new card.
 */
#include "Model/AppModel.h"

#include "Model/DeskChromeService.h"
#include "Model/FreePlace.h"
#include "Store/DesktopSet.h"
#include "Store/KeepOnScreen.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UuidKey.h"

#include <algorithm>
#include <cmath>

// The flag flips first, since the toast below chooses its wording from the new value.
void AppModel::toggleHidden()
{
    updateDevice([](DeviceState& device) { device.hidden = !device.hidden; });
    m_device.save(m_dataFolder);
    if (m_desk)
        m_desk->syncPanels(false);
    if (m_deskChrome)
        m_deskChrome->refreshWidgets();
    showToast(m_device.hidden ? QStringLiteral("Stickies hidden — desk clear") : QStringLiteral("Stickies back"));
}

void AppModel::setPresentation(bool on, bool automatic)
{
    // Repeated calls with the same value stop here, so they cause no save, no redraw and no second
    // toast.
    if (m_device.presentation == on)
        return;
    updateDevice([on](DeviceState& device) { device.presentation = on; });
    m_device.save(m_dataFolder);
    if (m_desk)
        m_desk->syncPanels(false);
    if (m_deskChrome) {
        m_deskChrome->refreshWidgets();
        m_deskChrome->updatePresenting();
    }
    // An automatic switch stays silent. One made by hand goes on to clear the automatic state and
    // to show a toast.
    if (automatic)
        return;
    if (m_deskChrome)
        m_deskChrome->clearAutoPresentation();
    showToast(on ? QStringLiteral("Presentation Mode — stickies hidden")
                 : QStringLiteral("Presentation Mode off — stickies back"));
}

// The device flags outrank everything, then a pad's own hidden flag, then the active set. Having
// no set, or a set without a readable member list, means shown; a list that is present but empty
// hides all cards.
bool AppModel::isShownOnDesk(const QUuid& id) const
{
    if (m_device.hidden || m_device.presentation)
        return false;
    if (const Pad* shownPad = pad(id); shownPad && shownPad->hidden())
        return false;
    const DesktopSet* set = activeSet();
    if (!set)
        return true;
    const std::optional<QByteArray> data = set->membersData();
    if (!data)
        return true;
    // Same buffer, same list: the stored bytes are shared until the column is written again.
    const bool cached = m_membersCache && m_membersCache->data.constData() == data->constData()
        && m_membersCache->data.size() == data->size();
    // Decoding the list for each card would be slow, so the id set is kept until the bytes change.
    // The cache holds its own reference to the buffer, which keeps the address from being reused
    // for other data while it is being compared.
    if (!cached) {
        const std::optional<QList<QUuid>> members = set->members();
        if (!members) {
            m_membersCache.reset();
            return true;
        }
        m_membersCache = MembersCache{*data, UuidSet(members->cbegin(), members->cend())};
    }
    return m_membersCache->members.contains(id);
}

// The stored id may name a set that is no longer in m_sets. That gives null, the same as having no
// active set, and isShownOnDesk then applies no set filter.
DesktopSet* AppModel::activeSet() const
{
    if (!m_device.activeSet)
        return nullptr;
    for (DesktopSet* set : m_sets) {
        if (set->uuid() == *m_device.activeSet)
            return set;
    }
    return nullptr;
}

void AppModel::addToActiveSet(const QUuid& id)
{
    DesktopSet* set = activeSet();
    if (!set)
        return;
    std::optional<QList<QUuid>> members = set->members();
    // A set without a member list already shows everything, and starting a list with this one id
    // would hide all the rest.
    if (!members || members->contains(id))
        return;
    members->append(id);
    // Runs before undo is switched off, so that earlier pending edits are not handled inside the
    // undo-free block.
    context().processPendingChanges();
    withoutUndo([&] { set->setMembers(members); });
}

// The counter only goes up, so the new value lies above those handed out before: at 7, this card
// gets 8.
void AppModel::bringToFront(const QUuid& id)
{
    updateDevice([&id](DeviceState& device) {
        device.zCounter += 1;
        device.z.insert(id, device.zCounter);
    });
    if (m_desk)
        m_desk->restack();
    m_device.save(m_dataFolder);
}

// The frame is recorded in each case; the sticky's own size follows only for a loose, open sticky.
// A width going from 236 to 236.4 is ignored, while 240 is written together with the height.
void AppModel::recordFrame(const QUuid& id, const std::optional<QString>& display, const QRectF& rect)
{
    updateDevice([&](DeviceState& device) { device.frames.insert(id, StoredFrame::from(rect, display)); });
    // Collapsed stickies and pad sheets keep their own size; fractions from window managers do not count.
    Sticky* moved = liveSticky(id);
    if (moved && !moved->padUUID() && !moved->collapsed()
        && (std::abs(moved->width() - rect.width()) > 0.5 || std::abs(moved->height() - rect.height()) > 0.5)) {
        withoutUndo([&] {
            moved->setWidth(rect.width());
            moved->setHeight(rect.height());
        });
    }
    scheduleSave();
}

void AppModel::foldSpreadPads()
{
    // Closing spread pads belongs to the tidy-up, which is not undoable either.
    withoutUndo([this] {
        for (Pad* pad : m_pads) {
            if (pad->spread())
                pad->setSpread(false);
        }
    });
}

// Gives the card the top number as bringToFront does, but neither restacks the panels nor saves
// the device state.
void AppModel::raiseOnDesk(const QUuid& id)
{
    updateDevice([&](DeviceState& device) { device.z[id] = ++device.zCounter; });
}

// Collects the frames of the other cards, corrects them to where they really appear, and looks for
// the free place nearest to `wanted`. Frames come from the `device` passed in, not from m_device.
QRectF AppModel::clearPlaceFor(const QUuid& id, const QRectF& wanted, const QRectF& visible,
                              const DeviceState& device) const
{
    QList<QRectF> desk;
    const auto addFrame = [&](const QUuid& other, std::optional<QSizeF> size) {
        const auto stored = device.frames.constFind(other);
        // The card being placed must not block itself, and a card without a stored frame has no
        // known place to avoid.
        if (other == id || stored == device.frames.cend())
            return;
        // y grows upwards here, so bottom() is the edge seen at the top. A frame at y 100 with
        // height 200 has that edge at 300; collapsed to 26 it starts at 274 and still ends at 300.
        QRectF frame(stored->x, stored->y, stored->w, stored->h);
        // A sticky is shown at its own size, anchored at its stored top edge.
        if (size)
            frame = QRectF(frame.left(), frame.bottom() - size->height(), size->width(), size->height());
        desk << frame;
    };
    for (const Sticky* other : looseStickies())
        addFrame(other->uuid(), other->collapsed() ? QSizeF(other->width(), 26) : other->size());
    // Marks where the stickies end and the pads begin in `desk`. The loop below depends on this
    // order, so nothing may be added or sorted in between.
    const qsizetype stickies = desk.size();
    for (const Pad* pad : m_pads) {
        if (!pad->hidden())
            addFrame(pad->uuid(), std::nullopt);
    }
    // Where the desk shows them: a frame off the screen comes back onto it; a pad is kept 8 inside
    // the visible frame.
    for (qsizetype i = 0; i < desk.size(); ++i) {
        QRectF& frame = desk[i];
        if (i < stickies) {
            if (m_screens)
                frame = keepOnScreen(frame, std::nullopt, *m_screens);
        } else if (frame.width() + 16 <= visible.width() && frame.height() + 16 <= visible.height()) {
            // std::clamp needs its lower bound not to exceed the upper one. The size test with 16,
            // twice the margin of 8, ensures that; a larger pad keeps its stored frame.
            frame.moveLeft(std::clamp(frame.left(), visible.left() + 8, visible.right() - frame.width() - 8));
            frame.moveTop(std::clamp(frame.top(), visible.top() + 8, visible.bottom() - frame.height() - 8));
        }
    }
    // The extra areas go into a copy, since the fallback below compares with real cards only.
    QList<QRectF> taken = desk;
    if (m_keepClear)
        taken += m_keepClear();
    constexpr double gap = 8;
    if (const std::optional<QRectF> free = nearestFreePlace(wanted, visible, taken, gap))
        return *free;
    // A full screen: never two new stickies on one spot all the same.
    QRectF place = wanted;
    // Steps 34 right and 30 down until no card has the same left and top edge to within 1. The
    // loop stops after 64 moves at the latest, so a crowded desk cannot hold it up.
    for (int step = 0; step < 64; ++step) {
        const bool onAnother = std::any_of(desk.cbegin(), desk.cend(), [&](const QRectF& frame) {
            return std::abs(frame.left() - place.left()) < 1 && std::abs(frame.bottom() - place.bottom()) < 1;
        });
        if (!onAnother)
            break;
        place.translate(34, -30);
        // Past the edge the row starts again at the left. The offset runs from 0 to 30 in steps of
        // 5, so successive restarts do not line up exactly.
        if (!visible.contains(place))
            place.moveTopLeft(QPointF(visible.left() + 8 + step % 7 * 5, place.top()));
    }
    return place;
}
