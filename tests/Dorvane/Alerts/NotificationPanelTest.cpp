/*
 * Drives the alert panel inside one process, against a model in a temporary folder, with fake
 * screens, a fixed clock and timers that move only when a test says so. A test adds a sticky,
 * posts a card for it and then reads the panel's state, its window or the card widgets; buttons,
 * keys and direct calls lead back into the model or the plan operations, where the effect is
 * checked. The clock and the timers are separate: advancing the timers expires cards and hides the
 * panel, but due times stay relative to kNow. Placement, card texts and rounding are tested
 * through the panel's static functions, without posting a card.
 */
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Alerts/NotificationCard.h"
#include "Alerts/NotificationPanel.h"
#include "CheckItem.h"
#include "DayPlan.h"
#include "Model/StickyOperations.h"
#include "Model/StickyOps.h"
#include "QtScreens.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "UI/AccessibilityOptions.h"
#include "UI/Components.h"
#include "UI/Theme.h"

#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The moment the model's clock returns for the whole test. As it never moves, a snooze of ten
// minutes can be checked as exactly kNow plus 600 seconds.
const QDateTime kNow = QDateTime(QDate(2026, 3, 11), QTime(10, 0), Qt::UTC);

// One-shot timers run by hand: `advance` runs every task that falls due, in time order.
struct ManualTimers {
    // A task and the time it falls due, in milliseconds on the scale of `now` below, which starts
    // at 0 and has no link to kNow.
    struct Task {
        qint64 at;
        std::function<void()> run;
    };
    qint64 now = 0;
    QList<Task> tasks;

    NotificationPanel::Schedule schedule()
    {
        // The returned function keeps a pointer to this object, so the timers must outlive the
        // panel that holds it. There is no way to cancel a task: one that is no longer wanted
        // still runs and has to find that out itself.
        return [this](int ms, std::function<void()> task) { tasks << Task{now + ms, std::move(task)}; };
    }
    void advance(qint64 ms)
    {
        // Fixed before the loop, as `now` moves with each task that runs.
        const qint64 target = now + ms;
        while (true) {
            // min_element returns the first of equal elements and tasks are appended, so tasks due
            // at the same millisecond run in the order they were scheduled.
            auto next = std::min_element(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.at < b.at; });
            // A task due exactly at the target still runs. That is why advancing 6999 and then 1
            // fires a task set for 7000 on the second call.
            if (next == tasks.end() || next->at > target)
                break;
            // Set before the task runs, so a task it schedules counts from its own due time. One
            // that runs at 7000 and asks for 300 more lands at 7300, and runs in the same call if
            // the target reaches that far.
            now = next->at;
            // Copied and erased before the call: the task may append to the list, which can move
            // its storage and invalidate the iterator, and an erased task can't run twice.
            const std::function<void()> run = next->run;
            tasks.erase(next);
            run();
        }
        // Also moves when nothing was due, so the next task is counted from the end of the
        // interval.
        now = target;
    }
};

// Records what the plan and meeting buttons ask for.
class RecordingPlans : public PlanOperations {
public:
    // One entry per call, in order. The sticky and the item are not recorded, so a test sees which
    // operation ran but not on what.
    QStringList calls;
    void openMeetingLink(Sticky&) override { calls << QStringLiteral("join"); }
    void moveUnfinishedToTomorrow(Sticky&) override {}
    void startPlanItemTimer(Sticky&, const QUuid&) override { calls << QStringLiteral("timer"); }
    void movePlanItemLater(Sticky&, const QUuid&, int minutes) override { calls << QStringLiteral("later %1").arg(minutes); }
    void markPlanItemDone(Sticky&, const QUuid&) override { calls << QStringLiteral("done"); }
};

// A screen of 1280 × 800 with a 30-high panel along its top, the same in Qt's and stored coordinates.
const QRectF kPrimary(0, 0, 1280, 800);

