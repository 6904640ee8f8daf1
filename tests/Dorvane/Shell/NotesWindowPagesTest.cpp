// The notes window with the app's real note page and database blocks in it: the page fills the note
// area beside the list, a database block keeps to the page's column, switching notes hands the
// open editor over, and grabs of a note of every block kind, light and dark.
#include "Model/DatabaseOps.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"
#include "WidgetTestApp.h"

#include "Databases/DatabaseBlockView.h"
#include "Editor/BlockListView.h"
#include "Editor/BlockRow.h"
#include "Editor/EditorDoc.h"
#include "Editor/NoteEditorView.h"
#include "Model/EditorOps.h"
#include "Notes/NoteListView.h"
#include "Notes/NotesWindow.h"
#include "Shell/FeatureViewMakers.h"
#include "Shell/NotesWindowWiring.h"
#include "Store/Database.h"
#include "UI/Theme.h"

#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Only the page maker is filled in; the rest of the services keep their defaults, and the callback
// given to the maker ignores its note.
NotesWindowController::Services pageServices()
{
    NotesWindowController::Services services;
    services.window.notePage = notePageMaker([](Note&) {});
    return services;
}

class NotesWindowPagesTest : public ::testing::Test {
protected:
    // Declaration order matters: the harness is built on the folder's path, the model is a
    // reference into the harness, and the wiring takes the model. Destruction runs backwards, so
    // the wiring goes while the model still exists and the folder is removed last.
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    NotesWindowWiring wiring{model, pageServices()};

    NotesWindow& window() { return *wiring.controller().window(); }
    // Null when the window has no page or one of another type. Ask again after a switch of notes
    // instead of keeping the pointer, since the page may be another widget by then.
    NoteEditorView* page() { return qobject_cast<NoteEditorView*>(window().notePage()); }
    // Called outside a running event loop, processEvents() leaves deleteLater() objects alive, so
    // their deletion is sent explicitly. Handling one event can post another, hence three rounds.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The rows are written to the model first; the block that is returned carries just the
    // database's id and the view to show it in.
    BlockData database(const QString& name, const QString& view, int rows)
    {
        Database* made = model.databaseOps().createDatabase(name);
        const QStringList names{QStringLiteral("Draft the brief"), QStringLiteral("Book the venue"),
            QStringLiteral("Send invites"), QStringLiteral("Order badges")};
        // Four rows get 0, 1, 2, 0 as addRow's second argument and a name each; from a fifth row
        // on, the names start over.
        for (int i = 0; i < rows; ++i)
            model.databaseOps().setRowName(*made, model.databaseOps().addRow(*made, i % 3), QStringLiteral("Rename"), names.at(i % names.size()));
        BlockData block = BlockData::make(BlockKind::database);
        block.databaseID = made->uuid();
        block.databaseView = view;
        return block;
    }
    // Not a plain list: each call also creates two databases in the model, one shown as a table
    // with 3 rows and one as a board with 4.
    QList<BlockData> everyKind()
    {
        return {paragraph(QStringLiteral("A paragraph of plain text, long enough to wrap once the column is narrow.")),
            BlockData::make(BlockKind::heading, QStringLiteral("Heading")),
            BlockData::make(BlockKind::subheading, QStringLiteral("Subheading")),
            todo(QStringLiteral("Parent task")), todo(QStringLiteral("Done subtask"), true, 1),
            BlockData::make(BlockKind::callout, QStringLiteral("A callout")),
            BlockData::make(BlockKind::quote, QStringLiteral("A quote")), BlockData::make(BlockKind::divider),
            database(QStringLiteral("Tasks"), QStringLiteral("table"), 3),
            database(QStringLiteral("Launch"), QStringLiteral("board"), 4), BlockData::make(BlockKind::drawing),
            paragraph(QStringLiteral("The end."))};
    }
    // Selects the new note before showing the window, then settles so that page() can be read
    // straight away. After two calls the second note is the one on the page.
    Note* open(const QString& title, const QList<BlockData>& blocks)
    {
        Note* note = model.noteOps().newNote(title, QStringLiteral("Work"), blocks, false);
        model.setSelectedNote(note->uuid());
        wiring.show();
        settle();
        return note;
    }
};

