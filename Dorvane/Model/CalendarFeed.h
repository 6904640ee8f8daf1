#pragma once

#include "Calendar.h"
#include "CalendarStore.h"
#include "DayPlan.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <QStringList>

#include <functional>
#include <optional>

class Prefs;

// The day plans' one source of calendar events and of the app's calendar access: events of a day
// from a per-day cache that every change of the calendars, of the day (midnight) and of access
// empties. A store that can read on another thread does so: until its answer arrives (as a
// revision) a day shows what it showed before, or nothing. In a UI test run every day has two
// fixed events. Main thread only.
class CalendarFeed : public QObject {
    Q_OBJECT
public:
    enum class Access : quint8 { unknown, granted, denied };

    struct Services {
        CalendarStore* store = nullptr;
        // The "planCalendar" setting; calendars are on when absent.
        std::function<bool()> enabled;
        // The current time and the user's calendar; the app's clock and the system's when absent.
        std::function<QDateTime()> now;
        std::function<Calendar()> calendar;
        // Tells the user something (a toast).
        std::function<void(const QString&)> toast;
        // UI test run: fixed events, access granted, nobody asked.
        bool stub = false;
    };

    explicit CalendarFeed(Services services, QObject* parent = nullptr);
    // Waits for a read under way.
    ~CalendarFeed() override;

    // The addresses that name the user in calendar invitations, so declined meetings are left out:
    // the "calendarAddresses" setting, or $EMAIL until the user has set it.
    static QStringList ownAddresses(const Prefs& prefs);
    static void setOwnAddresses(Prefs& prefs, const QStringList& addresses);

    // The process's feed, installed by the app at launch (tests install their own); may be null.
    static CalendarFeed* shared();
    static void setShared(CalendarFeed* feed);

    Access access() const { return m_access; }
    int revision() const { return m_revision; }
    bool isStub() const { return m_stub; }
    bool isObserving() const { return m_observing; }

    // Brings access up to date and asks the user when they were never asked; returns at once,
    // the answer arrives later (as accessChanged and an invalidation).
    void requestAccess();
    // Puts the app's question again after the user refused (a plan's "Calendar off"): the answer
    // is the app's own, so this is the way back. Nothing while calendars are off or in a UI test run.
    void askAgain();
    // The events of the calendar day starting at `day`, by start time; none while calendars are
    // off or access is not granted.
    QList<DayPlan::Event> events(const QDateTime& day);
    void invalidate();
    // Empties the cache when the calendar day changed since the last look (midnight, a clock or zone
    // change, waking from sleep), and sets the next look for the coming midnight.
    void checkDay();
    // Milliseconds until the feed looks at the date again on its own; -1 before it observes.
    int msecsToDayCheck() const { return m_dayTimer.isActive() ? m_dayTimer.remainingTime() : -1; }

    static const QString& refusedText();
    // 0xRRGGBB of a calendar's colour; blue when it has none.
    static quint32 colorValue(const std::optional<QColor>& color);
    static DayPlan::Event makeEvent(const CalendarStore::Event& event);
    static QList<DayPlan::Event> stubEvents(const QDateTime& day, const Calendar& calendar);

Q_SIGNALS:
    void accessChanged();
    void revisionChanged();

private:
    void startObserving();
    void storeChanged();
    void setAccess(Access access);
    QList<DayPlan::Event> fetchEvents(const QDateTime& day);
    static QList<DayPlan::Event> planEvents(const QList<CalendarStore::Event>& found);
    void readDone(const QDateTime& day, int generation, const QList<DayPlan::Event>& events);
    bool enabled() const { return !m_services.enabled || m_services.enabled(); }
    QDateTime now() const;
    Calendar calendar() const;

    Services m_services;
    Access m_access = Access::unknown;
    int m_revision = 0;
    QHash<QDateTime, QList<DayPlan::Event>> m_cache;
    QHash<QDateTime, QList<DayPlan::Event>> m_shown; // what a day showed before its cache was emptied
    QSet<QDateTime> m_reading;                          // days whose read is under way
    int m_generation = 0;                               // of the cache; a read of an older one is dropped
    bool m_observing = false;
    bool m_stub = false;
    QDate m_day;
    QTimer m_dayTimer;
    QThreadPool m_readers; // one thread: reads wait for each other
};

// Has the shared feed ask for calendar access on the next turn of the event loop; never waits.
void requestCalendarAccessTask();
