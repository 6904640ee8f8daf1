/*
 * Drives the menus and popovers that a row's controls open, and checks both the stored rows and
 * the undo steps they leave. A test either clicks the control in the table and takes what opened,
 * or builds the menu or popover itself from the row and a scope. Changes go through the model, so
 * a choice that changes nothing must leave the list of steps as it was. Popovers and rename fields
 * need the event loop to run, which is why a settle() stands between an action and the check on
 * it. The last tests cover how the date popover is drawn, the help tags and the accessible
 * elements.
 */
#include "DatabaseFixture.h"

#include "Databases/RowMenus.h"
#include "FakeModelServices.h"
#include "Store/Prefs.h"
#include "UI/ActionItem.h"
#include "UI/Theme.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace {

// Opens a table of three rows that the tests know by position: 0 is named, not started and owned
// by ME, 1 has no name and no owner, 2 has the out-of-range status 7 and the owner AB.
class RowMenusTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DBRow odd = dbRow(QStringLiteral("Odd"), 7, QStringLiteral("AB"));
        view = openDatabase({dbRow(QStringLiteral("Draft plan")), dbRow(QString(), 1, QString()), odd});
        // A fatal failure in SetUp keeps the test body from running, so the tests use the view and
        // its table without checking them again.
        ASSERT_TRUE(view && view->table());
    }
    RowScope scope() { return RowScope{&model, db->uuid(), &view->editing()}; }
    // Looked up by the row's ID at the moment of the call, so a position stays usable after rows
    // were removed or brought back.
    QRect rectOf(int row, RowsSurface::Control control) { return view->table()->controlRect(rows().at(row).id, control); }
    // Clicks a row's control in the table and returns what it opened.
    QMenu* clickMenu(int row, RowsSurface::Control control)
    {
        QTest::mouseClick(view->table(), Qt::LeftButton, {}, rectOf(row, control).center());
        return view->table()->openMenu();
    }
    template<class Popover>
    Popover* clickPopover(int row, RowsSurface::Control control)
    {
        // The cast gives null when nothing opened or when it was another kind of popover, so
        // callers assert on the result before using it.
        QTest::mouseClick(view->table(), Qt::LeftButton, {}, rectOf(row, control).center());
        settle();
        return qobject_cast<Popover*>(view->table()->openPopover());
    }

    DatabaseBlockView* view = nullptr;
};

TEST_F(RowMenusTest, statusItemsMarkOnlyTheCurrentStatusAndRecordOnlyChanges)
{
    QMenu* menu = clickMenu(0, RowsSurface::Control::status);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuEntries(*menu), (QStringList{QStringLiteral("*Not started"), QStringLiteral("In progress"), QStringLiteral("Done")}));
    menu->close();
    // Built directly rather than by a click, so the test deletes it itself.
    QMenu* odd = RowMenus::statusMenu(scope(), rows().at(2), view);
    EXPECT_EQ(menuEntries(*odd), (QStringList{QStringLiteral("Not started"), QStringLiteral("In progress"), QStringLiteral("Done")}))
        << "status 7 marks none";
    delete odd;

    // The row is read anew in each round: the first changes status 0 to 2 and records a step, the
    // second picks 2 while the row already has 2.
    for (int round = 0; round < 2; ++round) {
        QMenu* status = RowMenus::statusMenu(scope(), rows().at(0), view);
        menuAction(*status, QStringLiteral("Done"))->trigger();
        delete status;
    }
    EXPECT_EQ(rows().at(0).status, 2);
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Change Status")}) << "choosing Done again records nothing";
}

