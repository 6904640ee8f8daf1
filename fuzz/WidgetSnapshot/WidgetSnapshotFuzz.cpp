// The widget snapshot file as the widget program reads it, and what it shows from it.
#include "FuzzSupport.h"

#include "ContainerJson.h"
#include "WidgetSnapshot.h"

// An input that decodes to a snapshot is asked for its progress, upcoming items and refresh dates,
// then must come back equal from its own JSON; anything else ends the run early.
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
    const std::optional<WidgetSnapshot> snapshot = WidgetSnapshot::fromJson(*object);
    if (!snapshot)
        return 0;
    const Calendar& calendar = FuzzSupport::calendar();
    const QDateTime& now = FuzzSupport::now();
    // The three answers are dropped: the calls only have to get through whatever values the reader
    // let in.
    snapshot->progress();
    snapshot->upcoming(now, 3);
    snapshot->refreshDates(now, calendar, 8);
    const std::optional<QJsonObject> written = snapshot->toJson();
    FUZZ_CHECK(written);
    const std::optional<WidgetSnapshot> again = WidgetSnapshot::fromJson(*written);
    FUZZ_CHECK(again && *again == *snapshot);
    return 0;
}
