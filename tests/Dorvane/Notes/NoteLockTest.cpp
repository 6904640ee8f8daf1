#include "FakeOwnerAuth.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Model/NotesUI.h"
#include "Notes/NoteLock.h"
#include "SessionWatch.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Outcome = OwnerAuth::Outcome;

class NoteLockTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    FakeOwnerAuth auth;
    NoteLock lock{model, auth};
    Note* note = nullptr;

    void SetUp() override
    {
        model.noteOps().setNoteLock(&lock);
        note = model.noteOps().newNote(QStringLiteral("Plans"), QStringLiteral("Inbox"), {paragraph("secret")}, false);
        model.undoManager()->removeAllActions();
    }

    enum class State { open, hidden, opened };
    State state() const
    {
        if (!note->locked())
            return State::open;
        return model.noteOps().isNoteLocked(*note) ? State::hidden : State::opened;
    }

    QString lastToast() const { return harness.toasts.shown.isEmpty() ? QString() : harness.toasts.shown.last().text; }

    void undo()
    {
        model.undo();
        model.deskChanged();
    }
};

TEST_F(NoteLockTest, lockOpenRelockAndRemoveFollowTheStateTable)
{
    lock.toggle(*note);
    EXPECT_EQ(state(), State::hidden);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Lock Note");
    EXPECT_EQ(lastToast(), "Locked \u2014 your password opens it");
    EXPECT_TRUE(auth.reasons.isEmpty());
    // The note's text leaves the search index at once, not after the usual wait.
    EXPECT_EQ(harness.index.immediateReindexes, 1);

    QSignalSpy notices(&NoteLockNotices::shared(), &NoteLockNotices::unlockedChanged);
    lock.unlock(note->uuid(), note->title());
    EXPECT_EQ(auth.reasons.last(), "open \u201CPlans\u201D");
    EXPECT_EQ(state(), State::hidden);
    auth.answer(Outcome::confirmed);
    EXPECT_EQ(state(), State::opened);
    EXPECT_EQ(notices.size(), 1);

    // Locking an opened note hides it at once; opening it again asks again.
    model.withoutUndo([&] { note->setLocked(false); });
    lock.toggle(*note);
    EXPECT_EQ(state(), State::hidden);
    lock.unlock(note->uuid(), note->title());
    auth.answer(Outcome::confirmed);
    lock.relock();
    EXPECT_EQ(state(), State::hidden);
    EXPECT_TRUE(lock.unlocked().isEmpty());

    // Removing the lock of a hidden note asks without opening it first.
    const qsizetype toasts = harness.toasts.shown.size();
    lock.toggle(*note);
    EXPECT_EQ(auth.reasons.last(), "remove the lock from \u201CPlans\u201D");
    EXPECT_EQ(state(), State::hidden);
    EXPECT_EQ(harness.toasts.shown.size(), toasts);
    auth.answer(Outcome::confirmed);
    EXPECT_EQ(state(), State::open);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Remove Lock");
    EXPECT_EQ(lastToast(), "Lock removed");
    EXPECT_EQ(harness.index.immediateReindexes, 3);

    // Undoing the removal hides the note again, with no prompt.
    undo();
    EXPECT_EQ(state(), State::hidden);
    EXPECT_TRUE(auth.pending.isEmpty());
}

TEST_F(NoteLockTest, aRefusedCancelledOrImpossibleCheckChangesNothing)
{
    const QList<std::pair<Outcome, QString>> cases = {
        {Outcome::declined, QString()},
        {Outcome::unavailable, QStringLiteral("Can't verify it's you on this computer")},
    };
    lock.toggle(*note);
    for (const auto& [outcome, toast] : cases) {
        harness.toasts.shown.clear();
        model.undoManager()->removeAllActions();
        lock.unlock(note->uuid(), note->title());
        auth.answer(outcome);
        lock.toggle(*note);
        auth.answer(outcome);
        EXPECT_EQ(state(), State::hidden);
        EXPECT_FALSE(model.undoManager()->canUndo());
        EXPECT_EQ(harness.toasts.shown.size(), toast.isEmpty() ? 0 : 2);
        EXPECT_EQ(lastToast(), toast);
    }
    // An empty title still names the note in the prompt.
    model.noteOps().renameNote(*note, QString());
    lock.unlock(note->uuid(), note->title());
    EXPECT_EQ(auth.reasons.last(), "open \u201C\u201D");
}

