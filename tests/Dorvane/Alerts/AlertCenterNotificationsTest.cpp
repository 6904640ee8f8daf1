/*
 * Checks how an alert centre turns a model's stickies into notification requests, and how an
 * answer to a notification acts on the sticky it names. The tests fill a model, start the centre
 * and read what the fakes recorded: requests and categories in the notifier, removed cards in the
 * panel, calls on the desk and on the sticky operations. Time comes from one fixed clock, so due
 * times, snoozes and the seconds inside identifiers can be compared exactly. The tests set the
 * permission before they start a centre, or announce the change through the notifier afterwards.
 */
#include "FakeAlertServices.h"
#include "FakeModelServices.h"
#include "FakeStickyOperations.h"
#include "FakeSystemNotifier.h"
#include "QtPrint.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Alerts/AlertCenter.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Request = SystemNotifier::Request;

const QDateTime kTen = QDateTime(QDate(2026, 3, 11), QTime(10, 0), Qt::UTC);

QString text(const QUuid& id)
{
    return NotificationPanelService::uuidText(id);
}

// Identifiers end in whole seconds since 1970: a due time of 11:00 on the fixed day gives
// "1773226800".
QString seconds(const QDateTime& date)
{
    return QString::number(date.toSecsSinceEpoch());
}

// A model with a started alert centre whose notification service and panel are recorded. The
// clock stands at 10:00 unless a test moves it.
class AlertCenterNotificationsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Members are built in the order they are declared, so the clock is fixed before the harness
    // builds its model, and stays fixed until the model is gone.
    Clock::Fixed clock{kTen};
    ModelHarness harness{folder.path(), TestTime::calendar("Europe/London")};
    AppModel& model = harness.model;
    FakeSystemNotifier notifier;
    RecordingNotificationPanel panel;
    FakeStickyOperations operations;
    // Declared last and so destroyed first, while the notifier, the panel and the model it was
    // given still exist. Only the first of its three services is supplied.
    AlertCenter centre{AlertCenter::Services{&notifier, nullptr, nullptr}};

    void SetUp() override
    {
        notifier.status = SystemNotifier::Authorization::authorized;
        model.setNotificationPanel(&panel);
    }
    // The panel is declared after the harness and dies before it, so the model has to drop its
    // pointer while both are alive.
    void TearDown() override { model.setNotificationPanel(nullptr); }

    // Without a due time the alert level is left as the sticky was made; with one it becomes a
    // banner. The model's context owns the sticky, and the pointer is only borrowed.
    Sticky* add(const QString& title, const std::optional<QDateTime>& due = std::nullopt)
    {
        Sticky* sticky = nullptr;
        model.withoutUndo([&] {
            sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sticky->setPlainText(title);
            sticky->setDue(due);
            if (due)
                sticky->setLevelRaw(rawValue(AlertLevel::banner));
        });
        model.reload();
        return sticky;
    }

    // A plan is a list sticky with a plan day, here midnight of the fixed day. London is on UTC on
    // that date, so this is also midnight in the harness's calendar.
    Sticky* addPlan(const QList<CheckItem>& items)
    {
        Sticky* plan = nullptr;
        model.withoutUndo([&] {
            plan = model.context().insert(std::make_unique<Sticky>(StickyKind::list, PaperColor::mint));
            plan->setPlanDay(QDateTime(kTen.date(), QTime(0, 0), Qt::UTC));
            plan->setItems(items);
        });
        model.reload();
        return plan;
    }

    // Starts the centre and runs one rebuild to its end.
    void rebuild()
    {
        // A test may rebuild several times, but the centre is started only the first time.
        if (!centre.running())
            centre.start(model);
        QSignalSpy done(&centre, &AlertCenter::rescheduled);
        centre.reschedule();
        // There is no wait here, so the signal must arrive before reschedule() returns. A failed
        // ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(done.size(), 1);
    }

    // The request a sticky's own alert should give: its identifier is the sticky's id, a colon and
    // the seconds of the firing time, so two alerts of one sticky differ only in the last part.
    // The sticky's id is also the thread, and the user info holds nothing but that id.
    Request expected(const Sticky& sticky, const QDateTime& at, const QString& subtitle,
        const QString& category = QStringLiteral("REMINDER")) const
    {
        const QString id = text(sticky.uuid());
        return Request{id + u':' + seconds(at), model.displayTitle(sticky), subtitle, id, category, true,
            {{QStringLiteral("sticky"), id}}, at};
    }
};

