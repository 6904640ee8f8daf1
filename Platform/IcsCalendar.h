#pragma once

#include "CalendarStore.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// One iCalendar (.ics) file as read by libical: its events, the repeating ones expanded on
// demand inside the span asked for, and the calendar's colour (the COLOR property).
class IcsCalendar {
public:
    // Occurrences a repeating event may step through per query, all its rules together; later
    // ones are not shown.
    static constexpr int maxRecurrenceSteps = 5000;
    // And all repeating events of one file together.
    static constexpr int maxFileRecurrenceSteps = 50000;
    // Occurrences one event may add to a query: one a minute for a whole day.
    static constexpr int maxOccurrences = 1440;

    // The longest content line read (in bytes, unfolded); the rest of a longer one is left out,
    // as no event needs more and a title of megabytes would stall every look at the day.
    static constexpr qsizetype maxContentLine = 16 * 1024;

    // None when the text holds no calendar. `name` prefixes every event's identifier.
    static std::optional<IcsCalendar> parse(const QByteArray& text, const QString& name);

    // Every event and occurrence overlapping [from, to), in file order. `ownAddresses` (lower case,
    // without "mailto:") are the user's: an attendee at one of them who declined marks the event.
    QList<CalendarStore::Event> events(const QDateTime& from, const QDateTime& to, const QTimeZone& zone,
                                       const QStringList& ownAddresses) const;

    std::optional<QColor> color() const { return m_color; }
    int eventCount() const { return int(m_entries.size()); }

private:
    struct Root;
    struct Entry;
    IcsCalendar() = default;

    std::shared_ptr<Root> m_root;
    std::vector<std::shared_ptr<const Entry>> m_entries;
    std::optional<QColor> m_color;
    QString m_name;
};
