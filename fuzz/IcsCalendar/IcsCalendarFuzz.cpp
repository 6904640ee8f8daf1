// A calendar file as the day plan reads it: parsed, then asked for one day and for a week;
// every event it gives overlaps the span asked for and never ends before it starts.
#include "FuzzSupport.h"

#include "IcsCalendar.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<IcsCalendar> calendar = IcsCalendar::parse(FuzzSupport::bytes(data, size), QStringLiteral("fuzz.ics"));
    if (!calendar)
        return 0;
    const Calendar& cal = FuzzSupport::calendar();
    const QDateTime day = cal.startOfDay(FuzzSupport::now());
    const QStringList own{QStringLiteral("me@example.org")};
    for (const QDateTime& end : {cal.addDays(day, 1), cal.addDays(day, 7)}) {
        for (const CalendarStore::Event& event : calendar->events(day, end, cal.timeZone(), own)) {
            FUZZ_CHECK(event.start.isValid() && event.end.isValid());
            FUZZ_CHECK(event.start <= event.end);
            FUZZ_CHECK(event.start < end);
            FUZZ_CHECK(event.end > day || event.start >= day);
            FUZZ_CHECK(event.identifier.startsWith(QLatin1String("fuzz.ics/")));
        }
    }
    return 0;
}
