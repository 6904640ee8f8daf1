#include "IcsCalendar.h"

#include <libical/ical.h>

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <limits>

struct IcsCalendar::Root {
    icalcomponent* component = nullptr;
    ~Root()
    {
        if (component)
            icalcomponent_free(component);
    }
};

struct IcsCalendar::Entry {
    icalcomponent* event = nullptr;
    icalcomponent* calendar = nullptr; // the VCALENDAR holding the event's time zones
    QString identifier;
    bool isOverride = false;
    bool repeats = false;
};

namespace {

// The text with each content line, its folded continuations included, cut to maxContentLine
// bytes at the start of a character.
QByteArray boundedLines(const QByteArray& text)
{
    const auto lineEnd = [](QByteArrayView line) {
        qsizetype size = line.size();
        while (size > 0 && (line[size - 1] == '\n' || line[size - 1] == '\r'))
            --size;
        return size;
    };
    QByteArray bounded;
    bounded.reserve(std::min(text.size(), qsizetype(1) << 20));
    qsizetype used = 0; // of the current content line
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype newline = text.indexOf('\n', position);
        const qsizetype next = newline < 0 ? text.size() : newline + 1;
        const QByteArrayView line(text.constData() + position, next - position);
        position = next;
        const bool folded = line.startsWith(' ') || line.startsWith('\t');
        if (!folded)
            used = 0;
        const qsizetype room = IcsCalendar::maxContentLine - used + (folded ? 1 : 0);
        const qsizetype content = lineEnd(line);
        if (content <= room) {
            bounded += line;
            used += content - (folded ? 1 : 0);
            continue;
        }
        if (room <= (folded ? 1 : 0))
            continue; // the line is full: the rest of it goes
        qsizetype cut = room;
        while (cut > 0 && (uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        bounded += line.first(cut);
        bounded += "\r\n";
        used = IcsCalendar::maxContentLine;
    }
    return bounded;
}

void quietLibical()
{
    // libical's default aborts on the first error in some builds; bad files must never do that.
    static const bool once = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(once);
}

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QDate dateOf(const icaltimetype& t)
{
    return QDate(t.year, t.month, t.day);
}

// The zones a request's TZIDs name, each looked up once: a name nobody knows costs a search of
// the file's zones, libical's built-in list and the system's zone files, and a rule can ask for
// it at every one of thousands of steps.
class Zones {
public:
    struct Found {
        const icaltimezone* ical = nullptr;
        QTimeZone qt; // valid only where libical knows no zone of that name
    };

    const Found& find(icalcomponent* calendar, const char* tzid)
    {
        const Key key{calendar, QByteArray::fromRawData(tzid, qstrlen(tzid))};
        if (const auto it = m_found.constFind(key); it != m_found.cend())
            return it.value();
        Found found;
        if (calendar)
            found.ical = icalcomponent_get_timezone(calendar, tzid);
        if (!found.ical)
            found.ical = icaltimezone_get_builtin_timezone(tzid);
        if (!found.ical)
            found.qt = QTimeZone(QByteArray(tzid));
        return m_found.insert(Key{calendar, QByteArray(tzid)}, found).value();
    }

private:
    using Key = std::pair<icalcomponent*, QByteArray>;
    QHash<Key, Found> m_found;
};

// A time as an instant. Dates become the start of that day in `zone`; times with a zone libical
// knows (the file's own VTIMEZONE or the system's) use it; a zone only Qt knows comes next; the
// rest are floating and read in `zone`.
QDateTime instant(const icaltimetype& t, icalproperty* property, icalcomponent* calendar, const QTimeZone& zone,
                  Zones& zones)
{
    if (icaltime_is_null_time(t))
        return {};
    const QDate date = dateOf(t);
    if (!date.isValid())
        return {};
    if (t.is_date)
        return date.startOfDay(zone);
    const QTime time(t.hour, t.minute, std::min(t.second, 59));
    if (!time.isValid())
        return {};
    if (icaltime_is_utc(t))
        return QDateTime(date, time, QTimeZone::utc());
    const icaltimezone* known = t.zone;
    QTimeZone named;
    if (!known && property) {
        if (icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
            if (const char* tzid = icalparameter_get_tzid(parameter)) {
                const Zones::Found& found = zones.find(calendar, tzid);
                known = found.ical;
                named = found.qt;
            }
        }
    }
    if (known) {
        icaltimetype zoned = t;
        zoned.zone = known;
        const time_t seconds = icaltime_as_timet_with_zone(zoned, const_cast<icaltimezone*>(known));
        return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc());
    }
    if (named.isValid())
        return QDateTime(date, time, named);
    return QDateTime(date, time, zone);
}

bool declinedBy(icalcomponent* event, const QStringList& ownAddresses)
{
    if (ownAddresses.isEmpty())
        return false;
    for (icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); attendee;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        QString address = text(icalproperty_get_attendee(attendee)).trimmed().toLower();
        if (address.startsWith(QLatin1String("mailto:")))
            address = address.mid(7);
        if (!ownAddresses.contains(address))
            continue;
        icalparameter* status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
        if (status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED)
            return true;
    }
    return false;
}

