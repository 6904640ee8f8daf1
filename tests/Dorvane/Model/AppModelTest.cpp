/*
 * Checks the core of AppModel: filling its lists from the store, passing a desk change on to the
 * layers around it, saving after a delay or at once, grouping undo steps, and queueing notices
 * behind toasts. The harness supplies recording fakes for those layers, so tests read back counts
 * and call lists. Objects are inserted straight into the model's context, and the model's own
 * lists are compared after a reload. Device state is kept in a desk file apart from the store,
 * which is why the save tests check the two separately.
 */
#include "FakeModelServices.h"
#include "QtTestApp.h"

#include "Model/HintBox.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Member order matters: the harness needs the folder's path and the model is a reference into the
// harness. Destruction runs in reverse, so the model is gone before its folder is removed.
class AppModelTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    ModelHarness harness{folder.path()};
    AppModel& model = harness.model;

    // Inserts with undo registration on, unlike a bookkeeping write, so tests that look at the
    // undo stack empty it after calling this. The context takes ownership and the raw pointer is
    // for the test's use.
    Sticky* addSticky(bool archived = false)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        sticky->setArchived(archived);
        return sticky;
    }
};

TEST_F(AppModelTest, startsFromTheDefaultDeskWhenTheFileIsMissing)
{
    EXPECT_EQ(model.device().zCounter, 10);
    EXPECT_EQ(model.device().newCount, 0);
    EXPECT_EQ(model.deskRevision(), 0);
    EXPECT_TRUE(model.stickies().isEmpty());
}

TEST_F(AppModelTest, reloadHidesArchivedObjectsAndKeepsFetchOrder)
{
    Sticky* first = addSticky();
    // The clock moves on between inserts so that the two notes get different times, 15:00 and
    // 16:00, and the newest-first order below does not depend on a tie.
    clock.set(QDateTime(QDate(2026, 3, 11), QTime(15, 0), Qt::UTC));
    Sticky* archived = addSticky(true);
    auto* older = model.context().insert(std::make_unique<Note>(QStringLiteral("Older"), QString(), QList<BlockData>{}));
    clock.set(QDateTime(QDate(2026, 3, 11), QTime(16, 0), Qt::UTC));
    auto* newer = model.context().insert(std::make_unique<Note>(QStringLiteral("Newer"), QString(), QList<BlockData>{}));

    QSignalSpy stickiesChanged(&model, &AppModel::stickiesChanged);
    model.reload();
    EXPECT_EQ(model.stickies(), QList<Sticky*>{first});
    EXPECT_EQ(model.notes(), (QList<Note*>{newer, older}));
    EXPECT_EQ(model.sticky(first->uuid()), first);
    // An archived sticky is missing from lookup by id as well as from the list, even though it is
    // still in the store. Callers must be ready for nullptr here, as for an empty or unknown id.
    EXPECT_EQ(model.sticky(archived->uuid()), nullptr);
    EXPECT_EQ(model.note(std::nullopt), nullptr);
    EXPECT_EQ(model.pad(QUuid::createUuid()), nullptr);
    EXPECT_EQ(model.database(QUuid::createUuid()), nullptr);

    // An unchanged reload announces nothing.
    model.reload();
    EXPECT_EQ(stickiesChanged.count(), 1);
}

TEST_F(AppModelTest, deskChangedRefreshesEveryLayerAndBumpsTheRevision)
{
    model.deskChanged();
    model.deskChanged();
    EXPECT_EQ(model.deskRevision(), 2);
    // Two calls give two of everything: the refresh is not merged, while the save it asks for is
    // merely left pending.
    EXPECT_EQ(harness.desk.calls, (QStringList{"sync:0", "sync:0"}));
    EXPECT_EQ(harness.alerts.reschedules, 2);
    EXPECT_EQ(harness.index.reindexes, 2);
    EXPECT_TRUE(model.savePending());
}

