/*
 * Drives the notes window through its controller and checks what a user would find: selection,
 * page, canvas, search, closing, and the frame and split kept between runs. A test puts notes into
 * the harness, calls show(), acts on the window or the filter, then reads the window back or the
 * lists in which the harness recorded pages, onboarding ticks and task bar changes. The tests of a
 * next run close the window, destroy the harness and build another over the same folder, so that
 * what was saved there is all that carries over.
 */
#include "Identifier.h"
#include "Model/NoteOps.h"
#include "NotesWindowHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Model/Onboarding.h"
#include "Notes/EmptyState.h"
#include "Notes/NoteListView.h"
#include "Notes/NotesSidebar.h"
#include "Store/Prefs.h"
#include "UI/Theme.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An open editor that only counts how often its typing was written.
class CountingEditor : public EditorDocument {
public:
    explicit CountingEditor(Note* note) : m_note(note) {}
    Note* note() const override { return m_note; }
    // Counts calls and writes nothing, so a test can tell one commit on closing from none or two.
    void flush() override { ++flushes; }
    void reload() override {}
    int flushes = 0;

private:
    Note* m_note;
};

// Members are built in this order and destroyed in reverse: the folder and the clock are there
// before the harness and outlive it.
class NotesWindowTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Calendar cal = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(cal)};
    // Optional so that a test can end one run with reset() and start the next with emplace() on
    // the same folder.
    std::optional<NotesWindowHarness> harness{std::in_place, folder.path()};
    // Bound once, to the first harness's model. A test that replaces the harness must go through
    // harness-> afterwards, since emplace() does not rebind this.
    AppModel& model = harness->model;

    // Looked up on each call, so it follows a replaced harness. The pointer is dereferenced
    // unchecked: call show() first.
    NotesWindow& window() { return *harness->controller.window(); }
    // Tells the two kinds of page apart: an empty state gives "empty: " and its title, any other
    // page its "text" property, read by name so that the page's class need not be known here.
    QString pageText()
    {
        if (auto* empty = qobject_cast<EmptyState*>(window().notePage()))
            return QStringLiteral("empty: ") + empty->title();
        return window().notePage()->property("text").toString();
    }
};

// The sidebar opens wide enough for "Quick Capture" and its key cap side by side, with room for
// the scroll bar a long list of folders brings (not cut to "Quick Cap…").
TEST_F(NotesWindowTest, theSidebarOpensWideEnoughForQuickCaptureAndItsKey)
{
    QStringList many;
    // Forty rows are there to overflow the tree and bring the scroll bar; the assertion below
    // makes sure they did.
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("Folder %1").arg(i);
    harness->folders.setSaved(many);
    harness->controller.show();
    QApplication::processEvents();
    NotesSidebar* sidebar = window().sidebar();
    SidebarTree* tree = sidebar->tree();
    ASSERT_TRUE(tree->verticalScrollBar()->isVisible());
    // The viewport already excludes the scroll bar and the frame, so both come off the row's width
    // before comparing. With a row of 240, a bar of 14 and a frame of 1, the viewport would need
    // 240 - 14 - 2 = 224.
    const int label = sidebar->captureRowWidth() - tree->verticalScrollBar()->width() - 2 * tree->frameWidth();
    EXPECT_GE(tree->viewport()->width(), label);
    EXPECT_LE(sidebar->width(), 280);
}

TEST_F(NotesWindowTest, showMakesOneWindowSelectsTheNewestNoteAndTicksTheChecklist)
{
    harness->note("older", "Inbox", TestTime::at(cal, 2026, 3, 10));
    Note* newest = harness->note("newest", "Inbox", TestTime::at(cal, 2026, 3, 11, 9));
    harness->controller.show();
    NotesWindow* first = harness->controller.window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Dorvane");
    EXPECT_EQ(first->objectName(), "notes");
    // 1060 × 680, cut to the test screen's 800 × 600.
    EXPECT_EQ(first->size(), QSize(1060, 680).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()));
    EXPECT_EQ(first->minimumSize(), QSize(760, 440));
    EXPECT_EQ(model.selectedNote(), newest->uuid());
    EXPECT_EQ(pageText(), "newest");
    harness->controller.show();
    EXPECT_EQ(harness->controller.window(), first);
    // The second show() reuses the window but still ticks the step and reports to the task bar,
    // hence two entries in each list.
    EXPECT_EQ(harness->onboarding.ticked, QList<int>({Onboarding::openApp, Onboarding::openApp}));
    EXPECT_EQ(harness->taskBar, QList<bool>({true, true}));
}