// libical drops a SUMMARY without a value and notes it; an empty title is still a title, not none.
bool hasEmptySummary(icalcomponent* event)
{
    for (icalproperty* error = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); error;
         error = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
        if (text(icalproperty_get_xlicerror(error)).startsWith(QLatin1String("No value for SUMMARY property")))
            return true;
    }
    return false;
}

bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to)
{
    if (start >= to)
        return false;
    return end > from || (end == start && start >= from);
}

// The event's own span: its start and end, an all-day flag, and how long each occurrence lasts.
struct Span {
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    qint64 seconds = 0; // timed events
    qint64 days = 0;    // all-day events
};

std::optional<Span> spanOf(icalcomponent* event, icalcomponent* calendar, const QTimeZone& zone, Zones& zones)
{
    const icaltimetype dtstart = icalcomponent_get_dtstart(event);
    Span span;
    span.start = instant(dtstart, icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY), calendar, zone, zones);
    if (!span.start.isValid())
        return std::nullopt;
    span.allDay = dtstart.is_date;
    const icaltimetype dtend = icalcomponent_get_dtend(event);
    QDateTime end;
    if (!icaltime_is_null_time(dtend))
        end = instant(dtend, icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY), calendar, zone, zones);
    if (span.allDay) {
        const QDate first = dateOf(dtstart);
        const QDate last = (!icaltime_is_null_time(dtend) && dtend.is_date) ? dateOf(dtend) : QDate();
        span.days = last.isValid() ? std::max<qint64>(1, first.daysTo(last)) : 1;
        span.end = first.addDays(span.days).startOfDay(zone);
    } else {
        span.end = end.isValid() && end > span.start ? end : span.start;
        span.seconds = span.start.secsTo(span.end);
    }
    if (!span.end.isValid())
        return std::nullopt;
    return span;
}

icaltimetype toIcal(const QDateTime& at, const icaltimetype& like, const QTimeZone& zone)
{
    // The iterator's start in the frame of DTSTART: wall-clock fields there.
    QDateTime local = at;
    if (icaltime_is_utc(like))
        local = at.toUTC();
    else if (like.zone)
        return icaltime_from_timet_with_zone(time_t(at.toSecsSinceEpoch()), like.is_date,
                                             const_cast<icaltimezone*>(like.zone));
    else
        local = at.toTimeZone(zone);
    icaltimetype t = like;
    const QDate date = local.date();
    const QTime time = local.time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    if (!like.is_date) {
        t.hour = time.hour();
        t.minute = time.minute();
        t.second = time.second();
    }
    return t;
}

// How many values a rule part holds; a full list has no end marker.
template<size_t size>
int valuesIn(const short (&part)[size])
{
    return int(std::find(part, part + size, short(ICAL_RECURRENCE_ARRAY_MAX)) - part);
}

