/*
 * Drives the note list as a user would, on a fixed clock, and checks the rows, selection, menus,
 * drag label and painting that result. Most tests create notes first, tell the model when they set
 * fields directly, then open the view, so its first content already includes them. List changes
 * can arrive through the event loop, so tests run pending events before reading rows. Tests that
 * need the page or the sidebar show the whole window through the harness's controller instead, and
 * one builds the list model alone to compare it with a fresh search.
 */
#include "LogCapture.h"
#include "Model/NoteOps.h"
#include "NotesWindowHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Notes/EmptyState.h"
#include "Model/NoteLockService.h"
#include "Notes/NoteListModel.h"
#include "Notes/NoteListRules.h"
#include "Notes/NoteListView.h"
#include "Notes/NotesSidebar.h"
#include "Notes/NotesWindow.h"
#include "Notes/SidebarModel.h"
#include "UI/ActionItem.h"
#include "UI/DragPayloads.h"
#include "UI/OverlayScrollStyle.h"
#include "UI/Theme.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NoteListViewTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Calendar cal = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(cal)};
    NotesWindowHarness harness{folder.path()};
    AppModel& model = harness.model;
    // Declared last so that it is destroyed first, while the model and folders it refers to still
    // exist. It stays empty until open(), which lets a test prepare its notes beforehand.
    std::unique_ptr<NoteListView> view;

    // The fixed size matters to tests that look at scrolling and painting. Running events once
    // lets showing and layout finish before a test measures anything. A second call replaces the
    // earlier view.
    void open()
    {
        view = std::make_unique<NoteListView>(model, harness.ui, harness.folders, harness.folderOps);
        view->resize(NoteListView::columnWidth, 700);
        view->show();
        QCoreApplication::processEvents();
    }
    // Headings as "# title (count)" and notes by title, as the list shows them.
    QStringList shown()
    {
        // Changes to notes may still be waiting in the event loop; without this the rows read
        // below could be the old ones.
        QCoreApplication::processEvents();
        const NoteListModel& list = view->listModel();
        QStringList out;
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex index = list.index(row);
            if (index.data(NoteListModel::KindRole).toInt() == int(NoteListModel::RowKind::heading))
                out << QStringLiteral("# %1 (%2)").arg(index.data().toString()).arg(index.data(NoteListModel::CountRole).toInt());
            else
                out << index.data().toString();
        }
        return out;
    }
};

