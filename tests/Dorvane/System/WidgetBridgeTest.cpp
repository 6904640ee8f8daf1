/*
 * Runs a WidgetBridge against a model kept in a temporary folder, with a second temporary folder
 * as the container shared with the widgets. Model changes go out as a snapshot file followed by a
 * reload notice. Ticks come back as action files, which a drain applies to the model, saves and
 * then removes. The fixture hands the bridge its time and its writer, so tests can move the clock,
 * count writes and make them fail. Some tests call buildSnapshot or drain directly; others start
 * the bridge and let the event loop run. The last three build a bridge of their own because they
 * need different services.
 */
#include "FakeModelServices.h"
#include "FakeWidgetNotice.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "AlertState.h"
#include "CheckItem.h"
#include "ContainerJson.h"
#include "Model/AppModel.h"
#include "Model/TodayOps.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Store.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "System/WidgetBridge.h"
#include "WidgetShared.h"
#include "WidgetSnapshot.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Kind = WidgetSnapshot::UpNext::Kind;

// The bridge is declared last because it takes pointers to the members above it, and its lambdas
// read them; it is therefore also destroyed first.
class WidgetBridgeTest : public ::testing::Test {
public:
    // Public because the setters in EntryCase call it through a WidgetBridgeTest reference, which
    // protected access from a test's subclass would not allow.
    QDateTime at(int hour, int minute = 0, int day = 11) const { return TestTime::at(calendar, 2026, 3, day, hour, minute); }

protected:
    WidgetBridgeTest() { model.setWidgetPublisher(&bridge); }
    // The bridge goes before the harness that owns the model, so the model must let go of its
    // pointer here or it would outlive what it points to.
    ~WidgetBridgeTest() override { model.setWidgetPublisher(nullptr); }

    Sticky* addSticky(const QString& text)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>());
        sticky->setPlainText(text);
        model.reload();
        return sticky;
    }
    // The position is one past the current count: 1 for the first line, 2 for the second. That
    // holds only because the reload puts each new line into today() before the next call.
    TodayItem* addToday(const QString& text, bool done)
    {
        auto* item = model.context().insert(std::make_unique<TodayItem>(text, done, model.today().size() + 1));
        model.reload();
        return item;
    }
    QList<std::pair<Kind, QDateTime>> entries(const QDateTime& moment) const
    {
        QList<std::pair<Kind, QDateTime>> found;
        for (const WidgetSnapshot::UpNext& entry : WidgetBridge::buildSnapshot(model, moment).upNext)
            found.append({entry.kind, entry.at});
        return found;
    }
    // Reads the file back from the container instead of asking bridge.last(), so a check also
    // covers what was really stored for the widgets.
    std::optional<WidgetSnapshot> written() const
    {
        return WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, container.path());
    }
    // Leaves an action file as a widget would, but posts no notice. The test then posts
    // actionPosted, starts the bridge or calls drain() itself.
    bool enqueue(const QUuid& id, bool done, const QDateTime& made)
    {
        return WidgetShared::enqueue(WidgetAction{WidgetAction::Kind::setToday, id, done, made}, container.path());
    }
    void startAndSettle()
    {
        bridge.start();
        ASSERT_TRUE(bridge.observing());
        // Both conditions matter: a first write may be followed by another publish still waiting,
        // and that one would upset the counts a test makes afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&] { return writes > 0 && !bridge.publishPending(); }, 5000));
    }

    QTemporaryDir folder;
    QTemporaryDir container;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    // The bridge asks for this through a lambda at each use, so assigning a new value moves its
    // time without rebuilding it.
    QDateTime now = TestTime::worked(calendar); // 14:00 on 11 March 2026
    ModelHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    FakeWidgetNotice actionPosted{WidgetShared::actionPosted};
    FakeWidgetNotice reload{WidgetShared::reloadTimelines};
    // Counts successful turns of the writer only; a write refused by failWrites returns before the
    // increment.
    int writes = 0;
    bool failWrites = false;
    bool testing = false;
    // The closing false marks this as an ordinary run; writesNothingInATestRun passes true there.
    WidgetBridge bridge{WidgetBridge::Services{
        &model, &actionPosted, &reload, [this] { return std::optional<QString>(container.path()); }, [this] { return now; },
        [this](const WidgetSnapshot& snap, const QString& into) {
            if (failWrites)
                return false;
            ++writes;
            return WidgetShared::write(snap, WidgetShared::snapshotFile, into);
        },
        false}};
};