// Whether a day of the month a rule names falls in one of its months at all (29 February counts).
bool namesARealDay(const icalrecurrencetype& rule)
{
    static constexpr int longest[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = valuesIn(rule.by_month_day);
    const int months = valuesIn(rule.by_month);
    if (days == 0)
        return true;
    for (int m = 0; m < (months ? months : 12); ++m) {
        const int month = months ? icalrecurrencetype_month_month(rule.by_month[m]) : m + 1;
        if (month < 1 || month > 12)
            continue;
        for (int d = 0; d < days; ++d) {
            if (rule.by_month_day[d] != 0 && std::abs(rule.by_month_day[d]) <= longest[month - 1])
                return true;
        }
    }
    return false;
}

// libical finds a rule's next occurrence by stepping at the rule's frequency until every part
// matches, and stops only at 2037: a rule by the second, minute or hour that must wait for a day
// or month, or a daily one that asks for a day that never comes, takes millions of steps for one
// look, from a start that may lie centuries back. No calendar app makes such rules, so they are
// left out and the event keeps its first occurrence.
bool walkable(const icalrecurrencetype& rule)
{
    const bool daysChosen = valuesIn(rule.by_day) || valuesIn(rule.by_month_day) || valuesIn(rule.by_year_day)
        || valuesIn(rule.by_week_no) || valuesIn(rule.by_month) || valuesIn(rule.by_set_pos);
    switch (rule.freq) {
    case ICAL_NO_RECURRENCE:
        return false;
    case ICAL_SECONDLY_RECURRENCE:
        return !daysChosen && !valuesIn(rule.by_hour) && !valuesIn(rule.by_minute) && !valuesIn(rule.by_second);
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
        return !daysChosen;
    case ICAL_DAILY_RECURRENCE: {
        // A numbered weekday ("the first Sunday") has no meaning in a daily rule.
        const int weekdays = valuesIn(rule.by_day);
        for (int i = 0; i < weekdays; ++i) {
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                return false;
        }
        return namesARealDay(rule);
    }
    default:
        return true;
    }
}

// Whether a rule's last occurrence comes before `low`, known without walking it: an UNTIL before
// it, or the COUNT of a rule that steps by a fixed length (no BY parts, no day a month may lack).
// Such a finished series costs no steps.
bool endsBefore(const icalrecurrencetype& rule, icaltimetype dtstart, const icaltimetype& low)
{
    if (!icaltime_is_null_time(rule.until))
        return icaltime_compare(rule.until, low) < 0;
    const bool byParts = valuesIn(rule.by_second) || valuesIn(rule.by_minute) || valuesIn(rule.by_hour)
        || valuesIn(rule.by_day) || valuesIn(rule.by_month_day) || valuesIn(rule.by_year_day)
        || valuesIn(rule.by_week_no) || valuesIn(rule.by_month) || valuesIn(rule.by_set_pos);
    if (rule.count <= 0 || byParts)
        return false;
    const qint64 steps = qint64(rule.count - 1) * std::max<short>(rule.interval, 1);
    // Beyond this the arithmetic would overflow libical's ints; such a series is walked.
    if (steps > 100000)
        return false;
    const int n = int(steps);
    icaltimetype last = dtstart;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE: icaltime_adjust(&last, 0, 0, 0, n); break;
    case ICAL_MINUTELY_RECURRENCE: icaltime_adjust(&last, 0, 0, n, 0); break;
    case ICAL_HOURLY_RECURRENCE: icaltime_adjust(&last, 0, n, 0, 0); break;
    case ICAL_DAILY_RECURRENCE: icaltime_adjust(&last, n, 0, 0, 0); break;
    case ICAL_WEEKLY_RECURRENCE: icaltime_adjust(&last, 7 * n, 0, 0, 0); break;
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE:
        // A 31st or a 29 February is skipped in the months that lack it: no fixed step.
        if (dtstart.day > 28)
            return false;
        last.month += rule.freq == ICAL_MONTHLY_RECURRENCE ? n : 0;
        last.year += rule.freq == ICAL_YEARLY_RECURRENCE ? n : 0;
        last = icaltime_normalize(last);
        break;
    default:
        return false;
    }
    return icaltime_compare(last, low) < 0;
}