TEST_F(AlertCenterNotificationsTest, twoCategoriesWithTheirButtonsInOrderAreRegisteredOnceAtStart)
{
    centre.start(model);
    EXPECT_EQ(notifier.categoryRegistrations, 1);
    ASSERT_EQ(notifier.categories.size(), 2);
    const struct {
        const char* category;
        const char* action;
        const char* title;
        bool destructive;
    } table[] = {
        {"REMINDER", "SNOOZE_10", "Snooze 10 min", false},
        {"REMINDER", "SNOOZE_60", "Snooze 1 hour", false},
        {"REMINDER", "DONE", "Done", false},
        {"TIMER", "PLUS_1", "+1 min", false},
        {"TIMER", "PLUS_5", "+5 min", false},
        {"TIMER", "STOP", "Stop", true},
    };
    // Actions are flattened into one list, each with its category, so a single comparison covers
    // the order of the categories, the order of the buttons within them, and any button too many
    // or too few.
    QList<std::tuple<QString, QString, QString, bool>> registered;
    for (const SystemNotifier::Category& category : std::as_const(notifier.categories)) {
        EXPECT_FALSE(category.withoutButtons.isEmpty()) << category.identifier.toStdString();
        for (const SystemNotifier::Action& action : category.actions)
            registered.append({category.identifier, action.identifier, action.title, action.destructive});
    }
    QList<std::tuple<QString, QString, QString, bool>> wanted;
    for (const auto& row : table)
        wanted.append({QString::fromUtf8(row.category), QString::fromUtf8(row.action), QString::fromUtf8(row.title),
            row.destructive});
    EXPECT_EQ(registered, wanted);
}

TEST_F(AlertCenterNotificationsTest, engineFiresBecomeRequestsWithTheirSubtitlesAndCategories)
{
    // Due in an hour with a 15-minute warning: the warning and the due time.
    Sticky* dentist = add(QStringLiteral("Call dentist"), kTen.addSecs(3600));
    // Fifteen minutes before 11:00 gives a second request at 10:45, which is 2700 seconds after
    // the fixed time.
    dentist->setEarly(15);
    // One with a meeting link and no warning.
    Sticky* meeting = add(QStringLiteral("Standup"), kTen.addSecs(7200));
    meeting->setMeetURL(QStringLiteral("https://meet.example/abc"));
    // A running 25-minute timer that ends in 20 minutes.
    Sticky* tea = add(QStringLiteral("Tea"));
    // The total and the end differ on purpose: the subtitle must show the whole length, 1500
    // seconds as 25:00, and not the 20 minutes still to run.
    tea->setTimerTotal(1500);
    tea->setTimerEnd(kTen.addSecs(1200));
    // A reminder every day from tomorrow 9:00 (London is on UTC in March before the change).
    Sticky* daily = add(QStringLiteral("Vitamins"), QDateTime(kTen.date().addDays(1), QTime(9, 0), Qt::UTC));
    daily->setRepeatRule(Repeat(Repeat::Unit::day, 1, std::nullopt, std::nullopt, QStringLiteral("Daily")));
    // The setters above ran after the last reload in add(), so their changes are processed here,
    // ahead of the rebuild.
    model.context().processPendingChanges();
    rebuild();

    const QDateTime tomorrowNine(kTen.date().addDays(1), QTime(9, 0), Qt::UTC);
    // The wanted list is in order of time, not of creation: the timer at 10:20, the warning at
    // 10:45, then 11:00 and 12:00. The meeting link changes the wording from "Now" to "Starting
    // now".
    QList<Request> wanted{
        expected(*tea, kTen.addSecs(1200), QStringLiteral("Timer done · 25:00"), QStringLiteral("TIMER")),
        expected(*dentist, kTen.addSecs(2700), QStringLiteral("Starts in 15 min")),
        expected(*dentist, kTen.addSecs(3600), QStringLiteral("Now")),
        expected(*meeting, kTen.addSecs(7200), QStringLiteral("Starting now")),
    };
    // A repeating reminder is given its next four occurrences, here 12 to 15 March at 9:00, and
    // its rule's label ends the subtitle.
    for (int day = 0; day < 4; ++day)
        wanted << expected(*daily, tomorrowNine.addDays(day), QStringLiteral("Now · Daily"));
    EXPECT_EQ(notifier.pending, wanted);
    EXPECT_EQ(notifier.pendingRemovals, 1);
}