struct EntryCase {
    const char* name;
    std::function<void(Sticky&, const WidgetBridgeTest&)> set;
    // Runs parallel to the hours below: the first kind belongs to the first hour. An hour of -2
    // stands for 9:00 on the 10th, the due time of the reminder that fired yesterday.
    QList<Kind> kinds;
    // Hours of the entries' times on the 11th; -1 stands for the moment of publishing.
    QList<int> hours;
};

// Each case puts one sticky into an otherwise empty model, so the whole upNext list can be
// compared. The two ringing cases differ in their time: a fired reminder keeps its due time, even
// yesterday's, while a timer that rang is given the moment of publishing.
TEST_F(WidgetBridgeTest, eachStickyGivesTheEntriesOfItsReminderAndTimer)
{
    const QList<EntryCase> cases{
        {"due later today", [](Sticky& s, const WidgetBridgeTest& t) { s.setDue(t.at(16)); }, {Kind::reminder}, {16}},
        {"due tomorrow", [](Sticky& s, const WidgetBridgeTest& t) { s.setDue(t.at(9, 0, 12)); }, {}, {}},
        {"due earlier today, not fired", [](Sticky& s, const WidgetBridgeTest& t) { s.setDue(t.at(9)); }, {}, {}},
        {"fired yesterday",
         [](Sticky& s, const WidgetBridgeTest& t) {
             s.setDue(t.at(9, 0, 10));
             // The stage is what makes the entry ring. The case above, due at 9:00 today but
             // without this stage, gives no entry at all.
             s.setStageRaw(AlertState::rawValue(AlertState::Stage::fired));
         },
         {Kind::ringing}, {-2}},
        {"timer rang",
         [](Sticky& s, const WidgetBridgeTest& t) {
             // The timer ended at 13:00, yet the entry is expected at 14:00, the value of now.
             s.setTimerEnd(t.at(13));
             s.setTimerRang(true);
         },
         {Kind::ringing}, {-1}},
        {"timer running", [](Sticky& s, const WidgetBridgeTest& t) { s.setTimerEnd(t.at(15)); }, {Kind::timer}, {15}},
        {"reminder and timer",
         [](Sticky& s, const WidgetBridgeTest& t) {
             // Set in the order 17:00, 15:00 and expected as 15:00, 17:00: entries are sorted by
             // time, not by the kind or the order of setting.
             s.setDue(t.at(17));
             s.setTimerEnd(t.at(15));
         },
         {Kind::timer, Kind::reminder}, {15, 17}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sticky* sticky = addSticky(QStringLiteral("Call mum"));
        c.set(*sticky, *this);
        const WidgetSnapshot snap = WidgetBridge::buildSnapshot(model, now);
        QList<Kind> kinds;
        QList<QDateTime> times;
        for (const WidgetSnapshot::UpNext& entry : snap.upNext) {
            kinds << entry.kind;
            times << entry.at;
            EXPECT_EQ(entry.id, sticky->uuid());
            EXPECT_EQ(entry.sticky, sticky->uuid());
            EXPECT_EQ(entry.title, model.displayTitle(*sticky));
        }
        QList<QDateTime> expected;
        for (int hour : c.hours)
            expected << (hour == -1 ? now : hour == -2 ? at(9, 0, 10) : at(hour));
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(times, expected);
        // The next case expects its own sticky alone, so this one must leave both the context and
        // the model's lists.
        model.context().remove(sticky);
        model.reload();
    }
}

// Three entries share 16:00, which leaves the tie rule to decide: the two stickies come first and
// the plan item last.
TEST_F(WidgetBridgeTest, planItemsOfTodayFollowStickiesAtTheSameTime)
{
    Sticky* reminder = addSticky(QStringLiteral("Pay rent"));
    reminder->setDue(at(16));
    Sticky* timer = addSticky(QStringLiteral("Tea"));
    timer->setTimerEnd(at(16));
    Sticky* plan = addSticky(QString());
    plan->setPlanDay(calendar.startOfDay(now));
    const QUuid review = QUuid::createUuid();
    // Of these five only the first may appear. The others drop out one reason at a time: ticked,
    // no text, no time, and 10:00 already past at 14:00.
    plan->setItems({
        CheckItem{review, QStringLiteral(" Design review"), false, 1, at(16)},
        CheckItem{QUuid::createUuid(), QStringLiteral("Done already"), true, 0, at(16)},
        CheckItem{QUuid::createUuid(), QString(), false, 0, at(16)},
        CheckItem{QUuid::createUuid(), QStringLiteral("No time"), false, 0, std::nullopt},
        CheckItem{QUuid::createUuid(), QStringLiteral("Gone by"), false, 0, at(10)},
    });
    Sticky* otherDay = addSticky(QString());
    otherDay->setPlanDay(calendar.startOfDay(at(0, 0, 12)));
    // The item's time is 16:00 on the 11th, still ahead of now, so nothing but the sticky's plan
    // day, the 12th, keeps it out.
    otherDay->setItems({CheckItem{QUuid::createUuid(), QStringLiteral("Tomorrow's"), false, 0, at(16)}});
    model.reload();

    const WidgetSnapshot snap = WidgetBridge::buildSnapshot(model, now);
    ASSERT_EQ(snap.upNext.size(), 3);
    EXPECT_EQ(snap.upNext[0].id, reminder->uuid());
    EXPECT_EQ(snap.upNext[1].id, timer->uuid());
    EXPECT_EQ(snap.upNext[2].kind, Kind::plan);
    EXPECT_EQ(snap.upNext[2].id, review);
    EXPECT_EQ(snap.upNext[2].title, QStringLiteral(" Design review")); // as stored
    EXPECT_EQ(snap.upNext[2].sticky, plan->uuid());
}

// The first line is ticked and the second is not, so a list that moved ticked lines to the end or
// left them out would fail.
TEST_F(WidgetBridgeTest, todayListKeepsTheAppsOrderAndTicks)
{
    TodayItem* first = addToday(QStringLiteral("Water the plants"), true);
    TodayItem* second = addToday(QStringLiteral("Draft launch post"), false);
    const WidgetSnapshot snap = WidgetBridge::buildSnapshot(model, now);
    EXPECT_EQ(snap.today, (QList<WidgetSnapshot::TodayItem>{{first->uuid(), first->text(), true},
                                                           {second->uuid(), second->text(), false}}));
    EXPECT_EQ(snap.generated, now);
}

TEST_F(WidgetBridgeTest, firstPublishWritesOnceAndAnIdenticalOneNothing)
{
    LogCapture log;
    bridge.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes == 1; }, 5000));
    const std::optional<WidgetSnapshot> first = written();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->today.isEmpty());
    EXPECT_TRUE(first->upNext.isEmpty());
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("widgets: snapshot 0 today, 0 up next")).size(), 1);
    // The notice is waited for, not read at once, since it may be posted later than the write.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reload.posts == 1; }, 5000));

    // A minute later the snapshot would carry another generated time. It must still count as
    // identical, so that field cannot take part in the comparison.
    now = now.addSecs(60);
    bridge.publish();
    EXPECT_EQ(writes, 1);
    // Lets queued events run, so that a second notice on its way would be counted before the
    // check.
    QTest::qWait(0);
    EXPECT_EQ(reload.posts, 1);
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("widgets: snapshot")).size(), 1);
}