// Holds what the panel needs, in an order that matters: members are built from top to bottom and
// destroyed the other way round, so the folder is there before the harness opens it, and the panel
// goes before the services it points to.
class NotificationPanelTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{kNow};
    ModelHarness harness{folder.path(), TestTime::calendar("UTC")};
    // A reference into the harness, so it has to be declared after it.
    AppModel& model = harness.model;
    ManualTimers timers;
    int beeps = 0;
    // Stored coordinates grow upward, so a visible height of 770 from 0 leaves the strip from 770
    // to 800 free at the top. In Qt's coordinates the visible frame is then (0, 30, 1280, 770).
    FakeScreens screens{{Screens::Screen{std::nullopt, kPrimary, QRectF(0, 0, 1280, 770)}}};
    RecordingPlans plans;
    std::unique_ptr<NotificationPanel> panel;

    void SetUp() override
    {
        // No window system is passed, so nothing here depends on a window manager. The panel is
        // told that a compositor runs, which leaves its window uncut; one test below builds its
        // own panel to check the other case.
        panel = std::make_unique<NotificationPanel>(
            model, NotificationPanel::Services{&screens, nullptr, timers.schedule(), [this] { ++beeps; }, [] { return true; }});
        model.setNotificationPanel(panel.get());
        // A pointer shared by the whole process, set to a member of this fixture. TearDown clears
        // it before that member is destroyed, so a later test can't reach it.
        PlanOperations::setShared(&plans);
    }
    void TearDown() override
    {
        PlanOperations::setShared(nullptr);
        panel.reset();
    }

    // Adds a text sticky, by default due now and at banner level. Passing nullopt as the level
    // leaves it unset, which is not the same as banner in the store, though a card treats it so.
    Sticky* add(const QString& text, std::optional<AlertLevel> level = AlertLevel::banner,
                std::optional<QDateTime> due = kNow)
    {
        Sticky* sticky = nullptr;
        // Kept out of the undo history, so what a test later finds there comes from the card's
        // action and not from the preparation.
        model.withoutUndo([&] {
            sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sticky->setPlainText(text);
            sticky->setDue(due);
            if (level)
                sticky->setLevelRaw(rawValue(*level));
        });
        // The insertion is processed before the model reloads, so the sticky is known to the model
        // when a card is posted for it.
        model.context().processPendingChanges();
        model.reload();
        return sticky;
    }

    // The keys from top to bottom, in the order the panel keeps its cards.
    QStringList keys() const
    {
        QStringList list;
        for (const NotificationPanelCard& card : panel->state().cards())
            list << card.key;
        return list;
    }
};

QString reminderKey(const Sticky* sticky)
{
    return NotificationPanelService::reminderKey(sticky->uuid());
}

// Goes through one card of each reminder kind with the moment passed in, so the texts can be
// compared word for word.
TEST_F(NotificationPanelTest, cardsCarryTheTextsOfTheirKind)
{
    const Calendar& calendar = model.calendar();
    Sticky* alarm = add(QStringLiteral("Call the bank"), AlertLevel::alarm);
    model.withoutUndo([&] { alarm->setRepeatRule(Shorthand::repeatRule(QStringLiteral("daily"))); });
    const auto due = NotificationPanel::makeCard(model, *alarm, NotificationKind::due, kNow);
    EXPECT_EQ(due.key, reminderKey(alarm));
    EXPECT_EQ(due.title, QStringLiteral("Call the bank"));
    // The three parts come from the due time, the repeat rule and the alarm level, in that order.
    EXPECT_EQ(due.subtitle, QStringLiteral("Now · Daily · rings again in 5 min"));
    EXPECT_EQ(due.level, AlertLevel::alarm);
    EXPECT_FALSE(due.hasJoin);
    EXPECT_EQ(due.badge(), QStringLiteral("Alarm"));

    // No level, and due only 90 seconds from now: a due card says "Starting now" for a meeting
    // even though its time still lies ahead.
    Sticky* meeting = add(QStringLiteral("Standup"), std::nullopt, kNow.addSecs(90));
    model.withoutUndo([&] { meeting->setMeetURL(QStringLiteral("https://meet.example/abc")); });
    const auto starting = NotificationPanel::makeCard(model, *meeting, NotificationKind::due, kNow);
    EXPECT_EQ(starting.subtitle, QStringLiteral("Starting now"));
    EXPECT_EQ(starting.level, AlertLevel::banner) << "a sticky without a level counts as banner";
    EXPECT_TRUE(starting.hasJoin);
    EXPECT_EQ(starting.badge(), QStringLiteral("now"));

    const auto early = NotificationPanel::makeCard(model, *meeting, NotificationKind::early, kNow);
    EXPECT_EQ(early.key, reminderKey(meeting)) << "a due card replaces the heads-up of its sticky";
    // 90 seconds are 1.5 minutes, which round up to 2.
    EXPECT_EQ(early.subtitle, QStringLiteral("Starts in 2 min · ") + Shorthand::time(kNow.addSecs(90), calendar, calendar.locale()));
    EXPECT_TRUE(early.hasJoin);
    EXPECT_EQ(early.badge(), QStringLiteral("Heads-up"));

    model.withoutUndo([&] { meeting->setTimerTotal(1500); });
    const auto timer = NotificationPanel::makeCard(model, *meeting, NotificationKind::timer, kNow);
    // The timer has a key of its own, so a timer card and a reminder card of the same sticky can
    // stand side by side.
    EXPECT_EQ(timer.key, NotificationPanelService::timerKey(meeting->uuid()));
    EXPECT_EQ(timer.subtitle, QStringLiteral("Timer done · ") + Shorthand::duration(1500));
    // The sticky has no level, yet its timer card stays until acted on: for this kind the level
    // doesn't come from the sticky.
    EXPECT_EQ(timer.level, AlertLevel::stays);
    EXPECT_FALSE(timer.hasJoin) << "a timer card never joins";
    EXPECT_EQ(timer.badge(), QStringLiteral("Timer"));
}

