#include "Store/Note.h"
#include "Store/TodayItem.h"

#include "QtTestApp.h"
#include "StoreTestSupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace StoreTestSupport;

namespace {

// Save k holds the Today items k-4 ... k (each save adds one and deletes the oldest) and
// one note titled k whose blocks are 64 KiB derived from k: wide enough for a kill to
// land inside a commit.
constexpr int keptItems = 5;

QByteArray noteBytes(int save)
{
    return QByteArray(64 * 1024, char('a' + save % 26)) + QByteArray::number(save);
}

// The save the store holds, or -1 when it is not exactly one save's state.
int committedSave(ModelContext& context)
{
    const QList<Note*> notes = context.fetch<Note>();
    if (notes.isEmpty())
        return context.count<TodayItem>() == 0 ? 0 : -1;
    if (notes.size() != 1)
        return -1;
    const int save = notes.first()->title().toInt();
    if (notes.first()->blocksData() != noteBytes(save))
        return -1;
    QList<qint64> orders;
    for (const TodayItem* item : context.fetch<TodayItem>())
        orders << item->order();
    QList<qint64> expected;
    for (int k = qMax(1, save - keptItems + 1); k <= save; ++k)
        expected << k;
    return orders == expected ? save : -1;
}

} // namespace

// The writer, run as a child process by `killedWriterLosesNoCommittedSave`.
TEST(StoreCrashChild, writeLoop)
{
    const QString folder = qEnvironmentVariable("DORVANE_CRASH_STORE");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as a child process only";
    QString error;
    auto store = openStore(folder, &error);
    ASSERT_TRUE(store) << error.toStdString();
    ModelContext& context = store->mainContext();
    int save = committedSave(context);
    ASSERT_GE(save, 0);
    Note* note = context.fetch<Note>().value(0);
    if (!note)
        note = context.insert(std::make_unique<Note>());
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 60000) { // the parent kills it long before
        ++save;
        context.insert(std::make_unique<TodayItem>(QStringLiteral("item %1").arg(save), false, save));
        for (TodayItem* item : context.fetch<TodayItem>([&](const TodayItem& i) { return i.order() <= save - keptItems; }))
            context.remove(item);
        note->setTitle(QString::number(save));
        note->setBlocksData(noteBytes(save));
        ASSERT_TRUE(context.save(&error)) << error.toStdString();
        std::printf("committed %d\n", save);
        std::fflush(stdout);
    }
}

TEST(StoreCrash, killedWriterLosesNoCommittedSave)
{
    QTemporaryDir dir;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    int reported = 0;
    for (int round = 0; round < 4; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DORVANE_CRASH_STORE"), dir.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StoreCrashChild.writeLoop")});
        ASSERT_TRUE(child.waitForStarted(30000));

        // Kill at a random save count, a random few hundred microseconds into the next one.
        const int target = reported + 1 + int(random.bounded(25));
        QByteArray pending;
        const auto readReports = [&] {
            pending += child.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (line.startsWith("committed "))
                    reported = line.mid(10).toInt();
            }
        };
        QDeadlineTimer deadline(60000);
        while (reported < target && child.state() == QProcess::Running && !deadline.hasExpired()) {
            child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            readReports();
        }
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
        ASSERT_GE(reported, target) << "the writer did not report in time";
        QElapsedTimer spin;
        spin.start();
        const qint64 delay = qint64(random.bounded(800)) * 1000;
        while (spin.nsecsElapsed() < delay) {
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        readReports();

        QString error;
        auto store = openStore(dir.path(), &error);
        ASSERT_TRUE(store) << "round " << round << ": " << error.toStdString();
        const int held = committedSave(store->mainContext());
        // The kill may fall between a commit and its report, never inside a save.
        EXPECT_TRUE(held == reported || held == reported + 1) << "round " << round << ": holds " << held
                                                              << ", last report " << reported;
        reported = held;
    }
}
