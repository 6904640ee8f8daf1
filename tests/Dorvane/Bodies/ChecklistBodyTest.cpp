// A checklist sticky in its window, edited from the keyboard: Return, Tab, Shift+Tab and Backspace
// as named undo steps, reminder shorthand from a row, ticking with counts, the caption and focus.
// Grabs of the sticky in light and dark are saved for a look (grabs/ under the build tree).

#include "Bodies/ChecklistBody.h"
#include "Bodies/StickyBodies.h"
#include "Bodies/StickyFooter.h"
#include "Desk/StickyPanel.h"
#include "FakeModelServices.h"
#include "Identifier.h"
#include "Model/HintBox.h"
#include "Model/StickyOps.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "TestTime.h"
#include "UI/AccessibilityOptions.h"
#include "UI/FloatingPanel.h"
#include "UI/InkCheck.h"
#include "UI/PanelUI.h"
#include "UI/RowTextField.h"
#include "UI/StickyChips.h"
#include "UI/StickyView.h"
#include "UI/SymbolLabel.h"
#include "UI/TodoRow.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each row gets a fresh id, so rows with equal text stay distinct; focus() finds a row by this id
// and not by its text.
CheckItem item(const QString& text, int indent = 0, bool done = false)
{
    CheckItem row;
    row.id = QUuid::createUuid();
    row.text = text;
    row.indent = indent;
    row.done = done;
    return row;
}

// Runs a real StickyPanel over a model in a temporary folder with a fixed clock. A test stores the
// result of addList in sticky, calls open, and then sends keys to whichever widget has the focus.
// Results are read from the store through shape() and from the undo manager through newest(), so
// both the data and the named steps are checked.
class ChecklistBodyTest : public ::testing::Test {
protected:
    ChecklistBodyTest()
    {
        // The factory is shared by the whole process and must be set before a panel is built. The
        // members already exist when this body runs, so the address is valid.
        StickyBodyFactory::setShared(&bodies);
        AccessibilityOptions::shared().setReduceMotion(true);
    }
    ~ChecklistBodyTest() override
    {
        // The panel goes first, while the model and the body factory it was built with are still
        // in place. The shared pointer is then cleared because bodies dies with the fixture, and
        // the motion and palette settings are put back so that the next test does not inherit
        // them.
        panel.reset();
        StickyBodyFactory::setShared(nullptr);
        AccessibilityOptions::shared().setReduceMotion(false);
        QApplication::setPalette(QPalette());
    }

    Sticky* addList(const QList<CheckItem>& items, PaperColor color = PaperColor::mint)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::list, color));
        sticky->setItems(items);
        sticky->setListTitle(QStringLiteral("Groceries"));
        sticky->setFloat(false);
        sticky->setWidth(236);
        sticky->setHeight(220);
        // The sticky is inserted straight into the context, so pending changes are processed and
        // the model reloaded before a panel opens on it. Clearing the undo history comes last:
        // whatever the setup recorded is gone, and a later canUndo() or newest() speaks only of
        // the test's own edits.
        model.context().processPendingChanges();
        model.reload();
        model.undoManager()->removeAllActions();
        return sticky;
    }
    // Returns null when the window does not become active or the paper holds another kind of body,
    // so callers assert on the result. The body belongs to the panel: a second call replaces the
    // panel and leaves the earlier pointer dangling.
    ChecklistBody* open(Sticky& sticky)
    {
        panel = std::make_unique<StickyPanel>(model, sticky,
            QRect(100, 100, int(sticky.width()), int(sticky.height())));
        panel->show();
        panel->activateWindow();
        // Without an active window QApplication::focusWidget() can be null, and press and type
        // send their keys there.
        if (!QTest::qWaitForWindowActive(panel.get()))
            return nullptr;
        return qobject_cast<ChecklistBody*>(panel->view()->paper()->body());
    }
    // The focused row's text field.
    RowTextField* focusedField() const { return qobject_cast<RowTextField*>(QApplication::focusWidget()); }
    // The index is looked up in the fixture's sticky, which must be set and must have that row.
    // Moving the focus also counts as leaving the previous row, which may apply its shorthand.
    void focus(ChecklistBody& body, int row)
    {
        body.focusRow(sticky->items()[row].id);
        QApplication::processEvents();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents(); // deferred focus and shorthand passes
    }
    void type(const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    // One string per stored row: text, colon, indent, and an x when done. A ticked "Tickets" at
    // indent 1 reads "Tickets:1x".
    QStringList shape() const
    {
        QStringList out;
        for (const CheckItem& row : sticky->items())
            out << row.text + QStringLiteral(":") + QString::number(row.indent) + (row.done ? QStringLiteral("x") : QString());
        return out;
    }
    // Gives -1 when the focus is outside the row fields, for example in the title.
    int focusedIndex(ChecklistBody& body) const
    {
        const QList<TodoRow*> rows = body.rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i]->field() == QApplication::focusWidget())
                return i;
        }
        return -1;
    }
    QString newest() const { return model.undoManager()->undoActionName(); }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    // Holds the time still, so that "tomorrow" and "friday" resolve to the same dates in every
    // run.
    Clock::Fixed clock{TestTime::worked(calendar)};
    ModelHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    StickyBodies bodies{model};
    std::unique_ptr<StickyPanel> panel;
    Sticky* sticky = nullptr;
};

