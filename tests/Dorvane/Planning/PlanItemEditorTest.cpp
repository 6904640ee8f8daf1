// Editing a plan row as one typed line: drafts written only when the row lets go, Return, Tab and
// Shift+Tab, Backspace in an empty row (asking first for a timed one), and the body leaving the
// screen.

#include "Model/StickyOps.h"
#include "PlanHarness.h"

namespace {

using PlanItemEditorTest = PlanHarness;

QStringList shape(const Sticky& sticky, const Calendar& calendar)
{
    QStringList out;
    for (const CheckItem& item : sticky.items())
        out << DayPlan::raw(item, calendar) + QStringLiteral(":") + QString::number(item.indent);
    return out;
}

TEST_F(PlanItemEditorTest, aRowShowsItsLineWhileFocusedAndWritesItOnlyWhenLeft)
{
    addPlan({row(QStringLiteral("deep work"), at(9, 30), 120), row(QStringLiteral("lunch"), at(12, 30))});
    PlanBody* body = open();
    ASSERT_TRUE(body);
    EXPECT_EQ(rowAt(*body, 0)->field()->text(), "deep work");

    focus(*body, 0);
    EXPECT_EQ(focusedField()->text(), "9:30 deep work 2h");
    EXPECT_EQ(body->editor()->focused(), sticky->items()[0].id);
    focus(*body, 1);
    EXPECT_FALSE(model.undoManager()->canUndo()) << "an unchanged line writes nothing";
    EXPECT_EQ(rowAt(*body, 0)->field()->text(), "deep work");

    // Typing stays a draft; the sticky keeps the old row until the row lets go.
    focus(*body, 0);
    QTextCursor all = focusedField()->textCursor();
    all.select(QTextCursor::Document);
    focusedField()->setTextCursor(all);
    type(QStringLiteral("13:15 deep work 90m"));
    EXPECT_EQ(sticky->items()[0].at, at(9, 30));
    EXPECT_FALSE(model.undoManager()->canUndo());

    press(Qt::Key_Return);
    EXPECT_EQ(shape(*sticky, calendar), (QStringList{"12:30 lunch:0", "13:15 deep work 1h30m:0", ":0"}));
    EXPECT_EQ(focusedIndex(*body), 2) << "the caret moves into the new row";
    EXPECT_EQ(newest(), "Add Item");
    model.undo();
    EXPECT_EQ(newest(), "Edit Plan");
    model.undo();
    EXPECT_EQ(sticky->items()[0].at, at(9, 30));
}

TEST_F(PlanItemEditorTest, returnAddsAfterTheSubItemsAndTabKeepsTheListSorted)
{
    addPlan({row(QStringLiteral("write"), at(9), 60), row(QStringLiteral("outline"), std::nullopt, 20, 1),
             row(QStringLiteral("review"), at(11))});
    PlanBody* body = open();
    ASSERT_TRUE(body);
    focus(*body, 0);
    press(Qt::Key_Return);
    EXPECT_EQ(shape(*sticky, calendar), (QStringList{"9:00 write 1h:0", "outline 20m:1", ":0", "11:00 review:0"}));
    EXPECT_EQ(focusedIndex(*body), 2);

    struct Step {
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList shape;
        const char* name;
    };
    const QString w = QStringLiteral("9:00 write 1h:0"), o = QStringLiteral("outline 20m:1"),
                  r = QStringLiteral("11:00 review:0");
    const Step steps[] = {
        // The first row stays at the top level, yet the sorted list is written as a step.
        {0, Qt::Key_Tab, Qt::NoModifier, {w, o, r, ":0"}, "Indent"},
        {3, Qt::Key_Tab, Qt::NoModifier, {w, o, r, ":1"}, "Indent"},
        {3, Qt::Key_Tab, Qt::NoModifier, {w, o, r, ":1"}, "Indent"},
        // A sub-item's Return adds right below it, at its level.
        {3, Qt::Key_Return, Qt::NoModifier, {w, o, r, ":1", ":1"}, "Add Item"},
        {4, Qt::Key_Tab, Qt::NoModifier, {w, o, r, ":1", ":2"}, "Indent"},
        {4, Qt::Key_Tab, Qt::NoModifier, {w, o, r, ":1", ":2"}, "Indent"},
        {4, Qt::Key_Backtab, Qt::ShiftModifier, {w, o, r, ":1", ":1"}, "Outdent"},
    };
    for (const Step& step : steps) {
        focus(*body, step.row);
        press(step.key, step.modifiers);
        EXPECT_EQ(shape(*sticky, calendar), step.shape) << step.name;
        EXPECT_EQ(newest(), QString::fromLatin1(step.name));
        EXPECT_TRUE(focusedField()) << "the keyboard stays in the plan";
    }

    // A row that keeps the keyboard through Tab shows its whole line again: typing never drops its time.
    const QUuid review = sticky->items()[2].id;
    focus(*body, 2);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedField()->text(), "11:00 review");
    type(QStringLiteral("!"));
    focus(*body, 0);
    const QList<CheckItem> items = sticky->items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const CheckItem& item) { return item.id == review; });
    ASSERT_NE(found, items.end());
    EXPECT_EQ(found->at, at(11));
    EXPECT_EQ(found->text, "review!");
}

