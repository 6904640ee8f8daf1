/*
 * Checks the notes sidebar end to end: the rows its model lists, the tree that shows them, and the
 * filter and folder state that both share with the rest of the notes window. The fixture stores
 * three notes before it builds a sidebar, and a test then changes notes, folders, pads or
 * databases, or acts on the tree, and reads rows, filter and undo names back. Updates can arrive
 * through queued events, so many checks run the event loop first. Two tests drop the fixture's
 * sidebar and use the one in the controller's window. The tag ranking and the pad icon are checked
 * without a harness, and the last test builds its own.
 */
#include "LogCapture.h"
#include "Model/DatabaseOps.h"
#include "Model/DeskOps.h"
#include "Model/PadOps.h"
#include "NotesWindowHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Notes/NotesSidebar.h"
#include "Notes/NotesWindow.h"
#include "Notes/SidebarModel.h"
#include "Store/Database.h"
#include "Store/DesktopSet.h"
#include "Store/TodayItem.h"
#include "UI/DragPayloads.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractItemModelTester>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The order of the members matters, since they are built from top to bottom and destroyed in
// reverse: the harness needs the folder's path, `model` refers into the harness, and the sidebar,
// which works on both, must go first.
class NotesSidebarTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    NotesWindowHarness harness{folder.path()};
    AppModel& model = harness.model;
    Note* work = nullptr;
    Note* plans = nullptr;
    Note* shop = nullptr;
    // Held by pointer because it can only be built once SetUp has stored the notes, and because
    // tests that show the controller's window reset it, so that a single sidebar answers.
    std::unique_ptr<NotesSidebar> sidebar;

    void SetUp() override
    {
        // The three folders are chosen for the counts: Work has a note of its own and a subfolder,
        // and Workshop merely begins with the same letters, so matching paths by bare prefix would
        // give Work 3 notes instead of 2.
        work = harness.note("work", "Work", Clock::now(), {paragraph("#alpha #beta")});
        plans = harness.note("plans", "Work/Plans", Clock::now());
        // The lock is set straight on the note, with no prompt or undo step, to show that a locked
        // note still counts in its folder.
        plans->setLocked(true);
        shop = harness.note("shop", "Workshop", Clock::now());
        model.deskChanged();
        sidebar = std::make_unique<NotesSidebar>(model, harness.ui, harness.folders, harness.folderOps,
            NotesSidebar::Services{[] { return QStringLiteral("Ctrl+Alt+C"); }});
        sidebar->resize(240, 600);
        sidebar->show();
        // Lets the shown widget get its layout, which the tests need for row rectangles, clicks
        // and grabs.
        QCoreApplication::processEvents();
    }

    SidebarModel& rows() { return sidebar->sidebarModel(); }
    QModelIndex current() { return sidebar->tree()->currentIndex(); }
    // Matches the kind as well as the title, because a folder, pad or database may carry the same
    // name as a library row. Gives an invalid index when nothing matches. The index is good only
    // until the rows change, so look it up again after that.
    QModelIndex library(const QString& title)
    {
        for (int i = 0; i < rows().rowCount(); ++i) {
            const QModelIndex row = rows().index(i, 0);
            if (row.data(SidebarModel::KindRole).toInt() == int(SidebarModel::RowKind::library) && row.data().toString() == title)
                return row;
        }
        return {};
    }
    // Runs the event loop three times, because handling one queued event can queue another, such
    // as a rebuild that then moves the focus.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

