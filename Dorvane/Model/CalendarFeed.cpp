/*
 * Answers which events a day has, from a cache, and fills that cache by reading the store, on a
 * worker thread where the store offers a task for it. The cache, the sets and the counters are
 * touched on the feed's own thread only; a worker runs the task and posts its result back to
 * readDone(). Store changes, answers about access and a new date all end in invalidate(), which
 * empties the cache and raises the generation, so that results of reads begun earlier are dropped.
 * Listeners learn of new data through revisionChanged() and then call events() again.
 */
#include "Model/CalendarFeed.h"

#include "Store/Clock.h"
#include "Store/Prefs.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Not owned: whoever installs a feed keeps it alive for as long as it is installed.
CalendarFeed* g_feed = nullptr;

// The longest the feed waits between looks at the date: a timer does not run while the computer
// sleeps, and the wall clock may be set meanwhile.
constexpr qint64 maxDayCheckMsecs = 60 * 60 * 1000;

// Seconds since 1970 in a double's shortest decimal form, always with a fraction ("1736150400.0").
QString secondsText(const QDateTime& at)
{
    const double seconds = double(at.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // A whole number comes out without a point, so 1736150400 gets ".0". Exponent form, as in
    // "1.7e+09", is left as it is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

} // namespace

// Reads the access the store reports but asks nobody; an undecided status stays unknown until
// requestAccess(). A stub run ends up granted whatever the store says.
CalendarFeed::CalendarFeed(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_stub(m_services.stub)
{
    if (m_services.store) {
        switch (m_services.store->status()) {
        case CalendarStore::Status::fullAccess:
            m_access = Access::granted;
            break;
        case CalendarStore::Status::denied:
        case CalendarStore::Status::restricted:
            m_access = Access::denied;
            break;
        case CalendarStore::Status::notDetermined:
            break;
        }
    }
    if (m_stub)
        m_access = Access::granted;
    m_dayTimer.setSingleShot(true);
    // A coarse timer may be off by 5 percent, which is 3 minutes in an hour.
    m_dayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dayTimer, &QTimer::timeout, this, &CalendarFeed::checkDay);
    m_readers.setMaxThreadCount(1);
}

CalendarFeed::~CalendarFeed()
{
    // The reader's lambda uses this object to post its result, so it must finish before the
    // members go. A result already posted is discarded by Qt along with the object.
    m_readers.waitForDone();
}

CalendarFeed* CalendarFeed::shared()
{
    return g_feed;
}

void CalendarFeed::setShared(CalendarFeed* feed)
{
    g_feed = feed;
}

// A stored list wins even when it is empty, so a user who has cleared the addresses does not get
// $EMAIL back.
QStringList CalendarFeed::ownAddresses(const Prefs& prefs)
{
    const QString key = QStringLiteral("calendarAddresses");
    // Addresses are at most 254 characters; a hand-made list of thousands is cut.
    if (prefs.isStored(key))
        return Prefs::bounded(prefs.value(key).toStringList(), 100, 254);
    const QString email = qEnvironmentVariable("EMAIL").trimmed();
    return email.isEmpty() ? QStringList() : QStringList{email};
}

void CalendarFeed::setOwnAddresses(Prefs& prefs, const QStringList& addresses)
{
    QStringList kept;
    for (const QString& address : addresses) {
        if (!address.trimmed().isEmpty())
            kept << address.trimmed();
    }
    prefs.setValue(QStringLiteral("calendarAddresses"), kept);
}

const QString& CalendarFeed::refusedText()
{
    static const QString text =
        QStringLiteral("Calendar is off — your plan won’t show meetings. Click “Calendar off” in the plan to allow it");
    return text;
}

QDateTime CalendarFeed::now() const
{
    return m_services.now ? m_services.now() : Clock::now();
}

Calendar CalendarFeed::calendar() const
{
    return m_services.calendar ? m_services.calendar() : Calendar(QTimeZone::systemTimeZone(), QLocale());
}

// Signals real changes only and leaves the cache alone; callers that need fresh events call
// invalidate() as well.
void CalendarFeed::setAccess(Access access)
{
    if (access == m_access)
        return;
    m_access = access;
    Q_EMIT accessChanged();
}

// Runs once, on the first call that needs it; later calls return at once. The flag is set first
// because checkDay() does nothing without it.
void CalendarFeed::startObserving()
{
    if (m_observing)
        return;
    m_observing = true;
    if (m_services.store) {
        connect(m_services.store, &CalendarStore::changed, this, &CalendarFeed::storeChanged);
        m_services.store->startObserving();
    }
    // Set before the first look, so that checkDay() finds no change of date and only starts the
    // timer.
    m_day = calendar().dateOf(now());
    checkDay();
}

void CalendarFeed::checkDay()
{
    if (!m_observing)
        return;
    const Calendar cal = calendar();
    const QDateTime current = now();
    const QDate today = cal.dateOf(current);
    if (today != m_day) {
        m_day = today;
        invalidate();
    }
    // A moment after midnight, so the look lands on the new day.
    const QDateTime midnight = cal.startOfDay(cal.addDays(current, 1));
    // At 23:30 the wait is 1801 seconds, one past midnight; at 10:00 the 14 hours are cut to one,
    // and the timer goes on hour by hour. The lower bound of a second keeps it from spinning.
    const qint64 wait = std::clamp<qint64>(current.msecsTo(midnight) + 1000, 1000, maxDayCheckMsecs);
    m_dayTimer.start(int(wait));
}

void CalendarFeed::storeChanged()
{
    // Every status short of full access counts as denied here. The cache is emptied even when
    // access stays the same, since the events themselves may have changed.
    const bool full = m_services.store && m_services.store->status() == CalendarStore::Status::fullAccess;
    setAccess(full || m_stub ? Access::granted : Access::denied);
    invalidate();
}

void CalendarFeed::invalidate()
{
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it)
        m_shown.insert(it.key(), it.value());
    m_cache.clear();
    // Forgetting the reads under way lets events() start new ones; the old ones run on, but their
    // generation no longer matches.
    m_reading.clear();
    ++m_generation;
    ++m_revision;
    // Comes last: a listener may call events() straight from the signal and must find the cache
    // emptied.
    Q_EMIT revisionChanged();
}