TEST_F(AlertCenterNotificationsTest, planItemsFillWhatTheFiresLeaveOfSixty)
{
    const QDateTime later = kTen.addSecs(3600);
    // Defaults describe an item that can ring: not done, no record of having rung, and not
    // indented. Each case below changes just what it is about.
    auto item = [](const QString& name, std::optional<QDateTime> at, std::optional<int> minutes = std::nullopt,
                    bool done = false, std::optional<bool> rang = std::nullopt, int indent = 0) {
        return CheckItem{QUuid::createUuid(), name, done, indent, at, minutes, rang};
    };
    // Three of these seven qualify: the first, the one without a name and the subtask. Being done,
    // having rung, having no time, or being due at this very moment rules out the others.
    const QList<CheckItem> first{
        item(QStringLiteral("Deep work"), later, 45),
        item(QString(), later.addSecs(60)),
        item(QStringLiteral("Done already"), later, 30, true),
        item(QStringLiteral("Rang already"), later, 30, false, true),
        item(QStringLiteral("Untimed"), std::nullopt, 30),
        item(QStringLiteral("Now exactly"), kTen),
        item(QStringLiteral("Subtask"), later.addSecs(120), 90, false, false, 1),
    };
    const QList<CheckItem> second{
        item(QStringLiteral("Review"), later.addSecs(180), 120),
        item(QStringLiteral("Lunch"), later.addSecs(240)),
        item(QStringLiteral("Walk"), later.addSecs(300)),
        item(QStringLiteral("Call mum"), later.addSecs(360)),
        item(QStringLiteral("Read"), later.addSecs(420)),
    };
    Sticky* plan = addPlan(first);
    Sticky* other = addPlan(second);

    // Alone, every eligible item: both plans in order, their items in stored order.
    rebuild();
    const QString planID = text(plan->uuid());
    // A plan item's identifier has the item's id between the sticky's id and the seconds, and its
    // user info names the item too, which is how an answer finds its way back to the row.
    auto planRequest = [&](const Sticky& sticky, const CheckItem& row, const QString& title, const QString& subtitle) {
        const QString stickyID = text(sticky.uuid());
        return Request{stickyID + u':' + text(row.id) + u':' + seconds(*row.at), title, subtitle, stickyID,
            QStringLiteral("REMINDER"), true,
            {{QStringLiteral("sticky"), stickyID}, {QStringLiteral("item"), text(row.id)}}, *row.at};
    };
    // The length is left out when an item has none; otherwise 45 minutes reads "45m", 90 reads "1h
    // 30m" and 120 reads "2h". An item without a name gets "Next in your plan" as its title.
    const QList<Request> all{
        planRequest(*plan, first[0], QStringLiteral("Deep work"), QStringLiteral("Now · 45m · Day plan")),
        planRequest(*plan, first[1], QStringLiteral("Next in your plan"), QStringLiteral("Now · Day plan")),
        planRequest(*plan, first[6], QStringLiteral("Subtask"), QStringLiteral("Now · 1h 30m · Day plan")),
        planRequest(*other, second[0], QStringLiteral("Review"), QStringLiteral("Now · 2h · Day plan")),
        planRequest(*other, second[1], QStringLiteral("Lunch"), QStringLiteral("Now · Day plan")),
        planRequest(*other, second[2], QStringLiteral("Walk"), QStringLiteral("Now · Day plan")),
        planRequest(*other, second[3], QStringLiteral("Call mum"), QStringLiteral("Now · Day plan")),
        planRequest(*other, second[4], QStringLiteral("Read"), QStringLiteral("Now · Day plan")),
    };
    EXPECT_EQ(notifier.pending, all);
    EXPECT_EQ(planID, all.first().thread);

    // 55 fires leave room for the first five eligible items; a refused addition still spends one.
    QList<Sticky*> reminders;
    // One reminder a minute from 10:01 to 10:55, each with a single fire.
    for (int i = 0; i < 55; ++i)
        reminders << add(QStringLiteral("R%1").arg(i), kTen.addSecs(60 * (i + 1)));
    notifier.refused = {all[1].identifier};
    rebuild();
    // Of the sixty places, 55 go to reminders and five to plan items. The second item is refused,
    // so 59 remain, and "Walk", the sixth, does not move up into the gap.
    ASSERT_EQ(notifier.pending.size(), 59);
    EXPECT_EQ(notifier.pending.mid(55), (QList<Request>{all[0], all[2], all[3], all[4]}));

    // 60 fires and more: sixty requests, no plan item among them.
    for (int i = 55; i < 64; ++i)
        reminders << add(QStringLiteral("R%1").arg(i), kTen.addSecs(60 * (i + 1)));
    rebuild();
    ASSERT_EQ(notifier.pending.size(), AlertCenter::maxNotificationRequests);
    for (const Request& request : std::as_const(notifier.pending))
        EXPECT_FALSE(request.userInfo.contains(QStringLiteral("item"))) << request.identifier.toStdString();
    // With 64 reminders the earliest sixty stay, R0 to R59, and the last four are dropped. R59 is
    // due at 11:00, the same moment as "Deep work", so fires go ahead of plan items even at equal
    // times.
    EXPECT_EQ(notifier.pending.last().title, QStringLiteral("R59"));
}

