#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// When this process (or process `pid`) started, from the kernel: its start in clock ticks after
// boot plus the moment of boot, taken to the millisecond from the clocks (/proc/stat's boot time is
// whole seconds, which put every start up to a second early); absent when it cannot be read.
std::optional<QDateTime> processStartTime();
std::optional<QDateTime> processStartTime(qint64 pid);
// The same from the text of /proc/<pid>/stat and /proc/stat.
std::optional<QDateTime> processStartTime(const QByteArray& selfStat, const QByteArray& systemStat, long ticksPerSecond);
