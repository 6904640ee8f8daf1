// A calendar file as the day plan reads it: parsed, then asked for one day and for a week;
// every event it gives overlaps the span asked for and never ends before it starts.
#include "FuzzSupport.h"

#include "IcsCalendar.h"

#include <cstdio>

namespace {

// libical writes every flaw of a bad file to stderr, a line per flaw, and over millions of inputs
// those lines would bury the run's own report. While libical runs, stderr is a stream that drops
// what it is given; libFuzzer and the sanitizers keep their own handles on the real one.
FILE* dropped = nullptr;

struct Quiet {
    FILE* const saved = stderr;
    Quiet() { stderr = dropped; }
    ~Quiet() { stderr = saved; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    cookie_io_functions_t discard{};
    discard.write = [](void*, const char*, size_t size) -> ssize_t { return ssize_t(size); };
    dropped = fopencookie(nullptr, "w", discard);
    FUZZ_CHECK(dropped);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<IcsCalendar> calendar;
    {
        const Quiet quiet;
        calendar = IcsCalendar::parse(FuzzSupport::bytes(data, size), QStringLiteral("fuzz.ics"));
    }
    if (!calendar)
        return 0;
    const Calendar& cal = FuzzSupport::calendar();
    const QDateTime day = cal.startOfDay(FuzzSupport::now());
    const QStringList own{QStringLiteral("me@example.org")};
    for (const QDateTime& end : {cal.addDays(day, 1), cal.addDays(day, 7)}) {
        QList<CalendarStore::Event> events;
        {
            const Quiet quiet;
            events = calendar->events(day, end, cal.timeZone(), own);
        }
        for (const CalendarStore::Event& event : events) {
            FUZZ_CHECK(event.start.isValid() && event.end.isValid());
            FUZZ_CHECK(event.start <= event.end);
            FUZZ_CHECK(event.start < end);
            FUZZ_CHECK(event.end > day || event.start >= day);
            FUZZ_CHECK(event.identifier.startsWith(QLatin1String("fuzz.ics/")));
        }
    }
    const Quiet quiet;
    calendar.reset();
    return 0;
}
