#include "ProcessStart.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

QByteArray readSmallFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    // /proc files report size 0, so read a bounded amount instead of asking for their size.
    return file.open(QIODevice::ReadOnly) ? file.read(64 * 1024) : QByteArray();
}

} // namespace

std::optional<QDateTime> processStartTime(const QByteArray& selfStat, const QByteArray& systemStat, long ticksPerSecond)
{
    if (ticksPerSecond <= 0)
        return std::nullopt;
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
    const qulonglong startTicks = fields.at(startIndex).toULongLong(&ok);
    if (!ok)
        return std::nullopt;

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
    const qint64 msecs = bootSeconds * 1000 + qint64(startTicks * 1000 / qulonglong(ticksPerSecond));
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

std::optional<QDateTime> processStartTime()
{
    return processStartTime(readSmallFile("/proc/self/stat"), readSmallFile("/proc/stat"), ::sysconf(_SC_CLK_TCK));
}