// libical walks a zone's rules from their start (often 1601) to the year asked for, step by step,
// with no bound of its own. A zone changes its offset once or twice a year, in one month; a rule
// that could change it more often than once a day in that month is no zone's, and is left out.
void dropRunawayZoneRules(icalcomponent* calendar)
{
    for (icalcomponent* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        for (icalcomponent* change = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); change;
             change = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
            QList<icalproperty*> runaway;
            for (icalproperty* property = icalcomponent_get_first_property(change, ICAL_RRULE_PROPERTY); property;
                 property = icalcomponent_get_next_property(change, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype rule = icalproperty_get_rrule(property);
                // Without a month, only a fixed date (the start's, or one day of each month).
                const int months = valuesIn(rule.by_month);
                const bool inOneMonth = months == 1
                    || (months == 0 && valuesIn(rule.by_day) == 0 && valuesIn(rule.by_month_day) <= 1);
                const bool sound = rule.freq == ICAL_YEARLY_RECURRENCE && inOneMonth && valuesIn(rule.by_hour) <= 1
                    && valuesIn(rule.by_minute) <= 1 && valuesIn(rule.by_second) <= 1
                    && valuesIn(rule.by_year_day) == 0 && valuesIn(rule.by_week_no) == 0;
                if (!sound)
                    runaway << property;
            }
            for (icalproperty* property : std::as_const(runaway)) {
                icalcomponent_remove_property(change, property);
                icalproperty_free(property);
            }
        }
    }
}

} // namespace

std::optional<IcsCalendar> IcsCalendar::parse(const QByteArray& text, const QString& name)
{
    quietLibical();
    icalcomponent* parsed = icalparser_parse_string(boundedLines(text).constData());
    if (!parsed)
        return std::nullopt;
    auto root = std::make_shared<Root>();
    root->component = parsed;

    QList<icalcomponent*> calendars;
    if (icalcomponent_isa(parsed) == ICAL_VCALENDAR_COMPONENT) {
        calendars << parsed;
    } else if (icalcomponent_isa(parsed) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(parsed, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(parsed, ICAL_VCALENDAR_COMPONENT))
            calendars << c;
    }
    if (calendars.isEmpty())
        return std::nullopt;

    IcsCalendar calendar;
    calendar.m_root = root;
    calendar.m_name = name;
    for (icalcomponent* vcalendar : std::as_const(calendars)) {
        dropRunawayZoneRules(vcalendar);
        if (!calendar.m_color) {
            if (icalproperty* color = icalcomponent_get_first_property(vcalendar, ICAL_COLOR_PROPERTY)) {
                const QColor parsedColor(QString::fromUtf8(icalproperty_get_color(color)).trimmed());
                if (parsedColor.isValid())
                    calendar.m_color = parsedColor;
            }
        }
        int index = 0;
        for (icalcomponent* event = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT), ++index) {
            if (icaltime_is_null_time(icalcomponent_get_dtstart(event)))
                continue;
            auto entry = std::make_shared<Entry>();
            entry->event = event;
            entry->calendar = vcalendar;
            const QString uid = ::text(icalcomponent_get_uid(event));
            entry->identifier = name + QLatin1Char('/') + (uid.isEmpty() ? QStringLiteral("#%1").arg(index) : uid);
            entry->isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            entry->repeats = !entry->isOverride
                && (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
                    || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY));
            calendar.m_entries.push_back(std::move(entry));
        }
    }
    return calendar;
}