TEST_F(ChecklistBodyTest, theKeysEditTheListAsNamedSteps)
{
    sticky = addList({item("Milk")});
    ChecklistBody* body = open(*sticky);
    ASSERT_TRUE(body);
    focus(*body, 0);

    press(Qt::Key_Return);
    EXPECT_EQ(shape(), (QStringList{"Milk:0", ":0"}));
    EXPECT_EQ(focusedIndex(*body), 1) << "the caret moves into the new row";
    EXPECT_EQ(newest(), "Add Item");
    type("Eggs");
    EXPECT_EQ(shape(), (QStringList{"Milk:0", "Eggs:0"}));
    EXPECT_EQ(newest(), "Add Item") << "typing adds no step";

    // A key press with the list and the newest undo name expected after it. The steps build on one
    // another, so moving or dropping one changes what the later ones must expect.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList shape;
        const char* name;
    };
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, {"Milk:0", "Eggs:1"}, "Indent"},
        {Qt::Key_Tab, Qt::NoModifier, {"Milk:0", "Eggs:1"}, "Indent"}, // one deeper than the row above at most
        {Qt::Key_Backtab, Qt::ShiftModifier, {"Milk:0", "Eggs:0"}, "Outdent"},
        {Qt::Key_Backtab, Qt::ShiftModifier, {"Milk:0", "Eggs:0"}, "Outdent"},
        {Qt::Key_Tab, Qt::NoModifier, {"Milk:0", "Eggs:1"}, "Indent"},
        {Qt::Key_Return, Qt::NoModifier, {"Milk:0", "Eggs:1", ":1"}, "Add Item"},
        {Qt::Key_Backspace, Qt::NoModifier, {"Milk:0", "Eggs:1"}, "Delete Item"},
    };
    for (const Step& step : steps) {
        press(step.key, step.modifiers);
        EXPECT_EQ(shape(), step.shape) << step.name;
        // The name alone cannot tell whether a repeated Tab added a step, since it reads "Indent"
        // either way; the undo loop further down settles that.
        EXPECT_EQ(newest(), QString::fromLatin1(step.name));
        EXPECT_TRUE(focusedField()) << "the keyboard stays in the list";
    }
    EXPECT_EQ(focusedIndex(*body), 1) << "the row before the deleted one";
    EXPECT_EQ(body->row(sticky->items()[1].id)->indent(), 1);

    // "Eggs" becomes "Egg", which also shows that the caret was put at the end of the row when the
    // empty one below it was deleted.
    press(Qt::Key_Backspace);
    EXPECT_EQ(shape(), (QStringList{"Milk:0", "Egg:1"})) << "a row with text only loses a character";

    // The seven table steps in reverse. The second Indent and the second Outdent changed nothing
    // in the list but still count as steps, while typing and the last Backspace left none. One
    // more undo then takes back the first Return, together with the text typed in its row.
    for (const char* name : {"Delete Item", "Add Item", "Indent", "Outdent", "Outdent", "Indent", "Indent"}) {
        EXPECT_EQ(newest(), QString::fromLatin1(name));
        model.undo();
    }
    EXPECT_EQ(newest(), "Add Item");
    model.undo();
    EXPECT_EQ(shape(), QStringList{"Milk:0"});
    // The row widgets must follow an undo too, not just the stored items.
    EXPECT_EQ(body->rows().size(), 1);
}

