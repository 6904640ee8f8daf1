// A sticky's stored repeat column, read back and stepped as the alert engine steps it.
#include "FuzzSupport.h"

#include "Repeat.h"
#include "Shorthand.h"
#include "StoreJson.h"

// Input that is not JSON, or is JSON but no repeat rule, ends the run early. An accepted rule is
// stepped from the fixed time, then compared with the copy read back from its own JSON.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<QJsonValue> json = StoreJson::decode(FuzzSupport::bytes(data, size));
    if (!json)
        return 0;
    const std::optional<Repeat> rule = Repeat::fromJson(*json);
    if (!rule)
        return 0;
    const Calendar& calendar = FuzzSupport::calendar();
    const QDateTime& now = FuzzSupport::now();
    // The dates are dropped: these two calls only have to return without tripping a check.
    Shorthand::nextOccurrence(now, *rule, calendar);
    Shorthand::roll(calendar.addDays(now, -30), now, *rule, calendar);
    const std::optional<Repeat> again = Repeat::fromJson(rule->toJson());
    FUZZ_CHECK(again && *again == *rule);
    return 0;
}
