/*
 * Checks how edits to stored objects become undo steps, how those steps group, and what undo and
 * redo bring back. Each test starts from a memory store holding two saved stickies, with the
 * stacks of the main context's undo manager emptied. Most tests simply change the objects and let
 * the context record it; the owner test registers closures by hand. A step is bounded by an
 * explicit group or by the event-loop turn, so tests working without groups must call nextTurn()
 * wherever one step should end and another begin.
 */
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include "QtTestApp.h"
#include "StoreTestSupport.h"

#include <QSignalSpy>

using namespace StoreTestSupport;

namespace {

// The raw pointers are borrowed: the store's context takes the stickies over on insert, so none of
// them may be used once the store is gone.
class UndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = memoryStore();
        undo = context().undoManager();
        kept = context().insert(std::make_unique<Sticky>());
        doomed = context().insert(std::make_unique<Sticky>());
        doomed->setPlainText(QStringLiteral("typed before"));
        // Saving gives a clean baseline, so hasChanges() in a test speaks only of what that test
        // did.
        ASSERT_TRUE(context().save());
        // Drops whatever the setup recorded; otherwise the final canUndo() checks would find steps
        // the test never made.
        undo->removeAllActions();
    }
    ModelContext& context() { return store->mainContext(); }
    // Ends the current event-loop turn.
    static void nextTurn() { QCoreApplication::processEvents(); }

    std::unique_ptr<Store> store;
    UndoManager* undo = nullptr;
    Sticky* kept = nullptr;
    Sticky* doomed = nullptr;
};

} // namespace

TEST_F(UndoTest, namedNestedGroupUndoesAndRedoesInsertsDeletesAndChanges)
{
    QSignalSpy undone(undo, &UndoManager::didUndo);
    QSignalSpy redone(undo, &UndoManager::didRedo);
    const QUuid doomedUuid = doomed->uuid();

    undo->beginUndoGrouping();
    Sticky* added = context().insert(std::make_unique<Sticky>());
    undo->beginUndoGrouping();
    added->setPlainText(QStringLiteral("new"));
    kept->setColorRaw(QStringLiteral("mint"));
    undo->endUndoGrouping();
    context().remove(doomed);
    undo->setActionName(QStringLiteral("New Sticky"));
    undo->endUndoGrouping();
    EXPECT_EQ(undo->undoActionName(), "New Sticky");
    // Kept to show that redo restores the same step: its serial must match again after the round
    // trip.
    const quint64 step = undo->undoSerial();

    undo->undo();
    EXPECT_EQ(undone.count(), 1);
    // The undone insert leaves the object alive and merely marked deleted, so the pointer stays
    // usable and redo can revive it.
    EXPECT_TRUE(added->isDeleted());
    EXPECT_EQ(kept->colorRaw(), "lemon");
    // The very object comes back, with its uuid and values.
    EXPECT_FALSE(doomed->isDeleted());
    EXPECT_EQ(doomed->uuid(), doomedUuid);
    EXPECT_EQ(doomed->plainText(), "typed before");
    // The lists compare pointers, so this checks identity and order: doomed returns to its place
    // after kept.
    EXPECT_EQ(context().fetch<Sticky>(), (QList<Sticky*>{kept, doomed}));
    EXPECT_FALSE(undo->canUndo());
    EXPECT_EQ(undo->redoActionName(), "New Sticky");

    undo->redo();
    EXPECT_EQ(redone.count(), 1);
    EXPECT_EQ(added->plainText(), "new");
    EXPECT_EQ(kept->colorRaw(), "mint");
    EXPECT_TRUE(doomed->isDeleted());
    EXPECT_EQ(context().fetch<Sticky>(), (QList<Sticky*>{kept, added}));
    EXPECT_EQ(undo->undoActionName(), "New Sticky");
    EXPECT_EQ(undo->undoSerial(), step);
    EXPECT_FALSE(undo->canRedo());
}