// Two writes are expected in all: one from the start and one for the five changes together. The
// one after the burst must hold all five lines, so it is built after the last change.
TEST_F(WidgetBridgeTest, aBurstOfChangesPublishesOnceAfterTheLast)
{
    startAndSettle();
    for (int i = 0; i < 5; ++i) {
        addToday(QStringLiteral("Line %1").arg(i), false);
        model.scheduleSave();
    }
    EXPECT_TRUE(bridge.publishPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bridge.publishPending(); }, 5000));
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(written()->today.size(), 5);
}

TEST_F(WidgetBridgeTest, aFailedWriteIsReportedAndTriedAgainAtTheNextPublish)
{
    startAndSettle();
    // Startup may already have posted a notice, so the check below compares with this count and
    // not with zero.
    const int posts = reload.posts;
    addToday(QStringLiteral("Pick up the cake"), false);
    failWrites = true;
    LogCapture log;
    bridge.publish();
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("widgets: snapshot not written")).size(), 1);
    EXPECT_TRUE(LogCapture::lines.filter(QStringLiteral("widgets: snapshot 1 today")).isEmpty());
    // After a failure last() still holds the empty snapshot the widgets have. The next publish
    // compares with that and finds a difference; had last() moved on, the retry would be skipped
    // as identical.
    EXPECT_TRUE(bridge.last()->today.isEmpty());
    QTest::qWait(0);
    EXPECT_EQ(reload.posts, posts);

    // Nothing changed since, yet the widgets still lack the line: the next publish writes it.
    failWrites = false;
    bridge.publish();
    EXPECT_EQ(written()->today.size(), 1);
    EXPECT_EQ(bridge.last()->today.size(), 1);
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("widgets: snapshot 1 today, 0 up next")).size(), 1);
}