TEST_F(NotificationPanelTest, earlyMinutesRoundHalfAwayFromZeroAndNeverFallBelowOne)
{
    // 89 s are 1.48 minutes and give 1, while 90 s are exactly 1.5 and give 2. 150 s are 2.5 and
    // give 3, where rounding half to even would give 2. A due time that is now or ten minutes past
    // would give 0 or -10 and is raised to 1.
    const struct {
        qint64 secondsBefore;
        int minutes;
    } rows[] = {{89, 1}, {90, 2}, {150, 3}, {0, 1}, {-600, 1}, {3600, 60}};
    for (const auto& row : rows)
        EXPECT_EQ(NotificationPanel::earlyMinutes(kNow.addSecs(row.secondsBefore), kNow), row.minutes) << row.secondsBefore;
    // A sticky without a due time takes the same lower bound.
    EXPECT_EQ(NotificationPanel::earlyMinutes(std::nullopt, kNow), 1);
}

TEST_F(NotificationPanelTest, planCardsTakeTheirMinutesFromTheItemOrItsTimedSubItems)
{
    const Calendar& calendar = model.calendar();
    // Neither text nor minutes, so the card has to fall back to its general title and leave the
    // duration out.
    CheckItem bare;
    bare.id = QUuid::createUuid();
    bare.at = kNow;
    CheckItem timed;
    timed.id = QUuid::createUuid();
    timed.text = QStringLiteral("Deep work");
    timed.at = kNow.addSecs(3600);
    timed.minutes = 45;
    Sticky* plan = add(QStringLiteral("Plan"), std::nullopt, std::nullopt);
    model.withoutUndo([&] { plan->setItems({bare, timed}); });

    const auto empty = NotificationPanel::makePlanCard(model, *plan, bare, kNow);
    EXPECT_EQ(empty.title, QStringLiteral("Next in your plan"));
    EXPECT_EQ(empty.subtitle, QStringLiteral("Now · ") + Shorthand::time(kNow, calendar, calendar.locale()) + QStringLiteral(" · Day plan"));
    EXPECT_EQ(empty.minutes, std::nullopt);
    QStringList titles;
    // Without minutes there is no timer to offer, so the first action is missing. Done is not in
    // this list either, though a card performs it under the id "done".
    for (const auto& action : empty.actions())
        titles << action.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("+10m"), QStringLiteral("+30m")}));

    const auto deep = NotificationPanel::makePlanCard(model, *plan, timed, kNow);
    EXPECT_EQ(deep.key, NotificationPanelService::planKey(plan->uuid(), timed.id));
    // The item is an hour ahead, yet the line begins with "Now": a plan card is made when the item
    // is up, and the text isn't worked out from the clock.
    EXPECT_EQ(deep.subtitle, QStringLiteral("Now · ") + Shorthand::time(timed.at.value(), calendar, calendar.locale()) + QStringLiteral(" · ")
                                 + DayPlan::duration(45) + QStringLiteral(" · Day plan"));
    EXPECT_EQ(deep.actions().first().title, QStringLiteral("Start ") + DayPlan::duration(45) + QStringLiteral(" timer"));
    EXPECT_EQ(deep.actions().size(), 3);
    EXPECT_EQ(deep.badge(), QStringLiteral("Plan"));
}

TEST_F(NotificationPanelTest, aKeyHoldsOneCardAndTheNewestIsOnTop)
{
    Sticky* first = add(QStringLiteral("First"), AlertLevel::stays);
    Sticky* second = add(QStringLiteral("Second"), AlertLevel::stays);
    // The early and the due card of a sticky share a key. The third post therefore replaces the
    // first card and moves it to the top, which leaves two cards and not three.
    panel->post(*first, NotificationPanelService::CardKind::early);
    panel->post(*second, NotificationPanelService::CardKind::due);
    panel->post(*first, NotificationPanelService::CardKind::due);
    EXPECT_EQ(keys(), (QStringList{reminderKey(first), reminderKey(second)}));
    EXPECT_EQ(panel->state().cards().first().kind, NotificationKind::due) << "the due card replaced the heads-up";
    panel->post(*first, NotificationPanelService::CardKind::due);
    EXPECT_EQ(keys().size(), 2);

    CheckItem one;
    one.id = QUuid::createUuid();
    CheckItem two;
    two.id = QUuid::createUuid();
    // The two items have different keys, so this is a rule of its own: the second plan card pushes
    // out the first one of the same sticky. Two reminder cards and one plan card make 3.
    panel->postPlan(*second, one);
    panel->postPlan(*second, two);
    EXPECT_EQ(keys().first(), NotificationPanelService::planKey(second->uuid(), two.id));
    EXPECT_EQ(keys().size(), 3) << "a sticky shows only its latest plan card";

    // A key that no card has is passed over without effect.
    panel->remove(QStringLiteral("nothing:r"));
    EXPECT_EQ(keys().size(), 3);
}

