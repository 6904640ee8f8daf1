#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

// What day plans need of the user's calendars: whether the app may read them, asking the user
// once, the events that overlap a span of time, and a notice when the calendars change. Read only.
class CalendarStore : public QObject {
    Q_OBJECT
public:
    enum class Status {
        notDetermined, // the user has not been asked
        fullAccess,
        denied,     // the user said no
        restricted, // the calendars cannot be read whatever the user says
    };

    // One event, or one occurrence of a repeating event.
    struct Event {
        QString identifier;              // the same for every occurrence of one event
        std::optional<QString> title;    // absent when the event has none
        QDateTime start;
        QDateTime end;
        bool allDay = false;
        bool cancelled = false;
        bool declinedByUser = false;     // the user is an attendee who declined
        std::optional<QColor> calendarColor;
        // The event's own text fields, absent when the event has none; meeting links are looked for in them.
        std::optional<QString> url;
        std::optional<QString> location;
        std::optional<QString> notes;
        bool operator==(const Event&) const = default;
    };

    using QObject::QObject;

    virtual Status status() const = 0;
    // Asks the user for access to read the calendars; `answer` runs later on this thread with
    // whether it was granted, or with an error text when the question could not be put.
    virtual void requestFullAccess(std::function<void(bool granted, std::optional<QString> error)> answer) = 0;
    // Every event overlapping [from, to), in the store's order; occurrences are expanded inside the
    // span only. Dates without a time and times without a zone are read in `zone`.
    virtual QList<Event> events(const QDateTime& from, const QDateTime& to, const QTimeZone& zone) = 0;
    // The same read as a task for another thread, access checked here and now; the thread that
    // asked may go on meanwhile. None where the store reads on its own thread only.
    virtual std::function<QList<Event>()> eventsTask(const QDateTime& /*from*/, const QDateTime& /*to*/,
                                                     const QTimeZone& /*zone*/)
    {
        return {};
    }
    // From now on `changed` reports changes of the calendars (not before: watching costs).
    virtual void startObserving() = 0;

Q_SIGNALS:
    void changed();
};