TEST_F(WidgetBridgeTest, ticksAreAppliedOldestFirstAndTheirFilesRemoved)
{
    TodayItem* item = addToday(QStringLiteral("Draft launch post"), false);
    TodayItem* other = addToday(QStringLiteral("Water the plants"), false);
    startAndSettle();
    // Written in the other order than made: `made` decides.
    ASSERT_TRUE(enqueue(item->uuid(), false, now.addSecs(2)));
    ASSERT_TRUE(enqueue(item->uuid(), true, now.addSecs(1)));
    ASSERT_TRUE(enqueue(other->uuid(), true, now.addSecs(3)));
    ASSERT_TRUE(enqueue(QUuid::createUuid(), true, now.addSecs(4))); // an item that is gone
    actionPosted.post();
    // This line's tick was made after both of the other's, so once it shows, the other line has
    // its final state too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->done(); }, 5000));
    EXPECT_FALSE(item->done());
    EXPECT_TRUE(WidgetShared::pending(container.path()).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return written()->today[1].done; }, 5000));
}

// The resulting snapshot equals the last one, which a plain publish would skip. Having taken in an
// action, the bridge must write all the same, so writes goes from 1 to 2.
TEST_F(WidgetBridgeTest, aTickThatChangesNothingStillRepublishes)
{
    TodayItem* item = addToday(QStringLiteral("Water the plants"), true);
    startAndSettle();
    ASSERT_EQ(writes, 1);
    ASSERT_TRUE(enqueue(item->uuid(), true, now));
    actionPosted.post();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes == 2; }, 5000));
    EXPECT_TRUE(item->done());
    EXPECT_TRUE(written()->today.first().done);
}

TEST_F(WidgetBridgeTest, ticksMadeWhileTheAppWasClosedAreAppliedAtStart)
{
    TodayItem* item = addToday(QStringLiteral("Draft launch post"), false);
    // Made an hour before now and with no notice posted: start() has to look into the mailbox by
    // itself.
    ASSERT_TRUE(enqueue(item->uuid(), true, now.addSecs(-3600)));
    startAndSettle();
    EXPECT_TRUE(item->done());
    EXPECT_TRUE(written()->today.first().done);
}