TEST_F(RowMenusTest, rowMenuRenamesSetsStatusAndDeletes)
{
    QMenu* menu = clickMenu(0, RowsSurface::Control::more);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuEntries(*menu), (QStringList{QStringLiteral("Rename"), QStringLiteral("Status"), QStringLiteral("-"), QStringLiteral("Delete Row")}));
    EXPECT_TRUE(isDestructive(menuAction(*menu, QStringLiteral("Delete Row"))));
    EXPECT_FALSE(menuAction(*menu, QStringLiteral("Delete Row"))->icon().isNull());
    EXPECT_EQ(menuEntries(*menuAction(*menu, QStringLiteral("Status"))->menu()),
        (QStringList{QStringLiteral("*Not started"), QStringLiteral("In progress"), QStringLiteral("Done")}));
    menuAction(*menu, QStringLiteral("Rename"))->trigger();
    settle();
    // Rename only has to name the row in the editing state; the table then puts the name field
    // there.
    EXPECT_EQ(view->editing().value(), rows().at(0).id);
    ASSERT_TRUE(view->table()->nameField());

    // Deleting the unnamed row while it is renamed ends the rename first; the toast's Undo brings it back.
    view->editing().set(rows().at(1).id);
    // The field must have moved to the unnamed row before its menu deletes it, or the test would
    // not cover a row that goes away in the middle of a rename.
    settle();
    // Kept now because positions shift: once the row is deleted, position 1 holds the row that was
    // at 2.
    const QUuid unnamed = rows().at(1).id;
    QMenu* second = RowMenus::rowMenu(scope(), rows().at(1), view);
    menuAction(*second, QStringLiteral("Delete Row"))->trigger();
    delete second;
    settle();
    // A leftover ID here would keep a row in editing that is no longer in the list.
    EXPECT_EQ(view->editing().value(), std::nullopt);
    EXPECT_FALSE(view->table()->nameField());
    EXPECT_EQ(rows().size(), 2);
    ASSERT_FALSE(harness.toasts.shown.isEmpty());
    EXPECT_EQ(harness.toasts.shown.last().text, "Row deleted");
    // Runs the toast's action directly. The row must come back at its old position with its old
    // ID, not as a new row at the end.
    harness.toasts.shown.last().action();
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(rows().at(1).id, unnamed);
}

TEST_F(RowMenusTest, ownerMenuListsOwnersByUseAndOffersOtherInitials)
{
    QMenu* menu = clickMenu(0, RowsSurface::Control::owner);
    ASSERT_TRUE(menu);
    // Used once each: the tie goes by the text.
    EXPECT_EQ(menuEntries(*menu), (QStringList{QStringLiteral("AB"), QStringLiteral("*ME"), QStringLiteral("-"),
                                      QStringLiteral("Other Initials\u2026"), QStringLiteral("No Owner")}));
    // The star is the mark in the listed entries, not part of the action's text, so mid(1) cuts it
    // off to find "ME".
    menuAction(*menu, QStringLiteral("*ME").mid(1))->trigger();
    EXPECT_TRUE(steps().isEmpty()) << "the checked owner again records nothing";
    menu->close();
    settle();

    QMenu* unowned = RowMenus::ownerMenu(scope(), rows().at(1), view, {});
    // A row without an owner has nothing to take away, so the entry is left out instead of being
    // shown disabled.
    EXPECT_FALSE(menuAction(*unowned, QStringLiteral("No Owner")));
    delete unowned;

    // Other initials open under the avatar with the owner in the field.
    menu = clickMenu(0, RowsSurface::Control::owner);
    menuAction(*menu, QStringLiteral("Other Initials\u2026"))->trigger();
    settle();
    auto* initials = qobject_cast<InitialsPopover*>(view->table()->openPopover());
    ASSERT_TRUE(initials);
    EXPECT_EQ(initials->field()->text(), "ME");
    EXPECT_EQ(initials->field()->placeholderText(), "Initials");
    // The blanks must go before the cut to two characters: " x y z " becomes "xyz" and then "XY",
    // while cutting first would leave a blank and an x.
    initials->field()->setText(QStringLiteral(" x y z "));
    QTest::keyClick(initials->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(rows().at(0).owner, "XY");
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Set Owner")});
}

TEST_F(RowMenusTest, emptyInitialsClearTheOwnerAndClosingOtherwiseStoresNothing)
{
    InitialsPopover* popover = new InitialsPopover(scope(), rows().at(0), view);
    popover->popUp(view->table(), rectOf(0, RowsSurface::Control::owner));
    // Closing is not committing: the field still holds the old owner, and no step may come of it.
    popover->close();
    settle();
    EXPECT_TRUE(steps().isEmpty());

    popover = new InitialsPopover(scope(), rows().at(0), view);
    popover->popUp(view->table(), rectOf(0, RowsSurface::Control::owner));
    popover->field()->clear();
    // An empty field is a valid answer when committed. It stores the empty string, which is how a
    // row without an owner is kept.
    popover->commit();
    settle();
    EXPECT_EQ(rows().at(0).owner, "");
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Set Owner")});
}

TEST_F(RowMenusTest, aPickedDayIsStoredOnceWhenTheDatePopoverCloses)
{
    const Calendar& cal = model.calendar();
    DuePopover* due = clickPopover<DuePopover>(0, RowsSurface::Control::due);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->calendar()->selectedDate(), cal.dateOf(now)) << "no due date shows today";
    // Clear is enabled only with a due date to remove; further down, with March 20 stored, the
    // same button is expected to be enabled.
    EXPECT_FALSE(due->clearButton()->isEnabled());
    due->close();
    settle();
    EXPECT_TRUE(steps().isEmpty()) << "closed without a day: nothing stored";

    due = clickPopover<DuePopover>(0, RowsSurface::Control::due);
    due->pick(QDate(2026, 3, 20));
    due->close();
    settle();
    // The due date is optional, so the test has to stop here if there is none, before the next
    // line dereferences it.
    ASSERT_TRUE(rows().at(0).due);
    // A due date is a whole day, kept as the first moment of that day in the model's calendar.
    EXPECT_EQ(*rows().at(0).due, cal.startOfDay(QDate(2026, 3, 20)));
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Set Due")});

    // The same day again records nothing; Clear removes it; Today stores the start of today.
    due = clickPopover<DuePopover>(0, RowsSurface::Control::due);
    EXPECT_EQ(due->calendar()->selectedDate(), QDate(2026, 3, 20));
    EXPECT_TRUE(due->clearButton()->isEnabled());
    due->pick(QDate(2026, 3, 20));
    due->close();
    settle();
    EXPECT_EQ(steps().size(), 1);
    due = clickPopover<DuePopover>(0, RowsSurface::Control::due);
    // Unlike a picked day, clear() and today() are followed by no close(): each has stored its
    // result once the event loop has run.
    due->clear();
    settle();
    EXPECT_FALSE(rows().at(0).due);
    due = clickPopover<DuePopover>(0, RowsSurface::Control::due);
    due->today();
    settle();
    // An empty optional is unequal to any date, so this fails as well when nothing was stored.
    EXPECT_EQ(rows().at(0).due, cal.startOfDay(now));
    // One step each for the first pick, Clear and Today; picking the same day again added none.
    EXPECT_EQ(steps().size(), 3);
}