TEST_F(AppModelTest, aBurstOfSaveRequestsGivesOneSaveAndEveryPublish)
{
    // The burst spans longer than one delay, so only restarting the wait keeps it to one save.
    model.setSaveDelay(500);
    QSignalSpy saved(&model, &AppModel::saved);
    // Ten requests 60 ms apart take at least 600 ms against a delay of 500 ms. A timer that was
    // not restarted would fire inside this loop and break the count of 0 after it.
    for (int i = 0; i < 10; ++i) {
        model.scheduleSave();
        QTest::qWait(60);
    }
    EXPECT_EQ(saved.count(), 0);
    // Publishing is not delayed with the save: it happens once per request, so ten requests give
    // ten publishes before anything is saved.
    EXPECT_EQ(harness.publisher.publishes, 10);
    EXPECT_TRUE(saved.wait(5000));
    EXPECT_FALSE(model.savePending());
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(AppModelTest, saveNowWritesTheDeskFileEvenWithoutStoreChanges)
{
    // Device state is not part of the store, so hasChanges() stays false. saveNow() therefore must
    // not return early on an unchanged store, or this new count would be lost.
    model.updateDevice([](DeviceState& device) { device.newCount = 3; });
    EXPECT_FALSE(model.context().hasChanges());
    model.saveNow();
    EXPECT_EQ(DeviceState::load(folder.path()).newCount, 3);

    addSticky();
    model.saveNow();
    EXPECT_FALSE(model.context().hasChanges());
}

TEST_F(AppModelTest, aFailedSaveIsLoggedKeepsTheChangesAndStillWritesTheDeskFile)
{
    // Take the table away under the store, so the next write fails.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QStringLiteral("DorvaneStore-")))
            QSqlDatabase::database(name).exec(QStringLiteral("DROP TABLE \"Sticky\""));
    }
    addSticky();
    model.updateDevice([](DeviceState& device) { device.newCount = 4; });

    // The message handler is a plain function pointer, so its lambda cannot capture; a static list
    // is reachable without that. It outlives a single run of the test, hence the clear() when
    // tests are repeated in one process.
    static QList<std::pair<QtMsgType, QString>> messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) { messages.append({type, text}); });
    model.saveNow();
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // would keep the handler installed for later tests.
    qInstallMessageHandler(previous);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().first, QtWarningMsg);
    EXPECT_TRUE(messages.first().second.startsWith(QStringLiteral("save failed: "))) << qPrintable(messages.first().second);
    // The unsaved sticky stays pending, so a later save can try it again, and the desk file is
    // written although the store failed.
    EXPECT_TRUE(model.context().hasChanges());
    EXPECT_EQ(DeviceState::load(folder.path()).newCount, 4);
}

TEST_F(AppModelTest, undoGroupsUndoAndRedoRepeatedly)
{
    Sticky* sticky = addSticky();
    model.context().save();
    // Removes the step from inserting the sticky, so the colour change is the only thing undo can
    // reach.
    model.undoManager()->removeAllActions();

    model.withUndoGroup(QStringLiteral("Change Color"), [&] { sticky->setColor(PaperColor::sky); });
    EXPECT_EQ(model.undoManager()->undoActionName(), "Change Color");
    // One round would pass even if redo forgot to register a new undo. Going round three times
    // shows that each step puts its opposite back on the stack.
    for (int round = 0; round < 3; ++round) {
        model.undo();
        EXPECT_EQ(sticky->color(), PaperColor::lemon) << round;
        EXPECT_TRUE(model.undoManager()->canRedo());
        model.redo();
        EXPECT_EQ(sticky->color(), PaperColor::sky) << round;
        EXPECT_TRUE(model.undoManager()->canUndo());
    }
}

TEST_F(AppModelTest, bookkeepingWritesAreNeverUndoable)
{
    Sticky* sticky = addSticky();
    model.undoManager()->removeAllActions();
    model.withoutUndo([&] { sticky->setWidth(300); });
    // Lets queued work run first, so a step registered late from the event loop would be seen as
    // well.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_TRUE(model.undoManager()->isUndoRegistrationEnabled());
}

