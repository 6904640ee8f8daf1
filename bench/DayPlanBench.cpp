/*
 * Measures two day-plan computations: turning typed lines into plan items, and laying out rows and
 * events as a timeline. Each benchmark builds its calendar and data once before the loop, so only
 * the DayPlan calls are timed, and the fixed date, zone and locale keep runs comparable.
 */
#include "Calendar.h"
#include "DayPlan.h"
#include "Identifier.h"

#include <benchmark/benchmark.h>

// A plan is re-read line by line on every edit and every capture.
static void BM_ParsePlanLines(benchmark::State& state)
{
    const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/London")), QLocale(QStringLiteral("en_GB")));
    const QDateTime day = calendar.make(2026, 3, 11, 12, 0);
    const QStringList lines{QStringLiteral("9:30 deep work 2h"), QStringLiteral("9-10:30 standup"),
                            QStringLiteral("noon lunch"), QStringLiteral("review 45m"),
                            QStringLiteral("call mom about the weekend ~25m")};
    for (auto _ : state) {
        // One iteration parses all five lines, so the reported time is for the set.
        for (const QString& line : lines)
            benchmark::DoNotOptimize(DayPlan::parseItem(line, day, calendar));
    }
}
BENCHMARK(BM_ParsePlanLines);

// The plan body lays out the column again on every tick of its clock.
static void BM_TimelineOfAFullDay(benchmark::State& state)
{
    const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/London")), QLocale(QStringLiteral("en_GB")));
    QList<CheckItem> rows;
    QList<DayPlan::Event> events;
    for (int i = 0; i < state.range(0); ++i) {
        // Hours run from 7 to 20, so no start leaves the day, while the minutes advance by seven:
        // i = 9 gives 16:03.
        const QDateTime start = calendar.make(2026, 3, 11, 7 + i % 14, (i * 7) % 60);
        rows.append(CheckItem{newIdentifier(), QStringLiteral("row"), false, i % 3 == 0 ? 0 : 1, start, 20});
        // Every fourth row shares its start with a half-hour event, ten events for 40 rows.
        if (i % 4 == 0)
            events.append(DayPlan::Event{QString::number(i), QStringLiteral("event"), start, start.addSecs(1800), false, 0});
    }
    const QDateTime now = calendar.make(2026, 3, 11, 12, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(DayPlan::timeline(rows, events, now, now, calendar));
}
BENCHMARK(BM_TimelineOfAFullDay)->Arg(40);
