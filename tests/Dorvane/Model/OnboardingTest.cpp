/*
 * Checks the first-run checklist, a sticky whose six rows are ticked as the user carries out the
 * steps. start() makes and saves the sticky and remembers its id in the preferences; tick() then
 * marks a row, called directly or as a result of a model action such as setting a reminder. When
 * the last row is ticked, a toast offers to peel the sticky off and the id is forgotten, which
 * ends further ticks. Ticks must leave no undo step, and that toast must wait its turn behind
 * others.
 */
#include "Model/PadOps.h"
#include "Model/ReminderOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Model/Onboarding.h"
#include "Model/StickyOps.h"
#include "Store/Prefs.h"

#include <gtest/gtest.h>

namespace {

class OnboardingTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    QString captureKeys = QStringLiteral("Ctrl+Alt+Space");
    // The lookup reads captureKeys at the time of the call, so a test can change the shortcut
    // after the checklist exists. Other names give an empty string.
    Onboarding onboarding{model, [this](const QString& name) {
                              return name == QStringLiteral("capture") ? captureKeys : QString();
                          }};

    // Gives the model the checklist, so that its own actions can tick steps.
    void SetUp() override { model.setOnboarding(&onboarding); }

    // Starts from a settled state: the sticky is saved and earlier toasts are cleared, so a later
    // pending save or toast comes from the test's own steps.
    Sticky& started()
    {
        Sticky* sticky = onboarding.start(harness.screens.mainScreen());
        model.saveNow();
        harness.toasts.shown.clear();
        return *sticky;
    }
    static QList<bool> ticks(const Sticky& sticky)
    {
        QList<bool> done;
        for (const CheckItem& item : sticky.items())
            done << item.done;
        return done;
    }
    // Gives the rows new ids and leaves them unticked. It runs without undo so that this
    // preparation does not show up in undo checks.
    void setTexts(Sticky& sticky, const QStringList& texts)
    {
        QList<CheckItem> items;
        for (const QString& text : texts)
            items << CheckItem{QUuid::createUuid(), text};
        model.withoutUndo([&] { sticky.setItems(items); });
    }
};

TEST_F(OnboardingTest, aFirstStartMakesTheQuietUndoableFreeChecklistAtTheTopRight)
{
    Sticky& sticky = started();
    EXPECT_EQ(sticky.kind(), StickyKind::list);
    EXPECT_EQ(sticky.color(), PaperColor::lemon);
    EXPECT_EQ(sticky.listTitle(), QStringLiteral("Get started"));
    EXPECT_EQ(onboarding.stepTexts(), QStringList({
        "Quick-capture something (Ctrl+Alt+Space)", "Drop one sticky on another to make a pad",
        "Pin a note to your desktop", "Set a reminder (Ctrl+R)", "Type “call mom 5p” in a sticky",
        "Open Dorvane (Ctrl+O)"}));
    QStringList texts;
    for (const CheckItem& item : sticky.items())
        texts << item.text;
    EXPECT_EQ(texts, onboarding.stepTexts());
    EXPECT_EQ(ticks(sticky), QList<bool>(6, false));
    // Left of the alert panel's column (382 wide, 16 apart), 40 below the top (stored frames count from the bottom).
    EXPECT_EQ(model.device().frames.value(sticky.uuid()).rect(), QRectF(1440 - 382 - 16 - 268, 875 - 40 - 236, 268, 236));
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_TRUE(model.prefs().boolValue(QStringLiteral("onboarded")));
    // Ticks find the sticky through this stored id, which the tests below remove or spoil.
    EXPECT_EQ(model.prefs().stringValue(QStringLiteral("onboardingSticky")), sticky.uuid().toString(QUuid::WithoutBraces));

    // Step texts are built on request: with no shortcut set, the text names the tray menu instead.
    captureKeys.clear();
    EXPECT_EQ(onboarding.stepText(Onboarding::quickCapture), QStringLiteral("Quick-capture something (tray › Quick Capture)"));
}

