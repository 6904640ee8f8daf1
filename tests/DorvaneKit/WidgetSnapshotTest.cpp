/*
 * Tests the snapshot a widget displays: its progress counts, the choice of upcoming entries, the
 * dates at which it should refresh, the effect of pending actions and the JSON form. Selection
 * happens in two stages that must fit together: selectUpNext() picks what goes into a snapshot,
 * and upcoming() filters that again for the moment of display. Times hang on one fixed instant,
 * now, in the London calendar, and other zones come in where day boundaries matter.
 */
#include "TestTime.h"
#include "WidgetSnapshot.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

using Kind = WidgetSnapshot::UpNext::Kind;

// Must stay above now, which is computed from it: globals in one source file are initialised from
// top to bottom.
const Calendar london = TestTime::calendar("Europe/London");
const QDateTime now = TestTime::worked(london); // Wed 11 March 2026, 14:00

QUuid uuid(int n)
{
    return QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The id is derived from the title, so entries with the same title share an id; the last member is
// the same for them all.
WidgetSnapshot::UpNext entry(const char* title, const QDateTime& at, Kind kind = Kind::reminder)
{
    return {uuid(qHash(QByteArray(title))), QString::fromLatin1(title), at, kind, uuid(1)};
}

QStringList titles(const QList<WidgetSnapshot::UpNext>& entries)
{
    QStringList result;
    for (const auto& e : entries)
        result.append(e.title);
    return result;
}

TEST(WidgetSnapshot, countsDoneTodayItems)
{
    WidgetSnapshot snapshot;
    EXPECT_EQ(snapshot.doneCount(), 0);
    // With no items the progress is 0 instead of a division by zero.
    EXPECT_EQ(snapshot.progress(), 0.0);
    snapshot.today = {{uuid(1), "a", true}, {uuid(2), "b", false}, {uuid(3), "c", true}};
    EXPECT_EQ(snapshot.doneCount(), 2);
    EXPECT_DOUBLE_EQ(snapshot.progress(), 2.0 / 3.0);
}

TEST(WidgetSnapshot, upcomingShowsFutureAndStillRingingEntries)
{
    WidgetSnapshot snapshot;
    // An ordinary entry must lie strictly after now. A ringing one also stays while it is less
    // than 6 hours (21600 s) old, so 21599 is kept and 21600 is not. The list is deliberately
    // unsorted, as the result has to come out in time order.
    snapshot.upNext = {
        entry("later", now.addSecs(3600)),
        entry("now", now),                                            // due exactly now: gone
        entry("past", now.addSecs(-60), Kind::timer),
        entry("rang6h", now.addSecs(-21600), Kind::ringing),          // just stopped counting
        entry("rang6h-1s", now.addSecs(-21599), Kind::ringing),
        entry("soon", now.addSecs(60), Kind::plan),
        entry("soonToo", now.addSecs(60)),                            // same instant: input order
        entry("ringsLater", now.addSecs(7200), Kind::ringing),
    };
    EXPECT_EQ(titles(snapshot.upcoming(now, 10)),
              (QStringList{"rang6h-1s", "soon", "soonToo", "later", "ringsLater"}));
    EXPECT_EQ(titles(snapshot.upcoming(now, 3)), (QStringList{"rang6h-1s", "soon", "soonToo"}));
    // A limit of zero or below yields an empty list.
    EXPECT_TRUE(snapshot.upcoming(now, 0).isEmpty());
    EXPECT_TRUE(snapshot.upcoming(now, -1).isEmpty());
}

// One row of the table below. The offsets count from t, which is 22:00 local time, so the next day
// begins at offset 7200.
struct RefreshCase {
    const char* name;
    const char* zone;
    QList<int> offsets; // entry `at` as seconds from t
    int limit;
    QList<int> expected; // the dates between t and midnight, as seconds from t
    const char* midnight; // wall clock of the closing date in the zone
};

class RefreshDates : public ::testing::TestWithParam<RefreshCase> {};

// The result must open with t, close with the start of the next day and hold the entry times
// strictly between them, sorted, without repeats and cut to the limit. The limit does not count
// the two ends: with -1 both are still there.
TEST_P(RefreshDates, runFromTToTheNextMidnight)
{
    const RefreshCase& c = GetParam();
    const Calendar cal = TestTime::calendar(c.zone);
    // 22:00 on the day before the clocks change in London and Santiago (where 00:00 is skipped).
    const QDateTime t = QString(c.zone) == "America/Santiago" ? cal.make(2026, 9, 5, 22, 0) : cal.make(2026, 3, 28, 22, 0);
    WidgetSnapshot snapshot;
    // Odd offsets become ringing entries. This holds for -3599 too, since its remainder is -1 and
    // not zero.
    for (int offset : c.offsets)
        snapshot.upNext.append(entry("e", t.addSecs(offset), offset % 2 ? Kind::ringing : Kind::reminder));

    const QList<QDateTime> dates = snapshot.refreshDates(t, cal, c.limit);
    ASSERT_GE(dates.size(), 2);
    EXPECT_EQ(dates.first(), t);
    QList<int> between;
    // Skips the first and last dates, which are checked separately. The size check above
    // guarantees that they are two different elements.
    for (qsizetype i = 1; i + 1 < dates.size(); ++i)
        between.append(int(t.secsTo(dates[i])));
    EXPECT_EQ(between, c.expected);
    EXPECT_EQ(cal.local(dates.last()).toString(QStringLiteral("yyyy-MM-dd HH:mm")), c.midnight);
}

// Runs downwards from 6000 to 300, so the limit of 12 gives 300 to 3600 only if it is applied
// after sorting. Cutting the list first would keep the latest times instead.
QList<int> twentyInstants()
{
    QList<int> offsets;
    for (int i = 20; i >= 1; --i)
        offsets.append(i * 300);
    return offsets;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshDates,
    ::testing::Values(
        RefreshCase{"nothingDue", "Europe/London", {}, 12, {}, "2026-03-29 00:00"},
        RefreshCase{"sortedAndDistinct", "Europe/London", {600, 60, 600}, 12, {60, 600}, "2026-03-29 00:00"},
        // At t, at midnight and tomorrow: nothing. A ringing entry adds only its own `at`.
        RefreshCase{"bounds", "Europe/London", {0, 7200, 9000, -3599}, 12, {}, "2026-03-29 00:00"},
        RefreshCase{"ringing", "Europe/London", {3599}, 12, {3599}, "2026-03-29 00:00"},
        RefreshCase{"limited", "Europe/London", twentyInstants(), 12,
                    {300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600}, "2026-03-29 00:00"},
        RefreshCase{"negativeLimit", "Europe/London", {60}, -1, {}, "2026-03-29 00:00"},
        RefreshCase{"noMidnight", "America/Santiago", {3600, 7199, 7200}, 12, {3600, 7199}, "2026-09-06 01:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WidgetSnapshot, refreshDatesFollowTheCalendarOnAShortDay)
{
    // 29 March 2026 has 23 hours in London: midnight is 23 hours after the day's start.
    const QDateTime t = london.make(2026, 3, 29, 12, 0);
    const QList<QDateTime> dates = WidgetSnapshot().refreshDates(t, london, 12);
    ASSERT_EQ(dates.size(), 2);
    // Adding a fixed 24 hours to the day's start would land at 01:00 on the 30th.
    EXPECT_EQ(london.startOfDay(t).secsTo(dates.last()), 23 * 3600);
}

TEST(WidgetSnapshot, applyingTakesEachItemsLatestAction)
{
    WidgetSnapshot snapshot;
    snapshot.generated = now;
    snapshot.today = {{uuid(1), "a", false}, {uuid(2), "b", true}, {uuid(1), "a again", false}};
    snapshot.upNext = {entry("x", now.addSecs(60))};
    const WidgetAction tick{WidgetAction::Kind::setToday, uuid(1), true, london.make(2026, 3, 11, 10, 0, 1)};
    const WidgetAction untick{WidgetAction::Kind::setToday, uuid(1), false, london.make(2026, 3, 11, 10, 0, 4)};

    // Both orders leave item 1 not done, because the untick at 10:00:04 is later than the tick at
    // 10:00:01. That is how the item began, so the whole snapshot must compare equal.
    for (const auto& actions : {QList<WidgetAction>{tick, untick}, QList<WidgetAction>{untick, tick}})
        EXPECT_EQ(snapshot.applying(actions), snapshot);

    // Only the first item with the id changes; equal `made` keep the given order.
    WidgetAction tickToo = untick;
    tickToo.done = true;
    // The two actions share the same made, so the one given second wins and the item ends up done.
    const WidgetSnapshot ticked = snapshot.applying({untick, tickToo});
    EXPECT_EQ(ticked.today[0].done, true);
    EXPECT_EQ(ticked.today[2].done, false);
    EXPECT_EQ(ticked.generated, snapshot.generated);
    EXPECT_EQ(ticked.upNext, snapshot.upNext);

    // An action for an id that is not in the list changes nothing.
    EXPECT_EQ(snapshot.applying({{WidgetAction::Kind::setToday, uuid(9), true, now}}), snapshot);
}

TEST(WidgetSnapshot, selectUpNextKeepsRingingAndTheRestOfToday)
{
    // Ringing entries are kept whatever their age. Others must lie strictly after now and before
    // the end of the day, which drops now, thisMorning and, in London, tomorrow.
    const QList<WidgetSnapshot::UpNext> candidates = {
        entry("tonight", london.make(2026, 3, 11, 23, 59)),
        entry("rangYesterday", london.make(2026, 3, 10, 9, 0), Kind::ringing),
        entry("now", now),
        entry("thisMorning", london.make(2026, 3, 11, 9, 0), Kind::plan),
        entry("tomorrow", london.make(2026, 3, 12, 0, 0), Kind::timer),
        entry("soon", now.addSecs(60), Kind::timer),
        entry("soonToo", now.addSecs(60), Kind::plan),
    };
    EXPECT_EQ(titles(WidgetSnapshot::selectUpNext(candidates, now, now, london)),
              (QStringList{"rangYesterday", "soon", "soonToo", "tonight"}));
    // The day is taken in the caller's calendar: in New York 23:59 London is still the 11th.
    const Calendar newYork = TestTime::calendar("America/New_York");
    // Midnight in London is 20:00 on the 11th in New York, so the entry named tomorrow still
    // belongs to today there.
    EXPECT_EQ(titles(WidgetSnapshot::selectUpNext(candidates, now, now, newYork)),
              (QStringList{"rangYesterday", "soon", "soonToo", "tonight", "tomorrow"}));

    WidgetSnapshot published;
    published.upNext = WidgetSnapshot::selectUpNext(candidates, now, now, london);
    // It rang at 09:00 on the 10th, so the six hours end at 15:00 and one second earlier it still
    // leads the list. Selection does not apply this age limit; upcoming() does.
    EXPECT_EQ(titles(published.upcoming(london.make(2026, 3, 10, 14, 59, 59), 10)).first(), "rangYesterday");
    EXPECT_EQ(titles(published.upcoming(now, 10)).first(), "soon"); // 29 hours after it rang
}

TEST(WidgetSnapshot, codesTheContainerForm)
{
    WidgetSnapshot snapshot;
    snapshot.generated = QDateTime(QDate(2026, 3, 11), QTime(14, 0, 5, 250), QTimeZone::utc());
    // The id is given in lower case and must be written in upper case.
    snapshot.today = {{QUuid::fromString(QLatin1StringView("6f1e3c2a-9b4d-4e8f-a1b2-c3d4e5f60718")), "Call \"Mo\"", true}};
    snapshot.upNext = {{uuid(2), "Dentist", now.addSecs(3600), Kind::ringing, uuid(3)}};
    const std::optional<QJsonObject> json = snapshot.toJson();
    ASSERT_TRUE(json);
    EXPECT_EQ(ContainerJson::encode(*json),
              "{\"generated\":\"2026-03-11T14:00:05Z\","
              "\"today\":[{\"done\":true,\"id\":\"6F1E3C2A-9B4D-4E8F-A1B2-C3D4E5F60718\",\"text\":\"Call \\\"Mo\\\"\"}],"
              "\"upNext\":[{\"at\":\"2026-03-11T15:00:00Z\",\"id\":\"00000002-0000-0000-0000-000000000000\","
              "\"kind\":\"ringing\",\"sticky\":\"00000003-0000-0000-0000-000000000000\",\"title\":\"Dentist\"}]}");

    // Read back without the fraction of a second.
    WidgetSnapshot expected = snapshot;
    // The 250 ms are taken off by hand because the text holds whole seconds, so comparing with the
    // original snapshot would fail.
    expected.generated = snapshot.generated.addMSecs(-250);
    EXPECT_EQ(WidgetSnapshot::fromJson(*json), expected);

    EXPECT_EQ(ContainerJson::dateText(WidgetSnapshot::empty().generated), "0001-01-01T00:00:00Z");
    EXPECT_TRUE(WidgetSnapshot::empty().today.isEmpty() && WidgetSnapshot::empty().upNext.isEmpty());
}

TEST(WidgetSnapshot, oneBadMemberSpoilsTheWholeSnapshot)
{
    WidgetSnapshot snapshot;
    snapshot.generated = now;
    snapshot.today = {{uuid(1), "a", false}};
    snapshot.upNext = {entry("x", now.addSecs(60))};
    const QJsonObject good = *snapshot.toJson();
    // The unaltered object has to decode first; otherwise the refusals below could come from
    // something other than the change each one makes.
    ASSERT_EQ(WidgetSnapshot::fromJson(good), snapshot);

    // Returns a copy of the good object with one member of its first upcoming entry replaced, or
    // removed when the value is undefined. An undefined value thus tests a missing key, while a
    // default QJsonValue tests an explicit null.
    const auto withEntry = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = good;
        QJsonArray list = object.value(QLatin1StringView("upNext")).toArray();
        QJsonObject first = list.first().toObject();
        if (value.isUndefined())
            first.remove(QLatin1StringView(key));
        else
            first.insert(QLatin1StringView(key), value);
        list[0] = first;
        object.insert(QLatin1StringView("upNext"), list);
        return object;
    };
    const auto without = [&](const char* key) {
        QJsonObject object = good;
        object.remove(QLatin1StringView(key));
        return object;
    };
    // Every case must give no snapshot at all, not one with the bad entry left out. The last keeps
    // both other members valid, so the fault lies in its today item alone.
    for (const QJsonObject& bad : {
             withEntry("kind", QStringLiteral("alarm")),
             withEntry("at", QStringLiteral("2026-03-11T15:00:00.5Z")),
             withEntry("sticky", QJsonValue()),
             withEntry("title", QJsonValue(QJsonValue::Undefined)),
             without("generated"),
             without("today"),
             QJsonObject{{QStringLiteral("generated"), good.value(QLatin1StringView("generated"))},
                         {QStringLiteral("today"), QJsonArray{QJsonObject{{QStringLiteral("id"), "x"}}}},
                         {QStringLiteral("upNext"), QJsonArray{}}},
         })
        EXPECT_EQ(WidgetSnapshot::fromJson(bad), std::nullopt) << ContainerJson::encode(bad).constData();

    // Unknown members are ignored.
    QJsonObject extra = withEntry("colour", QStringLiteral("blue"));
    // Together with colour this puts an unknown key at both levels, inside an entry and at the
    // top.
    extra.insert(QLatin1StringView("version"), 2);
    EXPECT_EQ(WidgetSnapshot::fromJson(extra), snapshot);
}

} // namespace
