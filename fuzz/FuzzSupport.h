#pragma once

#include "Calendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: the input as bytes or text, one fixed calendar and "now"
// (a zone with summer time, so the clock changes are in reach), and a check that keeps the
// input when a reader breaks its own promise.
namespace FuzzSupport {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline const Calendar& calendar()
{
    static const Calendar calendar(QTimeZone(QByteArrayLiteral("Europe/London")), QLocale(QStringLiteral("en_US")));
    return calendar;
}

// Wednesday 11 March 2026, 14:00, as the tests' worked examples.
inline const QDateTime& now()
{
    static const QDateTime now = calendar().make(2026, 3, 11, 14, 0);
    return now;
}

// Millions of inputs would flood the log with the readers' warnings about bad data.
inline void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

} // namespace FuzzSupport

#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)
