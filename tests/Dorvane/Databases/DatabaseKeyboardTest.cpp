// The database block with the keyboard alone: every control is a Tab stop with its mark, and after
// an edit the keyboard stays in the block instead of going on to whatever follows in the window.

#include "DatabaseFixture.h"
#include "PixelCount.h"

#include "UI/Theme.h"

#include <QLineEdit>

namespace {

class DatabaseKeyboardTest : public DatabaseFixture {
protected:
    // Opens the database and puts a field after it in the window, where a keyboard let go of
    // would land (as the notes window's sidebar does).
    DatabaseBlockView& openWithNeighbour(const QList<DBRow>& rows)
    {
        db = addDatabase(QStringLiteral("Tasks"), rows);
        open({databaseBlock(*db)});
        host = std::make_unique<DatabaseBlockHost>(model, *doc);
        neighbour = new QLineEdit(host.get());
        neighbour->setAccessibleName(QStringLiteral("Neighbour"));
        host->layout()->addWidget(neighbour);
        host->resize(760, 420);
        host->show();
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        settle();
        return *host->view();
    }
    static void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            settle();
        }
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
    }
    QStringList names() const
    {
        QStringList out;
        for (const DBRow& row : db->rows())
            out << row.name;
        return out;
    }
    // The drawn control of the rows that the keyboard is on, as assistive technology reads it.
    static QAccessibleInterface* focusedCell(RowsSurface* surface)
    {
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(surface);
        for (int i = 0; rows && i < rows->childCount(); ++i) {
            QAccessibleInterface* cell = rows->child(i);
            if (cell && cell->object() == nullptr && cell->state().focused)
                return cell;
        }
        return nullptr;
    }
    // Where that control is drawn, in the surface.
    static QRect focusedCellRect(RowsSurface* surface)
    {
        QAccessibleInterface* cell = focusedCell(surface);
        return cell ? QRect(surface->mapFromGlobal(cell->rect().topLeft()), cell->rect().size()) : QRect();
    }
    // What has the keyboard: a control's name, or the rows' control.
    static QString focusName()
    {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return QStringLiteral("(none)");
        if (auto* surface = qobject_cast<RowsSurface*>(focused)) {
            QAccessibleInterface* cell = focusedCell(surface);
            return QStringLiteral("cell ") + (cell ? cell->text(QAccessible::Name) : QStringLiteral("(none)"));
        }
        return focused->accessibleName();
    }

    QLineEdit* neighbour = nullptr;
};

// "+ New", a name, Return: the row is named and its name keeps the keyboard, marked. Letters typed
// then rename it again, none lost and none going outside the block. Escape on a new row that never
// got a name removes it, and the keyboard goes on to what shows in its place.
TEST_F(DatabaseKeyboardTest, afterNamingARowTheKeyboardStaysInTheBlock)
{
    DatabaseBlockView& view = openWithNeighbour({dbRow(QStringLiteral("Carrots"))});
    view.newButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(qobject_cast<RowNameField*>(QApplication::focusWidget()));
    type(QStringLiteral("Tomatoes"));
    press(Qt::Key_Return);
    EXPECT_EQ(names(), (QStringList{"Carrots", "Tomatoes"}));
    EXPECT_EQ(focusName(), "cell Tomatoes");
    type(QStringLiteral("Peppers"));
    auto* field = qobject_cast<RowNameField*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "TomatoesPeppers");
    press(Qt::Key_Return);
    EXPECT_EQ(names(), (QStringList{"Carrots", "TomatoesPeppers"}));
    EXPECT_EQ(db->name(), "Tasks");
    EXPECT_EQ(neighbour->text(), "");
    EXPECT_EQ(focusName(), "cell TomatoesPeppers");
    const QColor accent = Theme::accent().resolve(Theme::appearanceOf(view.table()));
    const QRect name = focusedCellRect(view.table());
    ASSERT_FALSE(name.isEmpty());
    EXPECT_GT(pixelsNear(view.table()->grab().toImage(), name.adjusted(-3, -3, 3, 3), accent), 20);

    // Return on the name renames it again; Escape leaves it as it was.
    press(Qt::Key_Return);
    ASSERT_TRUE(qobject_cast<RowNameField*>(QApplication::focusWidget()));
    press(Qt::Key_Escape);
    EXPECT_EQ(focusName(), "cell TomatoesPeppers");

    // A database left without rows: the keyboard goes to "No rows yet. Add one".
    model.withoutUndo([&] { db->setRows({}); });
    settle();
    ASSERT_TRUE(view.emptyButton());
    view.emptyButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    ASSERT_TRUE(qobject_cast<RowNameField*>(QApplication::focusWidget()));
    press(Qt::Key_Escape);
    type(QStringLiteral("Peppers"));
    EXPECT_TRUE(db->rows().isEmpty());
    EXPECT_EQ(neighbour->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), view.emptyButton());

    // The title's Return hands the keyboard on to the switch.
    view.title()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_End);
    type(QStringLiteral(" 2"));
    press(Qt::Key_Return);
    EXPECT_EQ(db->name(), "Tasks 2");
    EXPECT_EQ(QApplication::focusWidget(), view.tableButton());
}

