/*
 * Tests the board view of a database block: how rows fall into status columns, what a dropped card
 * or a click on a column's "+" does to them, and how the board reads to accessibility tools. Two
 * blocks show one database and a third shows another, so a card can come from the same board, from
 * a sibling block or from a foreign database. Changes go through the board into the stored rows,
 * and the tests check them there, in the columns and in the names of the undo steps.
 */
#include "DatabaseFixture.h"

#include "Databases/RowCells.h"
#include "UI/DragPayloads.h"
#include "UI/Theme.h"

#include <QMimeData>

namespace {

class BoardViewTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DBRow sub = dbRow(QStringLiteral("Write the brief"), 1);
        sub.subTotal = 3;
        sub.subDone = 1;
        // The tests address these rows by index. Rows 0 and 2 have status 0, row 1 has status 1
        // and subtasks, row 3 has status 2 and no name, and row 4 has a status that no column
        // stands for.
        db = addDatabase(QStringLiteral("Tasks"),
            {dbRow(QStringLiteral("Draft plan")), sub, dbRow(QStringLiteral("Book venue"), 0), dbRow(QString(), 2), dbRow(QStringLiteral("Odd"), 7)});
        other = addDatabase(QStringLiteral("Elsewhere"), {dbRow(QStringLiteral("Foreign"))});
        openHosted({databaseBlock(*db, QStringLiteral("board")), databaseBlock(*db, QStringLiteral("board")),
            databaseBlock(*other, QStringLiteral("board"))}, QSize(760, 900));
        // A fatal failure in SetUp skips the test's body, so the tests can use board without
        // checking it again.
        ASSERT_EQ(host->count(), 3);
        board = host->view(0)->board();
        ASSERT_TRUE(board);
    }
    // Carries just the kind and the row's id, so a card made from a copied row stays usable after
    // the stored row changes.
    std::unique_ptr<QMimeData> card(const DBRow& row) { return std::unique_ptr<QMimeData>(DragPayloads::mimeData(CardRef::kind, row.id)); }

    Database* other = nullptr;
    BoardView* board = nullptr;
};

TEST_F(BoardViewTest, columnsHoldTheRowsOfTheirStatusInStoredOrder)
{
    EXPECT_EQ(board->columnRows(0), (std::vector<int>{0, 2}));
    EXPECT_EQ(board->columnRows(1), std::vector<int>{1});
    EXPECT_EQ(board->columnRows(2), std::vector<int>{3});
    EXPECT_TRUE(board->cardRect(rows().at(4).id).isEmpty()) << "status 7 is on no column";
    // A card with subtasks has its bar line.
    EXPECT_GT(board->cardRect(rows().at(1).id).height(), board->cardRect(rows().at(0).id).height());
    // 16 in and 16 down from a column's top right corner lies on its "+"; the later tests aim at
    // the same spot.
    EXPECT_EQ(board->helpFor(board->hitAt(board->columnRect(1).topRight() + QPoint(-16, 16))), "New In progress row");
}

TEST_F(BoardViewTest, aCardDroppedOnAnotherColumnChangesItsStatusOnce)
{
    const DBRow draft = rows().at(0);
    EXPECT_TRUE(board->dropCard(card(draft).get(), true, 0)) << "its own column takes it";
    EXPECT_TRUE(steps().isEmpty()) << "and records nothing";
    EXPECT_TRUE(board->dropCard(card(draft).get(), true, 2));
    EXPECT_EQ(rows().at(0).status, 2);
    // Columns keep the stored order and not the order of dropping: row 0 stands before row 3
    // although it arrived later.
    EXPECT_EQ(board->columnRows(2), (std::vector<int>{0, 3}));
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Change Status")});
    model.undo();
    EXPECT_EQ(rows().at(0).status, 0);
    EXPECT_EQ(board->columnRows(0), (std::vector<int>{0, 2}));
}