TEST_F(NotificationPanelTest, theCardsSitAtTheTopRightOfTheMainScreen)
{
    Sticky* sticky = add(QStringLiteral("Renew passport"), AlertLevel::stays);
    panel->post(*sticky, NotificationPanelService::CardKind::due);
    // Computed with the real primary geometry of the platform the test runs on, so the comparison
    // doesn't depend on the size of that screen.
    const QRect visible = NotificationPanel::visibleFrame(screens.screens(), screens.mainScreen(), QtScreens::primaryGeometry()).value();
    ASSERT_TRUE(panel->isShown());
    const QRect frame = panel->existingPanel()->geometry();
    EXPECT_EQ(frame.width(), 382);
    EXPECT_EQ(frame.right(), visible.right());
    EXPECT_EQ(frame.top(), visible.top());
    EXPECT_EQ(frame.height(), panel->stack()->contentHeight());

    // Stored coordinates grow upward: the second screen's visible frame lies 100 below its top.
    const QList<Screens::Screen> two{
        {std::nullopt, QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 770)},
        {std::nullopt, QRectF(1280, -200, 1920, 1000), QRectF(1280, -200, 1900, 900)}};
    // Qt's top is the primary height less the stored upper edge: 800 - (-200 + 900) = 100 for the
    // second screen and 800 - 770 = 30 for the first. Without a main screen the first one in this
    // list is taken.
    const struct {
        std::optional<Screens::Screen> main;
        QRect expected;
    } rows[] = {{two.at(1), QRect(1280, 100, 1900, 900)}, {std::nullopt, QRect(0, 30, 1280, 770)}};
    for (const auto& row : rows)
        EXPECT_EQ(NotificationPanel::visibleFrame(two, row.main, kPrimary), row.expected);
    // No screens, no frame: the caller gets nullopt and not an empty rectangle.
    EXPECT_EQ(NotificationPanel::visibleFrame({}, std::nullopt, kPrimary), std::nullopt);
    // The column is 382 wide and ends at the right edge of the visible frame, so it starts at 1280
    // + 1900 - 382 = 2798.
    EXPECT_EQ(NotificationPanel::frameFor(QRect(1280, 100, 1900, 900), 120), QRect(1280 + 1900 - 382, 100, 382, 120));
    // The left edge is 1280 - 382 = 898. A height of 4 is raised to the least height of 10.
    EXPECT_EQ(NotificationPanel::frameFor(QRect(0, 30, 1280, 770), 4), QRect(898, 30, 382, 10));
    EXPECT_EQ(NotificationPanel::frameFor(QRect(0, 30, 1280, 770), 5000), QRect(898, 30, 382, 770))
        << "more cards than the screen holds: exactly as tall as the visible frame";
}