TEST_F(NoteListViewTest, groupsByDateFoldsAndGoesFlatWhileSearching)
{
    harness.note("old", "Inbox", TestTime::at(cal, 2025, 6, 1));
    harness.note("week", "Inbox", TestTime::at(cal, 2026, 3, 9, 8));
    harness.note("", "Work", TestTime::at(cal, 2026, 3, 11, 9, 41), {paragraph("first"), paragraph("second")});
    Note* pinned = harness.note("pinned", "Inbox", TestTime::at(cal, 2020, 1, 1));
    pinned->setPinned(true);
    model.deskChanged();
    open();
    LogCapture log;
    // The tester watches the model's signals and row counts during every change below. In warning
    // mode it logs broken rules instead of stopping the program, so the test must look for "FAIL"
    // in the captured log at the end.
    QAbstractItemModelTester tester(&view->listModel(), QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(shown(), QStringList({"# Pinned (1)", "pinned", "# Today (1)", "Untitled", "# Previous 7 Days (1)", "week",
                           "# Earlier (1)", "old"}));
    // Row 3, because headings take rows too: "# Pinned", "pinned", "# Today", then the untitled
    // note.
    const QModelIndex untitled = view->listModel().index(3);
    // The preview is the time, two spaces, then the paragraphs joined by a dot. The narrow space
    // that may stand before AM is turned into a plain one for the comparison.
    EXPECT_EQ(untitled.data(NoteListModel::PreviewRole).toString().replace(u'\u202F', u' '), "9:41 AM  first · second");
    EXPECT_EQ(untitled.data(NoteListModel::FolderRole).toString(), "Work");
    EXPECT_TRUE(view->listModel().index(1).data(NoteListModel::PinMarkRole).toBool());

    // Row 6 is the "Earlier" heading. Folding hides the note under it but keeps the heading, whose
    // count still says 1.
    view->toggleGroup(view->listModel().index(6));
    EXPECT_TRUE(harness.folders.foldedGroups().contains("Earlier"));
    EXPECT_EQ(shown().mid(6), QStringList({"# Earlier (1)"}));
    EXPECT_EQ(view->listModel().index(6).data(Qt::AccessibleTextRole).toString(), "Earlier, 1 note");
    EXPECT_EQ(view->listModel().index(6).data(Qt::AccessibleDescriptionRole).toString(), "Collapsed");

    // While a search is typed the list is flat, pinned first, and folding does nothing.
    QTest::keyClicks(view->searchField(), "  ");
    // Two spaces match every note, yet they already count as a search: the headings go, and "old"
    // shows again although its group is folded.
    EXPECT_EQ(harness.ui.search(), "  ");
    EXPECT_EQ(shown(), QStringList({"pinned", "Untitled", "week", "old"}));
    QTest::keyClicks(view->searchField(), "zzz");
    EXPECT_EQ(shown(), QStringList());
    ASSERT_TRUE(view->placeholder());
    EXPECT_EQ(view->placeholder()->title(), "No Results");
    // Clearing the search from outside must also empty the field, so the two cannot disagree.
    harness.ui.setSearch(QString());
    EXPECT_EQ(view->searchField()->text(), "");
    EXPECT_TRUE(log.lines.filter(QStringLiteral("FAIL")).isEmpty()) << log.lines.join('\n').toStdString();
}

// A key that types on searches only the notes shown (by texts kept or read ahead); the list must
// still equal a fresh search when notes were edited, unlocked, added, moved, pinned or relocked
// between keys, whether the key comes in the same turn as the change or after the list caught up.
TEST_F(NoteListViewTest, typingOnGivesWhatAFreshSearchGives)
{
    // Several notes share this time, so a wrong order among equal notes would show up as well as a
    // wrong set.
    const QDateTime same = TestTime::at(cal, 2026, 3, 10, 9);
    Note* plain = harness.note("Zeta", "Work", same, {paragraph("nothing here")});
    Note* locked = harness.note("Secret", "Work", same, {paragraph("roadmap budget")});
    locked->setLocked(true);
    Note* older = harness.note("Roads", "Home", TestTime::at(cal, 2026, 1, 2), {paragraph("roadmap budget old")});
    harness.note("Budget", "Work", same, {paragraph("roadmap budget 2026")});
    harness.note("Trip", "Work", TestTime::at(cal, 2026, 3, 9), {paragraph("road trip")});
    model.deskChanged();
    // A list model of its own, without a view, so nothing but the steps below changes it or reads
    // from it.
    NoteListModel list(model, harness.ui, harness.folders);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    LogCapture log;
    // The test empties the harness's set directly, so it has to send the notice itself for the
    // list to hear of it.
    const auto relocked = [this] {
        harness.lock.unlocked.clear();
        Q_EMIT NoteLockNotices::shared().unlockedChanged();
    };
    struct Step {
        // The whole text of the field after the key, not just the letter added.
        const char* typed;
        // May be empty, and calling an empty std::function throws, hence the check before it is
        // run.
        std::function<void()> before;
        // True lets the list catch up with the change before the key arrives; false sends the key
        // in the same turn, while the list may still hold old results.
        bool settled;
        // Texts read ahead before the change, as when the field takes the keyboard.
        qsizetype readAhead = 0;
    };
    // The steps build on each other, since notes, lock state and filter carry over. Going from
    // "roadmap bu" back to "roadmap b" must widen the result again, and "budget 2026 roadmap" does
    // not continue the text before it, so narrowing the shown notes is not enough there. Reading
    // 100 ahead asks for more notes than exist.
    const Step steps[] = {
        {"r", {}, true, 2},
        {"ro", [&] { model.noteOps().setBlocks(*plain, {paragraph("roadmap budget later")}, "Typing"); }, false},
        {"roa", [&] {
             harness.lock.unlocked.insert(locked->uuid());
             Q_EMIT NoteLockNotices::shared().unlockedChanged();
         }, false},
        {"road", [&] { harness.note("Road new", "Work", same, {paragraph("roadmap budget")}); }, true},
        {"roadm", [&] { older->setUpdated(TestTime::at(cal, 2026, 3, 11, 13)); model.deskChanged(); }, false},
        {"roadma", relocked, false},
        {"roadmap", [&] { older->setPinned(true); model.deskChanged(); }, true},
        {"roadmap b", {}, true},
        {"roadmap bu", [&] { harness.ui.setFilter(NotesFilter::space("Work")); }, true},
        {"roadmap b", {}, true},
        {"roadmap budget", [&] { model.noteOps().renameNote(*plain, "Roadmap budget"); }, false, 100},
        {"roadmap budget 2026", {}, true, 100},
        {"budget 2026 roadmap", {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        if (step.readAhead)
            list.readAheadForSearch(step.readAhead);
        if (step.before)
            step.before();
        if (step.settled)
            QCoreApplication::processEvents();
        harness.ui.setSearch(QString::fromUtf8(step.typed));
        // A new search object has kept no texts, so its answer cannot be out of date and serves as
        // the reference.
        NoteSearch fresh;
        const QList<Note*> expected = NoteListRules::visibleNotes(model, harness.ui.filter(), harness.ui.search(), fresh);
        // Compared straight after the key and again once events have run, so a late update may
        // neither be needed to correct the result nor spoil it.
        EXPECT_EQ(list.visibleNotes(), expected);
        QCoreApplication::processEvents();
        EXPECT_EQ(list.visibleNotes(), expected);
        // Stops the test on a mismatch, because the loop below indexes expected by row. Rows and
        // notes line up one to one only because a searching list has no headings.
        ASSERT_EQ(list.rowCount(), expected.size());
        for (int row = 0; row < list.rowCount(); ++row)
            EXPECT_EQ(list.noteAt(row), expected[row]);
    }
    EXPECT_TRUE(log.lines.filter(QStringLiteral("FAIL")).isEmpty()) << log.lines.join('\n').toStdString();
}

TEST_F(NoteListViewTest, theHeaderNamesTheFilterAndAnEmptyListSaysNoNotes)
{
    open();
    ASSERT_TRUE(view->placeholder());
    EXPECT_EQ(view->placeholder()->title(), "No Notes");
    EXPECT_EQ(view->placeholder()->symbol(), "note.text");
    EXPECT_EQ(view->headerTitle(), "All Notes");
    // No note is in this folder; the header takes its name from the filter, not from the notes
    // found.
    harness.ui.setFilter(NotesFilter::space("Work/Plans"));
    EXPECT_EQ(view->headerTitle(), "Plans");
    harness.ui.setFilter(NotesFilter::tag("work"));
    EXPECT_EQ(view->headerTitle(), "#work");
}

TEST_F(NoteListViewTest, choosingARowOpensItsNoteAndTheListFollowsTheSelection)
{
    Note* a = harness.note("a", "Inbox", TestTime::at(cal, 2026, 3, 11, 10));
    Note* b = harness.note("b", "Inbox", TestTime::at(cal, 2026, 3, 11, 9));
    open();
    // Rows are looked up by note id because headings shift them. rowOf() gives an optional,
    // dereferenced here because the note is known to be listed.
    view->list()->setCurrentIndex(view->listModel().index(*view->listModel().rowOf(b->uuid())));
    EXPECT_EQ(model.selectedNote(), b->uuid());
    // The fixed clock makes an exact comparison possible. Opening a note stamps it but must not
    // leave an undo step, as the next check shows.
    EXPECT_EQ(b->opened(), Clock::now());
    EXPECT_EQ(model.undoManager()->undoActionName(), "");
    // Arrow keys move through the notes and open each; a heading opens nothing.
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_Up);
    EXPECT_EQ(model.selectedNote(), a->uuid());
    // Above "a" there is only the "Today" heading, so the key has no note to move to and the
    // selection stays.
    QTest::keyClick(view->list(), Qt::Key_Up);
    EXPECT_EQ(model.selectedNote(), a->uuid());
    // Down and Up pass over the heading between two date groups.
    Note* c = harness.note("c", "Inbox", TestTime::at(cal, 2026, 3, 2, 9));
    // Selecting through the model must move the list's current row too, or the Down key below
    // would start from "a". Calling shown() next also gets the row for "c" in place before the key
    // is pressed.
    model.setSelectedNote(b->uuid());
    EXPECT_EQ(shown(), (QStringList{"# Today (2)", "a", "b", "# Previous 30 Days (1)", "c"}));
    QTest::keyClick(view->list(), Qt::Key_Down);
    EXPECT_EQ(model.selectedNote(), c->uuid());
    EXPECT_EQ(view->list()->currentIndex().data(NoteListModel::NoteIdRole).toUuid(), c->uuid());
    QTest::keyClick(view->list(), Qt::Key_Up);
    EXPECT_EQ(model.selectedNote(), b->uuid());
    model.setSelectedNote(b->uuid());
    EXPECT_EQ(view->list()->currentIndex().data(NoteListModel::NoteIdRole).toUuid(), b->uuid());
    // A selected note the filter hides stays selected, with no row highlighted.
    harness.ui.setFilter(NotesFilter::space("Work"));
    EXPECT_EQ(model.selectedNote(), b->uuid());
    // The note stays selected in the model even though the view has nothing to highlight.
    EXPECT_FALSE(view->list()->selectionModel()->hasSelection());
}

TEST_F(NoteListViewTest, rowsDragAsNoteReferences)
{
    Note* a = harness.note("a", "Inbox", Clock::now());
    open();
    // The caller owns what mimeData() returns. Row 1 is the note, as row 0 holds the "Today"
    // heading.
    std::unique_ptr<QMimeData> data(view->listModel().mimeData({view->listModel().index(1)}));
    ASSERT_TRUE(data);
    EXPECT_EQ(DragPayloads::read(data.get(), DragPayloadKind::noteRef), a->uuid());
    EXPECT_FALSE(view->listModel().flags(view->listModel().index(0)) & Qt::ItemIsSelectable);
}

// A dragged row shows a small label of its note up and to the right of the pointer, clear of the
// row under the pointer (the folder it will land in), light and dark.
TEST_F(NoteListViewTest, aDraggedNoteShowsASmallLabelClearOfThePointer)
{
    open();
    for (const bool dark : {false, true}) {
        view->setPalette(Theme::palette(dark));
        QPoint hotSpot;
        const QPixmap image = NoteListView::dragImage(QStringLiteral("A rather long title of a note that goes on"), *view, &hotSpot);
        // Where the label lies with the pointer at (0, 0): the hot spot is the pointer's place
        // within the image, so its negative is the top left corner. Sizes are device-independent,
        // so the limits hold at any screen scale. Y grows downwards, so a negative bottom means
        // above the pointer.
        const QRect placed(-hotSpot, image.deviceIndependentSize().toSize());
        EXPECT_LE(placed.width(), 200);
        EXPECT_LE(placed.height(), 30);
        // A sidebar row reaches 14 above the pointer at most.
        EXPECT_LT(placed.bottom(), -10);
        EXPECT_GE(placed.left(), 8);
        saveGrab(image, dark ? QStringLiteral("note-drag-label-dark") : QStringLiteral("note-drag-label-light"));
    }
}

TEST_F(NoteListViewTest, moveToListsTheDrawerFirstAndNewFolderIsOneUndoStep)
{
    // "New Folder" is already taken, which forces the folder made below to become "New Folder 2".
    harness.folders.setSaved({QStringLiteral("New Folder"), QStringLiteral("Work")});
    Note* a = harness.note("a", "Work", Clock::now());
    open();
    std::unique_ptr<QMenu> menu(view->noteMenu(*a, nullptr));
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, QStringList({"Pin to Desktop", "Copy Link", "Move to", "-", "Delete"}));
    QMenu* moveTo = menu->actions().at(2)->menu();
    ASSERT_TRUE(moveTo);
    QStringList entries;
    // "(off)" marks a disabled entry: the folder the note is already in cannot be chosen.
    for (QAction* action : moveTo->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isEnabled() ? "" : " (off)"));
    EXPECT_EQ(entries, QStringList({"Drawer", "Work (off)", "New Folder", "-", "New Folder…"}));

    // One call creates the folder, moves the note and starts renaming the folder, all behind a
    // single undo name.
    view->moveToNewFolder(*a);
    EXPECT_EQ(a->space(), "New Folder 2");
    EXPECT_EQ(harness.folders.renaming(), QString("New Folder 2"));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move to New Folder");
    model.undo();
    model.deskChanged();
    // Brings the folder list in line with the notes after the undo; only then are the saved
    // folders and the pending rename checked.
    harness.folders.reconcile(model.notes(), harness.ui);
    EXPECT_EQ(a->space(), "Work");
    EXPECT_FALSE(harness.folders.saved().contains("New Folder 2"));
    EXPECT_EQ(harness.folders.renaming(), std::nullopt);
}