TEST_F(NotesWindowTest, withNoNotesThePageSaysNoNoteSelected)
{
    harness->controller.show();
    EXPECT_EQ(pageText(), "empty: No Note Selected");
    EXPECT_EQ(window().noteList()->placeholder()->title(), "No Notes");
}

TEST_F(NotesWindowTest, theCanvasSwapsTheDetailAndBack)
{
    Note* kept = harness->note("kept", "Inbox", Clock::now());
    harness->controller.show();
    harness->ui.setFilter(NotesFilter::canvas());
    ASSERT_TRUE(window().canvas());
    EXPECT_TRUE(window().canvas()->isVisible());
    EXPECT_FALSE(window().noteList()->isVisible());
    EXPECT_TRUE(window().sidebar()->isVisible());
    harness->ui.setFilter(NotesFilter::inbox());
    // Leaving the canvas filter makes canvas() null again, not just hidden, so the pointer must be
    // fetched anew each time.
    EXPECT_FALSE(window().canvas());
    EXPECT_TRUE(window().noteList()->isVisible());
    EXPECT_EQ(window().pageNote(), kept->uuid());
}

// Edit › Find… finds the window in the focus chain and puts the keyboard in the list's search,
// from the canvas too.
TEST_F(NotesWindowTest, findPutsTheKeyboardInTheSearchField)
{
    harness->note("kept", "Inbox", Clock::now());
    harness->controller.show();
    window().activateWindow();
    // A widget has focus only while its window is the active one, so hasFocus() below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    for (const NotesFilter& filter : {NotesFilter::inbox(), NotesFilter::canvas()}) {
        harness->ui.setFilter(filter);
        // Takes the focus off the search field again, or the second round could pass on what the
        // first left behind.
        window().sidebar()->setFocus();
        // Called by name; invokeMethod returns false if the window has no such invokable method,
        // which stops the test here.
        ASSERT_TRUE(QMetaObject::invokeMethod(&window(), "performFindPanelAction"));
        EXPECT_TRUE(window().noteList()->searchField()->hasFocus());
        EXPECT_NE(harness->ui.filter().kind, NotesFilter::Kind::canvas);
    }
}

// Four showings make three pages: show() opens a, the newer note, then come b and a, and asking
// for a while it is already shown adds none.
TEST_F(NotesWindowTest, everyNoteShownGetsAFreshPage)
{
    Note* a = harness->note("a", "Inbox", TestTime::at(cal, 2026, 3, 11, 10));
    Note* b = harness->note("b", "Inbox", TestTime::at(cal, 2026, 3, 11, 9));
    harness->controller.show();
    model.noteOps().showNote(b->uuid());
    model.noteOps().showNote(a->uuid());
    model.noteOps().showNote(a->uuid());
    EXPECT_EQ(harness->pages, QList<QUuid>({a->uuid(), b->uuid(), a->uuid()}));
}

TEST_F(NotesWindowTest, closingCommitsTheTypingSavesAndLeavesTheTaskBar)
{
    Note* a = harness->note("a", "Inbox", Clock::now());
    harness->controller.show();
    CountingEditor editor(a);
    model.setActiveEditor(&editor);
    harness->ui.setSlashBlock(newIdentifier());
    window().close();
    QCoreApplication::processEvents();
    // The editor is a local and dies before the fixture's model, so the model must let go of it
    // before the test ends.
    model.setActiveEditor(nullptr);
    EXPECT_EQ(editor.flushes, 1);
    EXPECT_EQ(harness->ui.slashBlock(), std::nullopt);
    EXPECT_EQ(harness->slashHides, 1);
    EXPECT_EQ(harness->taskBar, QList<bool>({true, false}));
    EXPECT_FALSE(harness->controller.visible());

    // With "Show in task bar" on the app stays there, the window minimised in it; it still commits.
    model.prefs().setValue(QStringLiteral("showInDock"), true);
    harness->controller.show();
    model.setActiveEditor(&editor);
    window().close();
    QCoreApplication::processEvents();
    model.setActiveEditor(nullptr);
    EXPECT_EQ(editor.flushes, 2);
    // The entries are first show, first close, second show. The second close adds no false, as the
    // window stays in the task bar.
    EXPECT_EQ(harness->taskBar, QList<bool>({true, false, true}));
    EXPECT_TRUE(window().isMinimized());
    // A minimised window counts as not visible to the controller, though it still exists.
    EXPECT_FALSE(harness->controller.visible());
    harness->controller.show();
    EXPECT_TRUE(harness->controller.visible());
}