QList<CalendarStore::Event> IcsCalendar::events(const QDateTime& from, const QDateTime& to, const QTimeZone& zone,
                                                const QStringList& ownAddresses) const
{
    QList<CalendarStore::Event> found;
    if (!from.isValid() || !to.isValid() || from >= to)
        return found;

    Zones zones;
    // Which occurrences of repeating events their overrides replace, as instants.
    QHash<QString, QSet<qint64>> replaced;
    for (const auto& entry : m_entries) {
        if (!entry->isOverride)
            continue;
        icalproperty* property = icalcomponent_get_first_property(entry->event, ICAL_RECURRENCEID_PROPERTY);
        const QDateTime at = instant(icalproperty_get_recurrenceid(property), property, entry->calendar, zone, zones);
        if (at.isValid())
            replaced[entry->identifier].insert(at.toSecsSinceEpoch());
    }

    // Shared by every repeating event of the file, so a file of many long rules stays cheap.
    int budget = maxFileRecurrenceSteps;
    for (const auto& entry : m_entries) {
        icalcomponent* event = entry->event;
        const std::optional<Span> span = spanOf(event, entry->calendar, zone, zones);
        if (!span)
            continue;
        CalendarStore::Event record;
        record.identifier = entry->identifier;
        if (icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY))
            record.title = ::text(icalcomponent_get_summary(event));
        else if (hasEmptySummary(event))
            record.title = QString();
        record.allDay = span->allDay;
        record.cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
        record.declinedByUser = declinedBy(event, ownAddresses);
        record.calendarColor = m_color;
        if (icalproperty* url = icalcomponent_get_first_property(event, ICAL_URL_PROPERTY))
            record.url = ::text(icalproperty_get_url(url));
        if (icalcomponent_get_first_property(event, ICAL_LOCATION_PROPERTY))
            record.location = ::text(icalcomponent_get_location(event));
        if (icalcomponent_get_first_property(event, ICAL_DESCRIPTION_PROPERTY))
            record.notes = ::text(icalcomponent_get_description(event));

        const auto add = [&](const QDateTime& start) {
            CalendarStore::Event occurrence = record;
            occurrence.start = start;
            occurrence.end = span->allDay ? start.date().addDays(span->days).startOfDay(zone)
                                          : start.addSecs(span->seconds);
            if (occurrence.end.isValid() && overlaps(occurrence.start, occurrence.end, from, to))
                found << occurrence;
        };

        if (!entry->repeats) {
            if (overlaps(span->start, span->end, from, to)) {
                record.start = span->start;
                record.end = span->end;
                found << record;
            }
            continue;
        }

        const QSet<qint64> skipped = replaced.value(entry->identifier);
        QSet<qint64> excluded;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const QDateTime at = instant(icalproperty_get_exdate(p), p, entry->calendar, zone, zones);
            if (at.isValid())
                excluded.insert(at.toSecsSinceEpoch());
        }
        QSet<qint64> seen;
        const auto offer = [&](const QDateTime& start) {
            if (!start.isValid() || seen.size() == maxOccurrences)
                return;
            const qint64 key = start.toSecsSinceEpoch();
            if (excluded.contains(key) || skipped.contains(key) || seen.contains(key))
                return;
            seen.insert(key);
            add(start);
        };

        // The occurrence that can still reach into the span starts no earlier than this.
        const QDateTime earliest = span->allDay ? from.addDays(-span->days - 1) : from.addSecs(-span->seconds);
        icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        const icaltimetype dtstart = icalcomponent_get_dtstart(event);
        QList<QDateTime> starts;
        // Every rule of the event draws on one allowance, so a pile of rules can't multiply it.
        int eventBudget = maxRecurrenceSteps;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            // Steps are compared in DTSTART's own frame first, with a day to spare either side, and
            // only those near the span are turned into instants.
            const icaltimetype low = toIcal(earliest.addDays(-1), dtstart, zone);
            if (!walkable(rule) || endsBefore(rule, dtstart, low))
                continue;
            icalrecur_iterator* iterator = icalrecur_iterator_new(rule, dtstart);
            if (!iterator)
                continue;
            // Without a count the iterator can jump close to the span instead of walking there.
            if (rule.count == 0 && earliest > span->start)
                icalrecur_iterator_set_start(iterator, toIcal(earliest, dtstart, zone));
            const icaltimetype high = toIcal(to.addDays(1), dtstart, zone);
            int fromRule = 0;
            for (; eventBudget > 0 && budget > 0; --eventBudget, --budget) {
                const icaltimetype next = icalrecur_iterator_next(iterator);
                if (icaltime_is_null_time(next) || icaltime_compare(next, high) >= 0)
                    break;
                if (icaltime_compare(next, low) < 0)
                    continue;
                const QDateTime start = instant(next, startProperty, entry->calendar, zone, zones);
                if (!start.isValid() || start >= to)
                    break;
                if (start >= earliest) {
                    starts << start;
                    // A rule's steps come in order, so its later ones could never be shown.
                    if (++fromRule == maxOccurrences)
                        break;
                }
            }
            icalrecur_iterator_free(iterator);
        }
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            const icaltimetype at = icaltime_is_null_time(value.time) ? value.period.start : value.time;
            const QDateTime start = instant(at, p, entry->calendar, zone, zones);
            if (start.isValid() && start >= earliest && start < to)
                starts << start;
        }
        // DTSTART is always the first occurrence, whether or not a rule yields it.
        if (span->start >= earliest && span->start < to)
            starts.prepend(span->start);
        std::stable_sort(starts.begin(), starts.end());
        for (const QDateTime& start : std::as_const(starts))
            offer(start);
    }
    return found;
}
