#include "FakeAlertServices.h"
#include "FakeClockWatcher.h"
#include "FakeModelServices.h"
#include "FakeSystemNotifier.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Alerts/AlertCenter.h"
#include "Model/DeskOps.h"
#include "Model/ReminderOps.h"
#include "Model/StatusItemService.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The fixture's calendar is Europe/London, which is on UTC on this date, so 10:00 here is also
// 10:00 on the calendar's wall clock.
const QDateTime kAtTen = QDateTime(QDate(2026, 3, 11), QTime(10, 0), Qt::UTC);

QDateTime at(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 11), QTime(hour, minute, second, ms), Qt::UTC);
}

// Uses the panel service's own formatting, so expected ids match the text in cards and log lines.
// Desk calls are compared with plain toString() instead, and the two forms must not be mixed.
QString idText(const QUuid& id)
{
    return NotificationPanelService::uuidText(id);
}

// Keeps the next-up values in the order they arrive, so a test can take the last one as the
// current state.
class RecordingNext : public StatusItemService {
public:
    QList<AlertEngine::NextUp> nexts;
    void install(AppModel&) override {}
    void showPopover() override {}
    void updateNext(const AlertEngine::NextUp& next) override { nexts << next; }
};

// A Qt message handler is a plain function and cannot capture the fixture, so the lines live in a
// static list. It outlives a single test, which is why SetUp has to empty it.
QStringList& appLog()
{
    static QStringList lines;
    return lines;
}

// Message type and context are dropped and nothing is passed on, so Qt messages do not reach the
// console while a test runs.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    appLog() << message;
}

// A model with an alert centre and every service it calls recorded. The clock stands still
// unless a test moves it, so the tick loop's own ticks repeat the test's last tick.
class AlertCenterTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Declared before the harness and the centre so that the fixed time is already in place when
    // they are built, and still there when they are destroyed.
    Clock::Fixed clock{kAtTen};
    ModelHarness harness{folder.path(), TestTime::calendar("Europe/London")};
    AppModel& model = harness.model;
    FakeSystemNotifier notifier;
    RecordingChime chime;
    FakeClockWatcher clockWatcher;
    RecordingNotificationPanel panel;
    RecordingNext next;
    // Declared last and so destroyed first: it is given pointers to the notifier, chime and clock
    // watcher above, which must outlive it.
    AlertCenter centre{AlertCenter::Services{&notifier, &chime, &clockWatcher}};

    void SetUp() override
    {
        model.setNotificationPanel(&panel);
        model.setStatusItems(&next);
        appLog().clear();
        // The handler that was installed before is kept, because TearDown has to put it back for
        // the tests that follow.
        m_previous = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        // The panel and the next-up recorder are declared after the harness and so destroyed
        // before its model. Detaching them here keeps the model from holding dangling pointers
        // while it goes away.
        model.setNotificationPanel(nullptr);
        model.setStatusItems(nullptr);
    }

    // Inserts a text sticky and returns a plain pointer; the context takes ownership. The level is
    // written only together with a due time, so a sticky without one keeps its default level
    // whatever is passed.
    Sticky* add(const QString& title, const std::optional<QDateTime>& due = std::nullopt,
        std::optional<AlertLevel> level = AlertLevel::banner)
    {
        Sticky* sticky = nullptr;
        // Setup must not leave an undo step, since the launch test checks that the model has
        // nothing to undo.
        model.withoutUndo([&] {
            sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sticky->setPlainText(title);
            sticky->setDue(due);
            if (due && level)
                sticky->setLevelRaw(rawValue(*level));
        });
        model.reload();
        return sticky;
    }

    // Inserts a list sticky for the test day. Unlike add, the insert is not wrapped in
    // withoutUndo, so a test that checks the undo state should not build on it.
    Sticky* addPlan(const QList<CheckItem>& items)
    {
        auto* plan = model.context().insert(std::make_unique<Sticky>(StickyKind::list, PaperColor::mint));
        plan->setPlanDay(at(0, 0));
        plan->setItems(items);
        model.context().processPendingChanges();
        model.reload();
        return plan;
    }

    // The clock moves before the tick, so code that reads the clock during the tick, and later
    // ticks from the loop itself, see the same time as the argument.
    void tickAt(const QDateTime& time)
    {
        clock.set(time);
        centre.tick(time);
    }

    // Counts whole lines equal to the given text, not lines that contain it, so the expected line
    // must be complete.
    int logged(const QString& line) const { return int(appLog().count(line)); }