// The tester checks the model's structure whenever the model signals a change, so adding a pad,
// saving folders and adding a note each put the rows through its rules.
TEST_F(NotesSidebarTest, passesTheModelTesterWhileItsContentChanges)
{
    // The capture has to exist before the tester, whose constructor already runs a first round of
    // checks. In Warning mode a broken rule is only logged, with "FAIL" in its text, and the test
    // would pass if nobody read the log.
    LogCapture log;
    QAbstractItemModelTester tester(&rows(), QAbstractItemModelTester::FailureReportingMode::Warning);
    harness.addPad(QStringLiteral("Errands"), {});
    harness.folders.setSaved({QStringLiteral("Personal"), QStringLiteral("Work"), QStringLiteral("Work/Later")});
    // "Personal/Ideas" is not among the saved folders: it exists through this note alone. That is
    // the one child expected under Personal below.
    harness.note("more", "Personal/Ideas", Clock::now());
    settle();
    rows().refresh();
    EXPECT_TRUE(log.lines.filter(QStringLiteral("FAIL")).isEmpty()) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(rows().headingIndex(QStringLiteral("Pads")).isValid());
    EXPECT_TRUE(rows().headingIndex(QStringLiteral("Tags")).isValid());
    EXPECT_EQ(rows().rowCount(rows().folderIndex(QStringLiteral("Personal"))), 1);
}

// Each row is an element of the list for assistive technology, labelled as it reads; a folder row
// offers "Rename" besides its press, and that opens its name field, as the menu's "Rename" does.
TEST_F(NotesSidebarTest, folderRowsOfferARenameAccessibilityAction)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar->tree());
    ASSERT_TRUE(list);
    // Finds a row by its whole spoken name, so the lookup itself checks the wording, including the
    // singular "1 note". A wrong label gives null and stops the test at the assertion after it.
    auto element = [&](const QString& name) -> QAccessibleInterface* {
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* child = list->child(i);
            if (child && child->text(QAccessible::Name) == name)
                return child;
        }
        return nullptr;
    };
    QAccessibleInterface* workshop = element(QStringLiteral("Workshop, folder, 1 note"));
    ASSERT_TRUE(workshop);
    EXPECT_EQ(workshop->role(), QAccessible::TreeItem);
    // Compares pointers: asking for the same row twice must give the same interface, or assistive
    // technology would take one row for two elements.
    EXPECT_EQ(list->child(list->indexOfChild(workshop)), workshop);
    EXPECT_EQ(workshop->parent(), list);
    ASSERT_TRUE(workshop->actionInterface());
    EXPECT_EQ(workshop->actionInterface()->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), "Rename"}));
    const QRect on = workshop->rect();
    const QRect row = sidebar->tree()->visualRect(rows().folderIndex("Workshop"));
    // Accessibility rectangles are in screen coordinates while visualRect() answers in those of
    // the viewport, so the corner is mapped before the two are compared.
    EXPECT_EQ(on, QRect(sidebar->tree()->viewport()->mapToGlobal(row.topLeft()), row.size()));
    workshop->actionInterface()->doAction(QStringLiteral("Rename"));
    settle();
    EXPECT_EQ(harness.folders.renaming(), QString("Workshop"));
    ASSERT_TRUE(sidebar->nameField());
    // Renaming through accessibility must not choose the folder as a press would: the filter is
    // still the one the window started with.
    EXPECT_EQ(harness.ui.filter(), NotesFilter::all());
    // Ends the rename from the state side, without a key press, so that no open field disturbs the
    // next part.
    harness.folders.setRenaming(std::nullopt);
    settle();

    // A library row's press chooses it; it has no rename.
    QAccessibleInterface* drawer = element(QStringLiteral("Drawer"));
    ASSERT_TRUE(drawer && drawer->actionInterface());
    EXPECT_EQ(drawer->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    drawer->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(harness.ui.filter(), NotesFilter::inbox());
    // Read from the interface obtained before the press, so its state has to be worked out on each
    // call and not kept from when it was made.
    EXPECT_TRUE(drawer->state().selected);
}