// On an account no password can prove (a locked or absent password), a lock is refused with a
// toast: no answer could ever open the note again.
TEST_F(NoteLockTest, aLockIsRefusedWhereNoPasswordCanBeChecked)
{
    auth.available = false;
    lock.toggle(*note);
    EXPECT_EQ(state(), State::open);
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_EQ(lastToast(), "Can't lock notes: this account has no password that can be checked");
    auth.available = true;
    lock.toggle(*note);
    EXPECT_EQ(state(), State::hidden);
}

TEST_F(NoteLockTest, relockDropsTheStepsThatWouldShowALockedNote)
{
    Note* other = model.noteOps().newNote(QStringLiteral("Other"), QStringLiteral("Inbox"), {}, false);
    lock.toggle(*note); // undoing it would show the note
    lock.toggle(*other);
    lock.toggle(*other);
    auth.answer(Outcome::confirmed); // "Remove Lock" of other
    undo();                          // its redo would show other again
    ASSERT_EQ(model.undoManager()->redoActionName(), "Remove Lock");

    lock.relock();
    EXPECT_FALSE(model.undoManager()->canRedo());
    QStringList left;
    while (model.undoManager()->canUndo()) {
        left << model.undoManager()->undoActionName();
        undo();
    }
    // Both locks and the redo are gone; the other note's creation stays.
    EXPECT_EQ(left, QStringList{"New Note"});
    EXPECT_TRUE(note->locked());

    // Before a relock, undoing a lock still shows the note without a prompt.
    Note* third = model.noteOps().newNote(QStringLiteral("Third"), QStringLiteral("Inbox"), {}, false);
    lock.toggle(*third);
    undo();
    EXPECT_FALSE(third->locked());
    EXPECT_TRUE(auth.pending.isEmpty());
    // Redoing the lock, then relocking: the redone "Lock Note" is dropped like any other.
    model.redo();
    lock.relock();
    EXPECT_NE(model.undoManager()->undoActionName(), "Lock Note");
    EXPECT_TRUE(third->locked());
}

TEST_F(NoteLockTest, hiddenTextStaysOutOfBacklinksTagsAndToday)
{
    Note* target = model.noteOps().newNote(QStringLiteral("Target"), QStringLiteral("Inbox"), {}, false);
    model.noteOps().setBlocks(*note, {paragraph("see [[Target]] #ideas"), todo("call")}, QStringLiteral("Typing"));
    EXPECT_EQ(model.noteOps().backlinks(*target), QList<Note*>{note});
    lock.toggle(*note);
    EXPECT_TRUE(model.noteOps().backlinks(*target).isEmpty());
    EXPECT_FALSE(NotesFilter::tag("ideas").selects(*note, model.noteOps().isNoteLocked(*note), false));
    EXPECT_FALSE(NotesFilter::today().selects(*note, model.noteOps().isNoteLocked(*note), false));
    EXPECT_EQ(model.noteOps().searchNotes(QStringLiteral("ideas")), QList<Note*>{});

    lock.unlock(note->uuid(), note->title());
    auth.answer(Outcome::confirmed);
    EXPECT_EQ(model.noteOps().backlinks(*target), QList<Note*>{note});
    EXPECT_TRUE(NotesFilter::tag("ideas").selects(*note, model.noteOps().isNoteLocked(*note), false));
}

class FakeSessionWatch : public SessionWatch {
public:
    bool available() const override { return true; }
};

TEST_F(NoteLockTest, sleepOrScreenLockRelocksEveryOpenedNote)
{
    FakeSessionWatch session;
    lock.watch(session);
    Note* plain = model.noteOps().newNote(QStringLiteral("Plain"), QStringLiteral("Inbox"), {}, false);
    lock.toggle(*note);
    lock.unlock(note->uuid(), note->title());
    auth.answer(Outcome::confirmed);
    ASSERT_EQ(state(), State::opened);
    QSignalSpy changed(&lock, &NoteLock::unlockedChanged);
    Q_EMIT session.sessionLocking();
    EXPECT_EQ(state(), State::hidden);
    EXPECT_FALSE(model.noteOps().isNoteLocked(*plain));
    // Announced even when nothing was open.
    Q_EMIT session.sessionLocking();
    EXPECT_EQ(changed.size(), 2);
}

} // namespace