// The keyboard is in the calendar when the popover opens: arrows move the day and Return takes it,
// storing it and closing. The weekday heading shows whole names, none cut short.
TEST_F(RowMenusTest, returnOnADayTakesItAndTheWeekdaysShowWhole)
{
    const Calendar& cal = model.calendar();
    DuePopover* due = clickPopover<DuePopover>(0, RowsSurface::Control::due);
    ASSERT_TRUE(due);
    settle();
    // The focus sits on a widget inside the calendar, not on the calendar itself, and the keys
    // below have to go to that inner widget.
    QWidget* days = QApplication::focusWidget();
    ASSERT_TRUE(days && due->calendar()->isAncestorOf(days));
    saveGrab(due->grab(), QStringLiteral("due-popover"));
    QTableView* grid = due->calendar()->findChild<QTableView*>();
    ASSERT_TRUE(grid);
    // The grid's first row holds the weekday names, drawn in the heading's font inside a margin of 3 a side.
    const QFontMetrics metrics(due->calendar()->headerTextFormat().font());
    for (int column = 0; column < 7; ++column) {
        const QString name = grid->model()->data(grid->model()->index(0, column)).toString();
        EXPECT_LE(metrics.horizontalAdvance(name) + 6, grid->columnWidth(column)) << name.toStdString();
    }
    // The popover may be deleted once it closes. A plain pointer would then dangle, while the
    // QPointer becomes null and the check still holds.
    const QPointer<DuePopover> shown(due);
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    settle();
    EXPECT_TRUE(!shown || !shown->isVisible());
    ASSERT_TRUE(rows().at(0).due);
    // The row has no due date, so the calendar starts on today and one press of the right arrow
    // makes it tomorrow.
    EXPECT_EQ(*rows().at(0).due, cal.startOfDay(cal.dateOf(now).addDays(1)));
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Set Due")});
}

