/*
 * Checks how CalendarFeed asks for access, turns a store's events into the day's plan, and caches
 * them until the calendars change or the day does. A fake store counts requests and queries, so a
 * test can tell a cached answer from a fresh one. The feed gets its time, calendar and on/off
 * switch through callbacks that read the fixture's members, which lets a test change them under a
 * living feed. The last test uses a real calendar file and a message to a SingleInstance to show
 * that reading runs off the app's thread.
 */
#include "FakeCalendarStore.h"
#include "IcsCalendarStore.h"
#include "QtTestApp.h"
#include "SingleInstance.h"
#include "TestTime.h"

#include "Model/CalendarFeed.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace {

using Status = CalendarStore::Status;
using Access = CalendarFeed::Access;

// The members build on one another from the top: the calendar gives the current time, and that
// gives the start of the day the tests ask for.
class CalendarFeedTest : public ::testing::Test {
protected:
    Calendar cal = TestTime::calendar("Europe/London");
    QDateTime now = TestTime::worked(cal); // Wednesday 11 March 2026, 14:00
    QDateTime day = cal.startOfDay(now);
    bool calendarsOn = true;
    QStringList toasts;
    FakeCalendarStore store;

    // The status is set before the feed is built, so the feed starts out with it. The callbacks
    // capture the fixture, so the feed must not outlive it; the tests hold it in a local, which
    // goes first.
    std::unique_ptr<CalendarFeed> make(Status status, bool stub = false)
    {
        store.current = status;
        return std::make_unique<CalendarFeed>(CalendarFeed::Services{
            &store, [this] { return calendarsOn; }, [this] { return now; }, [this] { return cal; },
            [this](const QString& text) { toasts << text; }, stub});
    }

    // The length is in minutes and the day is fixed at 11 March 2026. A missing title and an empty
    // one are different inputs, hence the optional.
    CalendarStore::Event event(const char* id, std::optional<QString> title, int hour, int minute, int length = 30)
    {
        CalendarStore::Event made;
        made.identifier = QString::fromLatin1(id);
        made.title = std::move(title);
        made.start = cal.make(2026, 3, 11, hour, minute);
        made.end = made.start.addSecs(length * 60);
        return made;
    }
};

TEST_F(CalendarFeedTest, withCalendarsOffNothingIsAskedWatchedOrReturned)
{
    calendarsOn = false;
    store.stored << event("a", QStringLiteral("Standup"), 9, 0);
    // Full access is given on purpose: only the switch can then explain the empty list and the
    // zero counts.
    auto feed = make(Status::fullAccess);
    feed->requestAccess();
    EXPECT_TRUE(feed->events(day).isEmpty());
    EXPECT_EQ(store.requests, 0);
    EXPECT_EQ(store.queries, 0);
    EXPECT_FALSE(store.observing);
    EXPECT_FALSE(feed->isObserving());
}