TEST_F(PlanItemEditorTest, backspaceInAnEmptyRowDeletesItAskingFirstWhenTimed)
{
    addPlan({row(QStringLiteral("write"), at(9)), row(QString()), row(QString(), at(10), 30), row(QStringLiteral("call"))});
    PlanBody* body = open();
    ASSERT_TRUE(body);

    focus(*body, 1);
    press(Qt::Key_Backspace);
    EXPECT_EQ(shape(*sticky, calendar), (QStringList{"9:00 write:0", "10:00 30m:0", "call:0"}));
    EXPECT_EQ(newest(), "Delete Item");
    EXPECT_EQ(focusedIndex(*body), 0) << "the row above";

    // A timed row asks; keeping it brings its line back.
    focus(*body, 1);
    EXPECT_EQ(focusedField()->text(), "10:00 30m");
    focusedField()->clear();
    press(Qt::Key_Backspace);
    ASSERT_EQ(harness.prompts.opened.size(), 1);
    EXPECT_EQ(harness.prompts.opened[0].title, "Delete this timed item?");
    EXPECT_EQ(body->editor()->asking(), sticky->items()[1].id);
    harness.prompts.answer(false, false);
    QApplication::processEvents();
    EXPECT_FALSE(body->editor()->asking());
    EXPECT_EQ(focusedIndex(*body), 1);
    EXPECT_EQ(focusedField()->text(), "10:00 30m");
    EXPECT_EQ(sticky->items().size(), 3);

    focusedField()->clear();
    press(Qt::Key_Backspace);
    ASSERT_EQ(harness.prompts.opened.size(), 2);
    harness.prompts.answer(true, false);
    QApplication::processEvents();
    EXPECT_EQ(shape(*sticky, calendar), (QStringList{"9:00 write:0", "call:0"}));
    EXPECT_EQ(focusedIndex(*body), 0);

    // The first row deleted: the new first row takes the keyboard; a plan keeps its last row.
    model.stickyOps().setItems(*sticky, {row(QString()), row(QStringLiteral("call"))}, QStringLiteral("Paste"));
    focus(*body, 0);
    press(Qt::Key_Backspace);
    EXPECT_EQ(shape(*sticky, calendar), QStringList{"call:0"});
    EXPECT_EQ(focusedIndex(*body), 0);
    focusedField()->clear();
    press(Qt::Key_Backspace);
    EXPECT_EQ(sticky->items().size(), 1);

    // A notice for another sticky changes nothing.
    const quint64 steps = model.undoManager()->undoSerial();
    Q_EMIT PanelNotices::shared().emptyRowBackspace(QUuid::createUuid());
    EXPECT_EQ(model.undoManager()->undoSerial(), steps);
}

TEST_F(PlanItemEditorTest, theTypedLineIsWrittenWhenTheStickyLosesTheKeyboardOrLeavesTheScreen)
{
    addPlan({row(QStringLiteral("write"), at(9))});
    PlanBody* body = open();
    ASSERT_TRUE(body);
    focus(*body, 0);
    type(QStringLiteral(" 45m"));
    // A click outside the sticky: another window takes the keyboard.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(sticky->items()[0].minutes, 45);
    EXPECT_EQ(newest(), "Edit Plan");

    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    focus(*body, 0);
    type(QStringLiteral(" today"));
    panel->hide();
    EXPECT_EQ(sticky->items()[0].text, "write today");
    EXPECT_TRUE(body->editor()->drafts().isEmpty());
    panel->show();
    QApplication::processEvents();
    EXPECT_FALSE(body->editor()->focused()) << "back on screen, no row is half edited";
    EXPECT_EQ(rowAt(*body, 0)->field()->text(), "write today");
}

} // namespace