// A folder's name is shown as it is, also where it holds what looks like a placeholder.
TEST_F(NotesSidebarTest, aFolderNameWithAPercentSignReadsAsTyped)
{
    harness.note("odd", "Q%1", Clock::now());
    settle();
    rows().refresh();
    // Filling the text in two steps would break this name: "%1, folder, %2" given "Q%1" becomes
    // "Q%1, folder, %2", and the count 1 would then land in the name as "Q1".
    EXPECT_EQ(rows().folderIndex("Q%1").data(Qt::AccessibleTextRole).toString(), "Q%1, folder, 1 note");
}

TEST_F(NotesSidebarTest, countsFoldersWithTheirSubfoldersAndLockedNotes)
{
    // The 2 is the note in Work itself plus the locked one in Work/Plans; the note in Workshop
    // stays out.
    EXPECT_EQ(rows().folderIndex("Work").data(SidebarModel::CountRole).toInt(), 2);
    EXPECT_EQ(rows().folderIndex("Work/Plans").data(SidebarModel::CountRole).toInt(), 1);
    EXPECT_EQ(rows().folderIndex("Workshop").data(SidebarModel::CountRole).toInt(), 1);
    EXPECT_EQ(rows().folderIndex("Work").data(Qt::AccessibleTextRole).toString(), "Work, folder, 2 notes");
    EXPECT_EQ(rows().folderIndex("Workshop").data(Qt::AccessibleTextRole).toString(), "Workshop, folder, 1 note");
    EXPECT_EQ(library("All Notes").data(SidebarModel::CountRole).toInt(), 3);
    EXPECT_EQ(library("Drawer").data(SidebarModel::CountRole).toInt(), 0);
    // Canvas has no count at all, which the model tells apart from a count of zero such as the
    // Drawer's by returning an invalid value.
    EXPECT_FALSE(library("Canvas").data(SidebarModel::CountRole).isValid());
    // With no pads and no databases, there is no heading for them.
    EXPECT_FALSE(rows().headingIndex(QStringLiteral("Pads")).isValid());
    EXPECT_FALSE(rows().headingIndex(QStringLiteral("Databases")).isValid());
}

// Fourteen tags compete for twelve places. "zeta" leads with 9 uses although its name sorts last,
// t00 and t01 follow with 5, and the rest tie at 1 and go by name: t02 to t10 fill the places
// left, so t11 and t12 drop out.
TEST(SidebarTags, keepTheTwelveMostUsedTiesByName)
{
    QHash<QString, int> counts;
    for (int i = 0; i < 13; ++i)
        counts.insert(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), i < 2 ? 5 : 1);
    counts.insert(QStringLiteral("zeta"), 9);
    const QStringList top = SidebarModel::topTags(counts);
    ASSERT_EQ(top.size(), 12);
    EXPECT_EQ(top.mid(0, 4), QStringList({"zeta", "t00", "t01", "t02"}));
    EXPECT_FALSE(top.contains("t12"));
}

// Covers both directions: setting the filter moves the current row, and choosing a row sets the
// filter.
TEST_F(NotesSidebarTest, theSelectionIsTheFilterAndDeselectingKeepsIt)
{
    EXPECT_EQ(current(), library("All Notes"));
    harness.ui.setFilter(NotesFilter::space("Work/Plans"));
    EXPECT_EQ(current(), rows().folderIndex("Work/Plans"));
    sidebar->tree()->setCurrentIndex(library("Drawer"));
    EXPECT_EQ(harness.ui.filter(), NotesFilter::inbox());
    sidebar->tree()->setCurrentIndex(rows().folderIndex("Workshop"));
    EXPECT_EQ(harness.ui.filter(), NotesFilter::space("Workshop"));
    // clear() drops the current index as well as the selection. The sidebar must not read that as
    // a new choice; once the events have run it has put the filter's row back.
    sidebar->tree()->selectionModel()->clear();
    settle();
    EXPECT_EQ(harness.ui.filter(), NotesFilter::space("Workshop"));
    EXPECT_EQ(current(), rows().folderIndex("Workshop"));
    // A tag filter has no row: none is highlighted, its chip is.
    harness.ui.setFilter(NotesFilter::tag("alpha"));
    EXPECT_FALSE(sidebar->tree()->selectionModel()->hasSelection());
    EXPECT_EQ(sidebar->tagChips(), QStringList({"#alpha (on)", "#beta"}));
    // Clicking the chip of the filter leaves it chosen.
    for (QAbstractButton* chip : sidebar->tree()->viewport()->findChildren<QAbstractButton*>()) {
        if (chip->text() == "#alpha")
            chip->click();
    }
    EXPECT_EQ(harness.ui.filter(), NotesFilter::tag("alpha"));
    EXPECT_EQ(sidebar->tagChips(), QStringList({"#alpha (on)", "#beta"}));
    harness.ui.setFilter(NotesFilter::all());
    EXPECT_EQ(sidebar->tagChips(), QStringList({"#alpha", "#beta"}));
}