// At launch the list shows its top (Pinned, Today) when the selected note is on screen from there;
// a note further down is scrolled into view.
TEST_F(NoteListViewTest, theListOpensAtItsTopWhenTheSelectedNoteFitsThere)
{
    for (int i = 0; i < 2; ++i)
        harness.note(QStringLiteral("pinned %1").arg(i), "Inbox", TestTime::at(cal, 2020, 1, 1, 9 + i))->setPinned(true);
    QList<Note*> today;
    // Later notes get earlier minutes, from 10:50 down to 10:31, so the index in this list is also
    // the order on screen.
    for (int i = 0; i < 20; ++i)
        today << harness.note(QStringLiteral("today %1").arg(i), "Inbox", TestTime::at(cal, 2026, 3, 11, 10, 50 - i));
    model.deskChanged();
    struct Case {
        int selected;
        bool atTop;
    };
    // Four rows come before the first of today's notes: two headings and two pinned notes. Index
    // 18 is therefore row 22, too far down to be seen from the top.
    for (const Case& c : {Case{0, true}, Case{3, true}, Case{18, false}}) {
        model.setSelectedNote(today[c.selected]->uuid());
        open();
        QCoreApplication::processEvents();
        QListView& list = *view->list();
        const QRect row = list.visualRect(list.currentIndex());
        EXPECT_EQ(list.currentIndex().data(NoteListModel::NoteIdRole).toUuid(), today[c.selected]->uuid()) << c.selected;
        // visualRect() is relative to the viewport, so these bounds mean the whole row is visible,
        // not just part of it.
        EXPECT_TRUE(row.top() >= 0 && row.bottom() < list.viewport()->height()) << c.selected;
        EXPECT_EQ(list.verticalScrollBar()->value() == 0, c.atTop) << c.selected;
        // Drops the view so the next case starts from a newly opened list, not from a scroll
        // position left by this one.
        view.reset();
    }
}

