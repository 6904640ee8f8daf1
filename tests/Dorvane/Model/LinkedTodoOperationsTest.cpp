// A linked sticky's rows act on their note's to-dos by block id: a block that moved is still
// found, one that is gone or is no longer a to-do is never touched, whatever sits at its old place.

#include "Model/LinkedTodoOperations.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"

#include <gtest/gtest.h>

namespace {

class LinkedTodoOperationsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
};

TEST_F(LinkedTodoOperationsTest, actionsFindTheirBlockByIdWhenTheyRun)
{
    using namespace LinkedTodoOperations;
    Note* plan = model.noteOps().newNote(QStringLiteral("Plan"), std::nullopt,
        {todo(QStringLiteral("Pack")), todo(QStringLiteral("Socks"), false, 1), todo(QStringLiteral("Shoes"), false, 1),
            paragraph(QStringLiteral("between")), todo(QStringLiteral("Leave"))},
        false);
    Sticky* sticky = harness.pin(*plan);
    ASSERT_TRUE(sticky);
    const QList<BlockData> built = plan->blocks();
    const auto id = [&](int i) { return built[i].id; };

    tick(model, *sticky, id(1));
    tick(model, *sticky, id(2));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Tick");
    EXPECT_EQ(model.toast()->text, "“Pack” done — all subtasks finished");
    setText(model, *sticky, id(4), QStringLiteral("Leave at 8"));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Edit To-do");
    add(model, *sticky, id(0));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Add To-do");
    add(model, *sticky, std::nullopt);
    EXPECT_EQ(describe(plan->blocks()),
        (QStringList{"todo:Pack:x:0", "todo:: :0", "todo:Socks:x:1", "todo:Shoes:x:1", "p:between",
            "todo:Leave at 8: :0", "todo:: :0"}));

    // The note changes under the sticky's rows: the last to-do moves to the top, a row goes, one
    // turns into a paragraph.
    QList<BlockData> moved = plan->blocks();
    moved.move(5, 0);
    moved.removeAt(3);                      // "Socks"
    moved[3].kind = BlockKind::paragraph;   // "Shoes"
    model.noteOps().setBlocks(*plan, moved, QStringLiteral("Edit"));
    tick(model, *sticky, id(4));
    EXPECT_TRUE(plan->blocks()[0].done) << "Leave at 8, ticked where it is now";

    const QList<BlockData> settled = plan->blocks();
    const quint64 newest = model.undoManager()->undoSerial();
    tick(model, *sticky, id(1));                           // gone
    setText(model, *sticky, id(2), QStringLiteral("x"));   // a paragraph now
    setText(model, *sticky, id(3), QStringLiteral("x"));   // always a paragraph
    add(model, *sticky, id(1));
    add(model, *sticky, QUuid::createUuid());
    EXPECT_EQ(plan->blocks(), settled);
    EXPECT_EQ(model.undoManager()->undoSerial(), newest);

    // A sticky whose note is gone does nothing.
    model.withoutUndo([&] { sticky->setNoteUUID(QUuid::createUuid()); });
    add(model, *sticky, std::nullopt);
    tick(model, *sticky, id(0));
    EXPECT_EQ(plan->blocks(), settled);
}

} // namespace