TEST_F(NotesSidebarTest, notesDroppedOnAFolderOrTheDrawerMoveThere)
{
    // The test owns the payload, since no real drag is there to take it over.
    std::unique_ptr<QMimeData> payload(DragPayloads::mimeData(DragPayloadKind::noteRef, shop->uuid()));
    const QModelIndex target = rows().folderIndex("Work/Plans");
    // Row and column 0 with no parent mean a drop between rows, which is refused. A drop onto a
    // row is passed as -1, -1 with that row as the parent.
    EXPECT_FALSE(rows().canDropMimeData(payload.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    // Today is a library row like the Drawer, but it selects notes rather than holding them, so
    // there is nowhere to move the note to.
    EXPECT_FALSE(rows().canDropMimeData(payload.get(), Qt::MoveAction, -1, -1, library("Today")));
    ASSERT_TRUE(rows().dropMimeData(payload.get(), Qt::MoveAction, -1, -1, target));
    settle();
    EXPECT_EQ(shop->space(), "Work/Plans");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move Note");
    ASSERT_TRUE(rows().dropMimeData(payload.get(), Qt::MoveAction, -1, -1, library("Drawer")));
    settle();
    // The row titled "Drawer" stands for the space stored as "Inbox"; code that compares spaces
    // must use the stored name.
    EXPECT_EQ(shop->space(), "Inbox");
    QMimeData foreign;
    // The format is the right one but the id cannot be parsed, so the model has to look into the
    // payload and not just at its type before it accepts.
    foreign.setData(DragPayloads::mimeType(DragPayloadKind::noteRef), "{\"id\":\"not a uuid\"}");
    EXPECT_FALSE(rows().canDropMimeData(&foreign, Qt::MoveAction, -1, -1, target));
}

// Sends the drag events to the viewport by hand, in the order a real drag has: enter, move, leave,
// then enter, move and drop. The same event objects are sent twice, and the payload must outlive
// them all because the events only point to it.
TEST_F(NotesSidebarTest, aNoteDraggedOverAFolderLightsItAndDropsIntoIt)
{
    QWidget* viewport = sidebar->tree()->viewport();
    const QPoint over = sidebar->tree()->visualRect(rows().folderIndex("Work")).center();
    QMimeData* payload = DragPayloads::mimeData(DragPayloadKind::noteRef, shop->uuid());
    // Offscreen there is no platform drag to propose an action; a move is what the list offers.
    QDragEnterEvent enter(over, Qt::MoveAction, payload, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(over, Qt::MoveAction, payload, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::MoveAction);
    const QRect row = sidebar->tree()->visualRect(rows().folderIndex("Work"));
    // Counted after the enter but before the move, so that accent-coloured pixels the row already
    // has are not taken for the ring.
    const int before = pixelsNear(viewport->grab().toImage(), row, Theme::accent().resolve(Theme::Appearance::light));
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(QModelIndex(sidebar->tree()->dropTarget()), rows().folderIndex("Work"));
    // The row it will land in is ringed in the accent colour.
    EXPECT_GT(pixelsNear(viewport->grab().toImage(), row, Theme::accent().resolve(Theme::Appearance::light)), before + 40);
    saveGrab(viewport->grab(), QStringLiteral("sidebar-drop-target"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(sidebar->tree()->dropTarget().isValid());

    // The leave has cleared the drop target, so the drag must enter and move again before there is
    // a row to drop on.
    QCoreApplication::sendEvent(viewport, &enter);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(over), Qt::MoveAction, payload, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(viewport, &drop);
    settle();
    EXPECT_FALSE(sidebar->tree()->dropTarget().isValid());
    EXPECT_EQ(shop->space(), "Work");
    delete payload;
}

TEST_F(NotesSidebarTest, theNameFieldCommitsOnceOnReturnOrFocusLossAndEscapeKeepsTheName)
{
    // `folder` is where the note must be after `finish` has ended the edit: "Jobs" when the typed
    // name was taken, "Workshop" when it was dropped.
    struct Case {
        const char* how;
        std::function<void(FolderNameField&)> finish;
        const char* folder;
    };
    // Gives the focus somewhere to go for the last case. It lives on the stack but has the sidebar
    // as parent, which works because it is destroyed at the end of the test, before the fixture
    // deletes the sidebar.
    QLineEdit elsewhere;
    elsewhere.setParent(sidebar.get());
    elsewhere.show();
    const QList<Case> cases{
        {"return", [](FolderNameField& f) { QTest::keyClick(&f, Qt::Key_Return); }, "Jobs"},
        {"escape", [](FolderNameField& f) { QTest::keyClick(&f, Qt::Key_Escape); }, "Workshop"},
        {"focus loss", [&](FolderNameField&) { elsewhere.setFocus(); }, "Jobs"},
    };
    // The first case leaves the folder called Jobs, so it is renamed back before the second;
    // Escape leaves it as Workshop, so the third needs no such step.
    for (const Case& c : cases) {
        // Each case starts from a folder called Workshop.
        if (shop->space() == "Jobs")
            harness.folderOps.renameFolder("Jobs", "Workshop");
        settle();
        harness.folders.setRenaming(QStringLiteral("Workshop"));
        settle();
        FolderNameField* field = sidebar->nameField();
        ASSERT_TRUE(field) << c.how;
        EXPECT_EQ(field->text(), "Workshop") << c.how;
        field->activateWindow();
        field->setFocus();
        // The typed letters must replace the old name; added to it they would give "WorkshopJobs".
        field->selectAll();
        QTest::keyClicks(field, "Jobs");
        c.finish(*field);
        settle();
        EXPECT_EQ(harness.folders.renaming(), std::nullopt) << c.how;
        EXPECT_EQ(shop->space(), QString(c.folder)) << c.how;
        EXPECT_FALSE(sidebar->nameField()) << c.how;
    }
}

TEST_F(NotesSidebarTest, aNewSubfolderOpensItsNameFieldAndReturnKeepsTheName)
{
    // A new folder brings the notes window forward: its sidebar is the one that opens the field.
    sidebar.reset();
    harness.controller.show();
    NotesSidebar& shown = *harness.controller.window()->sidebar();
    SidebarModel& list = shown.sidebarModel();
    // The menu is made without a parent, so the caller has to delete it.
    std::unique_ptr<QMenu> menu(shown.folderMenu(list.folderIndex("Workshop"), nullptr));
    // Position 1 is "New Subfolder", after "New Note in Workshop"; a change to the order of a top
    // folder's menu breaks this line.
    menu->actions().at(1)->trigger();
    settle();
    EXPECT_TRUE(shown.tree()->isExpanded(list.folderIndex("Workshop")));
    FolderNameField* field = shown.nameField();
    ASSERT_TRUE(field);
    // The field keeps the full path of the folder it renames but shows only the last part for
    // editing.
    EXPECT_EQ(field->path(), "Workshop/New Folder");
    EXPECT_EQ(field->text(), "New Folder");
    EXPECT_EQ(field->placeholderText(), "Folder name");
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_FALSE(shown.nameField());
    // No note lies in the new folder, so it has to be in the saved list to be there at all.
    EXPECT_TRUE(harness.folders.saved().contains("Workshop/New Folder"));
    // Return on an unchanged name adds no rename step, so a single undo takes the folder away.
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Folder");
}

// A new folder's name field takes the keyboard, but the list keeps showing what the user chose.
TEST_F(NotesSidebarTest, makingAFolderKeepsTheFilterTheUserHad)
{
    sidebar.reset();
    harness.controller.show();
    NotesWindow& window = *harness.controller.window();
    // A widget only reports hasFocus() while its window is active, and the field's focus is
    // checked below.
    window.activateWindow();
    NotesSidebar& shown = *window.sidebar();
    SidebarModel& list = shown.sidebarModel();
    struct Way {
        const char* how;
        std::function<void()> make;
    };
    const QList<Way> ways{
        {"the Folders +", [&] { QTest::mouseClick(shown.newFolderButton(), Qt::LeftButton); }},
        // What File › New Folder (Ctrl+Alt+N) runs.
        {"New Folder", [&] { harness.folderOps.newFolder(std::nullopt); }},
        {"New Subfolder", [&] {
             std::unique_ptr<QMenu> menu(shown.folderMenu(list.folderIndex("Workshop"), nullptr));
             menu->actions().at(1)->trigger();
         }},
    };
    for (const Way& way : ways) {
        // Each way starts from the Drawer, a row that is neither the new folder nor its parent, so
        // a choice that follows the name field would show.
        harness.ui.setFilter(NotesFilter::inbox());
        settle();
        way.make();
        settle();
        FolderNameField* field = shown.nameField();
        ASSERT_TRUE(field) << way.how;
        EXPECT_TRUE(field->hasFocus()) << way.how;
        EXPECT_EQ(harness.ui.filter(), NotesFilter::inbox()) << way.how;
        EXPECT_EQ(shown.tree()->currentIndex().data().toString(), "Drawer") << way.how;
        // Closes the field so that the next way opens one of its own, and checks that finishing
        // the name does not move the filter either.
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        EXPECT_EQ(harness.ui.filter(), NotesFilter::inbox()) << way.how;
    }
}

TEST_F(NotesSidebarTest, aRenamedDatabaseShowsItsNewNameAtOnce)
{
    Database* table = model.databaseOps().createDatabase(QStringLiteral("Reading"));
    BlockData block;
    block.id = QUuid::createUuid();
    block.kind = BlockKind::database;
    // The note's block points to the table by id and holds no copy of its name, so the rename
    // below reaches the sidebar without any change to the note.
    block.databaseID = table->uuid();
    harness.note("books", "Inbox", Clock::now(), {block});
    settle();
    // Picks rows by kind, because the title is the thing that changes.
    auto databaseNames = [&] {
        QStringList names;
        for (int i = 0; i < rows().rowCount(); ++i) {
            const QModelIndex row = rows().index(i, 0);
            if (row.data(SidebarModel::KindRole).toInt() == int(SidebarModel::RowKind::database))
                names << row.data().toString();
        }
        return names;
    };
    EXPECT_EQ(databaseNames(), QStringList{"Reading"});
    model.databaseOps().renameDatabase(*table, QStringLiteral("Books"));
    settle();
    EXPECT_EQ(databaseNames(), QStringList{"Books"});
    model.undo();
    settle();
    EXPECT_EQ(databaseNames(), QStringList{"Reading"});
}

TEST_F(NotesSidebarTest, aRenamedOrHiddenPadShowsItsNewStateAtOnce)
{
    Pad* pad = harness.addPad(QStringLiteral("Untitled pad"), {});
    settle();
    // Searches again on each call, so a check never reads through an index from before the change.
    auto padRow = [&]() -> QModelIndex {
        for (int i = 0; i < rows().rowCount(); ++i) {
            const QModelIndex row = rows().index(i, 0);
            if (row.data(SidebarModel::KindRole).toInt() == int(SidebarModel::RowKind::pad))
                return row;
        }
        return {};
    };
    ASSERT_EQ(padRow().data().toString(), "Untitled pad");
    model.padOps().renamePad(*pad, QStringLiteral("Studio"));
    settle();
    EXPECT_EQ(padRow().data().toString(), "Studio");
    model.undo();
    settle();
    EXPECT_EQ(padRow().data().toString(), "Untitled pad");
    // Hiding it from the desk changes the same row in place too.
    model.padOps().setPadHidden(*pad, true);
    settle();
    EXPECT_TRUE(padRow().data(SidebarModel::HiddenRole).toBool());
    // The tooltip names what a press would do, not the present state: a hidden pad offers to be
    // shown.
    EXPECT_EQ(padRow().data(Qt::ToolTipRole).toString(), "Show on desktop");
}

// A right click opens the row's menu on that row; what the list shows and which row is chosen stay.
TEST_F(NotesSidebarTest, aRightClickOnAFolderOpensItsMenuWithoutChoosingIt)
{
    // The chosen row must differ from the one clicked, or the test could not tell whether the
    // right click had chosen it.
    harness.ui.setFilter(NotesFilter::inbox());
    settle();
    QWidget* viewport = sidebar->tree()->viewport();
    const QPoint at = sidebar->tree()->visualRect(rows().folderIndex("Workshop")).center();
    rightClick(*viewport, at);
    settle();
    QMenu* menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().first()->text(), "New Note in Workshop");
    EXPECT_EQ(harness.ui.filter(), NotesFilter::inbox());
    EXPECT_EQ(current(), library("Drawer"));
    // An open popup grabs mouse and keyboard, so it is closed before the test ends.
    menu->close();
    settle();
}

// Folders nest one level deep in this menu's terms: a path such as "Work/Plans" gets no "New
// Subfolder", and its other entries name only the last part, "Plans".
TEST_F(NotesSidebarTest, folderMenusOfferNewSubfolderOnlyAtTheTop)
{
    auto titles = [&](const QModelIndex& row) {
        std::unique_ptr<QMenu> menu(sidebar->folderMenu(row, nullptr));
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    };
    EXPECT_EQ(titles(rows().folderIndex("Work")),
        QStringList({"New Note in Work", "New Subfolder", "-", "Rename", "Delete Folder"}));
    EXPECT_EQ(titles(rows().folderIndex("Work/Plans")), QStringList({"New Note in Plans", "-", "Rename", "Delete Folder"}));
}

// The fold state goes both ways: collapsing a row in the tree stores its path, and clearing the
// stored set opens the row again.
TEST_F(NotesSidebarTest, collapsingATopFolderIsStoredAndFollowed)
{
    const QModelIndex top = rows().folderIndex("Work");
    EXPECT_TRUE(sidebar->tree()->isExpanded(top));
    sidebar->tree()->collapse(top);
    EXPECT_TRUE(harness.folders.folded().contains("Work"));
    harness.folders.setFolded({});
    EXPECT_TRUE(sidebar->tree()->isExpanded(rows().folderIndex("Work")));
}

TEST_F(NotesSidebarTest, aPadRowShowsItsPadAndTheDesk)
{
    Pad* pad = harness.addPad(QStringLiteral("Errands"), {});
    // Two separate flags keep the pad out of sight, its own and the device's for the whole desk.
    // Activating the row has to clear both, or the pad would be brought to the front and still not
    // show.
    pad->setHidden(true);
    model.updateDevice([](DeviceState& d) { d.hidden = true; });
    rows().refresh();
    QModelIndex row;
    for (int i = 0; i < rows().rowCount(); ++i) {
        if (rows().index(i, 0).data(SidebarModel::KindRole).toInt() == int(SidebarModel::RowKind::pad))
            row = rows().index(i, 0);
    }
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), "Show on desktop");
    EXPECT_EQ(row.data(SidebarModel::CountRole).toInt(), 0);
    sidebar->activate(row);
    EXPECT_FALSE(pad->hidden());
    EXPECT_FALSE(model.device().hidden);
    EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("front:") + pad->uuid().toString()));
}