// The notification server's banners share the corner: the column goes below those it meets.
TEST(NotificationPanelPlacement, theColumnGoesBelowTheBannersItWouldMeet)
{
    const QRect visible(0, 30, 1280, 770); // right edge 1280, bottom 800
    // The column leaves 8 below a banner: one from 50 to 140 moves it to 148. There it meets the
    // second banner, which ends at 210, so it moves on to 218. The tall column keeps 800 - 148 =
    // 652 of its 700. The banner at x 10 to 310 never reaches the column, which starts at 898. In
    // the last row the banner ends at 730, which leaves only 62 from 738 down, so the column goes
    // back to the corner.
    const struct {
        const char* name;
        int height;
        QList<QRect> banners;
        QRect expected;
    } rows[] = {
        {"no banners", 120, {}, QRect(898, 30, 382, 120)},
        {"a banner elsewhere", 120, {QRect(10, 40, 300, 80)}, QRect(898, 30, 382, 120)},
        {"dunst's corner", 120, {QRect(970, 50, 300, 90)}, QRect(898, 148, 382, 120)},
        {"two stacked", 120, {QRect(970, 50, 300, 90), QRect(970, 150, 300, 60)}, QRect(898, 218, 382, 120)},
        {"a tall column shrinks under it", 700, {QRect(970, 50, 300, 90)}, QRect(898, 148, 382, 652)},
        {"no room left: the corner", 120, {QRect(900, 30, 380, 700)}, QRect(898, 30, 382, 120)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(NotificationPanel::frameClearOf(visible, row.height, row.banners), row.expected) << row.name;
}

TEST_F(NotificationPanelTest, bannerCardsExpireAfterSevenSecondsAndThePanelHidesAfterTheLast)
{
    Sticky* banner = add(QStringLiteral("Banner"), AlertLevel::banner);
    Sticky* stays = add(QStringLiteral("Stays"), AlertLevel::stays);
    panel->post(*banner, NotificationPanelService::CardKind::due);
    panel->post(*stays, NotificationPanelService::CardKind::due);
    // One millisecond short of the seven seconds, so the next step pins the limit exactly.
    timers.advance(6999);
    EXPECT_EQ(keys().size(), 2);
    timers.advance(1);
    EXPECT_EQ(keys(), QStringList{reminderKey(stays)});
    timers.advance(60000);
    EXPECT_EQ(keys().size(), 1) << "stays cards wait to be acted on";

    // The card leaves the list at once, but the window stays for another 300 ms, which the two
    // steps below measure.
    panel->remove(reminderKey(stays));
    EXPECT_TRUE(panel->isShown());
    timers.advance(299);
    EXPECT_TRUE(panel->isShown());
    timers.advance(1);
    EXPECT_FALSE(panel->isShown());

    // A card posted within the 0.3 s keeps the panel up.
    panel->post(*stays, NotificationPanelService::CardKind::timer);
    // Starts the hide delay again. The task can't be cancelled, so it still fires 200 ms after the
    // next post and must leave the window alone because a card is there.
    panel->remove(NotificationPanelService::timerKey(stays->uuid()));
    timers.advance(100);
    panel->post(*stays, NotificationPanelService::CardKind::due);
    timers.advance(1000);
    EXPECT_TRUE(panel->isShown());
}

TEST_F(NotificationPanelTest, aFocusedBannerStaysWhileKeyboardModeLooksAtIt)
{
    Sticky* banner = add(QStringLiteral("Banner"), AlertLevel::banner);
    panel->post(*banner, NotificationPanelService::CardKind::due);
    panel->focusAlerts();
    ASSERT_TRUE(panel->state().keyboard());
    // Three lifetimes of a banner. The card is kept past each of them as long as it has the focus
    // in keyboard mode.
    timers.advance(7000 * 3);
    EXPECT_EQ(keys().size(), 1);
    // Stands in for the window losing the keyboard, as when the user clicks elsewhere. The card
    // isn't dropped on the spot but has to go within the next seven seconds.
    panel->existingPanel()->onResign();
    EXPECT_FALSE(panel->state().keyboard());
    timers.advance(7000);
    EXPECT_TRUE(keys().isEmpty());
}

TEST_F(NotificationPanelTest, focusWithoutCardsSaysSoAndShowsNothing)
{
    panel->focusAlerts();
    // The toast is the only effect: no window is made visible and keyboard mode stays off, so the
    // keyboard isn't taken by an empty panel.
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.first().text, QStringLiteral("No alerts right now"));
    EXPECT_FALSE(panel->state().keyboard());
    EXPECT_FALSE(panel->isShown());
}

TEST_F(NotificationPanelTest, keyboardModeAnnouncesTheCardAndTakesItsKeys)
{
    // Each announcement is a signal. takeFirst removes the one it reads, so the next takeFirst
    // sees the following one; later checks use last(), as posting a card announces too.
    QSignalSpy announced(panel.get(), &NotificationPanel::announced);
    Sticky* bank = add(QStringLiteral("Call the bank"), AlertLevel::stays);
    panel->post(*bank, NotificationPanelService::CardKind::due);
    EXPECT_EQ(announced.takeFirst().first().toString(), QStringLiteral("Call the bank. Now"));
    panel->focusAlerts();
    // Five buttons: Return takes Done, and the digits 1 to 4 count the other four.
    EXPECT_EQ(announced.takeFirst().first().toString(),
              QStringLiteral("Call the bank. Return for Done, 1 to 4 for the other buttons, Escape to go back."));
    AlertPanel* window = panel->existingPanel();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));

    // Keys that are not the card's pass on.
    for (const QString& key : {QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("j"), QStringLiteral("x")})
        EXPECT_FALSE(panel->handleKey(key)) << key.toStdString();
    // Keys that the card does not use must pass silently, unlike the digit 4 on the timer card
    // further down.
    EXPECT_EQ(beeps, 0);

    Sticky* timer = add(QStringLiteral("Tea"), std::nullopt, std::nullopt);
    panel->post(*timer, NotificationPanelService::CardKind::timer);
    // Asked again while keyboard mode is on, the focus goes to the newest card on top, which is
    // now the timer.
    panel->focusAlerts();
    EXPECT_EQ(announced.last().first().toString(),
              QStringLiteral("Tea. Return for Stop, 1 to 3 for the other buttons, Escape to go back."));
    // Digits 1 to 4 belong to the card whatever its kind. A timer card has only three buttons
    // besides Stop, so 4 is taken (true) but has nothing to press and beeps. A 5 above was passed
    // on.
    EXPECT_TRUE(panel->handleKey(QStringLiteral("4")));
    EXPECT_EQ(beeps, 1) << "a digit without a button beeps";
    EXPECT_EQ(keys().size(), 2);

    // Return acts on the focused card; focus moves to the new top card.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(keys(), QStringList{reminderKey(bank)});
    // The timer card is gone, so the focus must move to a card that still exists, or the next key
    // would have no target.
    EXPECT_EQ(panel->state().focusKey(), reminderKey(bank));
    EXPECT_EQ(announced.last().first().toString(),
              QStringLiteral("Call the bank. Return for Done, 1 to 4 for the other buttons, Escape to go back."));
    // The last card acted on: the panel goes at once.
    QTest::keyClick(window, Qt::Key_1);
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_FALSE(panel->isShown());
    // Key 1 is the first button, +10m. The new time counts from the fixed clock, hence exactly 600
    // seconds.
    EXPECT_EQ(model.sticky(bank->uuid())->due(), kNow.addSecs(600));
}

