#include "ProcessStart.h"

#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

namespace {

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    // /proc files report size 0, so read a bounded amount instead of asking for their size.
    return file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
}

// The start in clock ticks after boot, from the text of /proc/<pid>/stat.
std::optional<qulonglong> startTicks(const QByteArray& selfStat)
{
    // The command name in parentheses may hold spaces and parentheses; the fields follow the last ')'.
    const qsizetype close = selfStat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = selfStat.mid(close + 1).simplified().split(' ');
    // Field 22 of the whole line (start time) is the 20th after the command name.
    constexpr int startIndex = 22 - 3;
    if (fields.size() <= startIndex)
        return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields.at(startIndex).toULongLong(&ok);
    return ok ? std::optional<qulonglong>(ticks) : std::nullopt;
}

std::optional<QDateTime> afterBoot(qint64 bootMSecs, qulonglong ticks, long ticksPerSecond)
{
    if (ticksPerSecond <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(bootMSecs + qint64(ticks * 1000 / qulonglong(ticksPerSecond)), Qt::UTC);
}

// The wall clock less the time since boot, which the kernel counts start ticks on.
std::optional<qint64> bootMSecsSinceEpoch()
{
    timespec wall{};
    timespec sinceBoot{};
    if (::clock_gettime(CLOCK_REALTIME, &wall) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return std::nullopt;
    const auto msecs = [](const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    return msecs(wall) - msecs(sinceBoot);
}

} // namespace

std::optional<QDateTime> processStartTime(const QByteArray& selfStat, const QByteArray& systemStat, long ticksPerSecond)
{
    const std::optional<qulonglong> ticks = startTicks(selfStat);
    if (!ticks)
        return std::nullopt;
    bool ok = false;
    qint64 bootSeconds = -1;
    for (const QByteArray& line : systemStat.split('\n')) {
        if (line.startsWith("btime ")) {
            bootSeconds = line.mid(6).trimmed().toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            break;
        }
    }
    if (bootSeconds < 0)
        return std::nullopt;
    return afterBoot(bootSeconds * 1000, *ticks, ticksPerSecond);
}

std::optional<QDateTime> processStartTime(qint64 pid)
{
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const std::optional<qulonglong> ticks = startTicks(stat);
    if (const std::optional<qint64> boot = bootMSecsSinceEpoch(); boot && ticks)
        return afterBoot(*boot, *ticks, ticksPerSecond);
    return processStartTime(stat, readSmallFile(QStringLiteral("/proc/stat")), ticksPerSecond);
}

std::optional<QDateTime> processStartTime()
{
    return processStartTime(qint64(::getpid()));
}