TEST_F(ChecklistBodyTest, backspaceKeepsTheLastRowAndDeletingTheFirstPutsItsChildAtTheTop)
{
    sticky = addList({item("")});
    ChecklistBody* body = open(*sticky);
    ASSERT_TRUE(body);
    focus(*body, 0);
    press(Qt::Key_Backspace);
    EXPECT_EQ(sticky->items().size(), 1);
    // A refused deletion must not leave an empty step behind.
    EXPECT_FALSE(model.undoManager()->canUndo());

    model.stickyOps().setItems(*sticky, {item(""), item("Child", 1), item("Grandchild", 2)}, QStringLiteral("Paste"));
    focus(*body, 0);
    press(Qt::Key_Backspace);
    // Child drops from 1 to 0 because the first row cannot be indented. Grandchild keeps its 2, so
    // only the new first row is adjusted and not the whole branch.
    EXPECT_EQ(shape(), (QStringList{"Child:0", "Grandchild:2"}));
    EXPECT_EQ(focusedIndex(*body), 0) << "the new first row takes the keyboard";

    // A notice for another sticky changes nothing here.
    model.stickyOps().setItems(*sticky, {item("a"), item("")}, QStringLiteral("Paste"));
    focus(*body, 1);
    // Row 1 is empty and has the focus, so a body that ignored the id in the notice would delete
    // it and leave one item.
    Q_EMIT PanelNotices::shared().emptyRowBackspace(QUuid::createUuid());
    EXPECT_EQ(sticky->items().size(), 2);
}

TEST_F(ChecklistBodyTest, shorthandInARowBecomesTheStickysReminder)
{
    sticky = addList({item("Milk")});
    ChecklistBody* body = open(*sticky);
    ASSERT_TRUE(body);
    focus(*body, 0);
    press(Qt::Key_Return);
    type("call dentist tomorrow 3p");
    HintBox* hint = model.hintBox(sticky->uuid());
    // The expected hint is built with the same parser, clock and locale, so the test does not
    // depend on the wording of the summary.
    const When parsed = Shorthand::parseWhen(QStringLiteral("call dentist tomorrow 3p"), Clock::now(), calendar);
    EXPECT_EQ(hint->text(), Shorthand::summary(parsed, Clock::now(), calendar, calendar.locale()));
    EXPECT_FALSE(sticky->due()) << "nothing is set while typing";

    press(Qt::Key_Return);
    EXPECT_EQ(shape(), (QStringList{"Milk:0", "call dentist:0", ":0"}));
    // The fixed clock stands on 11 March 2026, so "tomorrow 3p" is 12 March at 15:00.
    EXPECT_EQ(sticky->due(), TestTime::at(calendar, 2026, 3, 12, 15));
    EXPECT_FALSE(hint->text());
    ASSERT_TRUE(model.toast());
    EXPECT_TRUE(model.toast()->text.startsWith(QStringLiteral("Set · ")));
    EXPECT_EQ(focusedIndex(*body), 2);
    // Return on a row with shorthand leaves three steps: two named "Shorthand" and, on top, the
    // added row. Undoing all three brings back the typed words and clears the reminder, while the
    // row itself stays because an earlier Return made it.
    for (const char* name : {"Add Item", "Shorthand", "Shorthand"}) {
        EXPECT_EQ(newest(), QString::fromLatin1(name));
        model.undo();
    }
    EXPECT_EQ(shape(), (QStringList{"Milk:0", "call dentist tomorrow 3p:0"}));
    EXPECT_FALSE(sticky->due());

    // Leaving a row for another applies its shorthand too, without a new row.
    model.stickyOps().setItems(*sticky, {item("Milk"), item("pay rent friday 9a !!")}, QStringLiteral("Paste"));
    focus(*body, 1);
    // Moving to row 0 is what triggers the parse of row 1. The words "friday 9a !!" leave the text
    // and become the due time and the alert level.
    focus(*body, 0);
    EXPECT_EQ(shape(), (QStringList{"Milk:0", "pay rent:0"}));
    EXPECT_EQ(sticky->level(), AlertLevel::stays);
    EXPECT_EQ(sticky->due(), TestTime::at(calendar, 2026, 3, 13, 9));
}