TEST_F(NotificationPanelTest, shiftJJoinsAndEscapeLeavesKeyboardModeWithThePanelUp)
{
    Sticky* meeting = add(QStringLiteral("Standup"), AlertLevel::stays);
    model.withoutUndo([&] { meeting->setMeetURL(QStringLiteral("https://meet.example/abc")); });
    Sticky* other = add(QStringLiteral("Other"), AlertLevel::stays);
    // Posted first, so the meeting lands on top and is the card that takes the focus.
    panel->post(*other, NotificationPanelService::CardKind::due);
    panel->post(*meeting, NotificationPanelService::CardKind::early);
    panel->focusAlerts();
    AlertPanel* window = panel->existingPanel();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Keys with Ctrl pass on untouched.
    QTest::keyClick(window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(plans.calls.isEmpty());
    QTest::keyClick(window, Qt::Key_J, Qt::ShiftModifier);
    // Joining also finishes the card, which leaves just the other one. The call goes to the
    // recorder, so no link is opened.
    EXPECT_EQ(plans.calls, QStringList{QStringLiteral("join")});
    EXPECT_EQ(keys(), QStringList{reminderKey(other)});

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(panel->state().keyboard());
    EXPECT_TRUE(panel->isShown());
    // Escape gives up the keyboard without hiding: the window stays visible but is no longer the
    // active one.
    EXPECT_FALSE(window->isActiveWindow());
    EXPECT_EQ(keys().size(), 1);
}

TEST_F(NotificationPanelTest, returnOnAHeadsUpOnlyDismissesIt)
{
    Sticky* sticky = add(QStringLiteral("Dentist"), AlertLevel::stays, kNow.addSecs(900));
    panel->post(*sticky, NotificationPanelService::CardKind::early);
    panel->focusAlerts();
    // The character that the Return key carries. On this kind it dismisses the card and must not
    // finish a reminder that isn't due for another 900 seconds.
    EXPECT_TRUE(panel->handleKey(QStringLiteral("\r")));
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_EQ(sticky->due(), kNow.addSecs(900));
    // The sticky was added outside the undo history, so an entry here could only come from the
    // dismissal.
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(NotificationPanelTest, cardButtonsActOnTheStickyAndUndoRestoresIt)
{
    Sticky* sticky = add(QStringLiteral("Pay rent"), AlertLevel::stays);
    panel->post(*sticky, NotificationPanelService::CardKind::due);
    NotificationCard* card = panel->stack()->cards().first();
    QStringList labels;
    for (PillButton* button : card->buttons())
        labels << button->text();
    // Done is the last button, though it is the first choice on the keyboard. The clicks below
    // rely on this order.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("+10m"), QStringLiteral("+1h"), QStringLiteral("Evening"),
                                   QStringLiteral("Tomorrow"), QStringLiteral("Done")}));

    card->buttons().last()->click();
    EXPECT_TRUE(keys().isEmpty());
    EXPECT_EQ(sticky->due(), std::nullopt) << "a one-off reminder is done";
    model.undo();
    EXPECT_EQ(sticky->due(), kNow);

    // The card went with the click, and undo brings back the due time but not the card, so it has
    // to be posted again. The buttons are fetched anew as well, since the old card's widgets must
    // not be used any more.
    panel->post(*sticky, NotificationPanelService::CardKind::due);
    panel->stack()->cards().first()->buttons().at(1)->click();
    EXPECT_EQ(sticky->due(), kNow.addSecs(3600));
    model.undo();
    EXPECT_EQ(sticky->due(), kNow);

    // A click on the header shows the sticky and keeps the card.
    panel->post(*sticky, NotificationPanelService::CardKind::due);
    QWidget* header = panel->stack()->cards().first()->header();
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(harness.alerts.revealed, QList<QUuid>{sticky->uuid()});
    EXPECT_EQ(keys().size(), 1);

    // To a screen reader the card is one labelled element and its header one button.
    NotificationCard* view = panel->stack()->cards().first();
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Pay rent, Stays, Now"));
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(header);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Description), QStringLiteral("Shows the sticky"));
    // Pressing through the accessibility interface must do the same as the mouse click above, so
    // the count of revealed stickies goes from 1 to 2.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(harness.alerts.revealed.size(), 2);
}

TEST_F(NotificationPanelTest, restartRunsTheTimerAgainForItsWholeMinutes)
{
    // Only whole minutes are kept: 1500 s are 25 minutes, 90 s fall to 60, and 30 s would be 0
    // minutes and are raised to one. Without a total the timer runs for 1500 s.
    const struct {
        std::optional<double> total;
        double restarted;
    } rows[] = {{1500, 1500}, {90, 60}, {30, 60}, {std::nullopt, 1500}};
    for (const auto& row : rows) {
        Sticky* sticky = add(QStringLiteral("Tea"), std::nullopt, std::nullopt);
        model.withoutUndo([&] { sticky->setTimerTotal(row.total); });
        // The card is made but never posted: perform works from the card it is given and doesn't
        // need it in the stack.
        panel->perform(NotificationPanel::makeCard(model, *sticky, NotificationKind::timer, kNow), QStringLiteral("restart"));
        EXPECT_EQ(sticky->timerTotal(), row.restarted) << row.total.value_or(-1);
        EXPECT_EQ(sticky->timerEnd(), kNow.addSecs(qint64(row.restarted)));
    }
}