TEST_F(WidgetBridgeTest, anActionFileThatDoesNotReadIsMovedAsideOnce)
{
    TodayItem* item = addToday(QStringLiteral("Draft launch post"), false);
    const QString box = container.filePath(QString(WidgetShared::actionsDir));
    // Comes before the broken file is opened because enqueue creates the mailbox folder; opening a
    // QFile for writing does not create missing folders.
    ASSERT_TRUE(enqueue(item->uuid(), true, now));
    QFile bad(box + QStringLiteral("/broken.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The closing brace is left out, so the text is not valid JSON.
    bad.write("{\"kind\": \"setToday\"");
    bad.close();
    LogCapture log;
    startAndSettle();
    EXPECT_TRUE(item->done());
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("broken.json")).size(), 1);
    // The good file is gone and the bad one has its new suffix. With that name it no longer counts
    // as an action file, which is why the second drain logs nothing more about it.
    EXPECT_EQ(QDir(box).entryList(QDir::Files), QStringList{QStringLiteral("broken.json.rejected")});
    bridge.drain();
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("broken.json")).size(), 1);
}

// Thousands of files cost one change per item and one notice to the views.
TEST_F(WidgetBridgeTest, aBurstOfActionsAppliesTheLastPerItemAndTellsTheViewsOnce)
{
    TodayItem* item = addToday(QStringLiteral("Draft launch post"), false);
    TodayItem* other = addToday(QStringLiteral("Water the plants"), false);
    TodayItem* same = addToday(QStringLiteral("Call the bank"), true);
    // The last action has i = 200, an even number, so the line ends ticked after a hundred changes
    // back and forth.
    for (int i = 0; i < 201; ++i)
        ASSERT_TRUE(enqueue(item->uuid(), i % 2 == 0, now.addSecs(i)));
    // Here the last i is 9 and the test is for odd, so this line ends ticked as well.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(enqueue(other->uuid(), i % 2 == 1, now.addSecs(i)));
    // Ticks a line that is ticked already; it adds no change of its own but its file must go too.
    ASSERT_TRUE(enqueue(same->uuid(), true, now));
    // The spy is set up after the lines were added, so it sees the drain's signals alone.
    QSignalSpy todayChanges(&model, &AppModel::todayChanged);
    const qsizetype toasts = harness.toasts.shown.size();
    bridge.drain();
    EXPECT_TRUE(item->done());
    EXPECT_TRUE(other->done());
    EXPECT_TRUE(same->done());
    EXPECT_EQ(todayChanges.size(), 1);
    // Every line ticked: the list says so once.
    EXPECT_EQ(harness.toasts.shown.size(), toasts + 1);
    EXPECT_TRUE(WidgetShared::pending(container.path()).isEmpty());
}

