/*
 * Manages desktop sets, which limit the desk to chosen loose stickies and pads. The active set is
 * an id in the device state, while the sets themselves live in the model context, so switching
 * sets is no undo step but saving or deleting one is. Applying, saving and deleting all change
 * that id through updateDevice, and shownOnDesk gives the ids visible under it.
 */
#include "Model/AppModel.h"

#include "Model/DeskChromeService.h"
#include "Model/SettingsOpenerService.h"
#include "Store/DesktopSet.h"
#include "Store/HotKeyName.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QPointer>

// Sheets inside a pad are not listed, because the pad's id stands for them. Loose stickies come
// before pads in the result.
QList<QUuid> AppModel::shownOnDesk() const
{
    QList<QUuid> shown;
    for (const Sticky* sticky : looseStickies()) {
        if (isShownOnDesk(sticky->uuid()))
            shown << sticky->uuid();
    }
    for (const Pad* each : m_pads) {
        if (!each->isDeleted() && isShownOnDesk(each->uuid()))
            shown << each->uuid();
    }
    return shown;
}

// No id, an unknown id or the id of a deleted set changes nothing.
void AppModel::applySet(const std::optional<QUuid>& id, bool fromFocus)
{
    if (!id)
        return;
    const auto found = std::find_if(m_sets.cbegin(), m_sets.cend(),
        [&](const DesktopSet* set) { return !set->isDeleted() && set->uuid() == *id; });
    if (found == m_sets.cend())
        return;
    const DesktopSet& set = **found;
    const bool wasHidden = m_device.hidden;
    updateDevice([&](DeviceState& device) {
        device.activeSet = set.uuid();
        // By hand a set also brings a hidden desk back; a Focus leaves the desk as the user left it.
        if (!fromFocus)
            device.hidden = false;
    });
    // The device state is written at once here instead of through scheduleSave.
    m_device.save(m_dataFolder);
    if (m_desk)
        m_desk->syncPanels(false);
    // Widgets are refreshed only if the hidden flag really flipped, for example when a set chosen
    // by hand brings back a hidden desk.
    if (wasHidden != m_device.hidden && m_deskChrome)
        m_deskChrome->refreshWidgets();

    // Counted after the switch, so the number belongs to the new set.
    QString text = QStringLiteral("%1 set · %2 on desk").arg(set.name()).arg(shownOnDesk().size());
    // A blank focus name is no focus name.
    const std::optional<QString> focus = set.focusName();
    if (focus && !focus->trimmed().isEmpty())
        text += QStringLiteral(" · turns on with ") + *focus;
    showToast(text);
}

// Positions start at 0, and one outside the list is ignored.
void AppModel::applySetNumber(int position)
{
    if (position >= 0 && position < m_sets.size())
        applySet(m_sets.at(position)->uuid(), false);
}

void AppModel::saveCurrentSet()
{
    // The members are read while the old set is still active. Once the new set is active, the
    // answer would depend on the set being built.
    const QList<QUuid> members = shownOnDesk();
    const qsizetype count = m_sets.size();
    // With two sets present, the new one is named Set 3 and gets order value 2.
    const QString name = QStringLiteral("Set %1").arg(count + 1);
    DesktopSet* made = nullptr;
    undoStep(QStringLiteral("Save Set"), [&] {
        made = context().insert(std::make_unique<DesktopSet>(name, members, count, std::nullopt));
    });
    const QUuid id = made->uuid();
    updateDevice([&](DeviceState& device) { device.activeSet = id; });
    deskChanged();

    QString text = QStringLiteral("Saved “%1”").arg(name);
    const qsizetype k = m_sets.size();
    // Shortcut names are looked up from 0, so a list of three sets uses index 2. Beyond nine sets,
    // or without a key text, the hint is left out.
    if (k >= 1 && k <= 9 && m_hotKeyText) {
        const QString keys = m_hotKeyText(HotKeyName::sets().at(k - 1));
        if (!keys.isEmpty())
            text += QStringLiteral(" · ") + keys;
    }
    showToast(text, QStringLiteral("Rename"), [model = QPointer<AppModel>(this)] {
        if (model && model->settingsOpener())
            model->settingsOpener()->open(SettingsOpener::Tab::sets);
    });
}

void AppModel::deleteSet(DesktopSet& set)
{
    // A set without a member list puts no limit on the desk and can't be deleted here.
    if (set.isDeleted() || !set.members())
        return;
    const QUuid id = set.uuid();
    if (m_device.activeSet == id) {
        // The first set that remains, never the one going away.
        std::optional<QUuid> next;
        for (const DesktopSet* other : std::as_const(m_sets)) {
            if (other != &set && !other->isDeleted()) {
                next = other->uuid();
                break;
            }
        }
        // The active id moves on before the removal, so it doesn't point at a deleted set. If no
        // other set remains it becomes empty, and then no set filters the desk.
        updateDevice([&](DeviceState& device) { device.activeSet = next; });
    }
    undoStep(QStringLiteral("Delete Set"), [&] { context().remove(&set); });
    deskChanged();
}