TEST_F(AlertCenterNotificationsTest, withoutPermissionOrWithoutChimeTheRequestsFollow)
{
    add(QStringLiteral("Call dentist"), kTen.addSecs(3600));

    // Refused or undecided: everything pending goes, nothing is added.
    for (const auto status : {SystemNotifier::Authorization::denied, SystemNotifier::Authorization::notDetermined}) {
        notifier.status = status;
        // A leftover request makes the removal visible: without it an empty list would prove
        // nothing.
        Request stale;
        stale.identifier = QStringLiteral("stale");
        notifier.pending = {stale};
        // A new centre for each status starts with that permission already in place.
        AlertCenter other{AlertCenter::Services{&notifier, nullptr, nullptr}};
        other.start(model);
        // Counted after the start, so the difference below belongs to reschedule() alone.
        const int removals = notifier.pendingRemovals;
        other.reschedule();
        EXPECT_EQ(notifier.pendingRemovals, removals + 1);
        EXPECT_TRUE(notifier.pending.isEmpty());
    }

    notifier.status = SystemNotifier::Authorization::authorized;
    // Turning the chime off silences the request but does not hold it back.
    model.prefs().setValue(QStringLiteral("chime"), false);
    rebuild();
    ASSERT_EQ(notifier.pending.size(), 1);
    EXPECT_FALSE(notifier.pending.first().sound);
}

