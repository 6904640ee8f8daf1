// A checklist's keyboard edits: named undo steps, levels kept within the tree, the first row at the
// top level, and reminder shorthand taken from a row onto the sticky.

#include "FakeModelServices.h"
#include "Model/ChecklistOperations.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "TestTime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace ChecklistOperations;

// Each call makes a new id. The tests keep the list they build, so they can still name a row by
// its id after the sticky has taken the items.
CheckItem row(const QString& text, int indent = 0, bool done = false)
{
    CheckItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.indent = indent;
    item.done = done;
    return item;
}

// Each test builds its own sticky with list() and edits it through the functions of
// ChecklistOperations, always naming a row by id and never by position.
class ChecklistOperationsTest : public ::testing::Test {
protected:
    // Pending changes are processed before the history is cleared, so inserting the sticky leaves
    // no step behind and the tests see only the steps of their own edits.
    Sticky& list(const QList<CheckItem>& items)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::list, PaperColor::mint));
        sticky->setItems(items);
        model.context().processPendingChanges();
        model.reload();
        model.undoManager()->removeAllActions();
        return *sticky;
    }
    // "text:indent" per row.
    static QStringList shape(const Sticky& sticky)
    {
        QStringList out;
        for (const CheckItem& item : sticky.items())
            out << item.text + QStringLiteral(":") + QString::number(item.indent);
        return out;
    }
    QString newestStep() const { return model.undoManager()->undoActionName(); }

    // The clock and the harness both take the calendar, and the harness needs the folder's path,
    // so these have to be built first. The model is a reference into the harness.
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    ModelHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
};

TEST_F(ChecklistOperationsTest, typingIsWrittenOutsideTheHistory)
{
    const QList<CheckItem> rows{row("Milk"), row("Eggs")};
    Sticky& s = list(rows);
    EXPECT_TRUE(setRowText(model, s, rows[1].id, QStringLiteral("Eggs, six")));
    setTitle(model, s, QStringLiteral("Shopping"));
    EXPECT_EQ(shape(s), (QStringList{"Milk:0", "Eggs, six:0"}));
    EXPECT_EQ(s.listTitle(), QStringLiteral("Shopping"));
    // Both edits changed the sticky without adding a step, yet they still wait to be saved.
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_TRUE(model.savePending());
    EXPECT_FALSE(setRowText(model, s, QUuid::createUuid(), QStringLiteral("x"))) << "a gone row writes nothing";
}

TEST_F(ChecklistOperationsTest, addingKeepsTheLevelAndIsOneStep)
{
    const QList<CheckItem> rows{row("Trip"), row("Tickets", 1), row("Hotel")};
    Sticky& s = list(rows);
    // The new row goes directly below Tickets and takes its level 1, not the 0 of Hotel after it.
    const std::optional<QUuid> added = addItem(model, s, rows[1].id);
    ASSERT_TRUE(added);
    EXPECT_EQ(shape(s), (QStringList{"Trip:0", "Tickets:1", ":1", "Hotel:0"}));
    // The id handed back is that of the new row, so the caller can find it without searching.
    EXPECT_EQ(s.items()[2].id, *added);
    EXPECT_FALSE(s.items()[2].done);
    EXPECT_FALSE(s.items()[2].at);
    EXPECT_EQ(newestStep(), QStringLiteral("Add Item"));
    model.undo();
    EXPECT_EQ(shape(s), (QStringList{"Trip:0", "Tickets:1", "Hotel:0"}));
    // A row that does not exist gives no id.
    EXPECT_FALSE(addItem(model, s, QUuid::createUuid()));
}

