/*
 * Checks how a published snapshot and the ticks still pending in a shared folder become what the
 * widgets show, and at which times. The timeline tests mostly build their snapshots in memory; the
 * others load entries or perform intents against a folder. Each test has its own temporary folder
 * and a clock that stands still, so nothing carries over from one to the next and times can be
 * compared exactly.
 */
#include "Identifier.h"
#include "FakeWidgetNotice.h"
#include "LogCapture.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "SnapshotProvider.h"
#include "ToggleTodayIntent.h"
#include "WidgetShared.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = WidgetSnapshot::UpNext::Kind;

class SnapshotProviderTest : public ::testing::Test {
protected:
    // Times fall on 11 March 2026 unless another day is given, so at(0, 0, 12) is the midnight
    // that ends the test's day.
    QDateTime at(int hour, int minute = 0, int day = 11) const { return TestTime::at(calendar, 2026, 3, day, hour, minute); }
    // Equal times still make separate items with ids of their own, so merging them is left to the
    // provider.
    WidgetSnapshot withUpNext(const QList<QDateTime>& times) const
    {
        WidgetSnapshot snap;
        snap.generated = now;
        for (const QDateTime& time : times)
            snap.upNext.append({newIdentifier(), QStringLiteral("Entry"), time, Kind::reminder, newIdentifier()});
        return snap;
    }
    QList<QDateTime> dates(const SnapshotTimeline& timeline) const
    {
        QList<QDateTime> found;
        for (const SnapshotEntry& entry : timeline.entries)
            found << entry.date;
        return found;
    }
    std::optional<QString> folder() const { return container.path(); }

    QTemporaryDir container;
    Calendar calendar = TestTime::calendar();
    QDateTime now = TestTime::worked(calendar); // 14:00
};

TEST_F(SnapshotProviderTest, neverPublishedGivesNowAndMidnightAndAReloadWithinHalfAnHour)
{
    const SnapshotTimeline timeline = SnapshotProvider::timeline(folder(), now, calendar);
    EXPECT_EQ(dates(timeline), (QList<QDateTime>{now, at(0, 0, 12)}));
    EXPECT_EQ(timeline.entries.first().snapshot, WidgetSnapshot::empty());
    EXPECT_EQ(timeline.reloadAt, now.addSecs(1800));
}

