/*
 * Drives database blocks through their widgets and compares what the views show with what the
 * store and the note hold. A test puts rows in the store, opens a note whose blocks point at them
 * by id, acts by clicks, keys or model calls, then reads back the view, the blocks and the undo
 * steps. Blocks may share one database: its rows and name then show in both, while the choice of
 * table or board belongs to the block. A view lasts only as long as its block, so after a delete
 * and undo it has to be fetched from the host again.
 */
#include "Identifier.h"
#include "DatabaseFixture.h"

#include "Model/DatabaseOps.h"
#include "UI/SymbolLabel.h"

namespace {

class DatabaseBlockViewTest : public DatabaseFixture {
protected:
    // Statuses 0, 1 and 2 once each, plus a 7 that matches none of the board's three columns. Only
    // the second row has subtasks and a due date, so that row alone decides whether the Subtasks
    // column shows. Ids are new on each call, so two samples are never the same rows.
    QList<DBRow> sample()
    {
        DBRow sub = dbRow(QStringLiteral("Write the brief"), 1, QStringLiteral("AB"));
        sub.subDone = 1;
        sub.subTotal = 3;
        sub.due = model.calendar().startOfDay(QDate(2026, 3, 14));
        return {dbRow(QStringLiteral("Draft plan")), sub, dbRow(QStringLiteral("Book venue"), 2), dbRow(QStringLiteral("Odd"), 7)};
    }
    // The second block's view, for notes of two blocks.
    DatabaseBlockView* second() const { return host->view(1); }
};

TEST_F(DatabaseBlockViewTest, onlyTheWordBoardShowsTheBoard)
{
    const std::optional<QString> choices[] = {std::nullopt, QStringLiteral("table"), QStringLiteral("Board"), QStringLiteral("board")};
    db = addDatabase(QStringLiteral("Tasks"), {dbRow(QStringLiteral("One"))});
    QList<BlockData> blocks;
    for (const auto& choice : choices)
        blocks << databaseBlock(*db, choice);
    openHosted(blocks);
    // view(i) gives null past the end, so the count has to hold before the loop uses four views.
    ASSERT_EQ(host->count(), 4);
    for (int i = 0; i < 4; ++i) {
        // The match is exact: "Board" at index 2 differs only in its capital and still gets the
        // table, like the block with no choice.
        const bool board = i == 3;
        EXPECT_EQ(host->view(i)->board() != nullptr, board) << i;
        EXPECT_EQ(host->view(i)->table() != nullptr, !board) << i;
        EXPECT_EQ(host->view(i)->tableButton()->isChecked(), !board) << i;
        EXPECT_EQ(host->view(i)->boardButton()->isChecked(), board) << i;
    }
}

TEST_F(DatabaseBlockViewTest, theHeaderCountsDoneRowsAndTheTableShowsSubtasksOnlyWhenAnyRowHasThem)
{
    DatabaseBlockView* view = openDatabase(sample());
    ASSERT_TRUE(view && view->table());
    EXPECT_EQ(view->doneCount(), "1/4 done") << "a status of 7 is not done";
    EXPECT_EQ(view->title()->text(), "Tasks");
    EXPECT_EQ(view->title()->accessibleName(), "Database name");
    EXPECT_EQ(view->newButton()->toolTip(), "New row");
    EXPECT_EQ(view->optionsButton()->toolTip(), "Database options");
    EXPECT_EQ(view->table()->headerTitles(),
        (QStringList{QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Subtasks"), QStringLiteral("Owner"), QStringLiteral("Due")}));
    // subDone stays 1 here, so it is the total that keeps the column. The headings are read
    // without settling first: the table has to follow a row change within the call.
    model.databaseOps().updateRow(*db, rows().at(1).id, QStringLiteral("Set Subtasks"), [](DBRow& row) { row.subTotal = 0; });
    EXPECT_EQ(view->table()->headerTitles(),
        (QStringList{QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Owner"), QStringLiteral("Due")}));
    // Rows in stored order; a new one last.
    view->newRow();
    EXPECT_EQ(view->table()->rows().last().id, rows().last().id);
    // The total goes from 4 to 5 and the done count stays at 1, as a new row does not start as
    // done.
    EXPECT_EQ(view->doneCount(), "1/5 done");
}

TEST_F(DatabaseBlockViewTest, anEmptyDatabaseOffersItsFirstRowInTableModeAndEmptyColumnsOnTheBoard)
{
    db = addDatabase(QStringLiteral("Tasks"), {});
    openHosted({databaseBlock(*db), databaseBlock(*db, QStringLiteral("board"))});
    DatabaseBlockView* table = host->view(0);
    ASSERT_TRUE(table->emptyButton());
    EXPECT_FALSE(table->table());
    EXPECT_EQ(table->emptyButton()->text(), "No rows yet. Add one");
    EXPECT_EQ(table->doneCount(), "0/0 done");
    BoardView* board = second()->board();
    ASSERT_TRUE(board);
    for (int status = 0; status < 3; ++status) {
        // There are no cards to give a column its height, so this least size has to come from the
        // board itself.
        EXPECT_GE(board->columnRect(status).height(), 120);
        EXPECT_GE(board->columnRect(status).width(), 128);
        EXPECT_TRUE(board->columnRows(status).empty());
    }

    // The view stays and swaps its button for a table with the new row's name field open. `table`
    // remains valid because the host deletes a view only when its block leaves the note.
    table->emptyButton()->click();
    settle();
    ASSERT_TRUE(table->table());
    ASSERT_TRUE(table->table()->nameField());
    EXPECT_TRUE(table->table()->nameField()->hasFocus());
    EXPECT_EQ(steps(), QStringList{QStringLiteral("New Row")});
}

// The view choice belongs to the block: each block keeps its own, and the one shown records nothing.
TEST_F(DatabaseBlockViewTest, theTableOrBoardChoiceIsKeptPerBlock)
{
    db = addDatabase(QStringLiteral("Tasks"), sample());
    // The paragraph is block 1 but gets no view, so second() is the view of block 2.
    openHosted({databaseBlock(*db), paragraph(QStringLiteral("Between")), databaseBlock(*db)});
    host->view(0)->tableButton()->click();
    settle();
    EXPECT_TRUE(steps().isEmpty());

    host->view(0)->boardButton()->click();
    settle();
    EXPECT_TRUE(host->view(0)->board());
    EXPECT_TRUE(second()->table());
    EXPECT_EQ(doc->blocks().at(0).databaseView, "board");
    EXPECT_EQ(doc->blocks().at(2).databaseView, std::nullopt);
    // The choice has to reach the note as well as the document open in the editor.
    EXPECT_EQ(note->blocks().at(0).databaseView, "board");
    host->view(0)->boardButton()->click();
    settle();
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Board View")});

    model.undo();
    settle();
    EXPECT_TRUE(host->view(0)->table());
    second()->boardButton()->click();
    second()->tableButton()->click();
    settle();
    EXPECT_TRUE(second()->table());
    // Going to the board and back leaves the word "table", not the nullopt this block began with.
    // Both show a table, so only the stored block tells them apart.
    EXPECT_EQ(doc->blocks().at(2).databaseView, "table");
}

TEST_F(DatabaseBlockViewTest, deleteDatabaseRemovesTheBlockAndUndoBringsItBackWithItsRows)
{
    DatabaseBlockView* view = openDatabase(sample());
    const QList<DBRow> before = rows();
    QMenu* options = view->optionsMenu();
    EXPECT_EQ(menuEntries(*options), QStringList{QStringLiteral("Delete Database")});
    // Once the block is gone the host deletes its view, so `view` must not be used after this.
    menuAction(*options, QStringLiteral("Delete Database"))->trigger();
    settle();
    EXPECT_EQ(host->count(), 0);
    EXPECT_EQ(describe(note->blocks()), QStringList{QStringLiteral("p:Intro")});
    ASSERT_FALSE(harness.toasts.shown.isEmpty());
    const ToastMessage toast = harness.toasts.shown.last();
    EXPECT_EQ(toast.text, QStringLiteral("\u201CTasks\u201D deleted"));
    EXPECT_EQ(toast.actionTitle, "Undo");
    // The block holds only the database's id, so removing it leaves the rows untouched, and undo
    // needs to bring back no more than the block.
    ASSERT_TRUE(model.database(db->uuid())) << "the record stays in the store";

    // The action has to take the delete itself back: the undo stack ends empty, where putting the
    // block in again as a new edit would leave steps on it.
    toast.action();
    settle();
    ASSERT_EQ(host->count(), 1);
    ASSERT_TRUE(host->view()->table());
    EXPECT_EQ(host->view()->table()->rows(), before);
    EXPECT_EQ(host->view()->doneCount(), "1/4 done");
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(DatabaseBlockViewTest, theTitleStoresATrimmedNameAndRestoresABlankOne)
{
    db = addDatabase(QStringLiteral("Tasks"), sample());
    openHosted({databaseBlock(*db), databaseBlock(*db, QStringLiteral("board"))});
    DBTitle* title = host->view(0)->title();
    DBTitle* other = second()->title();
    struct Case {
        QString typed;
        Qt::Key end;
        QString stored;
        // The number of steps on the stack after the case, not the number it adds. Only the first
        // case makes one, so it stays 1.
        int steps;
    };
    // The cases run in order on one database, each starting from the name the last one left. The
    // first stores "Launch"; the blank name, the Escape and the unchanged name all have to leave
    // it there.
    const Case cases[] = {
        {QStringLiteral("  Launch  "), Qt::Key_Return, QStringLiteral("Launch"), 1},
        {QStringLiteral(" \t "), Qt::Key_Return, QStringLiteral("Launch"), 1},
        {QStringLiteral("Other"), Qt::Key_Escape, QStringLiteral("Launch"), 1},
        {QStringLiteral("Launch"), Qt::Key_Return, QStringLiteral("Launch"), 1},
    };
    for (const Case& c : cases) {
        title->setFocus(Qt::MouseFocusReason);
        title->selectAll();
        // Replaces the selected text and lets a tab character be part of it, where pressing the
        // Tab key would move the focus on.
        title->insert(c.typed);
        QTest::keyClick(title, c.end);
        settle();
        EXPECT_FALSE(title->hasFocus());
        EXPECT_EQ(db->name(), c.stored) << c.typed.toStdString();
        EXPECT_EQ(title->text(), c.stored);
        EXPECT_EQ(other->text(), c.stored) << "the other block's title follows";
        EXPECT_EQ(steps().size(), c.steps) << c.typed.toStdString();
    }
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Rename Database")});

    // A title being edited keeps what is typed when the name changes elsewhere.
    other->setFocus(Qt::MouseFocusReason);
    other->selectAll();
    other->insert(QStringLiteral("Mine"));
    // Renames through the model, with no settling before the checks, so the title without focus
    // has to update within the call.
    model.databaseOps().renameDatabase(*db, QStringLiteral("Renamed"));
    EXPECT_EQ(other->text(), "Mine");
    EXPECT_EQ(title->text(), "Renamed");
}

TEST_F(DatabaseBlockViewTest, aBlockWithoutItsDatabaseSaysSo)
{
    db = addDatabase(QStringLiteral("Tasks"), {});
    BlockData lost = databaseBlock(*db);
    // An id that no database has, against no id at all below: both have to end in the same label.
    lost.databaseID = newIdentifier();
    BlockData none = databaseBlock(*db);
    none.databaseID.reset();
    openHosted({lost, none});
    for (int i = 0; i < 2; ++i) {
        DatabaseBlockView* view = host->view(i);
        ASSERT_TRUE(view->missingLabel());
        EXPECT_EQ(view->missingLabel()->text(), "Database missing");
        EXPECT_FALSE(view->title());
        EXPECT_FALSE(view->table());
    }
}

// Grabs of both views in both appearances, for a look.
TEST_F(DatabaseBlockViewTest, grabsOfTableAndBoard)
{
    QList<DBRow> list = sample();
    // A name too long for its place and no owner, then a row without a name, to show how the views
    // draw text that is cut or absent.
    DBRow late = dbRow(QStringLiteral("A rather long row name that has to be cut off somewhere"), 0, QString());
    late.due = model.calendar().startOfDay(QDate(2026, 4, 2));
    list << late << dbRow(QString(), 1, QStringLiteral("me"));
    db = addDatabase(QStringLiteral("Launch checklist"), list);
    openHosted({databaseBlock(*db), databaseBlock(*db, QStringLiteral("board"))}, QSize(760, 640));
    // The same two views take each palette in turn, so they have to redraw for a new appearance
    // without being made again.
    for (const bool dark : {false, true}) {
        QPalette palette = Theme::palette(dark);
        palette.setColor(QPalette::Window, Theme::surface().resolve(dark ? Theme::Appearance::dark : Theme::Appearance::light));
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        settle();
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        saveGrab(host->view(0)->grab(), QStringLiteral("database-table-") + look);
        saveGrab(host->view(1)->grab(), QStringLiteral("database-board-") + look);
        // The pictures are not compared with anything; these checks only hold that each view kept
        // its mode.
        EXPECT_TRUE(host->view(0)->table());
        EXPECT_TRUE(host->view(1)->board());
    }
}

} // namespace