TEST_F(NotesWindowTest, theWindowOpensWithItsTitleBarOnTheScreen)
{
    // The test screen is smaller than the first frame.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    // Guards the premise: on a screen as wide as the default frame the checks below would prove
    // little.
    ASSERT_LT(available.width(), NotesWindow::defaultFrame.width());
    harness->controller.show();
    EXPECT_TRUE(available.contains(window().geometry().topLeft())) << window().x() << "," << window().y();
    // The smallest frame may be wider than a narrow screen, so the larger of the two widths is the
    // limit.
    EXPECT_LE(window().width(), std::max(available.width(), NotesWindow::smallestFrame.width()));

    // A frame saved above and left of this screen (on a screen that has gone) comes back on it.
    window().setGeometry(QRect(available.left() - 500, available.top() - 300, 780, 460));
    // Closing comes before the harness is destroyed, so the off-screen frame is what the next run
    // finds.
    window().close();
    harness.reset();
    harness.emplace(folder.path());
    harness->controller.show();
    EXPECT_TRUE(available.contains(window().geometry().topLeft())) << window().x() << "," << window().y();
}

TEST_F(NotesWindowTest, theFrameAndTheSplitComeBackInTheNextRun)
{
    harness->controller.show();
    window().setGeometry(QRect(120, 90, 900, 600));
    window().splitter()->setSizes({260, 640});
    // Read back rather than assumed: 260 + 640 takes up all 900 pixels and leaves none for a
    // divider, so the splitter may adjust the sizes it was given.
    const QList<int> sizes = window().splitter()->sizes();
    window().close();
    harness.reset();
    harness.emplace(folder.path());
    harness->controller.show();
    EXPECT_EQ(window().geometry(), QRect(120, 90, 900, 600));
    EXPECT_EQ(window().splitter()->sizes(), sizes);

    // A sidebar hidden by dragging the divider to the edge shows again in the next run's window.
    window().splitter()->setSizes({0, 900});
    // Confirms that the splitter really collapsed the sidebar instead of holding it at a minimum
    // width.
    EXPECT_EQ(window().splitter()->sizes().value(0), 0);
    window().close();
    harness.reset();
    harness.emplace(folder.path());
    harness->controller.show();
    // The sidebar returns at 220, neither the 0 just closed with nor the 260 asked for in the run
    // before.
    EXPECT_EQ(window().splitter()->sizes().value(0), 220);
}

TEST_F(NotesWindowTest, grabsInLightAndDark)
{
    harness->folders.setSaved({QStringLiteral("Personal"), QStringLiteral("Work"), QStringLiteral("Work/Plans")});
    harness->note("Trip to Lisbon", "Personal", TestTime::at(cal, 2026, 3, 11, 9, 41),
        {paragraph("Flights booked #travel"), todo("Pack the camera")});
    Note* pinned = harness->note("Quarterly plan", "Work/Plans", TestTime::at(cal, 2026, 3, 9, 8),
        {paragraph("Goals for the quarter #work")});
    pinned->setPinned(true);
    Note* locked = harness->note("Diary", "Inbox", TestTime::at(cal, 2026, 2, 20), {paragraph("secret")});
    locked->setLocked(true);
    harness->note("Reading list", "Inbox", TestTime::at(cal, 2025, 11, 2), {paragraph("Dune · Piranesi")});
    // The pin and the lock were set on the notes directly, after the harness had made them, so the
    // model is told before the window is shown.
    model.deskChanged();
    harness->controller.show();
    for (bool dark : {false, true}) {
        window().setPalette(Theme::palette(dark));
        QCoreApplication::processEvents();
        // The palette was set on the window, while this asks the list inside it: the look must
        // have reached the child before the grab is worth keeping.
        ASSERT_EQ(Theme::isDark(Theme::appearanceOf(window().noteList())), dark);
        saveGrab(window().grab(), dark ? QStringLiteral("notes-window-dark") : QStringLiteral("notes-window-light"));
    }
}

} // namespace