TEST_F(UndoTest, registrationOffRecordsNothing)
{
    undo->disableUndoRegistration();
    undo->disableUndoRegistration();
    kept->setPlainText(QStringLiteral("a"));
    undo->enableUndoRegistration();
    kept->setPlainText(QStringLiteral("b")); // still off: disables nest
    undo->enableUndoRegistration();
    // Both disables are matched by now, so this insert is the only recorded change and the one
    // step undo can take back.
    context().insert(std::make_unique<Pad>());
    nextTurn();
    undo->undo();
    EXPECT_EQ(context().count<Pad>(), 0);
    EXPECT_EQ(kept->plainText(), "b");
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(UndoTest, changesOutsideGroupsFormOneStepPerEventLoopTurn)
{
    kept->setPlainText(QStringLiteral("one"));
    // Same turn as the text change, so one undo later reverts both: text to empty and width from
    // 300 to 236.
    kept->setWidth(300);
    EXPECT_TRUE(undo->canUndo());
    nextTurn();
    kept->setPlainText(QStringLiteral("two"));
    nextTurn();

    undo->undo();
    EXPECT_EQ(kept->plainText(), "one");
    EXPECT_EQ(kept->width(), 300);
    undo->undo();
    EXPECT_EQ(kept->plainText(), "");
    EXPECT_EQ(kept->width(), 236);
    EXPECT_FALSE(undo->canUndo());

    // Undo closes the open step of the current turn first.
    kept->setPlainText(QStringLiteral("three"));
    undo->undo();
    EXPECT_EQ(kept->plainText(), "");
}

TEST_F(UndoTest, newChangeDropsRedoAndUndoAfterSaveIsAChangeAgain)
{
    Pad* pad = nullptr;
    undo->withGroup(QStringLiteral("New Pad"), [&] { pad = context().insert(std::make_unique<Pad>()); });
    ASSERT_TRUE(context().save());
    undo->undo();
    // The insert was already saved, so undoing it is a new deletion that needs a save of its own.
    // That save leaves redo intact; only the next edit drops it.
    EXPECT_TRUE(context().hasChanges());
    EXPECT_TRUE(pad->isDeleted());
    ASSERT_TRUE(context().save());
    EXPECT_TRUE(undo->canRedo());
    kept->setPlainText(QStringLiteral("other"));
    EXPECT_FALSE(undo->canRedo());
}

TEST_F(UndoTest, deletingEveryObjectOfAClassIsOneUndoableChange)
{
    undo->withGroup(QStringLiteral("Restore"), [&] { context().removeAll<Sticky>(); });
    EXPECT_EQ(context().count<Sticky>(), 0);
    EXPECT_TRUE(context().hasChanges());
    undo->undo();
    EXPECT_EQ(context().fetch<Sticky>(), (QList<Sticky*>{kept, doomed}));
    // No save came between removal and undo, so the context is back at its saved state and has
    // nothing to write.
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(UndoTest, undoIsRefusedInsideAnOpenGroup)
{
    undo->withGroup(QStringLiteral("Rename"), [&] { kept->setListTitle(QStringLiteral("first")); });
    undo->beginUndoGrouping();
    kept->setListTitle(QStringLiteral("second"));
    undo->undo();
    EXPECT_EQ(kept->listTitle(), "second");
    undo->endUndoGrouping();
    undo->undo();
    EXPECT_EQ(kept->listTitle(), "first");
}

TEST_F(UndoTest, removingAnOwnersActionsDropsTheStepsLeftEmptyAndKeepsTheRest)
{
    // Only the address serves as the owner's key; the value is never read.
    int owner = 0;
    QStringList ran;
    // A step of the owner alone, a mixed step, then another step of the owner alone.
    undo->withGroup(QStringLiteral("Typing"), [&] { undo->registerUndo([&] { ran << QStringLiteral("typing 1"); }, &owner); });
    undo->withGroup(QStringLiteral("Shared"), [&] {
        undo->registerUndo([&] { ran << QStringLiteral("shared"); });
        undo->registerUndo([&] { ran << QStringLiteral("typing 2"); }, &owner);
    });
    undo->withGroup(QStringLiteral("Typing"), [&] { undo->registerUndo([&] { ran << QStringLiteral("typing 3"); }, &owner); });
    QSignalSpy changed(undo, &UndoManager::stackChanged);
    // Both "Typing" steps become empty and go, while "Shared" loses "typing 2" but keeps its
    // unowned closure, so a single undo runs just that.
    undo->removeAllActions(&owner);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Shared"));
    undo->undo();
    EXPECT_EQ(ran, QStringList{QStringLiteral("shared")});
    EXPECT_FALSE(undo->canUndo());
    // Nothing of another owner or of none goes.
    undo->withGroup(QStringLiteral("Other"), [&] { undo->registerUndo([] {}); });
    undo->removeAllActions(nullptr);
    undo->removeAllActions(&ran);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Other"));
}