TEST_F(ChecklistOperationsTest, levelsStayWithinTheTreeAndEveryPressIsAStep)
{
    const QList<CheckItem> rows{row("a"), row("b"), row("c")};
    Sticky& s = list(rows);
    // The presses run one after another on the same sticky, so each shape is also the state in
    // which the next press starts.
    struct Press {
        int row;
        int delta;
        QStringList shape;
        const char* step;
    };
    const Press presses[] = {
        {0, 1, {"a:0", "b:0", "c:0"}, "Indent"}, // the first row stays at the top level
        {1, 1, {"a:0", "b:1", "c:0"}, "Indent"},
        {1, 1, {"a:0", "b:1", "c:0"}, "Indent"}, // at most one deeper than the row above
        {2, 1, {"a:0", "b:1", "c:1"}, "Indent"},
        {2, 1, {"a:0", "b:1", "c:2"}, "Indent"},
        {2, 1, {"a:0", "b:1", "c:2"}, "Indent"}, // never beyond 2
        {0, -1, {"a:0", "b:1", "c:2"}, "Outdent"},
        {2, -1, {"a:0", "b:1", "c:1"}, "Outdent"},
    };
    int steps = 0;
    // Four of the eight presses change no level and still add a step. The first Outdent shows it:
    // the shape stays the same, but the newest step is no longer named Indent.
    for (const Press& press : presses) {
        indent(model, s, rows[press.row].id, press.delta);
        ++steps;
        EXPECT_EQ(shape(s), press.shape) << "row " << press.row << " by " << press.delta;
        EXPECT_EQ(newestStep(), QString::fromLatin1(press.step));
    }
    // As many undos as presses lead back to the start, the ones without effect included.
    for (int i = 0; i < steps; ++i)
        model.undo();
    EXPECT_EQ(shape(s), (QStringList{"a:0", "b:0", "c:0"}));
}

TEST_F(ChecklistOperationsTest, deletingAnEmptyRowFocusesTheOneBeforeAndKeepsTheFirstAtTheTop)
{
    const QList<CheckItem> rows{row(""), row("child", 1), row("grandchild", 2), row(""), row("last", 1)};
    Sticky& s = list(rows);
    // The row has text, so nothing is deleted and no id comes back.
    EXPECT_FALSE(deleteEmptyItem(model, s, rows[1].id)) << "only empty rows go";
    // The id returned is that of the row above, where the typing goes on.
    EXPECT_EQ(deleteEmptyItem(model, s, rows[3].id), rows[2].id);
    EXPECT_EQ(newestStep(), QStringLiteral("Delete Item"));
    EXPECT_EQ(shape(s), (QStringList{":0", "child:1", "grandchild:2", "last:1"})) << "sub-items keep their levels";

    // The first row going leaves its sub-item first: it moves to the top level.
    EXPECT_EQ(deleteEmptyItem(model, s, rows[0].id), rows[1].id);
    // With no row above, the id is that of the new first row. Only this row is corrected, from 1
    // to 0; grandchild stays at 2, although it is now two levels deeper than its parent.
    EXPECT_EQ(shape(s), (QStringList{"child:0", "grandchild:2", "last:1"}));
    model.undo();
    // The deleted row and the old level of child come back in one step.
    EXPECT_EQ(shape(s), (QStringList{":0", "child:1", "grandchild:2", "last:1"}));

    Sticky& single = list({row("")});
    // The row is empty, but deleting it would leave the list without rows.
    EXPECT_FALSE(deleteEmptyItem(model, single, single.items()[0].id)) << "a list keeps its last row";
    EXPECT_EQ(single.items().size(), 1);
}

TEST_F(ChecklistOperationsTest, aRowsShorthandCleansTheRowThenSetsTheStickysReminder)
{
    const QList<CheckItem> rows{row("call dentist tomorrow 3p #health")};
    Sticky& s = list(rows);
    // The text is parsed without the tag, so when.rest is call dentist. The tag is handed over
    // separately below.
    const When when = Shorthand::parseWhen(QStringLiteral("call dentist tomorrow 3p"), Clock::now(), calendar);
    ASSERT_TRUE(applyRowShorthand(model, s, rows[0].id, when.rest, when, {QStringLiteral("health")}));
    EXPECT_EQ(shape(s), QStringList{"call dentist:0"});
    // 3p is read as 15:00 on the day after the fixed clock's.
    EXPECT_EQ(s.due(), TestTime::at(calendar, 2026, 3, 12, 15));
    EXPECT_EQ(s.tag(), QStringLiteral("health"));
    EXPECT_EQ(newestStep(), QStringLiteral("Shorthand"));
    // The row's text was written first and the reminder second, so the first undo takes only the
    // reminder away.
    model.undo();
    EXPECT_FALSE(s.due());
    EXPECT_EQ(newestStep(), QStringLiteral("Shorthand")) << "the row's text is a step of its own";
    model.undo();
    EXPECT_EQ(shape(s), QStringList{"call dentist tomorrow 3p #health:0"});
    // A missing row makes the call return false.
    EXPECT_FALSE(applyRowShorthand(model, s, QUuid::createUuid(), QString(), when, {}));
}

} // namespace