private:
    QtMessageHandler m_previous = nullptr;
};

TEST(AlertCenterDelay, wakesJustAfterTheNextWholeSecondAndNeverWithin50ms)
{
    // The delay is the rest of the current second, but at least 50 ms. At 949 ms the rest is 51
    // and is used as it is; at 951 it is 49 and is raised to 50. Exactly on a second the delay is
    // a full 1000, so a tick does not repeat at once.
    const struct {
        int ms;
        int delay;
    } table[] = {{970, 50}, {200, 800}, {950, 50}, {951, 50}, {949, 51}, {0, 1000}, {1, 999}, {999, 50}};
    for (const auto& row : table)
        EXPECT_EQ(AlertCenter::tickDelay(at(12, 0, 0, row.ms)), row.delay) << row.ms;

    // From anywhere in the second before, the next tick lands on or just after 10:00:00.
    for (int ms = 0; ms < 1000; ++ms) {
        const QDateTime before = at(9, 59, 59, ms);
        // The minimum delay may push the wake past the second: from 9:59:59.999 it lands at
        // 10:00:00.049, still inside the 50 ms allowed below.
        const QDateTime wake = before.addMSecs(AlertCenter::tickDelay(before));
        EXPECT_GE(wake, kAtTen) << ms;
        EXPECT_LE(wake, kAtTen.addMSecs(50)) << ms;
    }
}