TEST_F(NotificationPanelTest, aCardOfADeletedStickyOnlyGoes)
{
    Sticky* sticky = add(QStringLiteral("Gone"), AlertLevel::stays);
    panel->post(*sticky, NotificationPanelService::CardKind::due);
    // A copy and not a reference, so the card stays usable whatever the deletion does to the
    // panel's list.
    const NotificationPanelCard card = panel->state().cards().first();
    model.stickyOps().deleteSticky(*sticky, false);
    // The card holds no living sticky any more. The action must find that out, change nothing and
    // still clear the card away.
    panel->perform(card, QStringLiteral("done"));
    EXPECT_TRUE(keys().isEmpty());
}

TEST_F(NotificationPanelTest, planButtonsGoToThePlanOperations)
{
    Sticky* plan = add(QStringLiteral("Plan"), std::nullopt, std::nullopt);
    CheckItem item;
    item.id = QUuid::createUuid();
    // A duration is needed for a timer to make sense. It is not the source of "later 30" below;
    // that comes from the id "30".
    item.minutes = 30;
    model.withoutUndo([&] { plan->setItems({item}); });
    for (const char* id : {"timer", "10", "30", "done"}) {
        // Posted again in each round, because every one of these actions takes the card away. The
        // last check would fail if one of them left it.
        panel->postPlan(*plan, item);
        panel->perform(panel->state().cards().first(), QString::fromLatin1(id));
    }
    EXPECT_EQ(plans.calls, (QStringList{QStringLiteral("timer"), QStringLiteral("later 10"), QStringLiteral("later 30"),
                                        QStringLiteral("done")}));
    EXPECT_TRUE(keys().isEmpty());
}

TEST_F(NotificationPanelTest, onlyTheFocusedCardShowsKeyHints)
{
    Sticky* meeting = add(QStringLiteral("Standup"), AlertLevel::stays);
    model.withoutUndo([&] { meeting->setMeetURL(QStringLiteral("https://meet.example/abc")); });
    Sticky* tea = add(QStringLiteral("Tea"), std::nullopt, std::nullopt);
    // The timer card is posted first, so the meeting is at index 0, on top and focused, and the
    // timer at index 1.
    panel->post(*tea, NotificationPanelService::CardKind::timer);
    panel->post(*meeting, NotificationPanelService::CardKind::due);
    panel->focusAlerts();
    const auto labels = [&](int index) {
        QStringList list;
        for (PillButton* button : panel->stack()->cards().at(index)->buttons())
            list << button->text();
        return list;
    };
    // Join has no digit, as its key is Shift+J. The digits start at the button after it, and the
    // last button shows the sign for Return.
    EXPECT_EQ(labels(0), (QStringList{QStringLiteral("Join"), QStringLiteral("1  +10m"), QStringLiteral("2  +1h"),
                                      QStringLiteral("3  Evening"), QStringLiteral("4  Tomorrow"), QStringLiteral("↵  Done")}));
    EXPECT_EQ(labels(1), (QStringList{QStringLiteral("+1 min"), QStringLiteral("+5 min"), QStringLiteral("Restart"),
                                      QStringLiteral("Stop")}));
}

TEST_F(NotificationPanelTest, withoutACompositorTheWindowIsCutToItsCardsFromTheFirstOne)
{
    // Takes the place of the fixture's panel with one that is told no compositor runs. The model
    // is pointed at the new panel straight after, as the old one is destroyed by this assignment.
    panel = std::make_unique<NotificationPanel>(
        model, NotificationPanel::Services{&screens, nullptr, timers.schedule(), [] {}, [] { return false; }});
    model.setNotificationPanel(panel.get());
    // The height of the cut after the previous card. Starting from 0, the first card must be
    // taller than 40 and the second must add more than 40 again, so a card still at a provisional
    // size is caught.
    int height = 0;
    for (const QString& text : {QStringLiteral("Renew passport"), QStringLiteral("Call the bank")}) {
        panel->post(*add(text, AlertLevel::stays), NotificationPanelService::CardKind::due);
        const QRegion cut = panel->existingPanel()->mask();
        EXPECT_EQ(cut, panel->stack()->cardRegion());
        // Each card laid out at its full height, the first one too.
        EXPECT_GT(cut.boundingRect().height(), height + 40) << text.toStdString();
        EXPECT_GT(cut.boundingRect().width(), 300);
        height = cut.boundingRect().height();
    }
}

TEST_F(NotificationPanelTest, anEmptyStackIsItsMarginsAlone)
{
    // Creates the window without posting a card, which existingPanel() would not do. 42 is then
    // the space above and below the cards and nothing else.
    panel->panel();
    EXPECT_EQ(panel->stack()->contentHeight(), 42);
}

