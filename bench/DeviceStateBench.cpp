#include "CollidingFrames.h"

#include "Model/AppModel.h"
#include "Store/DeviceState.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

enum class Desk { empty, colliding, random };

// A data folder whose device.json holds the frames of 55,000 windows the store does not have,
// about what the file's size cap admits: all are read, then pruned at the start.
QString dataFolder(Desk desk)
{
    static int argc = 1;
    static char name[] = "DeviceStateBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dirs[3];
    QTemporaryDir& dir = dirs[int(desk)];
    const QString path = DeviceState::filePath(dir.path());
    if (!QFile::exists(path)) {
        QFile file(path);
        const int count = desk == Desk::empty ? 0 : 55000;
        if (!file.open(QIODevice::WriteOnly) || file.write(CollidingFrames::deviceJson(count, desk == Desk::colliding)) < 0)
            qFatal("could not write the desk file");
    }
    return dir.path();
}

// The model's start: the desk file read, the store opened, stale frames pruned.
void startWithDesk(benchmark::State& state, Desk desk)
{
    const QString folder = dataFolder(desk);
    for (auto _ : state) {
        AppModel model(AppModel::Config{true, folder, QString(), std::nullopt, folder + QStringLiteral("/prefs.ini")});
        benchmark::DoNotOptimize(model.device().frames.size());
    }
}
BENCHMARK_CAPTURE(startWithDesk, empty, Desk::empty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startWithDesk, collidingFrames, Desk::colliding)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(startWithDesk, randomFrames, Desk::random)->Unit(benchmark::kMillisecond);

} // namespace
