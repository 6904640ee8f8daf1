/*
 * Checks when deleting a sticky, pad or plan row asks first, and what each answer does. A delete
 * request either acts at once or opens a prompt, depending on whether the thing carries time and
 * on a stored preference. The recording prompts keep the texts of what was opened and the
 * callbacks of the latest prompt, so a test presses a button by calling answer or escape. Stickies
 * are written straight into the context, so a refresh comes before a sticky or pad is deleted.
 */
#include "FakeIndexServices.h"
#include "Model/ConfirmDeleteOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/ConfirmDeletePrompt.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"

#include "DayPlan.h"
#include "Shorthand.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Preference key behind the prompts. It reads true in the tests that leave it alone, and a ticked
// "don't ask again" turns it false.
const QString kConfirm = QStringLiteral("confirmTimedDelete");

class ConfirmDeleteTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    // One moment feeds both the fixed clock and the dates in the tests, so relative labels and
    // "past" or "ahead" agree on both sides.
    QDateTime now = TestTime::worked(calendar);
    Clock::Fixed clock{now};
    IndexHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    // In answer, the first flag is true for Delete and false for Cancel, and the second is the
    // "don't ask again" tick. Both answer and escape belong to the prompt opened last.
    RecordingConfirmDelete& prompts = harness.prompts;

    Sticky* addSticky(const QString& text)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        sticky->setPlainText(text);
        return sticky;
    }
    // A time and a length are separate and both optional, since the tests need rows with either,
    // both or neither.
    CheckItem row(const QString& text, std::optional<QDateTime> at, bool done = false,
        std::optional<int> minutes = std::nullopt)
    {
        CheckItem item{QUuid::createUuid(), text, done};
        item.at = at;
        item.minutes = minutes;
        return item;
    }
    // Run after stickies or pads are changed directly, so that the model has taken the changes in
    // before a command acts on them.
    void refresh()
    {
        model.deskChanged();
        harness.settle();
    }
};

TEST_F(ConfirmDeleteTest, warningClausesInReminderTimerRowsOrder)
{
    const QDateTime past = now.addDays(-2);
    // Built with the same helper, clock and calendar as the expected warning, so the test doesn't
    // depend on how a past date is worded.
    const QString pastLabel = Shorthand::when(past, now, calendar, calendar.locale());
    Sticky* s = addSticky(QStringLiteral("S"));
    EXPECT_EQ(model.confirmDeleteOps().deleteWarning(*s), std::nullopt);

    s->setDue(past);
    EXPECT_EQ(model.confirmDeleteOps().deleteWarning(*s), QStringLiteral("a reminder for ") + pastLabel);

    s->setDue(std::nullopt);
    s->setTimerLeft(300); // paused with time left
    EXPECT_EQ(model.confirmDeleteOps().deleteWarning(*s), "a running timer");
    // A timer paused at zero has nothing left to lose, so it gives no warning, unlike the 300
    // above. A timer with an end 60 seconds ahead counts again.
    s->setTimerLeft(0);
    EXPECT_EQ(model.confirmDeleteOps().deleteWarning(*s), std::nullopt);
    s->setTimerEnd(now.addSecs(60));
    EXPECT_EQ(model.confirmDeleteOps().deleteWarning(*s), "a running timer");
    s->setTimerEnd(std::nullopt);

    // Only the first two rows count. The third has a time but is done, and the fourth has a length
    // of 30 but no time of day, so the result is 2.
    s->setItems({row(QStringLiteral("a"), now), row(QStringLiteral("b"), now), row(QStringLiteral("done"), now, true),
        row(QStringLiteral("untimed"), std::nullopt, false, 30)});
    EXPECT_EQ(model.confirmDeleteOps().deleteWarning(*s), "2 timed items");
    s->setItems({row(QStringLiteral("a"), now)});
    EXPECT_EQ(model.confirmDeleteOps().deleteWarning(*s), "1 timed item");

    // The single timed row set above is still there, so all three clauses appear together, joined
    // by "and" without commas.
    s->setDue(past);
    s->setTimerEnd(now.addSecs(60));
    EXPECT_EQ(model.confirmDeleteOps().deleteWarning(*s),
        QStringLiteral("a reminder for ") + pastLabel + QStringLiteral(" and a running timer and 1 timed item"));
}