TEST_F(ChecklistBodyTest, tickingCountsAndNamesFollowTheItems)
{
    sticky = addList({item("Trip"), item("Tickets", 1), item("Hotel", 1), item("Bags")});
    ChecklistBody* body = open(*sticky);
    ASSERT_TRUE(body);
    // This pointer is used again after both clicks, so the test relies on ticks updating the row
    // widgets in place and not rebuilding them.
    TodoRow* trip = body->rows()[0];
    EXPECT_EQ(trip->progressLabel()->text(), QStringLiteral("0/2"));
    // Bags has no sub-items and therefore shows no count. isVisibleTo asks about the label within
    // its own row, whatever the state of the window.
    EXPECT_FALSE(body->rows()[3]->progressLabel()->isVisibleTo(body->rows()[3]));
    EXPECT_EQ(trip->check()->accessibleName(), QStringLiteral("Mark done: Trip"));

    body->rows()[1]->check()->click();
    EXPECT_EQ(newest(), "Tick");
    EXPECT_EQ(trip->progressLabel()->text(), QStringLiteral("1/2"));
    // Tickets is already done, so this click adds Trip and Hotel, and the count goes from 1/2 to
    // 2/2.
    trip->check()->click();
    EXPECT_EQ(shape(), (QStringList{"Trip:0x", "Tickets:1x", "Hotel:1x", "Bags:0"})) << "a parent ticks its sub-items";
    EXPECT_EQ(trip->progressLabel()->text(), QStringLiteral("2/2"));
    EXPECT_EQ(trip->check()->accessibleName(), QStringLiteral("Mark not done: Trip"));
    EXPECT_TRUE(trip->check()->on());
    EXPECT_TRUE(trip->field()->struck());
    QApplication::processEvents();
    auto* footer = qobject_cast<StickyFooter*>(panel->view()->paper()->footer());
    ASSERT_TRUE(footer);
    // The footer counts every row, parents included: Trip, Tickets and Hotel are done out of four.
    EXPECT_EQ(footer->progressChip()->look().text, QStringLiteral("3/4"));
}

TEST_F(ChecklistBodyTest, theCaptionTitleAndFocusRequests)
{
    sticky = addList({item("Agenda"), item("Notes")});
    // Set outside the undo history, because the test later expects that nothing can be undone.
    model.withoutUndo([&] { sticky->setMeet(QStringLiteral("10:00 · Work")); });
    ChecklistBody* body = open(*sticky);
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->meetLabel()->isVisibleTo(body));
    EXPECT_EQ(body->meetLabel()->text(), QStringLiteral("10:00 · Work"));
    EXPECT_EQ(body->title()->placeholderText(), QStringLiteral("List"));
    EXPECT_EQ(body->title()->text(), QStringLiteral("Groceries"));

    body->title()->setFocus();
    QTest::keyClicks(body->title(), QStringLiteral(" list"));
    QTest::keyClick(body->title(), Qt::Key_Return);
    EXPECT_EQ(sticky->listTitle(), QStringLiteral("Groceries list"));
    EXPECT_EQ(sticky->items().size(), 2) << "Return in the title does nothing";
    // Title edits are stored at once but, like typing in a row, add no undo step.
    EXPECT_FALSE(model.undoManager()->canUndo());

    // The request is a number whose change is the signal, so it is raised from its current value;
    // setting the same number again would be no change.
    panel->ui().setFocusRequest(panel->ui().focusRequest() + 1);
    QApplication::processEvents();
    EXPECT_EQ(focusedIndex(*body), 1) << "a focus request puts the caret in the last row";
}

