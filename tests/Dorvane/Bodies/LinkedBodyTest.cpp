// A linked sticky shows its note's to-dos live: ticks, edits and additions land in the note and the
// note's changes show at once; folded, locked and deleted notes show what they should.

#include "Bodies/LinkedBody.h"
#include "Bodies/StickyBodies.h"
#include "Desk/StickyPanel.h"
#include "Model/NoteLockService.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "UI/AccessibilityOptions.h"
#include "UI/InkCheck.h"
#include "UI/RowTextField.h"
#include "UI/StickyView.h"
#include "UI/Theme.h"
#include "UI/TodoRow.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QLabel>
#include <QMetaMethod>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the body of a sticky linked to a note by driving it as a user would and comparing both
// ends. A test makes a note, pin() puts its sticky in a real, active window and hands back the
// body, and clicks and keys then go in through the rows while results are read from the note's
// blocks, the rows and the undo history. Changes also run the other way, from the note or its lock
// to the body. The fixture shares one model, one body factory and one lock service through global
// pointers, so they must be set before a window is built and cleared after it is gone.
class LinkedBodyTest : public ::testing::Test {
protected:
    LinkedBodyTest()
    {
        StickyBodyFactory::setShared(&bodies);
        NoteLockService::setShared(&harness.lock);
        AccessibilityOptions::shared().setReduceMotion(true);
    }
    // The window goes first, because a body writes what was typed as it is destroyed and still
    // needs the model and the shared services for that. The global pointers are cleared before the
    // members they point at die. The palette is put back because the grab test changes it for the
    // whole application.
    ~LinkedBodyTest() override
    {
        panel.reset();
        NoteLockService::setShared(nullptr);
        StickyBodyFactory::setShared(nullptr);
        AccessibilityOptions::shared().setReduceMotion(false);
        QApplication::setPalette(QPalette());
    }

    // Gives null when the note cannot be pinned, the window does not become active, or the body is
    // of another type, so callers assert on the result before using it. The sticky is kept as
    // well, for the test that later cuts its link to the note.
    LinkedBody* pin(Note& note)
    {
        sticky = harness.pin(note);
        if (!sticky)
            return nullptr;
        panel = std::make_unique<StickyPanel>(model, *sticky, QRect(100, 100, 248, 236));
        panel->show();
        panel->activateWindow();
        // Rows can take the keyboard only in an active window, and several tests depend on real
        // focus changes.
        if (!QTest::qWaitForWindowActive(panel.get()))
            return nullptr;
        return qobject_cast<LinkedBody*>(panel->view()->paper()->body());
    }
    // Folds text, order and tick into one list that a single comparison covers: a done row "Pack"
    // becomes "Pack x", an open one stays "Pack".
    static QStringList texts(LinkedBody& body)
    {
        QStringList out;
        for (TodoRow* row : body.rows())
            out << row->field()->text() + (row->done() ? QStringLiteral(" x") : QString());
        return out;
    }

    // Order matters here: the harness needs the folder's path and the bodies need the harness's
    // model. Members die in reverse, so the window would go before everything it uses even without
    // the explicit reset.
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    StickyBodies bodies{model};
    std::unique_ptr<StickyPanel> panel;
    Sticky* sticky = nullptr;
};

TEST_F(LinkedBodyTest, ticksEditsAndAdditionsGoToTheNoteAndShowThere)
{
    // The paragraph sits at block 3 and gets no row, so from there on the numbers part: row 3 is
    // block 4.
    Note* plan = model.noteOps().newNote(QStringLiteral("Trip"), std::nullopt,
        {todo(QStringLiteral("Pack")), todo(QStringLiteral("Socks"), false, 1), todo(QStringLiteral("Shoes"), false, 1),
            paragraph(QStringLiteral("between")), todo(QStringLiteral("Book **the** [[Hotel]]"))},
        false);
    LinkedBody* body = pin(*plan);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->state(), LinkedBody::State::live);
    EXPECT_EQ(body->titleLabel()->text(), QStringLiteral("Trip"));
    EXPECT_EQ(texts(*body), (QStringList{"Pack", "Socks", "Shoes", "Book the Hotel"}));
    // Two open to-dos are indented under "Pack"; "Book" is back at indent 0 and is not counted.
    EXPECT_EQ(body->rows()[0]->progressLabel()->text(), QStringLiteral("0/2"));
    EXPECT_EQ(body->rows()[1]->indent(), 1);

    // The last open subtask ticks its parent too, in one step, with the toast naming the parent.
    body->rows()[1]->check()->click();
    body->rows()[2]->check()->click();
    EXPECT_EQ(describe(plan->blocks()).first(), "todo:Pack:x:0");
    EXPECT_EQ(model.toast()->text, "“Pack” done — all subtasks finished");
    EXPECT_EQ(texts(*body).first(), "Pack x") << "the sticky shows the note's state";
    EXPECT_EQ(body->rows()[0]->check()->accessibleName(), QStringLiteral("Mark not done: Pack"));

    // Looking at a row with markers and leaving it changes nothing; an edit stores the plain text.
    RowTextField* hotel = body->rows()[3]->field();
    hotel->setFocus();
    body->rows()[0]->field()->setFocus();
    // Compares the raw block text: had leaving the row stored what it displays, the ** and [[ ]]
    // would be gone here.
    EXPECT_EQ(plan->blocks()[4].text, QStringLiteral("Book **the** [[Hotel]]"));
    hotel->setFocus();
    // Without this the "!" could land somewhere other than behind "Hotel".
    hotel->moveCursor(QTextCursor::End);
    QTest::keyClicks(hotel, QStringLiteral("!"));
    QTest::keyClick(hotel, Qt::Key_Return);
    EXPECT_EQ(describe(plan->blocks()).mid(4),
              (QStringList{"todo:Book the Hotel!: :0", "todo:: :0"})) << "commit, then a new to-do behind it";
    // Return made two changes, the edit and the new to-do. One undo takes back the to-do, which
    // leaves the edit on top of the history.
    model.undo();
    EXPECT_EQ(model.undoManager()->undoActionName(), "Edit To-do") << "two steps";

    // A change made in the note shows at once, but never over what is being typed.
    QList<BlockData> blocks = plan->blocks();
    // Blocks are replaced as a whole list, so the change is made in a copy. Block 1 was ticked
    // earlier in this test, hence the " x" in the expected row.
    blocks[1].text = QStringLiteral("Wool socks");
    model.noteOps().setBlocks(*plan, blocks, QStringLiteral("Typing"));
    EXPECT_EQ(texts(*body)[1], QStringLiteral("Wool socks x"));
}

