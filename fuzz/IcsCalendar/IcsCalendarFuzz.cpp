// A calendar file as the day plan reads it: parsed, then asked for one day and for a week;
// every event it gives overlaps the span asked for and never ends before it starts.
#include "FuzzSupport.h"

#include "IcsCalendar.h"

#include <cstdio>

namespace {

// libical writes every flaw of a bad file to stderr, a system call per line; millions of inputs
// would spend their time there. While libical runs, stderr is a stream that drops what it is
// given; libFuzzer and the sanitizers report through their own handles on the real one.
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
    const Calendar& cal = FuzzSupport::calendar();
    const QDateTime day = cal.startOfDay(FuzzSupport::now());
    const QStringList own{QStringLiteral("me@example.org")};
    const QDateTime ends[] = {cal.addDays(day, 1), cal.addDays(day, 7)};
    QList<CalendarStore::Event> found[2];
    {
        const Quiet quiet;
        const std::optional<IcsCalendar> calendar = IcsCalendar::parse(FuzzSupport::bytes(data, size), QStringLiteral("fuzz.ics"));
        if (!calendar)
            return 0;
        for (int i = 0; i < 2; ++i)
            found[i] = calendar->events(day, ends[i], cal.timeZone(), own);
    }
    for (int i = 0; i < 2; ++i) {
        const QDateTime& end = ends[i];
        for (const CalendarStore::Event& event : found[i]) {
            FUZZ_CHECK(event.start.isValid() && event.end.isValid());
            FUZZ_CHECK(event.start <= event.end);
            FUZZ_CHECK(event.start < end);
            FUZZ_CHECK(event.end > day || event.start >= day);
            FUZZ_CHECK(event.identifier.startsWith(QLatin1String("fuzz.ics/")));
        }
    }
    return 0;
}