// Between ticks nothing fires and next-up shows the same text; the loop sleeps up to the first
// moment either changes.
TEST(AlertCenterWake, theNextMomentATickHasSomethingToDo)
{
    using Stage = AlertState::Stage;
    const auto state = [](std::optional<QDateTime> due, Stage stage = Stage::pending,
                          AlertLevel level = AlertLevel::banner) {
        AlertState s(QUuid::createUuid(), QStringLiteral("Call"));
        s.due = due;
        s.level = level;
        s.stage = stage;
        return s;
    };
    // The warning is 90 minutes before 12:00, so at 10:30. Next-up would turn to minutes only an
    // hour before the due time, at 11:00, so the warning comes first.
    AlertState early = state(at(12, 0));
    early.early = 90;
    // An alarm that has fired rings again once more than five minutes have passed: last rung at
    // 9:58, it wakes the loop at 10:03:00.001.
    AlertState alarm = state(at(10, 0), Stage::fired, AlertLevel::alarm);
    alarm.lastRing = at(9, 58);
    // Fired an hour ago and not an alarm, so it gives the loop no moment to wake for.
    AlertState rung = state(at(9, 0), Stage::fired, AlertLevel::stays);
    rung.lastRing = at(9, 0);
    // A running timer has an end time. The paused one below has only the time left, so nothing
    // about it changes with the clock.
    AlertState timer;
    timer.timerTotal = 300;
    timer.timerEnd = at(10, 4, 30, 500);
    AlertState paused;
    paused.timerTotal = 300;
    paused.timerLeft = 120;
    // Limits that must be passed, not just reached, show as one extra millisecond. Due at
    // 11:00:30, a reminder is exactly an hour ahead at 10:00:30, and its text turns to minutes at
    // 10:00:30.001. Due at 23:00, it enters next-up just under twelve hours ahead, at
    // 11:00:00.001. With several states the earliest moment wins: 10:00:20 comes before the
    // alarm's 10:03.
    const struct {
        const char* name;
        QList<AlertState> states;
        std::optional<QDateTime> wake;
    } table[] = {
        {"nothing", {}, std::nullopt},
        {"minutes ahead change", {state(at(10, 10))}, at(10, 1)},
        {"due within the minute", {state(at(10, 0, 30))}, at(10, 0, 30)},
        {"an early warning before next-up's hour", {early}, at(10, 30)},
        {"next-up turns to minutes ahead", {state(at(11, 0, 30))}, at(10, 0, 30, 1)},
        {"next-up takes it in", {state(at(23, 0))}, at(11, 0, 0, 1)},
        {"an alarm rings again", {alarm}, at(10, 3, 0, 1)},
        {"a reminder that stays ringing", {rung}, std::nullopt},
        {"a running timer counts down", {timer}, at(10, 0, 0, 1)},
        {"a paused timer", {paused}, std::nullopt},
        {"the soonest of several", {state(at(15, 0)), state(at(10, 0, 20)), alarm}, at(10, 0, 20)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AlertCenter::nextWake(row.states, kAtTen), row.wake);
    }

    // The wake is served on the first whole second at or after it, at the latest on the minute.
    const QDateTime after = at(10, 0, 0, 200);
    // Counted from 10:00:00.200. A wake at 10:00:30.500 is rounded up to 10:00:31, which is 30.8 s
    // away. A wake at 10:05 is cut to the next whole minute, 59.8 s away. A wake already in the
    // past gives the next whole second, 800 ms away, never a negative delay.
    const struct {
        QDateTime wake;
        int delay;
    } delays[] = {{at(10, 0, 30, 500), 30'800}, {at(10, 0, 30), 29'800}, {at(10, 0, 0, 210), 800},
                  {at(10, 5), 59'800}, {at(9, 0), 800}};
    for (const auto& row : delays)
        EXPECT_EQ(AlertCenter::wakeDelay(after, row.wake), row.delay) << qPrintable(row.wake.toString(Qt::ISODateWithMs));
}

TEST_F(AlertCenterTest, aReminderFiresOnTheFirstTickAtItsDueTimeNeverBefore)
{
    // The centre starts a minute before the due time, so the launch pass that settles overdue
    // reminders has nothing to do here.
    clock.set(at(9, 59));
    Sticky* sticky = add(QStringLiteral("Call dentist"), kAtTen);
    centre.start(model);

    // One millisecond early must do nothing, which rules out rounding the time up to the second.
    tickAt(at(9, 59, 59, 999));
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_TRUE(chime.played.isEmpty());

    tickAt(kAtTen);
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("due:") + idText(sticky->uuid())});
    EXPECT_EQ(chime.played, QList<int>{1});
    EXPECT_EQ(sticky->stage(), AlertState::Stage::fired);
    // The last ring is the time of the tick, not the due time. The two happen to be equal here;
    // the launch test tells them apart.
    EXPECT_EQ(sticky->lastRing(), kAtTen);
    EXPECT_EQ(logged(QStringLiteral("alert due(") + idText(sticky->uuid()) + u')'), 1);
    EXPECT_EQ(model.now(), kAtTen);
    EXPECT_TRUE(model.savePending());

    // The next second does not ring again.
    tickAt(kAtTen.addSecs(1));
    EXPECT_EQ(chime.played, QList<int>{1});
}

TEST_F(AlertCenterTest, aReminderSetWhileTheLoopSleepsFiresOnTheNextSecond)
{
    // Nothing to watch: the loop sleeps to the next whole minute, a minute away.
    clock.set(at(9, 59));
    centre.start(model);
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.calls.isEmpty());

    Sticky* sticky = add(QStringLiteral("Call dentist"), at(9, 59));
    // The limit of 30 s is shorter than the minute the loop was going to sleep, so this passes
    // only if adding the sticky woke the loop early.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.calls.isEmpty(); }, 30'000));
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("due:") + idText(sticky->uuid())});
}