// A row is written when it is left; the window can also go, or lose the keyboard, while it is
// typed in, and the app can quit: what was typed is written then too.
TEST_F(LinkedBodyTest, aRowTypedInIsWrittenHoweverItsWindowGoes)
{
    enum class Going { hidden, deactivated, closed, quitting };
    for (Going going : {Going::hidden, Going::deactivated, Going::closed, Going::quitting}) {
        Note* trip = model.noteOps().newNote(QStringLiteral("Trip"), std::nullopt, {todo(QStringLiteral("Pack"))}, false);
        LinkedBody* body = pin(*trip);
        ASSERT_TRUE(body);
        RowTextField* field = body->rows()[0]->field();
        field->setFocus();
        // The write hangs on the row losing the keyboard, so it must truly have it first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral(" bags"));
        // Shows that nothing was written while typing; the text found after the switch therefore
        // comes from the window's going.
        ASSERT_EQ(trip->blocks()[0].text, QStringLiteral("Pack")) << "written when the row is left";
        // Declared outside the switch because a case label may not jump over its initialization,
        // and so that it still stands when the note is checked.
        QWidget other;
        switch (going) {
        case Going::hidden:
            panel->hide();
            break;
        case Going::deactivated:
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            break;
        case Going::closed:
            // Destroys the body and its rows, so from here on only the note may be read, not body
            // or field.
            panel.reset();
            break;
        case Going::quitting:
            // The signal is private to Qt and cannot be emitted directly; invoking it through its
            // meta-method tells the listeners that the program is quitting while the test goes on.
            QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(QCoreApplication::instance());
            break;
        }
        EXPECT_EQ(trip->blocks()[0].text, QStringLiteral("Pack bags")) << int(going);
        panel.reset();
    }
}

// A row being typed in can go while its window keeps the keyboard: its parent folded, or its note
// locked as the computer sleeps. The row hands the keyboard on as it goes, and what it held goes
// with it; nothing it says on the way out writes the note in the middle of the change.
TEST_F(LinkedBodyTest, aRowTypedInThatGoesLeavesTheNoteAsTheChangeMadeIt)
{
    enum class Going { folded, locked };
    for (Going going : {Going::folded, Going::locked}) {
        Note* trip = model.noteOps().newNote(QStringLiteral("Trip"), std::nullopt,
            {todo(QStringLiteral("Pack")), todo(QStringLiteral("Socks"), false, 1), todo(QStringLiteral("Shoes"), false, 1)},
            false);
        // Both passes use a locked note that is listed as unlocked. Its rows therefore show at
        // first, and emptying the list later is enough to lock it.
        model.withoutUndo([&] { trip->setLocked(true); });
        harness.lock.unlocked.insert(trip->uuid());
        LinkedBody* body = pin(*trip);
        ASSERT_TRUE(body);
        ASSERT_EQ(body->rows().size(), 3);
        RowTextField* field = body->rows()[1]->field();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral(" and more"));

        // Taken after the typing, yet block 1 still reads "Socks", since the row has not been
        // left. Setting this list and then finding "Socks and more" would mean the departing row
        // had written over the change.
        QList<BlockData> folded = trip->blocks();
        switch (going) {
        case Going::folded:
            // Hides both subtasks, among them row 1, which holds the keyboard.
            folded[0].folded = true;
            model.noteOps().setBlocks(*trip, folded, QStringLiteral("Fold"));
            EXPECT_EQ(texts(*body), QStringList{"Pack"});
            break;
        case Going::locked:
            // The set is emptied before the notice goes out, so that whoever asks again on the
            // notice gets the new answer.
            harness.lock.unlocked.clear();
            Q_EMIT NoteLockNotices::shared().unlockedChanged();
            EXPECT_EQ(body->state(), LinkedBody::State::locked);
            EXPECT_TRUE(body->rows().isEmpty());
            break;
        }
        EXPECT_EQ(trip->blocks()[1].text, QStringLiteral("Socks")) << int(going);
        // Carries out deletions put off with deleteLater while the window still stands; nothing
        // after the change returns to the event loop to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel.reset();
        harness.lock.unlocked.clear();
    }
}

