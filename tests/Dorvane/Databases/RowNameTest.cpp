/*
 * Checks renaming a row in place in the table: how the name field opens, what each way of ending
 * it stores, and which undo steps remain. The editing state of the view says which row is renamed,
 * and the table shows its field for that row. Several endings can follow one another for the same
 * rename, such as Return and then the loss of focus, so the tests make sure that the later ones
 * find nothing left to store.
 */
#include "DatabaseFixture.h"

#include <QLineEdit>

namespace {

// The members are public because the endings are lambdas that take a RowNameTest&: a test class
// derived from it may not reach protected members through a reference to the base.
class RowNameTest : public DatabaseFixture {
public:
    void SetUp() override
    {
        view = openDatabase({dbRow(QStringLiteral("Draft plan")), dbRow(QStringLiteral("Book venue"), 1)});
        ASSERT_TRUE(view && view->table());
    }
    TableView* table() const { return view->table(); }
    void clickName(int row)
    {
        QTest::mouseClick(table(), Qt::LeftButton, {}, table()->controlRect(rows().at(row).id, RowsSurface::Control::name).center());
        settle();
    }
    // Null while no row is renamed. Fetch it again after each settle(), as the field may have gone
    // or belong to another row.
    RowNameField* field() const { return table()->nameField(); }
    void type(const QString& text)
    {
        ASSERT_TRUE(field());
        // Selecting all makes the first key replace the old name instead of adding to it.
        field()->selectAll();
        QTest::keyClicks(field(), text);
    }
    // Takes the keyboard elsewhere in the window, as a click on another control does.
    void focusElsewhere()
    {
        view->title()->setFocus(Qt::MouseFocusReason);
        settle();
    }

    DatabaseBlockView* view = nullptr;
};

TEST_F(RowNameTest, aClickedNameBecomesAFocusedFieldHoldingTheName)
{
    clickName(0);
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->text(), "Draft plan");
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->placeholderText(), "Untitled");
    EXPECT_EQ(field()->accessibleName(), "Row name");
    EXPECT_EQ(view->editing().value(), rows().at(0).id);
}

// Return, then the focus leaving, then the field going away: one rename, stored once.
TEST_F(RowNameTest, aRenameStoresOnceWhicheverEndingComesFirst)
{
    struct Case {
        const char* name;
        QString typed;
        std::function<void(RowNameTest&)> end;
        QString stored;
        QStringList steps;
    };
    const auto pressReturn = [](RowNameTest& t) { QTest::keyClick(t.field(), Qt::Key_Return); };
    const auto pressEscape = [](RowNameTest& t) { QTest::keyClick(t.field(), Qt::Key_Escape); };
    const auto loseFocus = [](RowNameTest& t) { t.focusElsewhere(); };
    const auto goAway = [](RowNameTest& t) { t.view->editing().set(std::nullopt); };
    const Case cases[] = {
        {"return", QStringLiteral("  Draft budget \t"), pressReturn, QStringLiteral("Draft budget"), {QStringLiteral("Rename Row")}},
        {"focus", QStringLiteral("Draft budget"), loseFocus, QStringLiteral("Draft budget"), {QStringLiteral("Rename Row")}},
        {"away", QStringLiteral("Draft budget"), goAway, QStringLiteral("Draft budget"), {QStringLiteral("Rename Row")}},
        {"same", QStringLiteral("Draft plan "), pressReturn, QStringLiteral("Draft plan"), {}},
        {"escape", QStringLiteral("Other"), pressEscape, QStringLiteral("Draft plan"), {}},
        {"erased", QString(), pressReturn, QString(), {QStringLiteral("Rename Row")}},
    };
    // The typed name is trimmed and then compared: "Draft plan " becomes the stored "Draft plan",
    // so that case expects no step, while the erased name is a real change to an empty one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the name back outside the undo history and then empties the history, so the steps
        // checked below come from this case alone.
        model.withoutUndo([&] {
            QList<DBRow> list = rows();
            list[0].name = QStringLiteral("Draft plan");
            db->setRows(list);
        });
        model.undoManager()->removeAllActions();
        clickName(0);
        ASSERT_TRUE(field());
        RowNameField* open = field();
        // Typing an empty string sends no keys and would leave the old name in place, so erasing
        // takes a real key press.
        if (c.typed.isEmpty()) {
            open->selectAll();
            QTest::keyClick(open, Qt::Key_Backspace);
        } else {
            type(c.typed);
        }
        c.end(*this);
        settle();
        // Every other ending afterwards finds the rename over.
        focusElsewhere();
        view->editing().set(std::nullopt);
        settle();
        EXPECT_FALSE(field());
        EXPECT_EQ(rows().at(0).name, c.stored);
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(rows().size(), 2) << "a named row is never removed";
    }
}

TEST_F(RowNameTest, aNewRowLeftEmptyGoesAgainHoweverItsFieldEnds)
{
    const std::function<void(RowNameTest&)> endings[] = {
        [](RowNameTest& t) { QTest::keyClick(t.field(), Qt::Key_Return); },
        [](RowNameTest& t) { QTest::keyClick(t.field(), Qt::Key_Escape); },
        [](RowNameTest& t) { t.focusElsewhere(); },
    };
    for (const auto& end : endings) {
        model.undoManager()->removeAllActions();
        view->newButton()->click();
        settle();
        ASSERT_EQ(rows().size(), 3);
        ASSERT_TRUE(field());
        EXPECT_TRUE(field()->hasFocus());
        // Blanks alone count as empty, so the new row must go just as if nothing had been typed.
        QTest::keyClicks(field(), QStringLiteral("   "));
        end(*this);
        settle();
        EXPECT_EQ(rows().size(), 2);
        // The newest step comes first: the row was made, then removed. Both stay recorded,
        // although the list is back to two rows.
        EXPECT_EQ(steps(), (QStringList{QStringLiteral("Delete Row"), QStringLiteral("New Row")}));
    }
}

TEST_F(RowNameTest, escapeKeepsTheNameAndALaterFocusLossStoresNothing)
{
    clickName(0);
    type(QStringLiteral("Changed"));
    QTest::keyClick(field(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(field());
    focusElsewhere();
    EXPECT_EQ(rows().at(0).name, "Draft plan");
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(RowNameTest, clickingAnotherNameCommitsTheFirstAndOpensTheSecond)
{
    clickName(0);
    type(QStringLiteral("Draft agenda"));
    // This click both ends the first rename and starts the second, without Return in between; the
    // single step shows that the first was stored once.
    clickName(1);
    EXPECT_EQ(rows().at(0).name, "Draft agenda");
    ASSERT_TRUE(field());
    EXPECT_EQ(field()->rowID(), rows().at(1).id);
    EXPECT_EQ(field()->text(), "Book venue");
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Rename Row")});
}

TEST_F(RowNameTest, undoInTheFieldReachesTheAppsSteps)
{
    clickName(0);
    type(QStringLiteral("x"));
    // The field keeps no history of its own: Ctrl+Z is left to the app's shortcut.
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("z"));
    QApplication::sendEvent(field(), &shortcut);
    EXPECT_FALSE(shortcut.isAccepted());
}

} // namespace
