#pragma once

#include "Repeat.h"
#include "When.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

class Calendar;

// The shorthand language of times, repeats and reminders typed into free text
// ("call mom tomorrow 9am !! -15 ~25m"), and the short texts that show them.
// Every operation is a pure function of its arguments.
namespace Shorthand {

// Reads the time tokens out of a line; never fails.
When parseWhen(const QString& text, const QDateTime& now, const Calendar& calendar);

// A typed repeat phrase ("daily", "every 2 weeks", "every 3rd", "every fri") as a rule.
Repeat repeatRule(const QString& phrase);
// English ordinal: 1st, 2nd, 3rd, 4th, 11th, 21st, 111th; 0 and negatives take "th".
QString ordinal(int number);
// The rule's next occurrence after `after`, keeping the wall-clock time.
QDateTime nextOccurrence(const QDateTime& after, const Repeat& rule, const Calendar& calendar);
// Steps `date` by the rule until it is later than `past`, at most 5000 times.
QDateTime roll(const QDateTime& date, const QDateTime& past, const Repeat& rule, const Calendar& calendar);

// Time of day in the locale's style ("9:00 AM", "09:00").
QString time(const QDateTime& date, const Calendar& calendar, const QLocale& locale);
// Countdown text: "4:05", "1:30:00".
QString duration(double seconds);
// Due label relative to now: "in 5m · 2:05 PM", "Tomorrow 9:00 AM", "Mar 20 9:00 PM".
QString when(const QDateTime& date, const QDateTime& now, const Calendar& calendar, const QLocale& locale);
// One line for chips and toasts; empty when there is nothing to say.
QString summary(const When& parsed, const QDateTime& now, const Calendar& calendar, const QLocale& locale);

} // namespace Shorthand
