/*
 * Checks the menus offered for a sticky: which entries appear for which state, their check marks
 * and shortcuts, and what triggering them does. The fixture fills a model in a temporary folder
 * under a fixed clock; a test builds a menu from that model and one sticky, compares the titles
 * shown and triggers entries. Effects are read back from the operations fake, the harness's toasts
 * and desk, or the model itself. After a sticky or the clock changes, the menu is built again
 * before it is read.
 */
#include "UI/StickyMenus.h"
#include "FakeModelServices.h"
#include "FakeStickyOperations.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each entry's title as shown ("-" for a separator).
QStringList titles(const QMenu& menu)
{
    // Qt writes a literal ampersand in an action's text as two, since a single one marks the
    // mnemonic. Folding the pair gives what the user reads: "Two && Co" compares as "Two & Co".
    QStringList result;
    for (const QAction* action : menu.actions())
        result << (action->isSeparator() ? QStringLiteral("-") : action->text().replace(QLatin1String("&&"), QLatin1String("&")));
    return result;
}

// Finds the first entry with the given shown title, or null if there is none. Tests use the null
// to prove that an entry is absent; where they use the result directly, the title has to match to
// the letter, ellipsis included.
QAction* entry(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text().replace(QLatin1String("&&"), QLatin1String("&")) == title)
            return action;
    }
    return nullptr;
}

class StickyMenusTest : public ::testing::Test {
protected:
    // The context takes ownership, so the pointer returned is only borrowed. Floating is switched
    // off so that the layer entry starts out as "Float Above Windows"; the reload follows the
    // insertion so that the model takes it in.
    Sticky* addSticky(StickyKind kind = StickyKind::text)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(kind, PaperColor::lemon));
        sticky->setFloat(false);
        model.reload();
        return sticky;
    }
    // Makes the given stickies sheets of the new pad by writing the pad's id and a position
    // counted from 0 into each, so the order of the list is the order of the sheets. The reload
    // comes last, once the links are set.
    Pad* addPad(const QString& name, const QList<Sticky*>& sheets = {})
    {
        auto* pad = model.context().insert(std::make_unique<Pad>(name));
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            sheets[i]->setPadUUID(pad->uuid());
            sheets[i]->setPadOrder(i);
        }
        model.reload();
        return pad;
    }
    // Needs a toast to have been shown already, since an empty list has no last element.
    const QString& lastToast() const { return harness.toasts.shown.last().text; }

    // The order of these members matters: the harness takes the folder's path and `model` refers
    // into the harness. They are destroyed in reverse, so the folder goes last.
    QTemporaryDir folder;
    ModelHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    FakeStickyOperations operations;
};

TEST_F(StickyMenusTest, theRemindMenuHasTenEntriesAndTwelveOnceATimeIsSet)
{
    Sticky* sticky = addSticky();
    std::unique_ptr<QMenu> menu(reminderMenu(model, *sticky));
    EXPECT_EQ(menu->title(), "Remind");
    EXPECT_EQ(titles(*menu), (QStringList{"In 1 Minute", "In 20 Minutes", "In 1 Hour", "This Evening",
                                  "Tomorrow Morning", "Custom…", "-", "Banner", "Stay Until Clicked", "Alarm, Every 5 Min"}));
    // Without a level set the menu still marks one, so a fresh sticky doesn't look as if it had no
    // way to remind.
    EXPECT_TRUE(entry(*menu, "Banner")->isChecked()) << "no level counts as banner";
    EXPECT_EQ(entry(*menu, "Stay Until Clicked")->toolTip(), "!!");
    EXPECT_EQ(entry(*menu, "Alarm, Every 5 Min")->toolTip(), "!!!");
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();

    sticky->setLevelRaw(7);
    menu.reset(reminderMenu(model, *sticky));
    EXPECT_TRUE(entry(*menu, "Banner")->isChecked()) << "an unknown level code counts as banner";
    sticky->setLevelRaw(3);
    menu.reset(reminderMenu(model, *sticky));
    EXPECT_FALSE(entry(*menu, "Banner")->isChecked());
    EXPECT_TRUE(entry(*menu, "Alarm, Every 5 Min")->isChecked());
    EXPECT_EQ(titles(*menu).size(), 10) << "a level without a time offers no removal";

    sticky->setDue(TestTime::worked(TestTime::calendar()).addSecs(3600));
    menu.reset(reminderMenu(model, *sticky));
    // The ten entries counted above come first; the separator and the removal are added behind
    // them, which makes twelve.
    EXPECT_EQ(titles(*menu).mid(10), (QStringList{"-", "Remove Reminder"}));
    entry(*menu, "Remove Reminder")->trigger();
    entry(*menu, "Stay Until Clicked")->trigger();
    entry(*menu, "Custom…")->trigger();
    EXPECT_EQ(operations.calls, (QStringList{"removeReminder", "level:2", "picker"}));
}