TEST_F(WidgetBridgeTest, filesThatDoNotReadAreLoggedOncePerDrainAndRemovedAfterADay)
{
    const QString box = container.filePath(QString(WidgetShared::actionsDir));
    ASSERT_TRUE(QDir().mkpath(box));
    const auto put = [&](const QString& name, const QDateTime& modified) {
        QFile file(box + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{");
        // Written out first, or closing would stamp the time again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    // Five bad files must give a single log line, not five. They are renamed, not deleted, and
    // their recent times keep them from being cleared as old.
    for (int i = 0; i < 5; ++i)
        put(QStringLiteral("broken-%1.json").arg(i), now);
    // One minute past the time rejected files are kept, counted from the file's modification time.
    put(QStringLiteral("old.json.rejected"), now.addSecs(-WidgetBridge::rejectedKeepSecs - 60));
    put(QStringLiteral("recent.json.rejected"), now.addSecs(-3600));
    LogCapture log;
    LogCapture::lines.clear();
    bridge.drain();
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("do not read")).size(), 1) << LogCapture::lines.join(u'\n').toStdString();
    const QStringList left = QDir(box).entryList(QDir::Files);
    // Six are left: the five just set aside and the one rejected an hour ago.
    EXPECT_EQ(left.size(), 6) << left.join(u' ').toStdString();
    EXPECT_FALSE(left.contains(QStringLiteral("old.json.rejected")));
    EXPECT_TRUE(left.contains(QStringLiteral("recent.json.rejected")));
}

enum class MailboxEntry { file, link, fifo, folder };

// One entry of the mailbox and its fate. A null left means the action was applied and its file
// removed; otherwise left is the name to be found afterwards, with .rejected added if the file was
// set aside.
struct MailboxCase {
    const char* name;
    MailboxEntry entry;
    // The file's bytes, or those of the file outside the mailbox a link points to; an action
    // when `action` is set (it then ticks a line of its own).
    QByteArray bytes;
    bool action;
    // What the drain leaves of it: no name when it was taken in.
    const char* left;
};

// One drain over whatever can lie in the mailbox: only readable action files are applied
// (and removed), only bad action files are set aside, anything else is left untouched.
TEST_F(WidgetBridgeTest, aDrainAppliesReadableActionsAndSetsAsideOnlyBadActionFiles)
{
    const QString box = container.filePath(QString(WidgetShared::actionsDir));
    ASSERT_TRUE(QDir().mkpath(box));
    // %1 is replaced by the id of the case's own line, so an action applied by mistake shows up in
    // the case it belongs to.
    const QByteArray tick = "{\"kind\":\"setToday\",\"id\":\"%1\",\"done\":true,\"made\":\"2026-03-11T14:00:00Z\"}";
    // One byte over the limit before the id is filled in, and a little more after. The padding is
    // spaces, which JSON allows at the end, so the size alone can be the reason for refusal.
    const QByteArray oversized = tick + QByteArray(WidgetShared::maxFileSize + 1 - tick.size(), ' ');
    const QList<MailboxCase> cases{
        {"good.json", MailboxEntry::file, tick, true, nullptr},
        {"kind.json", MailboxEntry::file, QByteArray(tick).replace("setToday", "setPad"), true, "kind.json.rejected"},
        // Refused by its size before any of it is read.
        {"oversized.json", MailboxEntry::file, oversized, true, "oversized.json.rejected"},
        {"link.json", MailboxEntry::link, tick, true, "link.json"},
        {"link-to-broken.json", MailboxEntry::link, "{", false, "link-to-broken.json"},
        {"link-to-oversized.json", MailboxEntry::link, oversized, true, "link-to-oversized.json"},
        {"fifo.json", MailboxEntry::fifo, {}, false, "fifo.json"}, // a drain that blocked would never end
        {"folder.json", MailboxEntry::folder, {}, false, "folder.json"},
        // Not action files by name: neither read nor moved.
        {"Upper.JSON", MailboxEntry::file, "{", false, "Upper.JSON"},
        {".json", MailboxEntry::file, "{", false, ".json"},
    };
    QHash<QString, TodayItem*> lines;
    QStringList expectedLeft;
    for (const MailboxCase& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        QByteArray bytes = c.bytes;
        if (c.action) {
            TodayItem* line = addToday(name, false);
            lines.insert(name, line);
            bytes.replace("%1", ContainerJson::uuidText(line->uuid()).toLatin1());
        }
        const QString path = box + u'/' + name;
        // Link targets lie outside the container, where a drain that followed the link could be
        // caught reading or moving them.
        const QString outside = folder.filePath(name);
        switch (c.entry) {
        case MailboxEntry::file:
        case MailboxEntry::link: {
            QFile file(c.entry == MailboxEntry::file ? path : outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
            if (c.entry == MailboxEntry::link) {
                ASSERT_TRUE(QFile::link(outside, path));
            }
            break;
        }
        case MailboxEntry::fifo:
            // Opening a fifo for reading normally blocks until a writer appears, and here none
            // ever does.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case MailboxEntry::folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        }
        if (c.left)
            expectedLeft.append(QString::fromLatin1(c.left));
    }

    LogCapture log;
    LogCapture::lines.clear();
    bridge.drain();
    for (const MailboxCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.action) {
            EXPECT_EQ(lines.value(QString::fromLatin1(c.name))->done(), c.left == nullptr);
        }
        // Neither the link nor the file it points to may be removed, whatever that file holds.
        if (c.entry == MailboxEntry::link) {
            EXPECT_TRUE(QFile::exists(folder.filePath(QString::fromLatin1(c.name))));
        }
    }
    // Hidden is needed to list .json, and System to list the fifo; without them those two would
    // seem to have vanished.
    QStringList left = QDir(box).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    expectedLeft.sort();
    EXPECT_EQ(left, expectedLeft);
    // The two are kind.json and oversized.json. The broken file behind a link and those without an
    // action file's name are not counted.
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("widgets: 2 action files do not read (kind.json first)")).size(), 1)
        << LogCapture::lines.join(u'\n').toStdString();

    // What is left stays as it is.
    bridge.drain();
    QStringList again = QDir(box).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    again.sort();
    EXPECT_EQ(again, expectedLeft);
}