TEST_F(NotesWindowPagesTest, thePageFillsTheNoteAreaAndItsDatabasesKeepToTheColumn)
{
    open(QStringLiteral("Every kind"), everyKind());
    window().resize(1060, 680);
    settle();
    NoteEditorView* shown = page();
    ASSERT_NE(shown, nullptr);
    QWidget* area = shown->parentWidget();
    // A widget's geometry is relative to its parent, so equality with the parent's rect means the
    // page starts at 0,0 and leaves no margin.
    EXPECT_EQ(shown->geometry(), area->rect());
    // The list keeps its width beside the page; the page takes the rest.
    EXPECT_GT(shown->width(), 400);
    const QRect column = shown->blockList()->geometry();
    for (const QUuid& id : shown->blockList()->shownBlocks()) {
        BlockRow* row = shown->blockList()->rows().value(id);
        if (!row || row->block().kind != BlockKind::database)
            continue;
        ASSERT_NE(row->embedded(), nullptr);
        // Mapped into the block list's coordinates, so that the right edge can be held against the
        // list's own width.
        const QRect placed(row->embedded()->mapTo(shown->blockList(), QPoint()), row->embedded()->size());
        // QRect::right() is left + width - 1: in a column 600 wide, a block that fills it from 0
        // ends at 599.
        EXPECT_LE(placed.right(), column.width()) << placed.right() << " of " << column.width();
        // Keeping inside the column is not enough, as a block squeezed to a sliver would do that
        // too.
        EXPECT_GT(placed.width(), column.width() / 2);
    }
    // Narrowed to its smallest, the page still holds its column with no sideways scrolling.
    window().resize(NotesWindow::smallestFrame);
    // The layout has to catch up with the new size before the scroll bar and the width mean
    // anything.
    settle();
    EXPECT_FALSE(shown->scrollArea()->horizontalScrollBar()->isVisible());
    EXPECT_GE(shown->width(), 300);
}

TEST_F(NotesWindowPagesTest, switchingNotesHandsTheOpenEditorToTheNewPage)
{
    Note* first = open(QStringLiteral("First"), {paragraph(QStringLiteral("one"))});
    ASSERT_NE(page(), nullptr);
    // Compared by address: the model must point at the very document of the page on screen, not at
    // one left from an earlier page.
    EXPECT_EQ(model.activeEditor(), &page()->doc());
    Note* second = open(QStringLiteral("Second"), {paragraph(QStringLiteral("two"))});
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->noteID(), second->uuid());
    EXPECT_EQ(model.activeEditor(), &page()->doc());
    // Going back is done by selection alone, without open(), so the window already showing has to
    // follow the model.
    model.setSelectedNote(first->uuid());
    settle();
    EXPECT_EQ(model.activeEditor()->note(), first);
}

TEST_F(NotesWindowPagesTest, clickingANoteInTheListWhileTypingKeepsTheKeyboardInTheList)
{
    Note* first = open(QStringLiteral("First"), {paragraph(QStringLiteral("one"))});
    Note* second = open(QStringLiteral("Second"), {paragraph(QStringLiteral("two"))});
    window().activateWindow();
    // A widget has keyboard focus only while its window is active, so the focus steps below depend
    // on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // The second note was opened last, so its first block is the one with a row on the page.
    BlockRow* row = page()->blockList()->rows().value(second->blocks().first().id);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->textView(), nullptr);
    QWidget* text = reinterpret_cast<QWidget*>(row->textView());
    text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }, 5000));
    QTest::keyClicks(text, QStringLiteral("x"));

    QListView* list = window().noteList()->list();
    QModelIndex target;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        // Found by title, so the test does not depend on how the list orders its notes.
        if (list->model()->index(i, 0).data(Qt::DisplayRole).toString() == QLatin1String("First"))
            target = list->model()->index(i, 0);
    }
    ASSERT_TRUE(target.isValid());
    // An item view takes its mouse events on the viewport, and visualRect() is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(target).center());
    settle();
    EXPECT_EQ(page()->noteID(), first->uuid());
    // The "x" went in ahead of "two". Finding it in the note shows that typing just before the
    // click survives the switch.
    EXPECT_EQ(second->blocks().first().text, "xtwo");
    QWidget* focused = QApplication::focusWidget();
    // Focus may rest on the list itself or on a widget inside it; with no focus at all the check
    // fails and prints "nothing".
    EXPECT_TRUE(focused && (focused == list || list->isAncestorOf(focused)))
        << (focused ? focused->metaObject()->className() : "nothing");
}

TEST_F(NotesWindowPagesTest, grabsOfANoteOfEveryKindInLightAndDark)
{
    open(QStringLiteral("Every kind"), everyKind());
    window().resize(1180, 1400);
    for (const bool dark : {false, true}) {
        // The palette is set on the window alone, and settling gives the change time to reach the
        // page inside it.
        window().setPalette(Theme::palette(dark));
        settle();
        // An assertion, so that no picture is saved under the name of the wrong appearance.
        ASSERT_EQ(Theme::isDark(Theme::appearanceOf(page())), dark);
        saveGrab(window().grab(), dark ? QStringLiteral("notes-window-page-dark") : QStringLiteral("notes-window-page-light"));
    }
}

} // namespace