TEST_F(AlertCenterTest, theLoopSleepsToWhatComesNextAndTicksEverySecondOnlyForACountdown)
{
    // The 200 ms past the second make the expected delays uneven: 10:00:30 is 29,800 ms away, the
    // next minute 59,800 and the next second 800.
    clock.set(at(10, 0, 0, 200));
    for (int i = 0; i < 20; ++i)
        add(QStringLiteral("Water plants"), at(10, 0).addDays(1));
    Sticky* dentist = add(QStringLiteral("Call dentist"), at(10, 0, 30));
    centre.start(model);
    QCoreApplication::processEvents();
    // Reminders tomorrow and one at 10:00:30: the tick at 10:00:30, not every second before it.
    EXPECT_NEAR(centre.nextTickIn(), 29'800, 200);

    // Without its due time the sticky no longer sets the wake. The tick that follows makes the
    // centre work out its sleep again.
    model.withoutUndo([&] { dentist->setDue(std::nullopt); });
    centre.tick(Clock::now());
    // Only tomorrow's: the next whole minute at the latest.
    EXPECT_NEAR(centre.nextTickIn(), 59'800, 200);

    // A running countdown changes what is shown second by second, so the sleep shrinks to the next
    // whole second.
    model.reminderOps().startTimer(*dentist, 5);
    centre.tick(Clock::now());
    EXPECT_NEAR(centre.nextTickIn(), 800, 200);
}

TEST_F(AlertCenterTest, firingTableByEventAndLevel)
{
    enum class Setup { due, early, reRing, timerDone };
    // A null card means that no card may appear. The early warning shows a card with neither chime
    // nor shake, even for an alarm, and a finished timer shakes whatever the level.
    const struct {
        const char* name;
        Setup setup;
        AlertLevel level;
        const char* card;
        QList<int> chimes;
        bool shakes;
    } table[] = {
        {"banner due", Setup::due, AlertLevel::banner, "due:", {1}, false},
        {"stays due", Setup::due, AlertLevel::stays, "due:", {1}, false},
        {"alarm due", Setup::due, AlertLevel::alarm, "due:", {3}, true},
        {"early warning", Setup::early, AlertLevel::alarm, "early:", {}, false},
        {"alarm re-ring", Setup::reRing, AlertLevel::alarm, "due:", {3}, true},
        {"banner never re-rings", Setup::reRing, AlertLevel::banner, nullptr, {}, false},
        {"timer done", Setup::timerDone, AlertLevel::banner, "timer:", {2}, true},
    };
    clock.set(at(9, 0));
    centre.start(model);
    for (const auto& row : table) {
        // The recorders add up across rows, and a shake ends only after a real delay, so each row
        // clears them by hand before its own tick.
        panel.calls.clear();
        chime.played.clear();
        model.setShaking({});
        Sticky* sticky = add(QString::fromLatin1(row.name));
        switch (row.setup) {
        case Setup::due:
            sticky->setDue(at(9, 59, 30));
            sticky->setLevelRaw(rawValue(row.level));
            break;
        // Fifteen minutes before 10:10 is 9:55, already past at the 10:00 tick, while the due time
        // is still ahead. That gives the early card and not the due card.
        case Setup::early:
            sticky->setDue(at(10, 10));
            sticky->setEarly(15);
            sticky->setLevelRaw(rawValue(row.level));
            break;
        // Already fired, with the last ring 5 minutes and 1 second before the tick. That is just
        // over the five-minute gap, so an alarm rings again and a banner stays silent.
        case Setup::reRing:
            sticky->setDue(at(9, 0));
            sticky->setLevelRaw(rawValue(row.level));
            sticky->setStageRaw(2);
            sticky->setLastRing(at(9, 54, 59));
            break;
        // The end lies one second before the tick, and no due time is set, so the card can come
        // only from the timer.
        case Setup::timerDone:
            sticky->setTimerTotal(1500);
            sticky->setTimerEnd(at(9, 59, 59));
            break;
        }
        tickAt(kAtTen);
        const QStringList cards = row.card ? QStringList{QLatin1String(row.card) + idText(sticky->uuid())} : QStringList{};
        EXPECT_EQ(panel.calls, cards) << row.name;
        EXPECT_EQ(chime.played, row.chimes) << row.name;
        EXPECT_EQ(model.shaking().contains(sticky->uuid()), row.shakes) << row.name;
        // Nothing rings twice in the same second.
        model.context().remove(sticky);
        model.context().processPendingChanges();
        model.reload();
    }
}

TEST_F(AlertCenterTest, launchSettlesLongOverdueRemindersSilentlyAndRingsRecentOnes)
{
    // The clock stands at 10:00. Two minutes overdue is settled at start: marked as fired with the
    // launch time as last ring, but not shown. Thirty seconds overdue stays pending and is left
    // for the first tick to ring.
    Sticky* twoMinutes = add(QStringLiteral("Old"), at(9, 58));
    Sticky* thirtySeconds = add(QStringLiteral("Recent"), at(9, 59, 30));
    centre.start(model);

    EXPECT_EQ(twoMinutes->stage(), AlertState::Stage::fired);
    EXPECT_EQ(twoMinutes->lastRing(), kAtTen);
    EXPECT_EQ(thirtySeconds->stage(), AlertState::Stage::pending);
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_TRUE(chime.played.isEmpty());
    EXPECT_TRUE(appLog().filter(QStringLiteral("alert ")).isEmpty());
    // Settling is bookkeeping: nothing to undo.
    EXPECT_FALSE(model.undoManager()->canUndo());

    tickAt(kAtTen);
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("due:") + idText(thirtySeconds->uuid())});
    EXPECT_EQ(chime.played, QList<int>{1});
}