TEST_F(StickyMenusTest, aPresetSetsTheTimeWithoutALevelToastsItAndThenAsksForPermission)
{
    const Calendar calendar = TestTime::calendar();
    Sticky* sticky = addSticky();
    std::unique_ptr<QMenu> menu(reminderMenu(model, *sticky));
    // The preset reaches the operations as a due time and an empty level. With the clock at 14:00,
    // twenty minutes ahead gives the toast's 2:20 PM.
    entry(*menu, "In 20 Minutes")->trigger();
    ASSERT_EQ(operations.reminders.size(), 1);
    EXPECT_EQ(operations.reminders[0].due, TestTime::worked(calendar).addSecs(20 * 60));
    EXPECT_EQ(operations.reminders[0].level, std::nullopt) << "the level stays as it is";
    EXPECT_EQ(lastToast(), QStringLiteral("Reminder · in 20m · 2:20 PM"));
    EXPECT_EQ(operations.calls, QStringList{"setReminder"}) << "permission is asked on a later turn";
    // Runs the event loop until the second call arrives, for two seconds at most. Checking right
    // after the trigger would see only "setReminder".
    EXPECT_TRUE(QTest::qWaitFor([&] { return operations.calls.size() == 2; }, 2000));
    EXPECT_EQ(operations.calls.last(), "authorization");

    // After 18:00 the evening is tomorrow's.
    Clock::Fixed late(TestTime::at(calendar, 2026, 3, 11, 19, 30));
    // The menu is built anew under the later clock. At 19:30 on the 11th, 18:00 has passed, so the
    // time expected is 18:00 on the 12th.
    menu.reset(reminderMenu(model, *sticky));
    entry(*menu, "This Evening")->trigger();
    EXPECT_EQ(operations.reminders.last().due, TestTime::at(calendar, 2026, 3, 12, 18, 0));
}