// A first start killed in its first second must not leave the flag without the sticky.
TEST_F(OnboardingTest, theStartIsMarkedDoneOnlyOnceItsStickyIsSavedAndAnInterruptedStartKeepsIt)
{
    Sticky* sticky = onboarding.start(harness.screens.mainScreen());
    ASSERT_NE(sticky, nullptr);
    // start() must have written the sticky before it returns, with no save left waiting, because
    // the flag checked below says the start is complete.
    EXPECT_FALSE(model.context().hasChanges());
    EXPECT_FALSE(model.savePending());
    EXPECT_TRUE(model.prefs().boolValue(Onboarding::onboardedKey));

    // The sticky was saved, the flag never reached the settings: the next start keeps that sticky.
    model.prefs().remove(Onboarding::onboardedKey);
    EXPECT_EQ(onboarding.start(harness.screens.mainScreen()), sticky);
    // Each comparison adds 0 or 1, so the sum is the number of checklist stickies. A second start
    // that made its own would give 2.
    qsizetype made = 0;
    for (const Sticky* each : model.stickies())
        made += each->listTitle() == Onboarding::title;
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(model.prefs().boolValue(Onboarding::onboardedKey));
}

TEST_F(OnboardingTest, aStepTicksOnceAndIsNeverUndoable)
{
    Sticky& sticky = started();
    // Goes through the real action instead of tick(), which shows that setting a reminder ticks
    // the row at index 3.
    model.reminderOps().setReminder(sticky, QDateTime(QDate(2026, 3, 12), QTime(9, 0), Qt::UTC), AlertLevel::banner);
    // Clears what the reminder itself left behind. With the undo list empty and the save done, the
    // checks below see the effects of tick() alone.
    model.undoManager()->removeAllActions();
    model.saveNow();
    EXPECT_EQ(ticks(sticky), QList<bool>({false, false, false, true, false, false}));

    // The row is already ticked, so nothing changes and no save becomes pending. The makePad tick
    // that follows does change a row, and must ask for a save without adding an undo step.
    onboarding.tick(Onboarding::setReminder);
    EXPECT_FALSE(model.savePending());
    EXPECT_FALSE(model.undoManager()->canUndo());
    onboarding.tick(Onboarding::makePad);
    EXPECT_TRUE(model.savePending());
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
}

TEST_F(OnboardingTest, sixRowsTickByPlaceAnyOtherCountByExactText)
{
    struct Case {
        const char* name;
        QStringList texts; // empty: the six as made
        QString captureKeysAtTick;
        // Index of the step to tick. A value of -1 marks the empty-list case, since empty texts
        // already mean the original six rows.
        int step;
        QList<bool> expected;
    };
    const QString captured = QStringLiteral("Quick-capture something (Ctrl+Alt+Space)");
    const QString pad = QStringLiteral("Drop one sticky on another to make a pad");
    const QString pin = QStringLiteral("Pin a note to your desktop");
    // With six rows the step number is the row, whatever the row says. With any other count the
    // row must equal the step's current text: step 2 is found at index 4 in the seven-row list.
    // After the shortcut changes, the old capture text no longer matches and nothing is ticked.
    const QList<Case> cases = {
        {"edited row of six", {"a", "b", "my own words", "d", "e", "f"}, "Ctrl+Alt+Space", 2, {0, 0, 1, 0, 0, 0}},
        {"capture key changed, six rows", {}, "Ctrl+Shift+K", 0, {1, 0, 0, 0, 0, 0}},
        {"seventh row: by text", {"mine", pad, captured, "x", pin, "y", "z"}, "Ctrl+Alt+Space", 2, {0, 0, 0, 0, 1, 0, 0}},
        {"seventh row: edited text not found", {"a", "b", "c", "d", "e", "f", "g"}, "Ctrl+Alt+Space", 2, QList<bool>(7, false)},
        {"seventh row: capture key changed", {captured, "b", "c", "d", "e", "f", "g"}, "Ctrl+Shift+K", 0, QList<bool>(7, false)},
        {"five rows: by text", {"a", pad, "c", "d", "e"}, "Ctrl+Alt+Space", 1, {0, 1, 0, 0, 0}},
        {"empty list", {}, "Ctrl+Alt+Space", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the shortcut before the sticky is made, since an earlier case may have changed
        // it and its text goes into the first row.
        captureKeys = QStringLiteral("Ctrl+Alt+Space");
        Sticky& sticky = started();
        if (c.step < 0)
            model.withoutUndo([&] { sticky.setItems({}); });
        else if (!c.texts.isEmpty())
            setTexts(sticky, c.texts);
        captureKeys = c.captureKeysAtTick;
        // Runs for the empty-list case alone and tries every step, none of which has a row to
        // tick.
        for (int step = 0; step < Onboarding::stepCount && c.step < 0; ++step)
            onboarding.tick(step);
        if (c.step >= 0)
            onboarding.tick(c.step);
        EXPECT_EQ(ticks(sticky), c.expected);
        // Removes this case's sticky so that the next started() makes a new one with the original
        // rows.
        model.stickyOps().deleteSticky(sticky, false);
    }
}

TEST_F(OnboardingTest, theLastStepOffersToPeelOnceThenTicksStop)
{
    Sticky& sticky = started();
    const QUuid id = sticky.uuid();
    // Leaves out step 3, the reminder, so no offer may appear before it is ticked.
    for (int step : {0, 1, 2, 4, 5})
        onboarding.tick(step);
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
    onboarding.tick(Onboarding::setReminder);
    QCoreApplication::processEvents(); // the offer follows whatever the step's action shows
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.first().text, QStringLiteral("You're all set — peel it off?"));
    EXPECT_EQ(harness.toasts.shown.first().actionTitle, QStringLiteral("Peel Off"));
    // The id is dropped as soon as the offer is made, not when it is accepted.
    EXPECT_FALSE(model.prefs().isStored(QStringLiteral("onboardingSticky")));

    // Forgotten: a later tick on an edited row changes nothing.
    QList<CheckItem> items = sticky.items();
    items[0].done = false;
    model.withoutUndo([&] { sticky.setItems(items); });
    // With no remembered sticky the row stays unticked, and the toast count shows that the offer
    // is not repeated.
    onboarding.tick(0);
    EXPECT_FALSE(sticky.items().first().done);
    EXPECT_EQ(harness.toasts.shown.size(), 1);

    // Accepting the offer peels the sticky off the desk once and removes it from the model, so the
    // check uses the id saved at the start.
    harness.toasts.shown.first().action();
    EXPECT_EQ(harness.desk.calls.filter(QStringLiteral("peelOff:")), QStringList({"peelOff:" + id.toString()}));
    EXPECT_EQ(model.sticky(id), nullptr);
}