// A repaint of part of the list (the strip under a fading scroll bar, bands through the texts and
// marks, across a row) draws there what a repaint of the whole list draws: a heading, a selected
// row, a pinned and a locked one.
TEST_F(NoteListViewTest, aRepaintOfPartOfTheListDrawsThereWhatAWholeRepaintDraws)
{
    Note* pinned = harness.note("A pinned note whose title runs past the row", "Work", TestTime::at(cal, 2026, 3, 11, 9),
        {paragraph("a preview long enough to wrap onto its second line and then be cut off there")});
    pinned->setPinned(true);
    harness.note("Locked", "Home", TestTime::at(cal, 2026, 3, 11, 8), {paragraph("secret")})->setLocked(true);
    // Its earlier date puts it in another group, so a second heading is painted as well.
    Note* selected = harness.note("Selected", "Inbox", TestTime::at(cal, 2026, 3, 2), {paragraph("words")});
    model.deskChanged();
    model.setSelectedNote(selected->uuid());
    open();
    QWidget* viewport = view->list()->viewport();
    const QRect all = viewport->rect();
    // Magenta fills whatever the list fails to paint, so a gap counts as a difference. Drawing the
    // part at its own top left corner keeps its pixels at the same coordinates as in the whole
    // picture.
    const auto render = [&](const QRegion& part) {
        QImage image(all.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        viewport->render(&image, part.boundingRect().topLeft(), part);
        return image;
    };
    const QImage whole = render(all);
    const int bar = OverlayScrollStyle::thickness;
    const QRect parts[] = {
        {all.width() - bar, 0, bar, all.height()},
        {all.width() - 2 * bar, 0, bar, all.height()},
        {0, 0, 12, all.height()},
        {60, 0, 20, all.height()},
        {0, NoteRowDelegate::headingHeight + 20, all.width(), 10},
    };
    for (const QRect& part : parts) {
        const QImage partly = render(part);
        int differing = 0;
        // QRect's bottom() and right() are the last pixels inside the rectangle, hence <= in both
        // loops.
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x)
                differing += whole.pixel(x, y) != partly.pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << "in " << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
    }
}