TEST_F(StickyMenusTest, aPlainTextStickyInNoPadShowsTheDefaultActions)
{
    Sticky* sticky = addSticky();
    std::unique_ptr<QMenu> menu(stickyMenu(model, *sticky));
    EXPECT_EQ(menu->title(), "Sticky");
    EXPECT_EQ(titles(*menu), (QStringList{"Convert to Note", "Remind Me…", "Start 25-min Timer", "Duplicate", "-",
                                  "New Pad from This…", "-", "Float Above Windows", "-", "Peel Off (complete)", "Delete"}));
    EXPECT_EQ(entry(*menu, "Remind Me…")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(entry(*menu, "Duplicate")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    EXPECT_EQ(entry(*menu, "Delete")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    EXPECT_EQ(entry(*menu, "Convert to Note")->shortcut(), QKeySequence());
}

TEST_F(StickyMenusTest, entriesFollowTheStickysKindTimeTimerMeetingPlanAndLayer)
{
    Sticky* linked = addSticky(StickyKind::linked);
    std::unique_ptr<QMenu> menu(stickyMenu(model, *linked));
    EXPECT_EQ(titles(*menu).first(), "Open Note");

    Sticky* sketch = addSticky(StickyKind::draw);
    menu.reset(stickyMenu(model, *sketch));
    // An empty sketch has nothing to export, so the entry is missing, not merely disabled.
    EXPECT_FALSE(entry(*menu, "Export as PNG…"));
    sketch->setStrokes({Stroke{0x2E2050, {QPointF(1, 1), QPointF(5, 5)}, std::nullopt, std::nullopt}});
    menu.reset(stickyMenu(model, *sketch));
    EXPECT_TRUE(entry(*menu, "Export as PNG…")) << "after the first stroke";

    Sticky* busy = addSticky();
    // A minute before the fixed time: a reminder already past still counts as one to change. The
    // meeting entry likewise needs only some text as its link.
    busy->setDue(TestTime::worked(TestTime::calendar()).addSecs(-60));
    busy->setTimerTotal(45 * 60);
    busy->setMeetURL(QStringLiteral("not even a link"));
    busy->setPlanDay(TestTime::worked(TestTime::calendar()));
    busy->setFloat(true);
    menu.reset(stickyMenu(model, *busy));
    EXPECT_EQ(titles(*menu), (QStringList{"Convert to Note", "Change Reminder…", "Reset Timer", "Remove Timer",
                                  "Join Meeting", "Move Unfinished to Tomorrow", "Duplicate", "-", "New Pad from This…",
                                  "-", "Stay on Desktop Layer", "-", "Peel Off (complete)", "Delete…"}));
    EXPECT_EQ(entry(*menu, "Delete…")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));

    entry(*menu, "Reset Timer")->trigger();
    // The restart takes its minutes from the timer's total: 45 * 60 seconds give 45.
    EXPECT_EQ(operations.calls.last(), "startTimer:45");
    EXPECT_EQ(lastToast(), "Timer started · 45:00");
    entry(*menu, "Join Meeting")->trigger();
    entry(*menu, "Move Unfinished to Tomorrow")->trigger();
    entry(*menu, "Remove Timer")->trigger();
    EXPECT_EQ(operations.calls.mid(1), (QStringList{"meeting", "tomorrow", "removeTimer"}));

    Sticky* fresh = addSticky();
    menu.reset(stickyMenu(model, *fresh));
    entry(*menu, "Start 25-min Timer")->trigger();
    EXPECT_EQ(operations.calls.last(), "startTimer:25");
    EXPECT_EQ(lastToast(), "Timer started · 25:00");
    fresh->setTimerTotal(90);
    menu.reset(stickyMenu(model, *fresh));
    entry(*menu, "Reset Timer")->trigger();
    EXPECT_EQ(operations.calls.last(), "startTimer:1") << "90 seconds restart as one minute";
}

TEST_F(StickyMenusTest, padEntriesOfferTheFirstThreePadsOrTheSheetsOwn)
{
    Sticky* loose = addSticky();
    QList<Pad*> pads;
    for (const char* name : {"One", "Two & Co", "Three", "Four", "Five"})
        pads << addPad(QString::fromUtf8(name), {addSticky()});
    std::unique_ptr<QMenu> menu(stickyMenu(model, *loose));
    const QStringList all = titles(*menu);
    // Four entries and a separator come before the pads, hence index 5. "Four" and "Five" are left
    // out, as three pads are the limit.
    EXPECT_EQ(all.mid(5, 4), (QStringList{"Add to “One”", "Add to “Two & Co”", "Add to “Three”", "New Pad from This…"}));
    entry(*menu, "Add to “Two & Co”")->trigger();
    EXPECT_EQ(loose->padUUID(), pads[1]->uuid());

    // A sheet of a pad with one sheet: its own peel entry, no flip.
    Sticky* only = model.sheets(*pads[0]).first();
    menu.reset(stickyMenu(model, *only));
    EXPECT_TRUE(entry(*menu, "Peel Off “One”"));
    EXPECT_FALSE(entry(*menu, "Send to Back of Pad"));
    EXPECT_FALSE(entry(*menu, "New Pad from This…"));
    EXPECT_TRUE(entry(*menu, "Peel Off (complete)")) << "the two peels are different entries";

    // The second pad has two sheets by now, its own and the loose sticky added above, so there is
    // something to flip to. Without that earlier trigger the entry would be missing.
    Sticky* top = model.sheets(*pads[1]).first();
    menu.reset(stickyMenu(model, *top));
    EXPECT_TRUE(entry(*menu, "Send to Back of Pad"));
}

TEST_F(StickyMenusTest, theContextMenuIsTheSameForEveryStickyButForTwoTitles)
{
    Sticky* sticky = addSticky();
    std::unique_ptr<QMenu> menu(stickyContextMenu(model, *sticky));
    EXPECT_EQ(titles(*menu), (QStringList{"New Sticky", "New Checklist", "New Sketch", "New Pad", "-", "Remind Me…",
                                  "Duplicate", "Convert to Note", "-", "Tidy Up Stickies", "Hide All Stickies", "-",
                                  "Peel Off (complete)", "Delete"}));
    entry(*menu, "Hide All Stickies")->trigger();
    menu.reset(stickyContextMenu(model, *sticky));
    EXPECT_TRUE(entry(*menu, "Show All Stickies"));
    menu.reset(stickyContextMenu(model, *addSticky(StickyKind::linked)));
    EXPECT_TRUE(entry(*menu, "Open Note"));

    // This menu belongs to the linked sticky. The entry hands over to the desk, which is asked for
    // the reminder menu; only the start of the recorded call is compared.
    entry(*menu, "Remind Me…")->trigger();
    EXPECT_TRUE(harness.desk.calls.last().startsWith("reminderMenu:"));
}

TEST_F(StickyMenusTest, aPeelThatEndsAfterItsStickyWentDoesNothing)
{
    Sticky* sticky = addSticky();
    // The id is copied first, because the sticky must not be touched once it is deleted.
    const QUuid id = sticky->uuid();
    std::unique_ptr<QMenu> menu(stickyMenu(model, *sticky));
    // The fake desk now keeps the function to run at a peel's end instead of calling it, which
    // leaves room to delete the sticky in between.
    harness.desk.holdPeels = true;
    entry(*menu, "Peel Off (complete)")->trigger();
    ASSERT_EQ(harness.desk.heldPeels.size(), 1);
    model.stickyOps().deleteSticky(*sticky, false);
    const quint64 newest = model.undoManager()->undoSerial();
    // Takes the held function out of the list and calls it, as the end of the peel would. An
    // unchanged undo serial shows that no further undo step was recorded.
    harness.desk.heldPeels.takeFirst()();
    EXPECT_EQ(model.undoManager()->undoSerial(), newest) << "no second step for a sticky already gone";
    EXPECT_FALSE(model.sticky(id));
}

} // namespace