TEST_F(AlertCenterTest, planItemsDueTogetherGiveOneCardForTheLatest)
{
    const QUuid nine = QUuid::createUuid(), nineThirty = QUuid::createUuid(), untimed = QUuid::createUuid();
    const QUuid tieFirst = QUuid::createUuid(), tieSecond = QUuid::createUuid();
    clock.set(at(8, 0));
    // At 10:00 both timed items are overdue. The card names the 9:30 item, yet both are marked as
    // rung, so the 9:00 one does not bring a second card on a later tick. The untimed item is
    // never marked.
    Sticky* plan = addPlan({CheckItem{nine, QStringLiteral("Standup"), false, 0, at(9, 0), 15, false},
        CheckItem{nineThirty, QStringLiteral("Review"), false, 0, at(9, 30), 30, false},
        CheckItem{untimed, QStringLiteral("Someday"), false, 0, {}, {}, {}}});
    // Two items at the same time: the one that stands first in the list gets the card.
    Sticky* tie = addPlan({CheckItem{tieFirst, QStringLiteral("A"), false, 0, at(9, 30), {}, false},
        CheckItem{tieSecond, QStringLiteral("B"), false, 0, at(9, 30), {}, false}});
    centre.start(model);

    tickAt(kAtTen);
    EXPECT_EQ(panel.calls,
        (QStringList{QStringLiteral("plan:") + idText(plan->uuid()) + u':' + idText(nineThirty),
            QStringLiteral("plan:") + idText(tie->uuid()) + u':' + idText(tieFirst)}));
    // One chime for each plan, not for each item: two plans with four overdue items between them
    // give two.
    EXPECT_EQ(chime.played, (QList<int>{1, 1}));
    EXPECT_TRUE(model.shaking().contains(plan->uuid()));
    EXPECT_EQ(logged(QStringLiteral("alert plan ") + idText(nineThirty)), 1);
    const QList<CheckItem> items = plan->items();
    EXPECT_EQ(items.at(0).rang, true);
    EXPECT_EQ(items.at(1).rang, true);
    EXPECT_NE(items.at(2).rang, true);
    EXPECT_TRUE(model.savePending());

    tickAt(kAtTen.addSecs(1));
    EXPECT_EQ(panel.calls.size(), 2);
}