TEST_F(LinkedBodyTest, foldedSubtasksHideAndAddToDoAppends)
{
    BlockData parent = todo(QStringLiteral("Garden"));
    parent.folded = true;
    Note* note = model.noteOps().newNote(QStringLiteral("Weekend"), std::nullopt,
        {parent, todo(QStringLiteral("Mow"), true, 1), todo(QStringLiteral("Weed"), false, 1), todo(QStringLiteral("Bins"))},
        false);
    LinkedBody* body = pin(*note);
    ASSERT_TRUE(body);
    EXPECT_EQ(texts(*body), (QStringList{"Garden", "Bins"}));
    // The count covers the hidden subtasks: "Mow" is done and "Weed" is not, which makes 1/2, with
    // the arrow marking the fold.
    EXPECT_EQ(body->rows()[0]->progressLabel()->text(), QStringLiteral("▸ 1/2"));
    // Asks whether the label would show inside its row, whatever the state of the window. "Bins"
    // has no subtasks and so no progress.
    EXPECT_FALSE(body->rows()[1]->progressLabel()->isVisibleTo(body->rows()[1]));

    QList<BlockData> unfolded = note->blocks();
    unfolded[0].folded = false;
    model.noteOps().setBlocks(*note, unfolded, QStringLiteral("Unfold"));
    EXPECT_EQ(texts(*body), (QStringList{"Garden", "Mow x", "Weed", "Bins"}));

    body->addButton()->click();
    EXPECT_EQ(describe(note->blocks()).last(), "todo:: :0");
    // Four blocks were all showing after the unfold, and the empty to-do makes the fifth row.
    EXPECT_EQ(body->rows().size(), 5);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Add To-do");
}

TEST_F(LinkedBodyTest, lockedAndDeletedNotesShowNoToDos)
{
    Note* secret = model.noteOps().newNote(QStringLiteral("Diary"), std::nullopt, {todo(QStringLiteral("Hide the key"))}, false);
    model.withoutUndo([&] { secret->setLocked(true); });
    LinkedBody* body = pin(*secret);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->state(), LinkedBody::State::locked);
    EXPECT_TRUE(body->rows().isEmpty());
    EXPECT_TRUE(body->unlockButton()->isVisibleTo(body));
    EXPECT_EQ(body->unlockButton()->accessibleName(), QStringLiteral("Locked — click to unlock"));
    // The click merely asks: the harness records the request and the note stays locked until it is
    // listed as unlocked and the notice is sent below.
    body->unlockButton()->click();
    EXPECT_EQ(harness.lock.unlockRequests, QList<QUuid>{secret->uuid()});

    harness.lock.unlocked.insert(secret->uuid());
    Q_EMIT NoteLockNotices::shared().unlockedChanged();
    EXPECT_EQ(body->state(), LinkedBody::State::live);
    EXPECT_EQ(texts(*body), QStringList{"Hide the key"});
    harness.lock.unlocked.clear(); // the computer slept
    Q_EMIT NoteLockNotices::shared().unlockedChanged();
    EXPECT_EQ(body->state(), LinkedBody::State::locked);

    // Clearing the link is what the body takes for a deleted note; the note itself is still there.
    // It was locked a moment ago, so this also shows that deleted goes before locked.
    model.withoutUndo([&] { sticky->setNoteUUID(std::nullopt); });
    EXPECT_EQ(body->state(), LinkedBody::State::deleted);
    EXPECT_TRUE(body->deletedLabel()->isVisibleTo(body));
    EXPECT_EQ(body->deletedLabel()->text(), QStringLiteral("This note was deleted."));
}

TEST_F(LinkedBodyTest, grabsInLightAndDark)
{
    // Gives the picture a folded parent with a hidden child, next to a half-done parent and a
    // paragraph that has no row.
    BlockData folded = todo(QStringLiteral("Errands"));
    folded.folded = true;
    Note* note = model.noteOps().newNote(QStringLiteral("This week"), std::nullopt,
        {todo(QStringLiteral("Ship the release")), todo(QStringLiteral("Write notes"), true, 1),
            todo(QStringLiteral("Tag the build"), false, 1), paragraph(QStringLiteral("Later")), folded,
            todo(QStringLiteral("Post"), false, 1)},
        false);
    LinkedBody* body = pin(*note);
    ASSERT_TRUE(body);
    for (bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        // Lets the events of the palette change run before the window is drawn. The images are
        // saved and compared with nothing.
        QApplication::processEvents();
        saveGrab(panel->view()->grab(), dark ? QStringLiteral("linked-dark") : QStringLiteral("linked-light"));
    }
}

} // namespace