TEST_F(CalendarFeedTest, accessAnswersSetAccessToastOnRefusalAndInvalidate)
{
    store.stored << event("a", QStringLiteral("Standup"), 9, 0);
    // The first columns are the store's status and its answer, the rest what the feed should end
    // up with. In the third row the answer grants access but carries a failure, and the failure
    // wins.
    const struct {
        const char* name;
        Status status;
        bool grants;
        std::optional<QString> failure;
        Access access;
        int requests;
        int toasts;
        int revision;
    } table[] = {
        {"granted by the user", Status::notDetermined, true, std::nullopt, Access::granted, 1, 0, 1},
        {"refused by the user", Status::notDetermined, false, std::nullopt, Access::denied, 1, 1, 1},
        {"the question failed", Status::notDetermined, true, QStringLiteral("no prompt"), Access::denied, 1, 1, 1},
        {"refused before", Status::denied, true, std::nullopt, Access::denied, 0, 0, 0},
        {"out of reach", Status::restricted, true, std::nullopt, Access::denied, 0, 0, 0},
        {"granted before", Status::fullAccess, true, std::nullopt, Access::granted, 0, 0, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        store.requests = 0;
        store.grants = row.grants;
        store.failure = row.failure;
        // Holds the answer back until releaseAnswers(), which gives the test a moment in which the
        // question is still open.
        store.holdAnswers = true;
        toasts.clear();
        // A new feed per row starts its revision at 0, but the store is shared, so its request
        // count has to be reset by hand above.
        auto feed = make(row.status);
        QSignalSpy accessChanges(feed.get(), &CalendarFeed::accessChanged);
        // Until the user answers there are no events.
        feed->requestAccess();
        if (row.status == Status::notDetermined) {
            EXPECT_TRUE(feed->events(day).isEmpty());
        }
        store.releaseAnswers();
        EXPECT_EQ(feed->access(), row.access);
        EXPECT_EQ(store.requests, row.requests);
        // The list holds as many copies of the text as the row expects, so 0 means no toast. A
        // refusal from an earlier run stays silent; just one given now, or a failed question, is
        // reported.
        EXPECT_EQ(toasts, QStringList(row.toasts, CalendarFeed::refusedText()));
        EXPECT_EQ(feed->revision(), row.revision);
        EXPECT_EQ(feed->events(day).size(), row.access == Access::granted ? 1 : 0);
        // Set only to a different value: an unchanged value tells nobody.
        EXPECT_EQ(accessChanges.size(), (row.status == Status::notDetermined) ? 1 : 0);
        // The store is watched even when access is denied, so that access granted later can be
        // noticed.
        EXPECT_TRUE(store.observing);
    }
}

TEST_F(CalendarFeedTest, eventsDropCancelledAndDeclinedAndKeepTheStoresOrderForEqualStarts)
{
    CalendarStore::Event cancelled = event("cancelled", QStringLiteral("Cancelled"), 10, 0);
    cancelled.cancelled = true;
    CalendarStore::Event declined = event("declined", QStringLiteral("Declined"), 10, 30);
    declined.declinedByUser = true;
    CalendarStore::Event allDay = event("offsite", QStringLiteral("Offsite"), 0, 0, 24 * 60);
    allDay.allDay = true;
    // No title at all becomes "Busy", while the empty title of event "a" stays empty.
    CalendarStore::Event red = event("b", std::nullopt, 9, 0);
    red.calendarColor = QColor(255, 0, 0);
    CalendarStore::Event tomorrow = event("tomorrow", QStringLiteral("Tomorrow"), 9, 0);
    tomorrow.start = tomorrow.start.addDays(1);
    tomorrow.end = tomorrow.end.addDays(1);
    // "b" stands before "a" and both start at 9:00. Sorting by start must keep that order, whereas
    // breaking the tie by id would swap them. "Later" comes first in the store to prove that
    // sorting happens.
    store.stored = {event("c", QStringLiteral("Later"), 16, 0), red, event("a", QString(), 9, 0), cancelled, declined,
                    allDay, tomorrow};
    auto feed = make(Status::fullAccess);
    const QList<DayPlan::Event> events = feed->events(day);
    QStringList titles;
    for (const DayPlan::Event& e : events)
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Offsite"), QStringLiteral("Busy"), QString(), QStringLiteral("Later")}));
    // Stops the test before the at() calls below could go past the end of a shorter list.
    ASSERT_EQ(events.size(), 4);
    EXPECT_TRUE(events.at(0).allDay);
    EXPECT_EQ(events.at(1).color, 0xFF0000u);
    EXPECT_EQ(events.at(2).color, 0x3B82F6u);
    // 09:00 London on 11 March 2026 is 1773219600 seconds since 1970.
    EXPECT_EQ(events.at(1).id, QStringLiteral("b@1773219600.0"));
    EXPECT_EQ(events.at(1).start, cal.make(2026, 3, 11, 9, 0));
    EXPECT_EQ(events.at(1).end, cal.make(2026, 3, 11, 9, 30));
}

TEST_F(CalendarFeedTest, occurrencesOfOneEventGetDistinctIdsAndColoursConvertAsTheCalendarsDo)
{
    CalendarStore::Event first = event("weekly", QStringLiteral("1:1"), 9, 0);
    // Two occurrences share the identifier "weekly", so the start time has to tell them apart:
    // 9:00 ends in @1773219600.0 and 10:00 in @1773223200.0.
    CalendarStore::Event second = first;
    second.start = second.start.addSecs(3600);
    second.end = second.end.addSecs(3600);
    EXPECT_NE(CalendarFeed::makeEvent(first).id, CalendarFeed::makeEvent(second).id);
    EXPECT_TRUE(CalendarFeed::makeEvent(first).id.startsWith(QLatin1String("weekly@")));
    CalendarStore::Event fractional = first;
    // Half a second shows up as .5 in the id, so starts that differ by less than a second do not
    // collide when their tenths differ.
    fractional.start = fractional.start.addMSecs(500);
    EXPECT_EQ(CalendarFeed::makeEvent(fractional).id, QStringLiteral("weekly@1773219600.5"));

    // A missing colour and an invalid one share the fallback. Channels are cut down, not rounded:
    // 0.5 × 255 = 127.5 gives 7F and 0.25 × 255 = 63.75 gives 3F. Colours given as HSV or CMYK are
    // converted to RGB first.
    const struct {
        std::optional<QColor> color;
        quint32 value;
    } colours[] = {
        {std::nullopt, 0x3B82F6},
        {QColor(), 0x3B82F6},
        {QColor(Qt::red), 0xFF0000},
        {QColor::fromRgbF(0.5f, 0.25f, 1.0f), 0x7F3FFF},
        {QColor::fromHsv(120, 255, 255), 0x00FF00},
        {QColor::fromCmyk(0, 255, 255, 0), 0xFF0000},
    };
    for (const auto& row : colours)
        EXPECT_EQ(CalendarFeed::colorValue(row.color), row.value);
}

TEST_F(CalendarFeedTest, theCacheHoldsEachAskedInstantUntilAChangeOrMidnight)
{
    store.stored << event("a", QStringLiteral("Standup"), 9, 0);
    auto feed = make(Status::fullAccess);
    QSignalSpy revisions(feed.get(), &CalendarFeed::revisionChanged);
    feed->events(day);
    feed->events(day);
    // The second request for the same instant comes from the cache, so the store was queried once.
    EXPECT_EQ(store.queries, 1);
    // Another instant of the same day is another entry.
    feed->events(day.addSecs(60));
    EXPECT_EQ(store.queries, 2);

    // A change of the calendars empties the cache and reads the status again.
    store.stored << event("b", QStringLiteral("Review"), 11, 0);
    store.announceChange();
    EXPECT_EQ(feed->revision(), 1);
    EXPECT_EQ(feed->events(day).size(), 2);
    EXPECT_EQ(store.queries, 3);
    // Changing the status alone does nothing to the feed; it is read again when the store
    // announces a change. Access can go away and come back this way without a new request.
    store.current = Status::denied;
    store.announceChange();
    EXPECT_EQ(feed->access(), Access::denied);
    EXPECT_TRUE(feed->events(day).isEmpty());
    store.current = Status::fullAccess;
    store.announceChange();
    EXPECT_EQ(feed->access(), Access::granted);

    // The feed next looks at the date one second after midnight, or in an hour when that is sooner.
    feed->events(day);
    const int queries = store.queries;
    const int revision = feed->revision();
    // At 14:00 midnight is ten hours off, so the one-hour limit applies.
    EXPECT_NEAR(feed->msecsToDayCheck(), 3600 * 1000, 2000);
    now = cal.make(2026, 3, 11, 23, 59, 59);
    feed->checkDay();
    EXPECT_EQ(feed->revision(), revision);
    // At 23:59:59 one second is left, plus the one after midnight, which makes 2000 ms. The check
    // made on the same day has kept both the revision and the cache, as the unchanged query count
    // shows.
    EXPECT_NEAR(feed->msecsToDayCheck(), 2000, 500);
    feed->events(day);
    EXPECT_EQ(store.queries, queries);
    now = cal.make(2026, 3, 12, 0, 0, 1);
    feed->checkDay();
    EXPECT_EQ(feed->revision(), revision + 1);
    feed->events(day);
    // The instant asked for is the same as before, so only an emptied cache explains the extra
    // query after the date changed.
    EXPECT_EQ(store.queries, queries + 1);
    // The spy has listened since the feed was made, when the revision was 0, so one signal per
    // step makes the two numbers equal.
    EXPECT_EQ(revisions.size(), feed->revision());
}

TEST_F(CalendarFeedTest, aUiTestRunHasTwoFixedEventsEveryDayAndAsksNobody)
{
    // The store reports denied, so the access seen below can only come from the stub flag.
    auto feed = make(Status::denied, true);
    EXPECT_EQ(feed->access(), Access::granted);
    feed->requestAccess();
    EXPECT_EQ(store.requests, 0);
    // Asking for 11 March and for 28 March shows that the fixed events take on the date they are
    // asked for and keep their clock times.
    for (const QDateTime& asked : {day, cal.addDays(day, 17)}) {
        const QList<DayPlan::Event> events = feed->events(asked);
        ASSERT_EQ(events.size(), 2);
        EXPECT_EQ(events.at(0), (DayPlan::Event{QStringLiteral("stub-review"), QStringLiteral("Design review"),
                                                cal.settingTime(asked, 11, 0), cal.settingTime(asked, 11, 30), false,
                                                0x8B5CF6}));
        EXPECT_EQ(events.at(1).id, QStringLiteral("stub-1on1"));
        // Only the start of this title is compared, which is why this event is checked field by
        // field and the first one as a whole.
        EXPECT_TRUE(events.at(1).title.startsWith(QLatin1String("1:1 with ")));
        EXPECT_EQ(events.at(1).start, cal.settingTime(asked, 15, 30));
        EXPECT_EQ(events.at(1).end, cal.settingTime(asked, 16, 0));
        EXPECT_EQ(events.at(1).color, 0x10B981u);
    }
    EXPECT_EQ(store.queries, 0);
    // A change of the store keeps the stub's access.
    store.announceChange();
    // The store still says denied, so reading its status here as in a normal run would take the
    // stub's access away.
    EXPECT_EQ(feed->access(), Access::granted);
}

} // namespace

