// A typed repeat phrase ("every 2 weeks", "every 3rd") and the dates the rule it reads gives.
#include "FuzzSupport.h"

#include "Shorthand.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Calendar& calendar = FuzzSupport::calendar();
    const QDateTime& now = FuzzSupport::now();
    const Repeat rule = Shorthand::repeatRule(FuzzSupport::text(data, size));
    FUZZ_CHECK(rule.every >= 1);
    const QDateTime next = Shorthand::nextOccurrence(now, rule, calendar);
    Shorthand::roll(calendar.addDays(now, -30), now, rule, calendar);
    if (next.isValid())
        FUZZ_CHECK(next > now);
    return 0;
}