TEST_F(AlertCenterTest, aQuietSecondWritesNothing)
{
    add(QStringLiteral("Later"), at(11, 0));
    Sticky* timer = add(QStringLiteral("Tea"));
    timer->setTimerTotal(300);
    timer->setTimerEnd(at(10, 5));
    model.context().processPendingChanges();
    centre.start(model);
    tickAt(kAtTen);
    // The first tick may have left changes to store, so they are saved before the count is taken.
    // Whatever is written afterwards belongs to the second tick.
    model.saveNow();
    const int publishes = harness.publisher.publishes;

    // The timer is still counting down in this second, so this also shows that a countdown alone
    // neither changes the store nor publishes anything.
    tickAt(kAtTen.addSecs(1));
    EXPECT_FALSE(model.context().hasChanges());
    EXPECT_FALSE(model.savePending());
    EXPECT_EQ(harness.publisher.publishes, publishes);
    EXPECT_TRUE(panel.calls.isEmpty());
}

TEST_F(AlertCenterTest, watchedStickiesAndNextUp)
{
    Sticky* plain = add(QStringLiteral("Plain"));
    Sticky* paused = add(QStringLiteral("Paused"));
    paused->setTimerTotal(300);
    paused->setTimerLeft(120);
    Sticky* rang = add(QStringLiteral("Rang"));
    // No end time is set, so the flag that the timer has rung is enough to keep a sticky watched.
    rang->setTimerRang(true);
    Sticky* dentist = add(QStringLiteral("Call dentist"), at(10, 10));
    EXPECT_FALSE(AlertCenter::isWatched(*plain));
    EXPECT_FALSE(AlertCenter::isWatched(*paused));
    EXPECT_TRUE(AlertCenter::isWatched(*rang));
    EXPECT_TRUE(AlertCenter::isWatched(*dentist));

    centre.start(model);
    tickAt(kAtTen);
    ASSERT_FALSE(next.nexts.isEmpty());
    EXPECT_EQ(next.nexts.last(), AlertEngine::NextUp::upcoming(dentist->uuid(), QStringLiteral("Call dentist · in 10m")));
    EXPECT_EQ(centre.nextUp(), next.nexts.last());
}

TEST_F(AlertCenterTest, withNoStickiesATickStillSetsNowAndReportsNothingNext)
{
    centre.start(model);
    tickAt(at(10, 0, 7));
    EXPECT_EQ(model.now(), at(10, 0, 7));
    ASSERT_FALSE(next.nexts.isEmpty());
    EXPECT_EQ(next.nexts.last(), AlertEngine::NextUp::none());
}

TEST_F(AlertCenterTest, aBurstOfChangesGivesOneRebuildAfterTheLast)
{
    // The spy is attached before start so that it cannot miss the launch's rebuild, which would
    // otherwise be counted with the burst.
    QSignalSpy rebuilt(&centre, &AlertCenter::rescheduled);
    centre.start(model);
    // The launch's own rebuild, after the permission was read.
    ASSERT_TRUE(rebuilt.wait(5000));
    rebuilt.clear();

    for (int i = 0; i < 10; ++i)
        centre.scheduleReschedule();
    // Started after the last of the ten calls, so the time measured shows that the delay counts
    // from the end of the burst. The 5 ms allow for a timer that fires slightly early.
    QElapsedTimer sinceLast;
    sinceLast.start();
    ASSERT_TRUE(rebuilt.wait(5000));
    EXPECT_GE(sinceLast.elapsed(), AlertCenter::rescheduleMilliseconds - 5);
    // Waits longer than a whole further delay, so that a second rebuild, if one were queued, would
    // be counted.
    QTest::qWait(AlertCenter::rescheduleMilliseconds + 200);
    EXPECT_EQ(rebuilt.count(), 1);
}