TEST_F(ConfirmDeleteTest, askedStickyIsDeletedOnlyByDelete)
{
    Sticky* plain = addSticky(QStringLiteral("Plain"));
    // Two lines of text, because the prompt's title quotes only the first: "Call Sam".
    Sticky* timed = addSticky(QStringLiteral("Call Sam\nabout the lease"));
    timed->setTimerLeft(120);
    refresh();

    model.confirmDeleteOps().confirmDeleteSticky(*plain);
    EXPECT_TRUE(plain->isDeleted());
    EXPECT_TRUE(prompts.opened.isEmpty());
    ASSERT_EQ(harness.toasts.shown.size(), 1); // the deletion's own toast

    model.confirmDeleteOps().confirmDeleteSticky(*timed);
    ASSERT_EQ(prompts.opened.size(), 1);
    EXPECT_EQ(prompts.opened[0].title, "Delete the sticky “Call Sam”?");
    EXPECT_EQ(prompts.opened[0].detail, "It has a running timer. You can undo with Ctrl+Z.");
    // The announcement carries the same question and reason but leaves out the undo hint that the
    // detail ends with.
    EXPECT_EQ(prompts.opened[0].announcement, "Delete the sticky “Call Sam”? It has a running timer.");
    EXPECT_FALSE(timed->isDeleted());

    prompts.answer(true, false);
    EXPECT_TRUE(timed->isDeleted());
    EXPECT_EQ(prompts.closes, 1);
    EXPECT_EQ(ConfirmDeletePrompt::current(), nullptr);
    // One toast from the plain sticky and one from this deletion; opening the prompt added none.
    EXPECT_EQ(harness.toasts.shown.size(), 2);
    EXPECT_TRUE(model.prefs().boolValue(kConfirm));
}

TEST_F(ConfirmDeleteTest, dontAskAgainCountsWithCancelButNotWithEscape)
{
    Sticky* a = addSticky(QStringLiteral("A"));
    // A reminder for tomorrow is enough to make both stickies ask.
    a->setDue(now.addDays(1));
    Sticky* b = addSticky(QStringLiteral("B"));
    b->setDue(now.addDays(1));
    refresh();

    model.confirmDeleteOps().confirmDeleteSticky(*a);
    // Escape closes the prompt like a cancel, but no tick is read, so the preference stays on.
    prompts.escape();
    EXPECT_FALSE(a->isDeleted());
    EXPECT_TRUE(model.prefs().boolValue(kConfirm));
    // A button after Escape is ignored.
    prompts.answer(true, true);
    EXPECT_FALSE(a->isDeleted());
    EXPECT_TRUE(model.prefs().boolValue(kConfirm));

    model.confirmDeleteOps().confirmDeleteSticky(*a);
    // Cancel with the box ticked: the sticky is kept, yet the preference is still switched off.
    prompts.answer(false, true);
    EXPECT_FALSE(a->isDeleted());
    EXPECT_FALSE(model.prefs().boolValue(kConfirm));

    // Switched off: the next deletion happens at once.
    model.confirmDeleteOps().confirmDeleteSticky(*b);
    EXPECT_TRUE(b->isDeleted());
    // Both prompts were for the first sticky, once escaped and once cancelled; the second sticky
    // opened none.
    EXPECT_EQ(prompts.opened.size(), 2);
}