TEST_F(NotificationPanelTest, titlesAreShownAsPlainText)
{
    Sticky* sticky = add(QStringLiteral("<b>bold</b> & <i>x</i>"), AlertLevel::stays);
    panel->post(*sticky, NotificationPanelService::CardKind::due);
    const NotificationPanelCard& card = panel->state().cards().first();
    // The markup comes back letter for letter, as the model gives it, and is not turned into bold
    // or italic text.
    EXPECT_EQ(NotificationCard::shownTitle(card), model.displayTitle(*sticky));
    // A changed copy, so the card in the panel keeps its title. An empty title is replaced only
    // when shown.
    NotificationPanelCard untitled = card;
    untitled.title.clear();
    EXPECT_EQ(NotificationCard::shownTitle(untitled), QStringLiteral("Sticky"));
}

// Every kind of card, in light and dark, saved for a look.
TEST_F(NotificationPanelTest, grabsOfEveryCardKind)
{
    Sticky* alarm = add(QStringLiteral("Call the bank about the mortgage renewal before noon"), AlertLevel::alarm);
    model.withoutUndo([&] { alarm->setRepeatRule(Shorthand::repeatRule(QStringLiteral("daily"))); });
    Sticky* stays = add(QStringLiteral("Pick up <b>dry cleaning</b>"), AlertLevel::stays);
    Sticky* banner = add(QString(), AlertLevel::banner);
    Sticky* meeting = add(QStringLiteral("Design review"), AlertLevel::banner, kNow.addSecs(300));
    // With a link and a timer total this sticky supplies two cards, the timer and the heads-up,
    // which stand together because their keys differ.
    model.withoutUndo([&] {
        meeting->setMeetURL(QStringLiteral("https://meet.example/abc"));
        meeting->setTimerTotal(1500);
    });
    Sticky* plan = add(QStringLiteral("Plan"), std::nullopt, std::nullopt);
    CheckItem item;
    item.id = QUuid::createUuid();
    item.text = QStringLiteral("Write the quarterly report");
    item.at = kNow;
    item.minutes = 90;
    model.withoutUndo([&] { plan->setItems({item}); });

    // Still pictures: the cards do not slide in.
    AccessibilityOptions::shared().setReduceMotion(true);
    panel->postPlan(*plan, item);
    panel->post(*meeting, NotificationPanelService::CardKind::timer);
    panel->post(*meeting, NotificationPanelService::CardKind::early);
    panel->post(*banner, NotificationPanelService::CardKind::due);
    panel->post(*stays, NotificationPanelService::CardKind::due);
    panel->post(*alarm, NotificationPanelService::CardKind::due);
    panel->focusAlerts();
    // One plan card, one timer, one heads-up and three due cards. The alarm was posted last and so
    // is on top, with the focus and the key hints.
    ASSERT_EQ(panel->stack()->cards().size(), 6);

    for (const bool dark : {false, true}) {
        panel->existingPanel()->setPalette(Theme::palette(dark));
        NotificationStack* stack = panel->stack();
        QPixmap canvas(stack->size());
        // A plain colour in place of the desktop, so the translucent parts of the cards have
        // something to show through.
        canvas.fill(dark ? QColor(0x2B, 0x2F, 0x3A) : QColor(0xC8, 0xD6, 0xE5));
        QPainter painter(&canvas);
        // Draws the cards without the stack's own background, which would hide the colour just
        // filled in.
        stack->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        const QString path = saveGrab(canvas, dark ? QStringLiteral("alert-cards-dark") : QStringLiteral("alert-cards-light"));
        // Reads the file back from the disk, so a picture that could not be written fails the
        // test.
        EXPECT_FALSE(QImage(path).isNull());
    }
    AccessibilityOptions::shared().setReduceMotion(false);
}

TEST_F(NotificationPanelTest, cardsSlideInAndFadeOutUnlessMotionIsReduced)
{
    Sticky* first = add(QStringLiteral("First"), AlertLevel::stays);
    Sticky* second = add(QStringLiteral("Second"), AlertLevel::stays);
    panel->post(*first, NotificationPanelService::CardKind::due);
    panel->post(*second, NotificationPanelService::CardKind::due);
    // The newest card is the first in the list, so this is the one still on its way in.
    NotificationCard* arriving = panel->stack()->cards().first();
    EXPECT_NE(arriving->graphicsEffect(), nullptr) << "a new card fades in";
    // The animations run on real time and not on the manual timers, so the test waits with the
    // event loop. The effect is removed at the end, which marks the card as settled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return arriving->graphicsEffect() == nullptr; }, 2000));
    EXPECT_EQ(arriving->x(), NotificationStack::leadingMargin) << "and comes to rest in its column";

    panel->remove(reminderKey(second));
    // The card has left the state, but its widget is kept and counted as leaving until it has
    // faded out.
    EXPECT_EQ(panel->stack()->leavingCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->stack()->leavingCount() == 0; }, 2000));

    AccessibilityOptions::shared().setReduceMotion(true);
    panel->post(*second, NotificationPanelService::CardKind::due);
    // With reduced motion the card is in place as soon as post returns, so there is nothing to
    // wait for.
    EXPECT_EQ(panel->stack()->cards().first()->graphicsEffect(), nullptr);
    AccessibilityOptions::shared().setReduceMotion(false);
}

} // namespace