TEST_F(AlertCenterTest, aClockChangeTicksAtOnceAndAZoneChangeOnlyRebuilds)
{
    Sticky* sticky = add(QStringLiteral("Call dentist"), at(11, 0));
    centre.start(model);
    QSignalSpy rebuilt(&centre, &AlertCenter::rescheduled);
    ASSERT_TRUE(rebuilt.wait(5000));
    rebuilt.clear();

    clock.set(at(11, 0, 0, 400));
    // No events are processed between this call and the checks, so the tick must happen inside the
    // call itself.
    clockWatcher.setClock();
    EXPECT_EQ(model.now(), at(11, 0, 0, 400));
    EXPECT_EQ(sticky->stage(), AlertState::Stage::fired);
    ASSERT_TRUE(rebuilt.wait(5000));
    rebuilt.clear();

    const QDateTime before = model.now();
    clock.set(at(11, 0, 0, 800));
    clockWatcher.setZone();
    // The clock is 400 ms further on, so an unchanged time proves that the zone change did not
    // tick.
    EXPECT_EQ(model.now(), before);
    ASSERT_TRUE(rebuilt.wait(5000));
}

TEST_F(AlertCenterTest, permissionIsAskedOnlyWhileUndecided)
{
    // Read at launch without asking.
    centre.start(model);
    EXPECT_EQ(centre.authorized(), false);
    EXPECT_EQ(notifier.requests, 0);

    // The change that asked shows its own toast with an Undo: the notice waits until it has gone.
    model.showToast(QStringLiteral("Reminder set"), QStringLiteral("Undo"), [] {});
    // The answer is set before the request, because the fake gives it when the centre asks.
    notifier.grants = false;
    centre.ensureAuthorization();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.requests == 1; }, 5000));
    EXPECT_EQ(centre.authorized(), false);
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(model.toast()->text, QStringLiteral("Reminder set"));
    // Hiding the first toast is what releases the waiting notice, so the count goes from one to
    // two without another request.
    model.toastHidden(harness.toasts.shown.last().id);
    ASSERT_EQ(harness.toasts.shown.size(), 2);
    EXPECT_EQ(harness.toasts.shown.last().text,
        QStringLiteral("Notifications are off — reminders still show while Dorvane is running"));
    EXPECT_FALSE(harness.toasts.shown.last().actionTitle);

    // Once denied: silent.
    const int reads = notifier.statusReads;
    centre.ensureAuthorization();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.statusReads > reads; }, 5000));
    EXPECT_EQ(notifier.requests, 1);
    EXPECT_EQ(harness.toasts.shown.size(), 2);
    EXPECT_EQ(centre.authorized(), false);

    // The outer optional tells whether the callback has run, the inner one is its answer. No
    // events are processed before the check, so the callback must run at once.
    std::optional<std::optional<bool>> state;
    centre.authorizationState([&](std::optional<bool> value) { state = value; });
    EXPECT_EQ(state, std::optional<std::optional<bool>>(false));
}

TEST_F(AlertCenterTest, aGrantedRequestAuthorisesWithoutAToast)
{
    // Provisional permission counts as authorised. The status is then set back to undecided, as
    // otherwise the centre would not ask.
    notifier.status = SystemNotifier::Authorization::provisional;
    centre.start(model);
    EXPECT_EQ(centre.authorized(), true);

    notifier.status = SystemNotifier::Authorization::notDetermined;
    centre.ensureAuthorization();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.requests == 1; }, 5000));
    EXPECT_EQ(centre.authorized(), true);
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
}

