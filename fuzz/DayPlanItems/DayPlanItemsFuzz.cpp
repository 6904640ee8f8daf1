// A day-plan line ("9:30 deep work 2h") and a whole plan typed as one captured line, with the
// plan's rows written back as lines and laid out on the timeline.
#include "FuzzSupport.h"

#include "DayPlan.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Calendar& calendar = FuzzSupport::calendar();
    const QDateTime& now = FuzzSupport::now();
    const QString text = FuzzSupport::text(data, size);
    const QDateTime day = calendar.startOfDay(now);
    const DayPlan::Parsed parsed = DayPlan::parseItem(text, day, calendar);
    if (parsed.minutes)
        FUZZ_CHECK(*parsed.minutes != 0);
    if (const std::optional<DayPlan::Captured> captured = DayPlan::capture(text, now, calendar)) {
        for (const CheckItem& item : captured->items)
            DayPlan::raw(item, calendar);
        DayPlan::timeline(captured->items, {}, captured->day, now, calendar);
        DayPlan::summary(captured->items, now);
    }
    return 0;
}