// Tab goes from the title through the switch, "New" and the options to each cell of each row, then
// on out of the block; Shift+Tab comes back the same way. Each stop shows the mark, light and dark.
TEST_F(DatabaseKeyboardTest, tabReachesEveryControlInOrderWithItsMark)
{
    DatabaseBlockView& view = openWithNeighbour({dbRow(QStringLiteral("Carrots")), dbRow(QStringLiteral("Leeks"), 1)});
    view.title()->setFocus(Qt::TabFocusReason);
    settle();
    QStringList forward{focusName()};
    for (int i = 0; i < 16 && QApplication::focusWidget() != neighbour; ++i) {
        press(Qt::Key_Tab);
        forward << focusName();
    }
    const QStringList cells{"cell Carrots", "cell Status, Not started", "cell Owner, ME", "cell Due, none",
        "cell Row options", "cell Leeks", "cell Status, In progress", "cell Owner, ME", "cell Due, none",
        "cell Row options"};
    EXPECT_EQ(forward, QStringList({"Database name", "Table", "Board", "New row", "Database options"}) + cells
            + QStringList{"Neighbour"});
    QStringList backward{focusName()};
    for (int i = 0; i < 16 && QApplication::focusWidget() != view.title(); ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(focusName());
    }
    EXPECT_EQ(backward, forward);

    for (const bool dark : {false, true}) {
        host->setPalette(Theme::palette(dark));
        settle();
        const QColor accent = Theme::accent().resolve(dark ? Theme::Appearance::dark : Theme::Appearance::light);
        for (QWidget* button : {static_cast<QWidget*>(view.tableButton()), static_cast<QWidget*>(view.boardButton()),
                 static_cast<QWidget*>(view.newButton()), static_cast<QWidget*>(view.optionsButton())}) {
            view.title()->setFocus(Qt::OtherFocusReason);
            settle();
            const int before = pixelsNear(button->grab().toImage(), button->rect(), accent);
            button->setFocus(Qt::TabFocusReason);
            settle();
            EXPECT_GT(pixelsNear(button->grab().toImage(), button->rect(), accent), before + 10)
                << button->accessibleName().toStdString() << (dark ? " dark" : " light");
        }
        view.table()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Right);
        saveGrab(view.grab(), dark ? QStringLiteral("database-keyboard-dark") : QStringLiteral("database-keyboard-light"));
        const QRect cell = focusedCellRect(view.table());
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_GT(pixelsNear(view.table()->grab().toImage(), cell.adjusted(-3, -3, 3, 3), accent), 20);
    }
}

// On the board the keyboard goes through each column's "+" and then the cards' controls; a
// column's "+" by the keyboard makes a row there, and once named the keyboard is on its card.
TEST_F(DatabaseKeyboardTest, theBoardsControlsTakeTheKeyboardToo)
{
    db = addDatabase(QStringLiteral("Tasks"), {dbRow(QStringLiteral("Carrots"))});
    open({databaseBlock(*db, QStringLiteral("board"))});
    host = std::make_unique<DatabaseBlockHost>(model, *doc);
    host->resize(760, 420);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    settle();
    DatabaseBlockView& view = *host->view();
    ASSERT_TRUE(view.board());
    view.board()->setFocus(Qt::TabFocusReason);
    settle();
    QStringList stops{focusName()};
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Right);
        stops << focusName();
    }
    EXPECT_EQ(stops, (QStringList{"cell New Not started row", "cell New In progress row", "cell New Done row",
                         "cell Carrots", "cell Row options"}));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    ASSERT_EQ(focusName(), "cell New In progress row");
    press(Qt::Key_Return);
    ASSERT_TRUE(qobject_cast<RowNameField*>(QApplication::focusWidget()));
    type(QStringLiteral("Leeks"));
    press(Qt::Key_Return);
    ASSERT_EQ(db->rows().size(), 2);
    EXPECT_EQ(db->rows().last().name, "Leeks");
    EXPECT_EQ(db->rows().last().status, 1);
    EXPECT_EQ(focusName(), "cell Leeks");
}

} // namespace