// The date popover looks like the app's other popups, light and dark: no stock arrows in green,
// no weekends in red, no month bar in the selection colour.
TEST_F(RowMenusTest, theDuePopoverDrawsNoStockColours)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the popover opens, so that it is built and drawn in the appearance under
        // test.
        Theme::applyAppearance(dark ? Prefs::Appearance::dark : Prefs::Appearance::light);
        DuePopover* due = clickPopover<DuePopover>(0, RowsSurface::Control::due);
        ASSERT_TRUE(due);
        settle();
        const QImage shot = due->grab().toImage();
        saveGrab(QPixmap::fromImage(shot), dark ? QStringLiteral("due-popover-dark") : QStringLiteral("due-popover-light"));
        const QColor selection = QApplication::palette().color(QPalette::Highlight);
        int green = 0;
        int red = 0;
        int bar = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Greys must be skipped before their hue is read: Qt gives a colour without hue
                // the value -1, which times 360 is -360 and would count as red. Very dark pixels
                // are skipped too.
                if (c.hsvSaturationF() < 0.45 || c.valueF() < 0.3)
                    continue;
                const float hue = c.hsvHueF() * 360;
                green += hue > 70 && hue < 170;
                // Red lies at both ends of the hue circle, so it takes two ranges; an orange at 30
                // degrees falls in neither red nor green.
                red += hue < 20 || hue > 340;
            }
        }
        // The bar's row: the pixels at the top of the calendar, outside the selected day.
        const QPoint top = due->calendar()->mapTo(due, QPoint(0, 4));
        for (int x = 0; x < due->calendar()->width(); ++x)
            bar += shot.pixelColor(top.x() + x, top.y()) == selection;
        EXPECT_EQ(green, 0);
        EXPECT_EQ(red, 0);
        // Some pixels in this line may match the selection colour, but a month bar filled with it
        // would match nearly the whole width.
        EXPECT_LT(bar, due->calendar()->width() / 4);
        // No brush means that the format sets no text colour of its own for Saturday, so the stock
        // red is gone.
        EXPECT_EQ(due->calendar()->weekdayTextFormat(Qt::Saturday).foreground().style(), Qt::NoBrush);
        due->close();
        settle();
    }
    // The appearance applies to the whole application and outlasts this test, so it is set back
    // for the tests that follow.
    Theme::applyAppearance(Prefs::Appearance::system);
}

TEST_F(RowMenusTest, controlsCarryTheirHelpTags)
{
    TableView* table = view->table();
    // Goes from a point to the control hit there and on to its tag, so hit testing is covered
    // along with the texts.
    const auto help = [&](RowsSurface::Control control) { return table->helpFor(table->hitAt(rectOf(0, control).center())); };
    EXPECT_EQ(help(RowsSurface::Control::status), "Change status");
    EXPECT_EQ(help(RowsSurface::Control::owner), "Change owner");
    EXPECT_EQ(help(RowsSurface::Control::due), "Change due date");
    EXPECT_EQ(help(RowsSurface::Control::more), "Row options");
}

} // namespace

namespace {

// The drawn controls read as elements of their own, and a press does what a click does.
TEST_F(RowMenusTest, drawnControlsAreElementsForAssistiveTechnology)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view->table());
    ASSERT_TRUE(table);
    // The children form one flat list, five to a row: name, status, owner, due, more. The index is
    // row × 5 + control, so child 6 is the status of row 1 and child 11 that of row 2.
    EXPECT_EQ(table->childCount(), 3 * 5);
    QStringList labels;
    for (int i = 0; i < 10; ++i)
        labels << table->child(i)->text(QAccessible::Name);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Draft plan"), QStringLiteral("Status, Not started"), QStringLiteral("Owner, ME"),
                          QStringLiteral("Due, none"), QStringLiteral("Row options"), QStringLiteral("Untitled"),
                          QStringLiteral("Status, In progress"), QStringLiteral("Owner, none"), QStringLiteral("Due, none"),
                          QStringLiteral("Row options")}));
    EXPECT_EQ(table->child(0)->text(QAccessible::Help), "Rename");
    EXPECT_EQ(table->child(11)->text(QAccessible::Name), "Status, Done") << "status 7 reads as Done";
    EXPECT_EQ(table->indexOfChild(table->child(7)), 7);
    // Accessible rectangles are in screen coordinates, so the corner is mapped from the table; the
    // size stays the same.
    EXPECT_EQ(table->child(6)->rect(), QRect(view->table()->mapToGlobal(rectOf(1, RowsSurface::Control::status).topLeft()),
                                           rectOf(1, RowsSurface::Control::status).size()));
    // Child 5 is the name of row 1 (1 × 5 + 0), so pressing it has to start a rename just as a
    // click on the name does.
    table->child(5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(view->editing().value(), rows().at(1).id);
}

} // namespace