TEST_F(ConfirmDeleteTest, aNewPromptReplacesTheOpenOneWhichCancelsOnce)
{
    // The first prompt adds 1 and the second adds 10, so the totals show which prompt's callback
    // ran, and how often.
    int cancels = 0;
    int performs = 0;
    const CheckItem standup = row(QStringLiteral("Standup"), TestTime::at(calendar, 2026, 3, 11, 9, 0), false, 15);
    model.confirmDeleteOps().confirmDeleteTimedItem(standup, [&] { ++cancels; }, [&] { ++performs; });
    // Copies, because opening the next prompt puts that prompt's callbacks in these members.
    const auto firstAnswer = prompts.answer;
    const auto firstEscape = prompts.escape;

    // This row has a length but no time of day. For deleting a row that is enough to ask, although
    // such a row doesn't count in a sticky's warning.
    model.confirmDeleteOps().confirmDeleteTimedItem(row(QString(), std::nullopt, false, 90), [&] { cancels += 10; }, [&] { performs += 10; });
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(prompts.opened.size(), 2);
    EXPECT_EQ(prompts.closes, 1);

    // The replaced prompt's window can no longer answer.
    firstAnswer(true, true);
    firstEscape();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(performs, 0);
    // The stale answer also carried the "don't ask again" tick, which must be ignored along with
    // its Delete.
    EXPECT_TRUE(model.prefs().boolValue(kConfirm));

    prompts.answer(true, false);
    EXPECT_EQ(performs, 10);
    EXPECT_EQ(cancels, 1);
}

TEST_F(ConfirmDeleteTest, timedRowTexts)
{
    const QDateTime nine = TestTime::at(calendar, 2026, 3, 11, 9, 0);
    const QString time = Shorthand::time(nine, calendar, calendar.locale());
    int performs = 0;
    const auto perform = [&] { ++performs; };

    // The cancel callback is left empty here. The later prompts replace ones opened this way, so
    // cancelling a replaced prompt has to cope with an empty callback.
    model.confirmDeleteOps().confirmDeleteTimedItem(row(QStringLiteral("Standup"), nine, false, 90), {}, perform);
    EXPECT_EQ(prompts.opened.last().title, "Delete the timed item “Standup”?");
    EXPECT_EQ(prompts.opened.last().detail, QStringLiteral("It’s planned for %1 · %2. You can undo with Ctrl+Z.")
                                                .arg(time, DayPlan::duration(90)));

    // Without text there is nothing to quote, so the title says "this timed item"; without a time,
    // only the length is named.
    model.confirmDeleteOps().confirmDeleteTimedItem(row(QString(), std::nullopt, false, 45), {}, perform);
    EXPECT_EQ(prompts.opened.last().title, "Delete this timed item?");
    EXPECT_EQ(prompts.opened.last().announcement,
        QStringLiteral("Delete this timed item? It’s planned for %1.").arg(DayPlan::duration(45)));

    // Text is used as stored.
    model.confirmDeleteOps().confirmDeleteTimedItem(row(QStringLiteral(" <b>x</b> "), nine), {}, perform);
    // Spaces and markup come through unchanged: the title neither trims nor interprets the text.
    EXPECT_EQ(prompts.opened.last().title, "Delete the timed item “ <b>x</b> ”?");
    EXPECT_EQ(prompts.opened.last().detail, QStringLiteral("It’s planned for %1. You can undo with Ctrl+Z.").arg(time));
    // Two prompts have been replaced by now and the third is unanswered, so nothing may have been
    // deleted.
    EXPECT_EQ(performs, 0);

    // Neither a time nor a length: deleted without asking.
    model.confirmDeleteOps().confirmDeleteTimedItem(row(QStringLiteral("Loose"), std::nullopt), {}, perform);
    EXPECT_EQ(performs, 1);
    EXPECT_EQ(prompts.opened.size(), 3);
}

