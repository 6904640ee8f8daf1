// One widget action file from the mailbox, laid over a Today list as the app applies it.
#include "FuzzSupport.h"

#include "ContainerJson.h"
#include "WidgetShared.h"
#include "WidgetSnapshot.h"

// An input that decodes to an action is applied to a list of one row, then written to JSON and
// read back to an equal action; anything else ends the run early.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QJsonObject> object = ContainerJson::decode(FuzzSupport::bytes(data, size));
    if (!object)
        return 0;
    const std::optional<WidgetAction> action = WidgetAction::fromJson(*object);
    if (!action)
        return 0;
    WidgetSnapshot today;
    today.generated = FuzzSupport::now();
    // The row takes the action's own id and the opposite flag, so an action with done true meets a
    // row with done false and the check fails if nothing is applied.
    today.today = {{action->id, QStringLiteral("Tea"), !action->done}};
    const WidgetSnapshot applied = today.applying({*action});
    FUZZ_CHECK(applied.today.size() == 1 && applied.today.first().done == action->done);
    const std::optional<QJsonObject> written = action->toJson();
    FUZZ_CHECK(written);
    const std::optional<WidgetAction> again = WidgetAction::fromJson(*written);
    FUZZ_CHECK(again && *again == *action);
    return 0;
}
