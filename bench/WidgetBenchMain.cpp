// The main of the benchmarks that draw widgets: an offscreen application around the runs.
#include "WidgetBenchMain.h"

#include <QApplication>
#include <QList>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QList<std::function<void()>>& teardowns()
{
    static QList<std::function<void()>> list;
    return list;
}

} // namespace

void beforeTheApplicationEnds(std::function<void()> teardown)
{
    teardowns().append(std::move(teardown));
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Last made, first gone.
    while (!teardowns().isEmpty())
        teardowns().takeLast()();
    return 0;
}