TEST_F(ConfirmDeleteTest, padPromptCountsTheSheetsThatCarryTime)
{
    auto* pad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Week")));
    QList<Sticky*> sheets;
    for (int i = 0; i < 3; ++i) {
        Sticky* sheet = addSticky(QStringLiteral("Sheet %1").arg(i));
        sheet->setPadUUID(pad->uuid());
        sheet->setPadOrder(i);
        sheets << sheet;
    }
    // Only one sheet carries time, so the text can name its reason. Once several do, it gives a
    // count and a general list instead.
    sheets[1]->setTimerLeft(60);
    refresh();

    model.confirmDeleteOps().confirmDeletePad(*pad);
    ASSERT_EQ(prompts.opened.size(), 1);
    EXPECT_EQ(prompts.opened[0].title, "Delete the pad “Week” and its sheets?");
    EXPECT_EQ(prompts.opened[0].detail, "A sheet in it has a running timer. You can undo with Ctrl+Z.");

    // The three sheets now carry a reminder, a timer and a timed row, one each, which gives the
    // count of 3.
    sheets[0]->setDue(now.addDays(1));
    sheets[2]->setItems({row(QStringLiteral("a"), now)});
    model.confirmDeleteOps().confirmDeletePad(*pad);
    EXPECT_EQ(prompts.opened.last().detail,
        "3 sheets in it have reminders, timers or timed items. You can undo with Ctrl+Z.");
    prompts.answer(true, false);
    EXPECT_TRUE(pad->isDeleted());
    // Deleting the pad takes its sheets along, as the title promised.
    EXPECT_TRUE(std::all_of(sheets.begin(), sheets.end(), [](Sticky* s) { return s->isDeleted(); }));

    auto* quiet = model.context().insert(std::make_unique<Pad>(QStringLiteral("Quiet")));
    Sticky* loose = addSticky(QStringLiteral("Loose"));
    // The pad has a sheet, but one without any time, so it goes at once and the prompt count stays
    // at 2.
    loose->setPadUUID(quiet->uuid());
    refresh();
    model.confirmDeleteOps().confirmDeletePad(*quiet);
    EXPECT_TRUE(quiet->isDeleted());
    EXPECT_EQ(prompts.opened.size(), 2);
}

TEST_F(ConfirmDeleteTest, confirmingAfterTheStickyWentAwayDoesNothing)
{
    Sticky* timed = addSticky(QStringLiteral("T"));
    timed->setTimerLeft(30);
    refresh();
    model.confirmDeleteOps().confirmDeleteSticky(*timed);
    // The sticky is deleted behind the open prompt. Undo and redo then leave it deleted while the
    // prompt still refers to it.
    model.stickyOps().deleteSticky(*timed, false);
    model.undo();
    model.redo(); // gone again, by other means
    // Counted after those detours, so a difference can only come from answering the prompt.
    const int toasts = harness.toasts.shown.size();
    prompts.answer(true, false);
    EXPECT_EQ(harness.toasts.shown.size(), toasts);
}

TEST_F(ConfirmDeleteTest, withTheSettingOffNothingIsAsked)
{
    // One preference governs both the sticky and the row below, so both have to go through without
    // a prompt.
    model.prefs().setValue(kConfirm, false);
    Sticky* timed = addSticky(QStringLiteral("T"));
    timed->setTimerLeft(30);
    refresh();
    model.confirmDeleteOps().confirmDeleteSticky(*timed);
    EXPECT_TRUE(timed->isDeleted());
    int performs = 0;
    model.confirmDeleteOps().confirmDeleteTimedItem(row(QStringLiteral("x"), now), {}, [&] { ++performs; });
    EXPECT_EQ(performs, 1);
    EXPECT_TRUE(prompts.opened.isEmpty());
}

// Covers the four combinations of argument and flag. The flag alone makes a unit test run, but
// "-uiTesting" overrules it, and without the flag the answer is false either way.
TEST(UnitTestRun, onlyTheTestVariableWithoutTheUiTestingArgument)
{
    const QStringList plain{QStringLiteral("dorvane")};
    const QStringList uiTesting{QStringLiteral("dorvane"), QStringLiteral("-uiTesting")};
    EXPECT_TRUE(isUnitTestRun(plain, true));
    EXPECT_FALSE(isUnitTestRun(uiTesting, true));
    EXPECT_FALSE(isUnitTestRun(plain, false));
    EXPECT_FALSE(isUnitTestRun(uiTesting, false));
}

} // namespace
