/*
 * Compares the window state kept for this device with the stickies and pads in the store, and
 * shuts the store down. The order in closeStore matters: pruning reads from the store, and saving
 * needs it still open.
 */
#include "Model/StoreLifetime.h"

#include "Log.h"
#include "Model/AppModel.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"
#include "UuidKey.h"

#include <algorithm>

namespace StoreLifetime {

void pruneDeviceState(AppModel& model)
{
    if (storeFailed())
        return;
    UuidSet windows;
    for (const Sticky* sticky : model.context().fetch<Sticky>())
        windows.insert(sticky->uuid());
    for (const Pad* pad : model.context().fetch<Pad>())
        windows.insert(pad->uuid());
    const auto stale = [&](const QUuid& id) { return !windows.contains(id); };
    const DeviceState& device = model.device();
    // Looks through both maps first, so that updateDevice is not called when there is nothing to
    // drop.
    if (std::none_of(device.frames.keyBegin(), device.frames.keyEnd(), stale)
        && std::none_of(device.z.keyBegin(), device.z.keyEnd(), stale))
        return;
    model.updateDevice([&](DeviceState& state) {
        state.frames.removeIf([&](const auto& entry) { return stale(entry.key()); });
        state.z.removeIf([&](const auto& entry) { return stale(entry.key()); });
    });
}

void closeStore(AppModel& model)
{
    pruneDeviceState(model);
    model.saveNow();
    QString error;
    // A failed close is only logged; the caller gets no sign of it.
    if (!model.container().close(&error))
        qCWarning(logApp, "store: %s", qUtf8Printable(error));
}

} // namespace StoreLifetime
