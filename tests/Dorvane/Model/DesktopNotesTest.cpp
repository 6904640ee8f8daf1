/*
 * Checks stickies that mirror a note: pinning a note to the desk, editing its to-dos through the
 * pinned sticky, and setting a reminder that links back to it. The sticky holds the note's uuid
 * and its rows come from the note's blocks, so ticks, edits and additions land in the note itself.
 * Toasts and the undo history show what an operation reported and registered.
 */
#include "Model/LinkedTodoOperations.h"
#include "Model/NoteOps.h"
#include "Model/PadOps.h"
#include "Model/StickyOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

namespace {

class DesktopNotesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;

    Note* note(const QString& title, const QList<BlockData>& blocks = {})
    {
        return model.noteOps().newNote(title, std::nullopt, blocks, false);
    }

    QStringList rows(const Sticky& sticky)
    {
        QStringList out;
        for (const StickyOps::LinkedTodo& row : model.stickyOps().linkedTodos(sticky))
            out << QStringLiteral("%1:").arg(row.index) + describe({row.block}).first();
        return out;
    }
};

TEST_F(DesktopNotesTest, pinningPutsOneSkyStickyOnTheDesk)
{
    Note* plan = note(QStringLiteral("Plan"));
    model.undoManager()->removeAllActions();
    Sticky* sticky = harness.pin(*plan);
    ASSERT_NE(sticky, nullptr);
    EXPECT_EQ(sticky->kind(), StickyKind::linked);
    EXPECT_EQ(sticky->color(), PaperColor::sky);
    EXPECT_EQ(sticky->size(), QSizeF(248, 236));
    // 560 pt left of the main screen's right edge, 60 pt below the top of its visible frame.
    const StoredFrame frame = model.device().frames.value(sticky->uuid());
    // The y axis grows upwards and y is the bottom edge, so y + h is the top. The top left corner
    // must be at (880, 815), which for a height of 236 puts y at 579.
    EXPECT_EQ(QPointF(frame.x, frame.y + frame.h), QPointF(1440 - 560, 875 - 60));
    EXPECT_TRUE(plan->pinned());
    EXPECT_EQ(harness.onboarding.ticked, QList<int>{2});
    EXPECT_EQ(model.toast()->text, "Pinned “Plan” — ticks stay in sync both ways");

    // Pinning again only brings the pad that holds it to the front.
    Pad* pad = model.padOps().makePad({sticky}, QStringLiteral("Desk"), std::nullopt);
    model.stickyOps().pinNoteToDesktop(*plan);
    EXPECT_EQ(model.toast()->text, "Already on your desktop");
    EXPECT_FALSE(model.toast()->hasButton());
    EXPECT_EQ(harness.desk.calls.last(), QStringLiteral("front:") + pad->uuid().toString());
    EXPECT_EQ(model.stickies().size(), 1);
}

TEST_F(DesktopNotesTest, undoingThePinRemovesTheStickyButNotThePinnedFlag)
{
    Note* plan = note(QStringLiteral("Plan"));
    Sticky* sticky = harness.pin(*plan);
    // The toast's button undoes the pin. The note stays pinned afterwards, so its flag is not part
    // of that undo step.
    model.toast()->action();
    model.deskChanged();
    EXPECT_TRUE(sticky->isDeleted());
    EXPECT_TRUE(plan->pinned());
}