TEST_F(AlertCenterTest, clearingDeliveredRemovesOnlyThatThread)
{
    centre.start(model);
    // Pairs of notification id and thread. Clearing T1 must remove a and c in a single call and
    // leave b alone.
    notifier.delivered = {{QStringLiteral("a"), QStringLiteral("T1")}, {QStringLiteral("b"), QStringLiteral("T2")},
        {QStringLiteral("c"), QStringLiteral("T1")}};
    centre.clearDelivered(QStringLiteral("T1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.removals.isEmpty(); }, 5000));
    EXPECT_EQ(notifier.removals, (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("c")}}));

    centre.clearDelivered(QStringLiteral("T9"));
    // Nothing is expected, so there is no signal to wait for; the pause gives a wrong removal time
    // to show up.
    QTest::qWait(50);
    EXPECT_EQ(notifier.removals.size(), 1);
}

TEST_F(AlertCenterTest, revealUnhidesTheDeskAndEndsPresentation)
{
    Sticky* sticky = add(QStringLiteral("Call dentist"));
    centre.start(model);
    model.updateDevice([](DeviceState& device) {
        device.hidden = true;
        device.presentation = true;
    });
    harness.desk.calls.clear();
    centre.revealSticky(sticky->uuid());
    EXPECT_FALSE(model.device().hidden);
    EXPECT_FALSE(model.device().presentation);
    EXPECT_EQ(harness.desk.calls.last(), QStringLiteral("front:") + sticky->uuid().toString());

    // An unknown sticky: nothing.
    harness.desk.calls.clear();
    centre.revealSticky(QUuid::createUuid());
    EXPECT_TRUE(harness.desk.calls.isEmpty());
}

TEST_F(AlertCenterTest, revealShowsExpandsAndAddsToTheActiveSet)
{
    auto* pad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Errands")));
    pad->setHidden(true);
    pad->setCollapsed(true);
    Sticky* sheet = add(QStringLiteral("Milk"));
    // The sheet belongs to a pad, so revealing the sheet has to act on the pad: the pad is
    // unhidden, expanded and added to the set.
    sheet->setPadUUID(pad->uuid());
    Sticky* loose = add(QStringLiteral("Loose"));
    // The set's only member is an unrelated id, so both the pad and the loose sticky start outside
    // it.
    auto* set = model.context().insert(
        std::make_unique<DesktopSet>(QStringLiteral("Work"), QList<QUuid>{QUuid::createUuid()}, 0, std::nullopt));
    model.context().processPendingChanges();
    model.reload();
    model.updateDevice([&](DeviceState& device) { device.activeSet = set->uuid(); });
    centre.start(model);

    centre.revealSticky(sheet->uuid());
    EXPECT_FALSE(pad->hidden());
    EXPECT_FALSE(pad->collapsed());
    // The pad was outside the set and would have stayed out of sight.
    EXPECT_TRUE(set->members()->contains(pad->uuid()));
    EXPECT_TRUE(model.deskOps().isShownOnDesk(pad->uuid()));

    harness.desk.calls.clear();
    centre.revealSticky(loose->uuid());
    // A sticky without a pad joins the set itself. The desk is synced before the sticky is brought
    // to the front, and the list below checks that order.
    EXPECT_TRUE(set->members()->contains(loose->uuid()));
    EXPECT_EQ(harness.desk.calls,
        (QStringList{QStringLiteral("sync:0"), QStringLiteral("front:") + loose->uuid().toString()}));
}

TEST_F(AlertCenterTest, aShakeEndsAfterItsTime)
{
    Sticky* alarm = add(QStringLiteral("Alarm"), at(9, 59, 30), AlertLevel::alarm);
    centre.start(model);
    // Started before the tick, so the measured time covers the whole shake and cannot come out
    // shorter than it.
    QElapsedTimer shaking;
    shaking.start();
    tickAt(kAtTen);
    ASSERT_TRUE(model.shaking().contains(alarm->uuid()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.shaking().contains(alarm->uuid()); }, 10000));
    EXPECT_GE(shaking.elapsed(), AlertCenter::shakeMilliseconds - 5);
}

} // namespace
