#include "AlertEngine.h"
#include "Calendar.h"
#include "Shorthand.h"
#include "StoreJson.h"

#include <benchmark/benchmark.h>

// The alert centre ticks every second over every sticky with a reminder or a timer,
// and computes the next-up summary after each tick: both must stay far below 1 ms.

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1773237600, QTimeZone::utc()); // 2026-03-11 14:00 UTC

// How the dates were made matters on Qt 6.4: a date made with a QTimeZone (the store's
// QTimeZone::utc(), or calendar arithmetic) keeps its fields in a separate object that
// every read reaches through pointers; one made with Qt::UTC keeps them inline.
enum class Dates { storeUtcZone = 0, calendarZone = 1, utcSpec = 2 };

QList<AlertState> stickies(int count, Dates form)
{
    const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    const Repeat daily = Shorthand::repeatRule(QStringLiteral("daily"));
    const auto date = [&](qint64 secondsFromNow) {
        const QDateTime at = kNow.addSecs(secondsFromNow);
        switch (form) {
        case Dates::storeUtcZone:
            return StoreJson::fromSecondsSinceReference(StoreJson::secondsSinceReference(at));
        case Dates::calendarZone:
            return calendar.local(at);
        case Dates::utcSpec:
            break;
        }
        return QDateTime::fromMSecsSinceEpoch(at.toMSecsSinceEpoch(), Qt::UTC);
    };

    QList<AlertState> states;
    states.reserve(count);
    for (int i = 0; i < count; ++i) {
        AlertState state(QUuid::createUuidV5(QUuid(), QString::number(i)), QStringLiteral("Sticky %1").arg(i));
        switch (i % 4) {
        case 0: // a pending reminder later today, with a heads-up
            state.due = date(3600 + i);
            state.level = AlertLevel::banner;
            state.early = 15;
            break;
        case 1: // a running timer
            state.timerTotal = 1500;
            state.timerEnd = date(600 + i);
            break;
        case 2: // a ringing alarm, rung a minute ago
            state.due = date(-120);
            state.level = AlertLevel::alarm;
            state.stage = AlertState::Stage::fired;
            state.lastRing = date(-60);
            break;
        case 3: // a daily reminder with a timer as well
            state.due = date(7200 + i);
            state.level = AlertLevel::stays;
            state.repeatRule = daily;
            state.timerEnd = date(900 + i);
            break;
        }
        states.append(state);
    }
    return states;
}

void BM_Tick(benchmark::State& state)
{
    QList<AlertState> states = stickies(int(state.range(0)), Dates(state.range(1)));
    // The steady state of a running app: nothing happens in most seconds.
    AlertEngine::tick(states, kNow);
    for (auto _ : state) {
        QList<AlertEvent> events = AlertEngine::tick(states, kNow);
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Tick)
    ->ArgNames({"stickies", "dates"})
    ->Args({10000, int(Dates::storeUtcZone)})
    ->Args({10000, int(Dates::calendarZone)})
    ->Args({10000, int(Dates::utcSpec)})
    ->Unit(benchmark::kMicrosecond);

void BM_NextUp(benchmark::State& state)
{
    QList<AlertState> states = stickies(int(state.range(0)), Dates::storeUtcZone);
    // No ringing alarm, so the whole list is searched for the nearest timer.
    states.removeIf([](const AlertState& s) { return s.stage == AlertState::Stage::fired; });
    const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/Berlin")), QLocale(QStringLiteral("en_US")));
    for (auto _ : state)
        benchmark::DoNotOptimize(AlertEngine::nextUp(states, kNow, calendar, calendar.locale()));
}
BENCHMARK(BM_NextUp)->ArgNames({"stickies"})->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