// Each row tells the list's layout the width it shows at, so the list asks the rows' heights there:
// at a hint kept from another width (a row is made 640 wide), a row of a long pasted line would lay
// its text out again at every change of the list.
TEST_F(ChecklistBodyTest, theRowsHintTheWidthTheyShowAt)
{
    QList<CheckItem> items;
    for (const QString& text : {QStringLiteral("Milk"), QStringLiteral("Eggs"), QStringLiteral("Bread")}) {
        CheckItem row;
        row.id = newIdentifier();
        row.text = text;
        items << row;
    }
    sticky = addList(items);
    ChecklistBody* body = open(*sticky);
    ASSERT_TRUE(body);
    // Lets the layout settle first, because the comparison below needs the final row widths.
    QApplication::processEvents();
    // Searches a layout and the layouts nested in it for the item that holds the widget, and gives
    // null when there is none. It is a std::function because a lambda held in auto could not call
    // itself by name.
    const std::function<QLayoutItem*(QLayout*, QWidget*)> itemOf = [&](QLayout* layout, QWidget* widget) -> QLayoutItem* {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == widget)
                return item;
            if (item->layout())
                if (QLayoutItem* inner = itemOf(item->layout(), widget))
                    return inner;
        }
        return nullptr;
    };
    ASSERT_EQ(body->rows().size(), 3);
    for (TodoRow* row : body->rows()) {
        QLayoutItem* item = itemOf(row->parentWidget()->layout(), row);
        ASSERT_TRUE(item);
        // Asks the layout item and not the widget, since the item's hint is what the list's layout
        // works with.
        EXPECT_EQ(item->sizeHint().width(), row->width()) << row->field()->text().toStdString();
    }
}

TEST_F(ChecklistBodyTest, grabsInLightAndDark)
{
    sticky = addList({item("Trip"), item("Tickets", 1, true), item("Hotel", 1), item("Pack the blue suitcase", 2),
                      item("Call the dentist about Thursday", 0)});
    // Fills the caption, reminder, timer and tag so that one picture shows them together. The
    // timer has 725 of its 1500 seconds left, and the fixed clock keeps that the same in every
    // run.
    model.withoutUndo([&] {
        sticky->setMeet(QStringLiteral("10:00 · Work"));
        sticky->setDue(Clock::now().addSecs(40 * 60));
        sticky->setLevelRaw(rawValue(AlertLevel::stays));
        sticky->setTimerTotal(1500);
        sticky->setTimerEnd(Clock::now().addSecs(725));
        sticky->setTag(QStringLiteral("travel"));
    });
    for (bool dark : {false, true}) {
        // The palette is set before open builds a new panel, so each grab shows a sticky created
        // under its own theme. The fixture's destructor restores the default.
        QApplication::setPalette(Theme::palette(dark));
        ChecklistBody* body = open(*sticky);
        ASSERT_TRUE(body);
        QApplication::processEvents();
        auto* footer = qobject_cast<StickyFooter*>(panel->view()->paper()->footer());
        ASSERT_TRUE(footer);
        // With a timer running, the footer is expected to refresh at its fast rate.
        EXPECT_EQ(footer->refreshInterval(), StickyFooter::fastMs);
        EXPECT_GT(footer->height(), 0);
        // Each theme has its own name, so the dark picture does not overwrite the light one.
        saveGrab(panel->view()->grab(), dark ? QStringLiteral("checklist-dark") : QStringLiteral("checklist-light"));
    }
}

} // namespace