TEST_F(AlertCenterNotificationsTest, theServiceComingBackReadsThePermissionAndRebuilds)
{
    add(QStringLiteral("Call dentist"), kTen.addSecs(3600));
    notifier.status = SystemNotifier::Authorization::notDetermined;
    centre.start(model);
    // The spy is made after start() and nothing here asks for a rebuild, so the signal it waits
    // for comes from a rebuild that start() leaves to the event loop.
    QSignalSpy rebuilt(&centre, &AlertCenter::rescheduled);
    ASSERT_TRUE(rebuilt.wait(5000));
    EXPECT_EQ(centre.authorized(), false);
    EXPECT_TRUE(notifier.pending.isEmpty());

    notifier.status = SystemNotifier::Authorization::authorized;
    Q_EMIT notifier.authorizationChanged();
    // The permission is read again before the signal's emission returns, while the rebuild that
    // follows may come later and is waited for.
    EXPECT_EQ(centre.authorized(), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.pending.size() == 1; }, 5000));
}

TEST_F(AlertCenterNotificationsTest, answersActOnTheStickyAndRemoveItsCards)
{
    enum class Result { completed, snoozed10, snoozed60, plus1, plus5, stopped, revealed };
    // The last two rows are no button: an unknown action counts as a click that reveals the
    // sticky, and since case matters, "done" is not "DONE".
    const struct {
        const char* action;
        Result result;
    } table[] = {
        {"DONE", Result::completed},
        {"SNOOZE_10", Result::snoozed10},
        {"SNOOZE_60", Result::snoozed60},
        {"PLUS_1", Result::plus1},
        {"PLUS_5", Result::plus5},
        {"STOP", Result::stopped},
        {"default", Result::revealed},
        {"done", Result::revealed},
    };
    centre.start(model);
    for (const auto& row : table) {
        const QString action = QString::fromLatin1(row.action);
        // Each row gets a sticky that is overdue by five seconds and has a timer that rang a
        // second ago, so reminder buttons and timer buttons both have something to act on.
        Sticky* sticky = add(QStringLiteral("Call dentist"), kTen.addSecs(-5));
        sticky->setTimerTotal(300);
        sticky->setTimerEnd(kTen.addSecs(-1));
        sticky->setTimerRang(true);
        model.context().processPendingChanges();
        // Cleared after the setup, so that what is recorded comes from the press.
        panel.calls.clear();
        harness.desk.calls.clear();

        notifier.press(action, Request{{}, {}, {}, {}, {}, false, {{QStringLiteral("sticky"), text(sticky->uuid())}}, {}});
        switch (row.result) {
        case Result::completed:
            EXPECT_FALSE(sticky->due()) << row.action;
            break;
        case Result::snoozed10:
        case Result::snoozed60:
            // A snooze counts from now and not from the old due time: ten minutes give 10:10:00,
            // not 10:09:55.
            EXPECT_EQ(sticky->due(), kTen.addSecs(row.result == Result::snoozed10 ? 600 : 3600)) << row.action;
            break;
        case Result::plus1:
        case Result::plus5:
            // Extra time on a finished timer also counts from now, so one minute ends at 10:01:00,
            // and the timer may ring again.
            EXPECT_EQ(sticky->timerEnd(), kTen.addSecs(row.result == Result::plus1 ? 60 : 300)) << row.action;
            EXPECT_FALSE(sticky->timerRang()) << row.action;
            break;
        case Result::stopped:
            EXPECT_FALSE(sticky->timerTotal()) << row.action;
            break;
        case Result::revealed:
            EXPECT_EQ(sticky->due(), kTen.addSecs(-5)) << row.action;
            EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("front:") + sticky->uuid().toString())) << row.action;
            break;
        }
        const QStringList removals = panel.calls.filter(QStringLiteral("remove:"));
        // Acting on the sticky may remove cards of its own first, so only the last two removals
        // are compared: the reminder's card, then the timer's.
        ASSERT_GE(removals.size(), 2) << row.action;
        EXPECT_EQ(removals.mid(removals.size() - 2),
            (QStringList{QStringLiteral("remove:") + NotificationPanelService::reminderKey(sticky->uuid()),
                QStringLiteral("remove:") + NotificationPanelService::timerKey(sticky->uuid())}))
            << row.action;
    }
}