// The sheets are offset along the diagonal. With sky first and peach last, peach shows at (2, 2)
// near the top left corner, sky covers it at (8, 8), and the top right at (13, 1) stays empty.
TEST(PadIcon, theLastColourLiesBehindAtTheCorner)
{
    QImage image(14, 14, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&image);
        paintPadIcon(painter, QPointF(0, 0), {PaperColor::sky, PaperColor::peach});
    }
    EXPECT_EQ(image.pixelColor(2, 2).rgb(), swatchColor(PaperColor::peach).rgb());
    EXPECT_EQ(image.pixelColor(8, 8).rgb(), swatchColor(PaperColor::sky).rgb());
    EXPECT_EQ(image.pixelColor(13, 1).alpha(), 0);
}

} // namespace

// A name the user gave is put into a text as it is: a "%1" in it is never filled in later.
TEST(UserTextInTexts, isNeverReadAsATemplate)
{
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    NotesWindowHarness harness{folder.path()};
    AppModel& model = harness.model;
    harness.note("q", "Q%1 plans", Clock::now());
    harness.note("deep", "Work/%2 sub %3", Clock::now());
    harness.note("percent", "100%", Clock::now());
    model.deskChanged();
    NotesSidebar sidebar(model, harness.ui, harness.folders, harness.folderOps,
                         NotesSidebar::Services{[] { return QStringLiteral("Ctrl+Alt+C"); }});
    // Applies a new set with the given name and returns the text of the last toast. The set is
    // inserted without an undo step, and the model is reloaded before applySet() looks it up by
    // its id.
    const auto setToast = [&](const QString& name) {
        DesktopSet* made = nullptr;
        model.withoutUndo([&] { made = model.context().insert(std::make_unique<DesktopSet>(name, std::nullopt, 0, std::nullopt)); });
        model.reload();
        model.deskOps().applySet(made->uuid(), false);
        return harness.toasts.shown.isEmpty() ? QString() : harness.toasts.shown.last().text;
    };
    const auto folderText = [&](const QString& path) {
        return sidebar.sidebarModel().folderIndex(path).data(Qt::AccessibleTextRole).toString();
    };
    // Each text is a function, so it is made when its turn comes in the loop and a set's toast is
    // read right after that set was applied. The markers run up to %99, the highest that
    // QString::arg() replaces.
    const struct {
        const char* name;
        std::function<QString()> text;
        QString expected;
    } cases[] = {
        {"a desktop set", [&] { return setToast(QStringLiteral("Q%1 desk")); }, QStringLiteral("Q%1 desk set · 0 on desk")},
        {"a set of every marker", [&] { return setToast(QStringLiteral("%2%1%3 %99")); }, QStringLiteral("%2%1%3 %99 set · 0 on desk")},
        {"a folder", [&] { return folderText(QStringLiteral("Q%1 plans")); }, QStringLiteral("Q%1 plans, folder, 1 note")},
        {"a folder in a folder", [&] { return folderText(QStringLiteral("Work/%2 sub %3")); }, QStringLiteral("%2 sub %3, folder, 1 note")},
        {"a folder of a percent", [&] { return folderText(QStringLiteral("100%")); }, QStringLiteral("100%, folder, 1 note")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text(), c.expected) << c.name;
}