TEST_F(AppModelTest, anEmptyGroupDoesNotRenameThePreviousStep)
{
    Sticky* sticky = addSticky();
    model.undoManager()->removeAllActions();
    model.withUndoGroup(QStringLiteral("Change Color"), [&] { sticky->setColor(PaperColor::sky); });
    // With registration off, the second group closes without a step of its own. Naming the stack's
    // top at that point would turn "Change Color" into "Bookkeeping".
    model.undoManager()->disableUndoRegistration();
    model.withUndoGroup(QStringLiteral("Bookkeeping"), [&] { sticky->setWidth(300); });
    model.undoManager()->enableUndoRegistration();
    EXPECT_EQ(model.undoManager()->undoActionName(), "Change Color");
}

// Records the order of the calls the model makes on its open editor. It has no note, so note()
// returns nullptr.
struct CountingEditor : EditorDocument {
    QStringList calls;
    Note* note() const override { return nullptr; }
    void flush() override { calls << "flush"; }
    void reload() override { calls << "reload"; }
};

TEST_F(AppModelTest, undoFlushesAndReloadsTheOpenEditor)
{
    CountingEditor editor;
    model.setActiveEditor(&editor);
    // The test registers no step of its own, yet the editor must still be flushed before the undo
    // and reloaded after it: typing not yet committed has to reach the model first, and the editor
    // must then show the result.
    model.undo();
    model.redo();
    EXPECT_EQ(editor.calls, (QStringList{"flush", "reload", "flush", "reload"}));
    // The editor is a local and dies before the fixture's model does, so the model must let go of
    // the pointer here.
    model.setActiveEditor(nullptr);
}

TEST_F(AppModelTest, aNewToastReplacesTheOldOne)
{
    model.showToast(QStringLiteral("First"));
    const QUuid first = model.toast()->id;
    model.showToast(QStringLiteral("Second"), QStringLiteral("Undo"), [] {});
    EXPECT_NE(model.toast()->id, first);
    EXPECT_EQ(model.toast()->text, "Second");
    ASSERT_EQ(harness.toasts.shown.size(), 2);
    EXPECT_TRUE(harness.toasts.shown.last().hasButton());
}

TEST_F(AppModelTest, hintBoxesAreMadeOncePerSticky)
{
    const QUuid id = QUuid::createUuid();
    HintBox* box = model.hintBox(id);
    // The same id must give the same object, since whoever connected to its signal would otherwise
    // miss later changes.
    EXPECT_EQ(model.hintBox(id), box);
    EXPECT_FALSE(box->text().has_value());
    QSignalSpy changed(box, &HintBox::textChanged);
    box->setText(QStringLiteral("9:00 AM"));
    box->setText(QStringLiteral("9:00 AM"));
    // Setting an equal text emits nothing, so two identical calls count as one change.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppModelTest, aNoticeNeverTakesAToastsButtonAway)
{
    const auto texts = [&] {
        QStringList shown;
        for (const ToastMessage& toast : harness.toasts.shown)
            shown << toast.text;
        return shown;
    };
    // Nothing on screen, or a toast without a button: at once.
    model.showNotice(QStringLiteral("A"));
    model.showToast(QStringLiteral("Saved"));
    model.showNotice(QStringLiteral("B"));
    EXPECT_EQ(texts(), (QStringList{"A", "Saved", "B"}));

    // Behind a toast with an Undo: after it has left; a later notice takes the waiting one's place,
    // and a toast that left earlier frees nothing.
    const QUuid before = harness.toasts.shown.last().id;
    model.showToast(QStringLiteral("Deleted"), QStringLiteral("Undo"), [] {});
    model.showNotice(QStringLiteral("C"));
    // Only one notice can wait: "D" takes the place of "C", which is why "C" is absent from the
    // final list.
    model.showNotice(QStringLiteral("D"));
    model.toastHidden(before);
    EXPECT_EQ(texts().last(), QStringLiteral("Deleted"));
    model.toastHidden(harness.toasts.shown.last().id);
    EXPECT_EQ(texts(), (QStringList{"A", "Saved", "B", "Deleted", "D"}));
}

} // namespace
