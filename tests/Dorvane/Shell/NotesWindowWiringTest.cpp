#include "FakeOwnerAuth.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Canvas/CanvasLayout.h"
#include "Canvas/CanvasPane.h"
#include "Canvas/CanvasView.h"
#include "Editor/EditorDoc.h"
#include "Editor/NoteEditorView.h"
#include "Editor/SlashMenuPanel.h"
#include "Model/EditorOps.h"
#include "Model/Onboarding.h"
#include "Notes/NoteLock.h"
#include "Notes/NotesWindow.h"
#include "Shell/FeatureViewMakers.h"
#include "Shell/NotesWindowWiring.h"

#include <gtest/gtest.h>

namespace {

// What the menus, the tray, the palette and links ask of the notes window, and what the model's
// note operations ask of it, all land on the one window.
class NotesWindowWiringTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    NotesWindowWiring wiring{model, {}};
    NotesUI& ui = model.editorOps().ui();

    bool shown() { return wiring.controller().visible(); }
};

TEST_F(NotesWindowWiringTest, openersShowTheWindowOnTheirNote)
{
    Note* note = model.noteOps().newNote(QStringLiteral("Plans"), QStringLiteral("Work"), {}, false);
    EXPECT_FALSE(shown());
    // A link, a wiki link, a linked sticky's "Open" and the palette all select a note this way.
    model.noteOps().showNote(note->uuid());
    ASSERT_TRUE(shown());
    EXPECT_EQ(wiring.controller().window()->pageNote(), note->uuid());
    EXPECT_EQ(harness.onboarding.ticked, QList<int>({Onboarding::openApp}));

    wiring.setCanvasFilter();
    EXPECT_EQ(ui.filter(), NotesFilter::canvas());
    wiring.setAllNotesFilter();
    EXPECT_EQ(ui.filter(), NotesFilter::all());
}

TEST_F(NotesWindowWiringTest, typingASlashInANoteShowsTheMenuPanel)
{
    auto* panel = dynamic_cast<SlashMenuPanel*>(SlashMenuPresenter::shared());
    ASSERT_NE(panel, nullptr);
    Note* note = model.noteOps().newNote(QStringLiteral("Plans"), QStringLiteral("Work"), {paragraph("")}, false);
    EditorDoc doc(model, *note);
    doc.detectSlash(doc.blocks().first().id, QStringLiteral("/"), false, QRect(40, 40, 1, 16));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->document(), &doc);
    doc.detectSlash(doc.blocks().first().id, QStringLiteral("x"), false, QRect(40, 40, 1, 16));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(NotesWindowWiringTest, newFolderAndNewNotesFollowTheWindow)
{
    wiring.newFolder();
    EXPECT_TRUE(shown());
    EXPECT_EQ(wiring.folders().renaming(), QString("New Folder"));
    ui.setFilter(NotesFilter::space(QStringLiteral("New Folder")));
    EXPECT_EQ(wiring.folderFilter(), QString("New Folder"));
    Note* made = model.noteOps().newNote(QString(), std::nullopt, {}, true);
    EXPECT_EQ(made->space(), "New Folder");
    EXPECT_EQ(ui.focusTitleFor(), made->uuid());
    EXPECT_EQ(model.selectedNote(), made->uuid());
}

TEST_F(NotesWindowWiringTest, historyShowsTheWindowAndLockGoesThroughTheLock)
{
    Note* note = model.noteOps().newNote(QStringLiteral("Diary"), QStringLiteral("Inbox"), {paragraph("secret")}, false);
    wiring.setShowHistory(true);
    EXPECT_TRUE(ui.showHistory());
    EXPECT_TRUE(shown());

    // No lock yet: the menu item says why nothing happened.
    wiring.toggleLock(*note);
    EXPECT_FALSE(note->locked());
    ASSERT_FALSE(harness.toasts.shown.isEmpty());
    EXPECT_EQ(harness.toasts.shown.last().text, "Can't verify it's you on this computer");

    FakeOwnerAuth auth;
    NoteLock lock(model, auth);
    wiring.setNoteLock(&lock);
    wiring.toggleLock(*note);
    EXPECT_TRUE(note->locked());
    wiring.setNoteLock(nullptr);
}

TEST_F(NotesWindowWiringTest, reconcilingLetsGoOfAFolderThatWent)
{
    wiring.newFolder();
    wiring.folders().setRenaming(std::nullopt);
    ui.setFilter(NotesFilter::space(QStringLiteral("New Folder")));
    model.undo();
    wiring.reconcileFolders(model.notes());
    EXPECT_EQ(ui.filter(), NotesFilter::all());
}

// The window with the app's own views: note pages and the canvas.
class NotesWindowViewsTest : public ::testing::Test {
protected:
    static NotesWindowController::Services views()
    {
        NotesWindowController::Services services;
        services.window.notePage = notePageMaker({});
        services.window.canvas = canvasViewMaker();
        return services;
    }

    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    NotesWindowWiring wiring{model, views()};
    NotesUI& ui = model.editorOps().ui();
};

// A note opened from its canvas card takes the keyboard: the space typed next goes into the note,
// not to the list's new-note button that shows in the canvas's place.
TEST_F(NotesWindowViewsTest, aNoteOpenedFromItsCanvasCardTakesTheKeyboard)
{
    Note* note = model.noteOps().newNote(QStringLiteral("Plans"), QStringLiteral("Work"), {paragraph("Garden")}, false);
    wiring.show();
    wiring.setCanvasFilter();
    ASSERT_TRUE(wiring.controller().window());
    NotesWindow& window = *wiring.controller().window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* pane = qobject_cast<CanvasPane*>(window.canvas());
    ASSERT_TRUE(pane);
    CanvasView* canvas = &pane->view();
    canvas->focusCanvas();
    QApplication::processEvents();
    // A point on the note's card.
    std::optional<QPoint> on;
    for (int y = 0; y < canvas->height() && !on; y += 8) {
        for (int x = 0; x < canvas->width() && !on; x += 8) {
            if (const CanvasCard* card = canvas->cardAt(QPointF(x, y)); card && card->id == note->uuid())
                on = QPoint(x, y);
        }
    }
    ASSERT_TRUE(on);
    // Two quick clicks: the canvas tells a double-click by its own clock.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, *on);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, *on);
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(ui.filter(), NotesFilter::all());
    ASSERT_EQ(window.pageNote(), note->uuid());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(window.notePage()->isAncestorOf(focused)) << focused->metaObject()->className();
    QTest::keyClick(focused, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(model.notes().size(), 1);
    // The space went into the note's first block, where the caret was put.
    auto* page = qobject_cast<NoteEditorView*>(window.notePage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->doc().blocks().first().text, " Garden");
}

} // namespace
