// Time per typed line of the capture field, which re-parses on every keystroke.
#include "Calendar.h"
#include "Capture.h"
#include "Shorthand.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTimeZone>

namespace {

// Built on the first call and kept for the run. The benchmarks take the reference before their
// timed loops, so building the strings is never measured.
const QStringList& corpus()
{
    static const QStringList lines = {
        QStringLiteral("call mom tomorrow 9am !! -15 ~25m"),
        QStringLiteral("standup weekdays 9:30a -5 #work"),
        QStringLiteral("pay rent !! every 1st 9a #home"),
        QStringLiteral("call mum fri 6p @lisbon"),
        QStringLiteral("milk, eggs, bread, butter #home"),
        QStringLiteral("Trip: flights tomorrow, hotel, visa @lisbon"),
        QStringLiteral("dentist wed 10am"),
        QStringLiteral("tea in 20m"),
        QStringLiteral("party jan 5 at 7pm #family"),
        QStringLiteral("submit the quarterly report by eod !!!"),
        QStringLiteral("gym next mon morning"),
        QStringLiteral("water the plants every 3 days"),
        QStringLiteral("x 3/20 9pm"),
        QStringLiteral("lunch with Ana at noon #personal"),
        QStringLiteral("pick up the dry cleaning"),
        QStringLiteral("Idea: a sticky that shows the weather, and one for the bus times"),
        QStringLiteral("review PR 4312 before 16:30 #work #urgent"),
        QStringLiteral("book flights to Lisbon sept 14th"),
        QStringLiteral("stretch ~5"),
        QStringLiteral("email bob@example.com about the invoice tonight"),
    };
    return lines;
}

// Only the full capture parse gets these names; `parseWhen` takes none.
const QStringList pads = {QStringLiteral("Inbox"), QStringLiteral("Groceries"), QStringLiteral("Lisbon Trip")};

// Zone and locale are fixed, so the machine's own settings don't choose them.
Calendar benchCalendar()
{
    return Calendar(QTimeZone(QByteArrayLiteral("Europe/London")), QLocale(QStringLiteral("en_US")));
}

void BM_CaptureParse(benchmark::State& state)
{
    const Calendar calendar = benchCalendar();
    // A fixed moment keeps words such as "tomorrow" relative to the same day on every run. It is a
    // Wednesday at 14:00, so "wed 10am" names today's weekday at an hour already past.
    const QDateTime now = calendar.make(2026, 3, 11, 14, 0);
    const QStringList& lines = corpus();
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(Capture::parse(line, pads, now, calendar));
    }
    // One iteration parses the whole corpus, so the reported time covers 20 lines while the item
    // rate counts single lines.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_CaptureParse);

void BM_ParseWhen(benchmark::State& state)
{
    const Calendar calendar = benchCalendar();
    const QDateTime now = calendar.make(2026, 3, 11, 14, 0);
    const QStringList& lines = corpus();
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(Shorthand::parseWhen(line, now, calendar));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ParseWhen);

// A pasted line of prose with no shorthand, read as a sticky's current line is on every key.
void BM_ParseWhenLongLine(benchmark::State& state)
{
    const Calendar calendar = benchCalendar();
    const QDateTime now = calendar.make(2026, 3, 11, 14, 0);
    QString line;
    // Whole words are added until the length is reached, so the line can run up to 7 characters
    // over: an argument of 2000 gives 2002.
    for (int word = 0; line.size() < state.range(0); ++word)
        line += QStringLiteral("lorem%1 ").arg(word % 97);
    for (auto _ : state)
        benchmark::DoNotOptimize(Shorthand::parseWhen(line, now, calendar));
    // Counts the line's real length in UTF-16 units, not the argument.
    state.SetBytesProcessed(state.iterations() * line.size());
}
// The lengths are a factor of 100 apart: with linear cost the second time is about 100 times the
// first, and much more means faster growth.
BENCHMARK(BM_ParseWhenLongLine)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
