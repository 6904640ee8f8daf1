#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

// When this process started, from the kernel (its start in clock ticks after boot plus the boot
// time); absent when either cannot be read.
std::optional<QDateTime> processStartTime();
// The same from the text of /proc/self/stat and /proc/stat.
std::optional<QDateTime> processStartTime(const QByteArray& selfStat, const QByteArray& systemStat, long ticksPerSecond);
