/*
 * Formats dates by expanding a skeleton into the locale's pattern and running an ICU formatter
 * built from it. Patterns and formatters are kept in per-thread caches, so a repeated combination
 * of locale, zone and skeleton skips the costly setup. relativeDay only chooses a skeleton or a
 * fixed word and leaves the rest to format, while ordinal builds its own number formatter on each
 * call and uses no cache.
 */
#include "DateText.h"

#include "Calendar.h"

#include <QDateTime>
#include <QHash>

#include <unicode/dtptngen.h>
#include <unicode/rbnf.h>
#include <unicode/gregocal.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

icu::UnicodeString toIcu(const QString& text)
{
    // Both libraries store UTF-16, so the code units are copied as they are and the length needs
    // no conversion.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale(locale.name().toLatin1().constData());
}

// Formatters are costly to build and not thread-safe; each thread keeps its own,
// keyed by locale, zone and skeleton.
struct Formatter {
    std::shared_ptr<icu::SimpleDateFormat> format;
    // ICU does not know the zone's id (a fixed offset such as "UTC+01", a POSIX TZ rule):
    // the zone's own offset at each instant is set before formatting.
    bool byOffset = false;
};

struct FormatterCache {
    QHash<QString, Formatter> formatters;
    // Patterns do not depend on the zone, so their key leaves it out and formatters for several
    // zones share one entry.
    QHash<QString, QString> patterns;
};

FormatterCache& cache()
{
    thread_local FormatterCache instance;
    return instance;
}

QString patternFor(const QString& skeleton, const Calendar& calendar)
{
    const QString key = calendar.locale().name() + QLatin1Char('|') + skeleton;
    auto& patterns = cache().patterns;
    if (auto found = patterns.constFind(key); found != patterns.constEnd())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(calendar.locale()), status));
    // If ICU cannot supply a pattern, the skeleton itself serves as the pattern, and that fallback
    // is cached too.
    QString result = skeleton;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString best = generator->getBestPattern(toIcu(skeleton), status);
        if (U_SUCCESS(status))
            result = fromIcu(best);
    }
    if (patterns.size() > 256)
        patterns.clear();
    patterns.insert(key, result);
    return result;
}

// The pointer leads into this thread's hash, where a later insert or clear can invalidate it, so
// use it before asking for another formatter. Null means ICU failed; failures are not cached, so
// the next call tries again.
const Formatter* formatterFor(const QString& skeleton, const Calendar& calendar)
{
    const QByteArray zoneId = calendar.timeZone().id();
    const QString key = calendar.locale().name() + QLatin1Char('|') + QString::fromLatin1(zoneId)
        + QLatin1Char('|') + skeleton;
    auto& formatters = cache().formatters;
    if (auto found = formatters.constFind(key); found != formatters.constEnd())
        return &*found;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(calendar.locale());
    auto formatter = std::make_shared<icu::SimpleDateFormat>(toIcu(patternFor(skeleton, calendar)), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData()));
    icu::UnicodeString resolved;
    // For an id it does not know, ICU returns a substitute zone with the unknown id and no offset
    // instead of failing, so the id has to be compared.
    const bool byOffset = zone->getID(resolved) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID);
    // The explicit Gregorian calendar overrides the locale's own, which for Thai would be
    // Buddhist. It takes ownership of the zone, and adoptCalendar then takes the calendar, so only
    // the failure path deletes it.
    auto* gregorian = new icu::GregorianCalendar(zone, locale, status);
    if (U_FAILURE(status)) {
        delete gregorian;
        return nullptr;
    }
    formatter->adoptCalendar(gregorian);
    if (formatters.size() > 256)
        formatters.clear();
    return &*formatters.insert(key, Formatter{formatter, byOffset});
}

} // namespace

namespace DateText {

QString pattern(const QString& skeleton, const Calendar& calendar)
{
    return patternFor(skeleton, calendar);
}

QString format(const QDateTime& instant, const QString& skeleton, const Calendar& calendar)
{
    const Formatter* formatter = formatterFor(skeleton, calendar);
    if (!formatter || !instant.isValid())
        return {};
    if (formatter->byOffset) {
        const int offset = calendar.timeZone().offsetFromUtc(instant);
        // The cached formatter is changed on each call because the offset may differ between
        // instants. Qt gives seconds and ICU wants milliseconds: 3600 becomes 3600000.
        formatter->format->setTimeZone(icu::SimpleTimeZone(offset * 1000, toIcu(QString::fromLatin1(calendar.timeZone().id()))));
    }
    icu::UnicodeString out;
    formatter->format->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QString relativeDay(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    const QDate day = calendar.dateOf(date);
    const QDate today = calendar.dateOf(now);
    if (day == today)
        return format(date, QStringLiteral("jmm"), calendar);
    // Calendar days decide here, not elapsed hours: 23:50 seen at 00:10 is already "Yesterday".
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // Whole days between the instants: one day and twenty hours is one.
    qint64 whole = day.daysTo(today);
    // From Monday 18:00 to the next Monday 09:00 the dates differ by 7, but 7 days added passes
    // now, so 6 remain and the weekday is shown. From 18:00 on it is 7, and the month and day
    // appear.
    if (whole > 0 && calendar.addDays(date, whole) > now)
        --whole;
    if (whole <= 6)
        return format(date, QStringLiteral("EEE"), calendar);
    return format(date, QStringLiteral("MMMd"), calendar);
}

} // namespace DateText

QString DateText::ordinal(int number, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat format(icu::URBNF_ORDINAL, icuLocale(locale), status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString text;
        format.format(int32_t(number), text);
        if (text.length() > 0)
            return fromIcu(text);
    }
    return QString::number(number);
}