TEST_F(DesktopNotesTest, ticksEditsAndAdditionsGoToTheNote)
{
    Note* plan = note(QStringLiteral("Plan"),
        {todo(QStringLiteral("Pack")), todo(QStringLiteral("Socks"), true, 1), todo(QStringLiteral("Shoes"), false, 1),
            paragraph(QStringLiteral("between")), todo(QStringLiteral("Leave"))});
    Sticky* sticky = harness.pin(*plan);
    EXPECT_EQ(rows(*sticky),
        (QStringList{"0:todo:Pack: :0", "1:todo:Socks:x:1", "2:todo:Shoes: :1", "4:todo:Leave: :0"}));

    using namespace LinkedTodoOperations;
    // The ids are taken before the edits, since the insertions below shift positions while an id
    // stays with its block.
    const QList<BlockData> built = plan->blocks();
    const auto id = [&](int i) { return built[i].id; };
    const QUuid before = model.toast()->id;
    // Socks is already done, so ticking Shoes completes the subtasks of Pack; Pack is ticked along
    // with them and the toast names it.
    tick(model, *sticky, id(2));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Tick");
    EXPECT_EQ(rows(*sticky).first(), "0:todo:Pack:x:0");
    EXPECT_NE(model.toast()->id, before);
    EXPECT_EQ(model.toast()->text, "“Pack” done — all subtasks finished");

    const QUuid finished = model.toast()->id;
    // Unticking the parent clears both subtasks too and leaves the earlier toast in place.
    tick(model, *sticky, id(0));
    EXPECT_EQ(rows(*sticky).mid(0, 3), (QStringList{"0:todo:Pack: :0", "1:todo:Socks: :1", "2:todo:Shoes: :1"}));
    EXPECT_EQ(model.toast()->id, finished);

    setText(model, *sticky, id(4), QStringLiteral("Leave at 8"));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Edit To-do");
    // The new row goes right below Socks and takes its indent of 1. With no row to follow, the
    // next call appends at the end with indent 0.
    add(model, *sticky, id(1));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Add To-do");
    add(model, *sticky, std::nullopt);
    EXPECT_EQ(describe(plan->blocks()),
        (QStringList{"todo:Pack: :0", "todo:Socks: :1", "todo:: :1", "todo:Shoes: :1", "p:between",
            "todo:Leave at 8: :0", "todo:: :0"}));

    // Stale rows change nothing.
    const QList<BlockData> settled = plan->blocks();
    tick(model, *sticky, QUuid::createUuid());
    // Block 3 is the paragraph, not a to-do, so its id is ignored like an unknown one.
    setText(model, *sticky, id(3), QStringLiteral("x"));
    EXPECT_EQ(plan->blocks(), settled);

    model.undo();
    // Seven blocks minus the last addition. Had a stale call registered a step, that step would be
    // undone instead and seven would remain.
    EXPECT_EQ(plan->blocks().size(), 6);
}

TEST_F(DesktopNotesTest, aStickyWhoseNoteIsGoneHasNoRows)
{
    Note* plan = note(QStringLiteral("Plan"), {todo(QStringLiteral("Pack"))});
    Sticky* sticky = harness.pin(*plan);
    model.withoutUndo([&] { sticky->setNoteUUID(QUuid::createUuid()); });
    model.undoManager()->removeAllActions();
    EXPECT_TRUE(model.stickyOps().linkedTodos(*sticky).isEmpty());
    // The block id is real, but the note is looked up through the sticky, so the id leads nowhere.
    LinkedTodoOperations::tick(model, *sticky, plan->blocks().first().id);
    LinkedTodoOperations::add(model, *sticky, std::nullopt);
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_EQ(describe(plan->blocks()), QStringList{"todo:Pack: :0"});
}

TEST_F(DesktopNotesTest, theNextMorningReminderIsDueAtNineOnTheNextCalendarDay)
{
    const Calendar& cal = model.calendar();
    // The night before the clocks go forward: one calendar day later is only 23 hours on.
    clock.set(TestTime::at(cal, 2026, 3, 28, 23, 30));
    Note* trip = note(QStringLiteral("Trip"));
    model.stickyOps().remindTomorrow(*trip);
    const int rescheduled = harness.alerts.reschedules;

    Sticky* sticky = model.stickies().last();
    // Adding 24 hours to 23:30 would land at 00:30 on the 30th, because the day is an hour short,
    // and the reminder would come a day late. Nine o'clock is 08:00 UTC since summer time has
    // begun by then.
    EXPECT_EQ(sticky->due(), TestTime::at(cal, 2026, 3, 29, 9, 0));
    EXPECT_EQ(sticky->due()->toUTC().time(), QTime(8, 0));
    EXPECT_EQ(sticky->plainText(), "[[Trip]]");
    EXPECT_EQ(sticky->listTitle(), "Trip");
    EXPECT_EQ(sticky->color(), PaperColor::sky);
    EXPECT_GT(rescheduled, 0);
    EXPECT_EQ(model.toast()->text, "Reminder set · Tomorrow 9:00 AM");

    model.stickyOps().remindTomorrow(*note(QString()));
    EXPECT_EQ(model.stickies().last()->plainText(), "[[]]");
    EXPECT_EQ(model.stickies().last()->listTitle(), "Untitled");

    model.toast()->action();
    model.deskChanged();
    EXPECT_EQ(model.stickies().size(), 1);
}

} // namespace
