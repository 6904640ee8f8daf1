#pragma once

#include <QString>

class Calendar;
class QLocale;
class QDateTime;

// Localized date and time texts built from skeleton templates ("jmm", "EEE", "MMMd"),
// through ICU's pattern generator, in the calendar's zone and locale (Gregorian always).
namespace DateText {

QString format(const QDateTime& instant, const QString& skeleton, const Calendar& calendar);

// The localized pattern a skeleton expands to, for tests and for callers that show it.
QString pattern(const QString& skeleton, const Calendar& calendar);

// The number as the locale writes an ordinal ("31st" in English); the plain digits when the
// locale has no ordinal rules.
QString ordinal(int number, const QLocale& locale);

// The short date of a note: the time today, "Yesterday", a weekday within six whole days, else
// month and day; never a year.
QString relativeDay(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

} // namespace DateText
