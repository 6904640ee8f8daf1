#include "Model/AppModel.h"

#include "Model/DeskChromeService.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UuidKey.h"

#include <cmath>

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
    if (automatic)
        return;
    if (m_deskChrome)
        m_deskChrome->clearAutoPresentation();
    showToast(on ? QStringLiteral("Presentation Mode — stickies hidden")
                 : QStringLiteral("Presentation Mode off — stickies back"));
}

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
    if (!members || members->contains(id))
        return;
    members->append(id);
    context().processPendingChanges();
    withoutUndo([&] { set->setMembers(members); });
}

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

void AppModel::raiseOnDesk(const QUuid& id)
{
    updateDevice([&](DeviceState& device) { device.z[id] = ++device.zCounter; });
}