namespace {

// A calendar that takes seconds to read once held up the app all that while, and a link sent
// meanwhile waited: the feed reads it on another thread, the link is taken at once, and the day's
// events arrive later as a revision.
TEST_F(CalendarFeedTest, aLargeCalendarIsReadWhileALinkIsRouted)
{
    QTemporaryDir root;
    constexpr int count = 30000;
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Dorvane//Tests//EN\r\n";
    // Each event has its own UID but the same half hour. The times are in UTC, which London
    // matches on 11 March, so all of them fall on the day asked for and can be counted at the end.
    for (int i = 0; i < count; ++i)
        ics += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i)
            + "\r\nDTSTART:20260311T090000Z\r\nDTEND:20260311T093000Z\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\n";
    ics += "END:VCALENDAR\r\n";
    QFile file(root.filePath(QStringLiteral("busy.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(ics), ics.size());
    // Closing flushes the buffer, so the store finds the whole file when it starts to read.
    file.close();

    IcsCalendarStore calendars(IcsCalendarStore::Consent{[] { return std::optional<bool>(true); }, {}, {}}, root.path());
    // The switch and the toast callback are left empty; events still arrive below, so a missing
    // switch counts as on. The feed is declared after the store it points to and is therefore
    // destroyed first.
    CalendarFeed feed(CalendarFeed::Services{&calendars, {}, [this] { return now; }, [this] { return cal; }, {}, false});
    feed.requestAccess();
    ASSERT_EQ(feed.access(), Access::granted);
    QSignalSpy revisions(&feed, &CalendarFeed::revisionChanged);
    // The first request has to return at once with an empty list and leave the reading to run in
    // the background. The spy is already in place, so the revision that ends it cannot be missed.
    ASSERT_TRUE(feed.events(day).isEmpty()) << "the calendar was read on the app's thread";

    QTemporaryDir runtime; // not the calendar folder, whose changes the store reports
    const QString path = runtime.filePath(QStringLiteral("instance"));
    SingleInstance instance(path);
    ASSERT_TRUE(instance.listen());
    QSignalSpy links(&instance, &SingleInstance::messageReceived);
    // Sent from a second thread because the receiving instance needs this thread's event loop to
    // take the message. Should an assertion fail meanwhile, the future's destructor still waits
    // for the sender to finish.
    auto sent = std::async(std::launch::async,
                           [path] { return SingleInstance::forward(path, {"url\ndorvane://new?text=x"}, 10000); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return links.size() == 1; }, 10000));
    // Checks the order: the link has arrived and the calendar has not. Had the reading finished
    // first, a revision would already be recorded.
    EXPECT_TRUE(revisions.isEmpty()) << "the link waited for the calendar";
    EXPECT_EQ(sent.get(), SingleInstance::Forwarded::delivered);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !revisions.isEmpty(); }, 60000));
    // The revision says the events are ready, so the same request that came back empty now returns
    // the full list.
    EXPECT_EQ(feed.events(day).size(), count);
}

} // namespace