TEST_F(BoardViewTest, cardsOfAnotherDatabaseOrProgramAreRefused)
{
    BoardView* foreign = host->view(2)->board();
    ASSERT_TRUE(foreign);
    const DBRow stranger = other->rows().at(0);
    // The second argument says whether the drag began inside this app. takesDrop only answers,
    // while dropCard applies the same refusal itself and so does not depend on being asked first.
    EXPECT_FALSE(board->takesDrop(card(stranger).get(), true));
    EXPECT_FALSE(board->dropCard(card(stranger).get(), true, 1));
    EXPECT_FALSE(foreign->dropCard(card(rows().at(0)).get(), true, 1));
    // The same card, not dragged inside this app.
    EXPECT_FALSE(board->dropCard(card(rows().at(0)).get(), false, 1));
    // Something that is not a card reference.
    QMimeData text;
    text.setText(rows().at(0).id.toString());
    EXPECT_FALSE(board->dropCard(&text, true, 1));
    EXPECT_TRUE(steps().isEmpty());
    // Another block showing the same database takes it.
    EXPECT_TRUE(host->view(1)->board()->dropCard(card(rows().at(0)).get(), true, 1));
    EXPECT_EQ(rows().at(0).status, 1);
}

// However narrow the board, a column's "+" stands clear of its status pill and count
// ("Not started 2 +", never "Not started +2").
TEST_F(BoardViewTest, aColumnsPlusStandsClearOfItsStatusAndCount)
{
    const QFontMetrics count(Theme::systemFont(11));
    for (const int width : {760, 420, 200}) {
        host->resize(width, host->height());
        settle();
        for (int status = 0; status < BoardView::columnCount; ++status) {
            const QRect column = board->columnRect(status);
            const RowsSurface::Hit add = board->hitAt(column.topRight() + QPoint(-16, 16));
            ASSERT_EQ(add.control, RowsSurface::Control::add) << status << " at " << width;
            // Rebuilds the right edge of the count: 12 to the status pill, the pill's width, a gap
            // of 6, then the digits in the count's font. The "+" has to start at least 4 beyond
            // that, even at a width of 200.
            const qreal countRight = column.left() + 12 + RowCells::statusPillSize(status).width() + 6
                + count.horizontalAdvance(QString::number(board->columnRows(status).size()));
            EXPECT_GE(add.rect.left(), countRight + 4) << status << " at " << width;
        }
    }
}

TEST_F(BoardViewTest, aColumnsPlusAddsARowOfItsStatusInRenaming)
{
    const QRect done = board->columnRect(2);
    QTest::mouseClick(board, Qt::LeftButton, {}, done.topRight() + QPoint(-16, 16));
    settle();
    // The five rows of SetUp and the new one, which goes last in the stored order. Its status and
    // owner are set within the same single undo step.
    ASSERT_EQ(rows().size(), 6);
    EXPECT_EQ(rows().last().status, 2);
    EXPECT_EQ(rows().last().owner, "ME");
    ASSERT_TRUE(board->nameField());
    EXPECT_EQ(board->nameField()->rowID(), rows().last().id);
    EXPECT_TRUE(board->nameField()->hasFocus());
    EXPECT_TRUE(board->cardRect(rows().last().id).contains(board->nameField()->geometry().center()));
    EXPECT_EQ(steps(), QStringList{QStringLiteral("New Row")});
}

} // namespace

namespace {

TEST_F(BoardViewTest, columnsAndCardsReadAsElements)
{
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(board);
    ASSERT_TRUE(element);
    // The three "+" buttons come first, then five elements for each of the four cards, 23 in all.
    // Row 4 has no card and adds none.
    EXPECT_EQ(element->childCount(), 3 + 4 * 5);
    EXPECT_EQ(element->child(1)->text(QAccessible::Name), "New In progress row");
    // The "Done" column's card has no name.
    EXPECT_EQ(element->child(3 + 3 * 5)->text(QAccessible::Name), "Untitled");
    EXPECT_EQ(element->child(3 + 3 * 5)->role(), QAccessible::Grouping);
    // Child 2 is the last column's "+", so pressing it has to add a row of status 2, as a mouse
    // click there does.
    element->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rows().size(), 6);
    EXPECT_EQ(rows().last().status, 2);
}

} // namespace