TEST_F(OnboardingTest, aPadAsTheLastStepShowsItsOwnToastAndThenThePeelOffer)
{
    Sticky& sticky = started();
    // Skips step 1, which makePad() below completes as a real action that shows a toast of its
    // own.
    for (int step : {0, 2, 3, 4, 5})
        onboarding.tick(step);
    model.padOps().makePad({&sticky}, QStringLiteral("Trip"), std::nullopt);
    QCoreApplication::processEvents();
    // The pad's toast has its time; the offer waits for it rather than being replaced by it.
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.last().text, QStringLiteral("New pad — give it a name"));
    // Reports the pad's toast as hidden, which is what lets the waiting offer appear.
    model.toastHidden(harness.toasts.shown.last().id);
    ASSERT_EQ(harness.toasts.shown.size(), 2);
    EXPECT_EQ(harness.toasts.shown.last().text, Onboarding::doneMessage);
    EXPECT_EQ(harness.toasts.shown.last().actionTitle, Onboarding::peelOffTitle);
    // A notice that came meanwhile follows the offer, never taking its button away.
    model.showNotice(QStringLiteral("Timer done"));
    EXPECT_EQ(harness.toasts.shown.size(), 2);
    model.toastHidden(harness.toasts.shown.last().id);
    EXPECT_EQ(harness.toasts.shown.last().text, QStringLiteral("Timer done"));
}

TEST_F(OnboardingTest, aGoneOrUnreadableRememberedStickyEndsTicksQuietly)
{
    // The remembered sticky is made unusable in three ways in turn: deleted, replaced by text that
    // is no id, and missing from the preferences. A tick must cope with each.
    Sticky& sticky = started();
    model.stickyOps().deleteSticky(sticky, false);
    onboarding.tick(0);
    model.prefs().setValue(QStringLiteral("onboardingSticky"), QStringLiteral("not an id"));
    onboarding.tick(0);
    model.prefs().remove(QStringLiteral("onboardingSticky"));
    onboarding.tick(0);
    // Looks for the peel button instead of an empty list, so a toast from another action would not
    // fail the test.
    EXPECT_TRUE(std::none_of(harness.toasts.shown.cbegin(), harness.toasts.shown.cend(),
                             [](const ToastMessage& t) { return t.actionTitle == QStringLiteral("Peel Off"); }));
}

} // namespace