TEST_F(NoteListViewTest, aRightClickOnARowOpensItsMenuWithoutOpeningTheNote)
{
    Note* a = harness.note("a", "Inbox", TestTime::at(cal, 2026, 3, 11, 10));
    Note* b = harness.note("b", "Inbox", TestTime::at(cal, 2026, 3, 11, 9));
    // "a" is selected and "b" is clicked, so a right click that also opened the row would change
    // the selection.
    model.setSelectedNote(a->uuid());
    open();
    QWidget* viewport = view->list()->viewport();
    const QPoint at = view->list()->visualRect(view->listModel().index(*view->listModel().rowOf(b->uuid()))).center();
    rightClick(*viewport, at);
    QCoreApplication::processEvents();
    QMenu* menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().first()->text(), "Pin to Desktop");
    EXPECT_EQ(model.selectedNote(), a->uuid());
    EXPECT_EQ(view->list()->currentIndex().data(NoteListModel::NoteIdRole).toUuid(), a->uuid());
    // An open popup would otherwise outlive the test and could be found by the next one looking
    // for a shown menu.
    menu->close();
    QCoreApplication::processEvents();
}

// The note and folder menus show their symbols and mark their Delete entries as destructive.
TEST_F(NoteListViewTest, rowAndFolderMenusShowSymbolsAndAMarkedDelete)
{
    Note* a = harness.note("a", "Work", Clock::now());
    harness.controller.show();
    NotesWindow& window = *harness.controller.window();
    NotesSidebar& sidebar = *window.sidebar();
    struct Case {
        const char* name;
        std::function<QMenu*()> make;
        // Non-destructive entries that have an icon, in menu order. Entries without one, such as
        // "Move to", are left out.
        QStringList withSymbols;
        QString destructive;
    };
    const QList<Case> cases{
        {"note", [&] { return window.noteList()->noteMenu(*a, nullptr); }, {"Pin to Desktop", "Copy Link"}, "Delete"},
        {"folder", [&] { return sidebar.folderMenu(sidebar.sidebarModel().folderIndex("Work"), nullptr); },
            {"New Note in Work", "New Subfolder", "Rename"}, "Delete Folder"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMenu> menu(c.make());
        QStringList symbols;
        QStringList destructive;
        for (QAction* action : menu->actions()) {
            if (!action->icon().isNull() && !isDestructive(action))
                symbols << action->text();
            // A destructive entry with no icon lands in neither list, so a Delete that loses its
            // symbol fails the check below.
            if (isDestructive(action) && !action->icon().isNull())
                destructive << action->text();
        }
        EXPECT_EQ(symbols, c.withSymbols) << c.name;
        EXPECT_EQ(destructive, QStringList{c.destructive}) << c.name;
        EXPECT_TRUE(qobject_cast<AppMenu*>(menu.get())) << c.name;
    }
}

TEST_F(NoteListViewTest, deletingTheSelectedNoteSelectsTheFirstOtherNote)
{
    // Three notes, with the middle one deleted: selecting "first" shows that the choice goes to
    // the top of the list, not to the next note down.
    Note* first = harness.note("first", "Inbox", TestTime::at(cal, 2026, 3, 11, 12));
    Note* second = harness.note("second", "Inbox", TestTime::at(cal, 2026, 3, 11, 11));
    harness.note("third", "Inbox", TestTime::at(cal, 2026, 3, 11, 10));
    harness.controller.show();
    model.noteOps().showNote(second->uuid());
    NotesWindow& window = *harness.controller.window();
    EXPECT_EQ(window.pageNote(), second->uuid());
    std::unique_ptr<QMenu> menu(window.noteList()->noteMenu(*second, nullptr));
    // Delete is the last entry of the note menu. The pointer to the deleted note is not used after
    // this.
    menu->actions().last()->trigger();
    QCoreApplication::processEvents();
    // The model, the open page and the list's current row each keep track of the note, so all
    // three are checked for agreement.
    EXPECT_EQ(model.selectedNote(), first->uuid());
    EXPECT_EQ(window.pageNote(), first->uuid());
    EXPECT_EQ(window.noteList()->list()->currentIndex().data(NoteListModel::NoteIdRole).toUuid(), first->uuid());
}

} // namespace
