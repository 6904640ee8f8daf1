#include "Ink.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The partial eraser runs on every pointer movement while rubbing; a long hand-drawn
// stroke should cost little more than one pass over its points.
static void BM_EraseLongStroke(benchmark::State& state)
{
    Ink::Polyline stroke;
    for (int i = 0; i < state.range(0); ++i)
        stroke.append(QPointF(i * 1.5, 40 * std::sin(i / 20.0)));
    const QPointF eraser(state.range(0) * 0.75, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Ink::erase(stroke, eraser, 8, 2.4));
}
BENCHMARK(BM_EraseLongStroke)->Arg(200)->Arg(2000);

static void BM_HitMiss(benchmark::State& state)
{
    Ink::Polyline stroke;
    for (int i = 0; i < state.range(0); ++i)
        stroke.append(QPointF(i * 1.5, 40 * std::sin(i / 20.0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Ink::hits(stroke, QPointF(-100, -100), 8, 2.4));
}
BENCHMARK(BM_HitMiss)->Arg(2000);