TEST_F(SnapshotProviderTest, timelineFollowsTheDistinctTimesLaterToday)
{
    struct Case {
        const char* name;
        QList<QDateTime> times;
        int entries;
    };
    // The times run from 15:00 to 15:52 in steps of four minutes, all after now and before
    // midnight.
    QList<QDateTime> fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen << at(15, i * 4);
    // In the second case now, 15:00, 16:00 and midnight make 4. In the third, 9:00 has passed,
    // 14:00 is now itself and the last time is tomorrow's, which leaves now and midnight.
    const QList<Case> cases{
        {"fourteen distinct times: now, the first twelve, midnight", fourteen, 14},
        {"two at one time", {at(15), at(15), at(16)}, 4},
        {"passed or another day", {at(9), at(14), at(9, 0, 12)}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SnapshotTimeline timeline = SnapshotProvider::timeline(withUpNext(c.times), now, calendar);
        ASSERT_EQ(timeline.entries.size(), c.entries);
        EXPECT_EQ(timeline.entries.first().date, now);
        EXPECT_EQ(timeline.entries.last().date, at(0, 0, 12));
        EXPECT_TRUE(std::is_sorted(timeline.entries.cbegin(), timeline.entries.cend(),
                                   [](const SnapshotEntry& a, const SnapshotEntry& b) { return a.date < b.date; }));
    }
    // Entry 0 is now, so entry 12 is the twelfth time: 15:00 plus 11 steps of 4 minutes is 15:44.
    // The times 15:48 and 15:52 are cut.
    EXPECT_EQ(dates(SnapshotProvider::timeline(withUpNext(fourteen), now, calendar)).at(12), at(15, 44));
}

TEST_F(SnapshotProviderTest, reloadComesAtMidnightWhenThatIsSooner)
{
    const QDateTime late = at(23, 50);
    // Half an hour after 23:50 would be 00:20 on the next day, so midnight wins.
    EXPECT_EQ(SnapshotProvider::timeline(withUpNext({}), late, calendar).reloadAt, at(0, 0, 12));
}

TEST_F(SnapshotProviderTest, pendingTicksAreLaidOverInMadeOrderAndLeftForTheApp)
{
    WidgetSnapshot published;
    published.generated = now;
    const QUuid item = newIdentifier();
    published.today = {{item, QStringLiteral("Draft launch post"), false}};
    ASSERT_TRUE(WidgetShared::write(published, WidgetShared::snapshotFile, folder()));

    FakeWidgetNotice notice{QString(WidgetShared::actionPosted)};
    EXPECT_TRUE(ToggleTodayIntent::make(item, true).perform(folder(), now, &notice));
    EXPECT_TRUE(SnapshotProvider::load(folder())->today.first().done);
    // Made a second after the first tick, so the later one decides what is shown.
    EXPECT_TRUE(ToggleTodayIntent::make(item, false).perform(folder(), now.addSecs(1), &notice));
    EXPECT_FALSE(SnapshotProvider::load(folder())->today.first().done);
    // Both actions are still pending after two loads: reading lays them over the snapshot without
    // using them up.
    EXPECT_EQ(WidgetShared::pending(folder()).size(), 2);
    EXPECT_EQ(notice.posts, 2);
    // The intent stores the id in upper case.
    EXPECT_EQ(ToggleTodayIntent::make(item, true).item, item.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(SnapshotProviderTest, aPreviewShowsTheSampleOnlyWhileThereIsNoTodayList)
{
    EXPECT_EQ(SnapshotProvider::entry(folder(), now, true).snapshot.today.size(), 3);
    EXPECT_EQ(SnapshotProvider::entry(folder(), now, false).snapshot, WidgetSnapshot::empty());
    WidgetSnapshot published;
    published.generated = now;
    published.today = {{newIdentifier(), QStringLiteral("Only line"), false}};
    ASSERT_TRUE(WidgetShared::write(published, WidgetShared::snapshotFile, folder()));
    EXPECT_EQ(SnapshotProvider::entry(folder(), now, true).snapshot, published);

    const WidgetSnapshot sample = SnapshotProvider::sample(now);
    EXPECT_EQ(sample.today[0].text, QStringLiteral("Water the plants"));
    EXPECT_TRUE(sample.today[0].done);
    EXPECT_EQ(sample.upNext[0].title, QStringLiteral("Design review"));
    EXPECT_EQ(sample.upNext[0].at, now.addSecs(1800));
    EXPECT_EQ(sample.upNext[1].kind, Kind::reminder);
    // The sample's ids are made anew on each call, so two samples never compare equal by id.
    EXPECT_NE(sample.today[0].id, SnapshotProvider::sample(now).today[0].id);
}

TEST_F(SnapshotProviderTest, anIntentThatNamesNoItemChangesNothing)
{
    FakeWidgetNotice notice{QString(WidgetShared::actionPosted)};
    // Built by hand, since make() takes a real id and could not carry this text.
    EXPECT_FALSE((ToggleTodayIntent{QStringLiteral("not-an-id"), true}.perform(folder(), now, &notice)));
    EXPECT_TRUE(QDir(container.path()).isEmpty());
    EXPECT_EQ(notice.posts, 0);
}

TEST_F(SnapshotProviderTest, aTickThatCannotBeSavedIsLoggedAndStillAnnounced)
{
    FakeWidgetNotice notice{QString(WidgetShared::actionPosted)};
    LogCapture log;
    // With no folder the tick has nowhere to be stored, so perform() reports failure.
    EXPECT_FALSE(ToggleTodayIntent::make(newIdentifier(), true).perform(std::nullopt, now, &notice));
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("not saved")).size(), 1);
    // Under the widget program's own name, not the app's.
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("com.brenvik.dorvane.widgets widgets: tick of")).size(), 1);
    EXPECT_EQ(notice.posts, 1);
}

} // namespace