// Until the model is saved, the action files are the only stored copy of the ticks.
TEST_F(WidgetBridgeTest, aTickIsSavedBeforeItsFileIsRemoved)
{
    TodayItem* item = addToday(QStringLiteral("Draft launch post"), false);
    ASSERT_TRUE(enqueue(item->uuid(), true, now));
    int saves = 0;
    // Starts at -1 so that a handler that never ran cannot be mistaken for an empty mailbox.
    qsizetype filesAtSave = -1;
    // Runs while the drain is still under way, at the moment the save is announced: the tick must
    // be stored by then and its file still present.
    QObject::connect(&model, &AppModel::saved, &model, [&] {
        ++saves;
        filesAtSave = QDir(container.filePath(QString(WidgetShared::actionsDir))).entryList(QDir::Files).size();
        EXPECT_TRUE(item->done());
        EXPECT_FALSE(model.context().hasChanges());
    });
    bridge.drain();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(filesAtSave, 1);
    EXPECT_TRUE(WidgetShared::pending(container.path()).isEmpty());
}

TEST_F(WidgetBridgeTest, aNewDayPublishesItsOwnEntries)
{
    // An hour before midnight, with a reminder due at 10:00 the next day, so today's snapshot has
    // no entry. The wait is 3,600,000 ms to midnight plus 1,000 ms, which puts the look one second
    // into the new day.
    now = at(23);
    Sticky* sticky = addSticky(QStringLiteral("Dentist"));
    sticky->setDue(at(10, 0, 12));
    startAndSettle();
    EXPECT_TRUE(written()->upNext.isEmpty());
    // The bridge looks again just after midnight.
    EXPECT_NEAR(bridge.msecsToDayCheck(), 3601000, 2000);

    now = at(8, 0, 12);
    // Called by hand in place of the timer, since only the bridge's time was moved and no real
    // hours pass.
    bridge.dayMayHaveChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes == 2; }, 5000));
    ASSERT_EQ(written()->upNext.size(), 1);
    EXPECT_EQ(written()->upNext.first().at, at(10, 0, 12));
    // Sixteen hours away: a long wait is cut and the look repeated.
    EXPECT_NEAR(bridge.msecsToDayCheck(), 6 * 3600 * 1000, 2000);
}

// Without a container, start() leaves the bridge unobserving: a publish asked for later is not
// scheduled, and -1 reports that no day check is set.
TEST(WidgetBridgeTestRun, staysOffWithoutAContainer)
{
    QTemporaryDir folder;
    const Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    ModelHarness harness{folder.path(), calendar};
    WidgetBridge bridge{WidgetBridge::Services{&harness.model, nullptr, nullptr, [] { return std::optional<QString>(); }, {}, {}, false}};
    bridge.start();
    EXPECT_FALSE(bridge.observing());
    bridge.schedulePublish();
    EXPECT_FALSE(bridge.publishPending());
    EXPECT_EQ(bridge.msecsToDayCheck(), -1);
}

TEST(WidgetBridgeTestRun, writesNothingInATestRun)
{
    QTemporaryDir folder, container;
    const Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    ModelHarness harness{folder.path(), calendar};
    FakeWidgetNotice actionPosted{WidgetShared::actionPosted};
    WidgetBridge bridge{WidgetBridge::Services{&harness.model, &actionPosted, nullptr,
                                               [&] { return std::optional<QString>(container.path()); }, {}, {}, true}};
    harness.model.setWidgetPublisher(&bridge);
    // Gives the drain something to find: had start() or the notice set one off, this file would be
    // gone and the count below 0.
    ASSERT_TRUE(WidgetShared::enqueue(WidgetAction{WidgetAction::Kind::setToday, QUuid::createUuid(), true, Clock::now()},
                                      container.path()));
    bridge.start();
    EXPECT_FALSE(bridge.observing());
    harness.model.scheduleSave();
    EXPECT_FALSE(bridge.publishPending());
    bridge.flush();
    actionPosted.post();
    QTest::qWait(0);
    EXPECT_FALSE(QFile::exists(container.filePath(QString(WidgetShared::snapshotFile))));
    EXPECT_EQ(WidgetShared::pending(container.path()).size(), 1);
    // The bridge was declared after the harness and is destroyed first, so the model must drop its
    // pointer now.
    harness.model.setWidgetPublisher(nullptr);
}

