// Time shorthand typed into any line, and the chip text shown for what it read.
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
    const When when = Shorthand::parseWhen(FuzzSupport::text(data, size), now, calendar);
    Shorthand::summary(when, now, calendar, calendar.locale());
    if (when.due && when.due->isValid()) {
        Shorthand::when(*when.due, now, calendar, calendar.locale());
        if (when.repeatRule)
            Shorthand::nextOccurrence(*when.due, *when.repeatRule, calendar);
    }
    return 0;
}