// Settles access from the store's status where it can, and puts the question only when the status
// is undecided.
void CalendarFeed::requestAccess()
{
    if (!enabled() || m_stub)
        return;
    startObserving();
    if (!m_services.store) {
        setAccess(Access::denied);
        return;
    }
    switch (m_services.store->status()) {
    case CalendarStore::Status::fullAccess:
        setAccess(Access::granted);
        return;
    case CalendarStore::Status::denied:
    case CalendarStore::Status::restricted:
        setAccess(Access::denied);
        return;
    case CalendarStore::Status::notDetermined:
        break;
    }
    // The answer may come after the feed is gone, hence the guarded pointer. An error counts as a
    // refusal even when access was granted.
    m_services.store->requestFullAccess([feed = QPointer<CalendarFeed>(this)](bool granted, std::optional<QString> error) {
        if (!feed)
            return;
        if (granted && !error) {
            feed->setAccess(Access::granted);
        } else {
            feed->setAccess(Access::denied);
            if (feed->m_services.toast)
                feed->m_services.toast(refusedText());
        }
        feed->invalidate();
    });
}

// Skips the status test of requestAccess(), which would stop at a denied status without asking. A
// refusal shows no toast here.
void CalendarFeed::askAgain()
{
    if (!enabled() || m_stub || !m_services.store)
        return;
    startObserving();
    m_services.store->requestFullAccess([feed = QPointer<CalendarFeed>(this)](bool granted, std::optional<QString> error) {
        if (!feed)
            return;
        // A folder that cannot be read stays off whatever the answer.
        const bool readable = feed->m_services.store->status() == CalendarStore::Status::fullAccess;
        feed->setAccess(granted && !error && readable ? Access::granted : Access::denied);
        feed->invalidate();
    });
}

