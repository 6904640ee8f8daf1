#pragma once

#include "Calendar.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

// Fixed zones, locales and instants for tests: never the machine's.
namespace TestTime {

inline Calendar calendar(const char* zone = "Europe/London", const char* locale = "en_US")
{
    return Calendar(QTimeZone(QByteArray(zone)), QLocale(QString::fromLatin1(locale)));
}

// The worked examples' "now": Wednesday 11 March 2026, 14:00.
inline QDateTime worked(const Calendar& cal)
{
    return cal.make(2026, 3, 11, 14, 0);
}

inline QDateTime at(const Calendar& cal, int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return cal.make(year, month, day, hour, minute, second);
}

} // namespace TestTime