// On a full disk the ticks' files are their only stored copy: a drain whose save fails keeps them,
// and drains again until a save lands. A tick taken back in the app meanwhile is not made again.
TEST(WidgetBridgeTestRun, aDrainWhoseSaveFailsKeepsItsFilesUntilASaveLands)
{
    QTemporaryDir folder, container;
    const Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    const QDateTime now = TestTime::worked(calendar);
    // Held by pointer so that the store can be closed before the test ends and opened again from
    // the same folder. That needs a harness that stores to disk, hence the false.
    auto harness = std::make_unique<ModelHarness>(folder.path(), calendar, false);
    AppModel& model = harness->model;
    WidgetBridge bridge{WidgetBridge::Services{&model, nullptr, nullptr,
                                               [&] { return std::optional<QString>(container.path()); },
                                               [&] { return now; }, [](const WidgetSnapshot&, const QString&) { return true; },
                                               false}};
    model.setWidgetPublisher(&bridge);
    auto* taken = model.context().insert(std::make_unique<TodayItem>(QStringLiteral("Water the plants"), false, 1));
    auto* kept = model.context().insert(std::make_unique<TodayItem>(QStringLiteral("Draft launch post"), false, 2));
    model.reload();
    // Saves the two open lines while there is still room, leaving the ticks as the sole unsaved
    // change later on.
    model.saveNow();
    ASSERT_FALSE(model.context().hasChanges());
    // The ids are copied because the items go away with the harness, while the stored values are
    // looked up after that.
    const QUuid takenId = taken->uuid();
    const QUuid keptId = kept->uuid();
    for (const QUuid& id : {takenId, keptId})
        ASSERT_TRUE(WidgetShared::enqueue(WidgetAction{WidgetAction::Kind::setToday, id, true, now}, container.path()));
    {
        LogCapture log;
        // Comes after the action files are written, as the limit would stop those too. It ends
        // with this block, and from then on saves can succeed.
        FileSizeLimit full(0);
        ASSERT_TRUE(full.active());
        bridge.drain();
        EXPECT_TRUE(taken->done());
        EXPECT_TRUE(kept->done());
        EXPECT_EQ(WidgetShared::pending(container.path()).size(), 2);
        EXPECT_TRUE(bridge.redrainPending());
        // Taken back in the app before any save landed.
        model.todayOps().setTodayItemsDone({{taken, false}});
        // Both files are still there and are read again, but the tick already applied must not
        // override the user's later change.
        bridge.drain();
        EXPECT_FALSE(taken->done());
        EXPECT_EQ(WidgetShared::pending(container.path()).size(), 2);
    }
    // Room again: the next drain comes by itself and removes the files once the save landed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return WidgetShared::pending(container.path()).isEmpty(); },
                                10 * WidgetBridge::redrainMsecs));
    EXPECT_FALSE(taken->done());
    EXPECT_TRUE(kept->done());
    EXPECT_FALSE(model.context().hasChanges());
    model.setWidgetPublisher(nullptr);
    harness.reset();

    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder.path()}, modelList(),
                             storeSchemaVersion, &error);
    ASSERT_TRUE(store) << error.toStdString();
    QHash<QUuid, bool> stored;
    for (const TodayItem* item : store->mainContext().fetch<TodayItem>())
        stored.insert(item->uuid(), item->done());
    // Each fallback is the opposite of the value expected, so a line missing from the store fails
    // the check instead of passing by default.
    EXPECT_EQ(stored.value(takenId, true), false);
    EXPECT_EQ(stored.value(keptId, false), true);
}

} // namespace