// The key is the exact start of the day, so callers must pass the same moment for the same day. A
// cached day is returned as it is, even when it has no events.
QList<DayPlan::Event> CalendarFeed::events(const QDateTime& day)
{
    if (!enabled() || m_access != Access::granted)
        return {};
    startObserving();
    const auto cached = m_cache.constFind(day);
    if (cached != m_cache.constEnd())
        return *cached;
    if (m_reading.contains(day))
        return m_shown.value(day);
    const Calendar cal = calendar();
    const QDateTime end = cal.addDays(day, 1);
    std::function<QList<CalendarStore::Event>()> task;
    if (!m_stub && end.isValid() && m_services.store)
        task = m_services.store->eventsTask(day, end, cal.timeZone());
    // Without a task the day is read here and now. No revision is announced, as the caller already
    // holds the result.
    if (!task) {
        QList<DayPlan::Event> events = m_stub ? stubEvents(day, cal) : fetchEvents(day);
        m_cache.insert(day, events);
        return events;
    }
    // A large calendar takes seconds to read and expand; the app goes on meanwhile.
    m_reading.insert(day);
    // Noted before the read starts, so that readDone() can tell whether the cache was emptied
    // meanwhile.
    const int generation = m_generation;
    m_readers.start([this, task = std::move(task), day, generation] {
        // Runs on the reader thread; planEvents() is static and touches no member of the feed.
        const QList<DayPlan::Event> events = planEvents(task());
        QMetaObject::invokeMethod(
            this, [this, day, generation, events] { readDone(day, generation, events); }, Qt::QueuedConnection);
    });
    return m_shown.value(day);
}

void CalendarFeed::readDone(const QDateTime& day, int generation, const QList<DayPlan::Event>& events)
{
    // The calendars, the access or the day changed since: whoever looks again asks anew.
    if (generation != m_generation)
        return;
    m_reading.remove(day);
    m_shown.remove(day);
    m_cache.insert(day, events);
    ++m_revision;
    Q_EMIT revisionChanged();
}

QList<DayPlan::Event> CalendarFeed::fetchEvents(const QDateTime& day)
{
    const Calendar cal = calendar();
    const QDateTime end = cal.addDays(day, 1);
    if (!end.isValid() || !m_services.store)
        return {};
    return planEvents(m_services.store->events(day, end, cal.timeZone()));
}

QList<DayPlan::Event> CalendarFeed::planEvents(const QList<CalendarStore::Event>& found)
{
    QList<DayPlan::Event> events;
    for (const CalendarStore::Event& event : found) {
        // An event without a valid start or end has no place in a plan, so it is dropped along
        // with cancelled and declined ones.
        if (event.cancelled || event.declinedByUser || !event.start.isValid() || !event.end.isValid())
            continue;
        events << makeEvent(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const DayPlan::Event& a, const DayPlan::Event& b) { return a.start < b.start; });
    return events;
}

DayPlan::Event CalendarFeed::makeEvent(const CalendarStore::Event& event)
{
    DayPlan::Event made;
    // The start is part of the id, so events that share an identifier but begin at different times
    // stay apart.
    made.id = event.identifier + QLatin1Char('@') + secondsText(event.start);
    // Only a missing title becomes "Busy"; an empty one stays empty.
    made.title = event.title.value_or(QStringLiteral("Busy"));
    made.start = event.start;
    made.end = event.end;
    made.allDay = event.allDay;
    made.color = colorValue(event.calendarColor);
    return made;
}

quint32 CalendarFeed::colorValue(const std::optional<QColor>& color)
{
    constexpr quint32 fallback = 0x3B82F6;
    if (!color || !color->isValid())
        return fallback;
    const QColor rgb = color->toRgb();
    if (!rgb.isValid())
        return fallback;
    // Truncates rather than rounds: 0.5 gives 127, so red 1, green 0.5 and blue 0 make 0xFF7F00.
    // The clamp holds values outside 0 to 1 within a byte.
    const auto channel = [](float value) { return quint32(std::clamp(std::trunc(value * 255.0f), 0.0f, 255.0f)); };
    return (channel(rgb.redF()) << 16) | (channel(rgb.greenF()) << 8) | channel(rgb.blueF());
}

QList<DayPlan::Event> CalendarFeed::stubEvents(const QDateTime& day, const Calendar& calendar)
{
    const auto event = [&](const char* id, const QString& title, int h1, int m1, int h2, int m2, quint32 color) {
        DayPlan::Event made;
        made.id = QString::fromLatin1(id);
        made.title = title;
        made.start = calendar.settingTime(day, h1, m1);
        made.end = calendar.settingTime(day, h2, m2);
        made.color = color;
        return made;
    };
    return {event("stub-review", QStringLiteral("Design review"), 11, 0, 11, 30, 0x8B5CF6),
            event("stub-1on1", QStringLiteral("1:1 with Sam"), 15, 30, 16, 0, 0x10B981)};
}

// The feed is looked up when the timer fires, so one installed later in the same turn is still
// found. Without an application object nothing happens.
void requestCalendarAccessTask()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QTimer::singleShot(0, app, [] {
            if (CalendarFeed* feed = CalendarFeed::shared())
                feed->requestAccess();
        });
    }
}