TEST_F(AlertCenterNotificationsTest, planAnswersGoToThePlanAndMalformedAnswersDoNothing)
{
    const QUuid itemID = QUuid::createUuid();
    Sticky* plan = addPlan({CheckItem{itemID, QStringLiteral("Deep work"), false, 0, kTen.addSecs(600), 45, false}});
    centre.start(model);
    const QString planText = text(plan->uuid());
    // Presses a button with only the user info filled in, after emptying the three recorders, so
    // each check sees the effects of one answer.
    auto answer = [&](const QString& action, const QVariantMap& userInfo) {
        operations.calls.clear();
        panel.calls.clear();
        harness.desk.calls.clear();
        notifier.press(action, Request{{}, {}, {}, {}, {}, false, userInfo, {}});
    };
    const QVariantMap planInfo{{QStringLiteral("sticky"), planText}, {QStringLiteral("item"), text(itemID)}};
    const QString planCard = QStringLiteral("remove:") + NotificationPanelService::planKey(plan->uuid(), itemID);

    const struct {
        const char* action;
        const char* call;
    } planTable[] = {{"SNOOZE_10", "later:%1:10"}, {"SNOOZE_60", "later:%1:60"}, {"DONE", "done:%1"}};
    for (const auto& row : planTable) {
        answer(QString::fromLatin1(row.action), planInfo);
        EXPECT_EQ(operations.calls, QStringList{QString::fromLatin1(row.call).arg(text(itemID))}) << row.action;
        // The whole list is compared: only the item's own card goes, and the plan's reminder and
        // timer cards are left alone.
        EXPECT_EQ(panel.calls, QStringList{planCard}) << row.action;
    }
    // A click reveals the plan sticky.
    answer(QStringLiteral("default"), planInfo);
    EXPECT_TRUE(operations.calls.isEmpty());
    EXPECT_EQ(harness.desk.calls.last(), QStringLiteral("front:") + plan->uuid().toString());
    EXPECT_EQ(panel.calls, QStringList{planCard});

    // An item that is no UUID: the sticky's own notification.
    answer(QStringLiteral("default"), {{QStringLiteral("sticky"), planText}, {QStringLiteral("item"), QStringLiteral("x")}});
    EXPECT_EQ(panel.calls,
        (QStringList{QStringLiteral("remove:") + NotificationPanelService::reminderKey(plan->uuid()),
            QStringLiteral("remove:") + NotificationPanelService::timerKey(plan->uuid())}));

    // No sticky, a sticky that is no UUID, one that is no string, one that does not exist: nothing.
    const QList<QVariantMap> malformed{
        {},
        {{QStringLiteral("sticky"), QStringLiteral("not-a-uuid")}},
        {{QStringLiteral("sticky"), QVariant(42)}},
        {{QStringLiteral("sticky"), QVariant(planText.toUtf8())}},
        {{QStringLiteral("sticky"), text(QUuid::createUuid())}},
    };
    // DONE is pressed because it would leave a trace if a sticky were found. The byte array holds
    // the plan's real id, which QVariant would convert to a string on request, so it has to be
    // turned down for its type.
    for (const QVariantMap& info : malformed) {
        answer(QStringLiteral("DONE"), info);
        EXPECT_TRUE(operations.calls.isEmpty());
        EXPECT_TRUE(panel.calls.isEmpty());
        EXPECT_TRUE(harness.desk.calls.isEmpty());
    }
}

} // namespace
