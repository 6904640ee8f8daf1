// The note page with the keyboard alone: Tab goes through the page in the order it shows, from the
// header's buttons over the title to each block's controls, and every stop shows its mark.

#include "NotePageFixture.h"
#include "PixelCount.h"

#include "Databases/DatabaseBlockView.h"
#include "Editor/BlockTextView.h"
#include "Editor/NotePageHeader.h"
#include "Databases/RowsSurface.h"
#include "Model/DatabaseOps.h"
#include "Store/Database.h"
#include "UI/InkToolbar.h"
#include "UI/RowTextField.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

class NotePageKeyboardTest : public NotePageFixture {
protected:
    // A note of a paragraph, a table with one row, a drawing, another paragraph and a to-do with a
    // subtask.
    void openMixed()
    {
        Database* tasks = model.databaseOps().createDatabase(QStringLiteral("Tasks"));
        DBRow row;
        row.id = QUuid::createUuid();
        row.name = QStringLiteral("Carrots");
        row.owner = QStringLiteral("ME");
        model.withoutUndo([&] { tasks->setRows({row}); });
        BlockData table = BlockData::make(BlockKind::database);
        table.databaseID = tasks->uuid();
        note = model.noteOps().newNote(QStringLiteral("Plans"), std::nullopt,
            {paragraph(QStringLiteral("Intro")), table, blockOf(BlockKind::drawing), paragraph(QStringLiteral("End")),
                todo(QStringLiteral("Seeds")), todo(QStringLiteral("Tomato seeds"), false, 1)},
            false);
        model.undoManager()->removeAllActions();
        page = std::make_unique<NoteEditorView>(model, *note, nullptr, &DatabaseBlockView::make);
        page->resize(820, 1100);
        page->show();
        page->activateWindow();
        settle();
    }
    static QString focusName()
    {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return QStringLiteral("(none)");
        if (auto* text = qobject_cast<BlockTextView*>(focused))
            return QStringLiteral("text ") + text->text();
        if (auto* surface = qobject_cast<RowsSurface*>(focused)) {
            // The drawn control the keyboard is on, as assistive technology reads it.
            QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(surface);
            for (int i = 0; rows && i < rows->childCount(); ++i) {
                if (QAccessibleInterface* cell = rows->child(i); cell && !cell->object() && cell->state().focused)
                    return QStringLiteral("cell ") + cell->text(QAccessible::Name);
            }
            return QStringLiteral("cell (none)");
        }
        if (qobject_cast<QScrollArea*>(focused))
            return QStringLiteral("scroll area");
        return focused->accessibleName();
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settle();
    }
};

// The title passes Tab on (it has no levels to indent); the letter after lands in the first block.
TEST_F(NotePageKeyboardTest, theTitlePassesTabOnToTheFirstBlock)
{
    openPage({paragraph(QStringLiteral("Garden plan"))});
    page->activateWindow();
    page->header()->findChildren<QAbstractButton*>().last()->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(focusName(), "Share");
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "Title");
    press(Qt::Key_Home);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "text Garden plan");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("W"));
    settle();
    EXPECT_EQ(note->title(), "Plans");
    EXPECT_EQ(page->titleField()->text(), "Plans");
    EXPECT_EQ(pageDoc().blocks().first().text, "WGarden plan");
    // Shift+Tab from the title goes back to the header.
    page->titleField()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), "Share");
}

// Tab from the title to the end of the page: the first block, then (Ctrl+Tab out of a text block,
// whose Tab indents) the table's title, switch, "New", options and cells, the drawing's tools, the
// next paragraph, a to-do's check, text and progress pill; never the scroll area. Shift+Tab (Ctrl+
// Shift+Tab out of a text block) walks it back.
TEST_F(NotePageKeyboardTest, tabGoesThroughEveryControlOfThePageInOrder)
{
    openMixed();
    EXPECT_FALSE(page->scrollArea()->focusPolicy() & Qt::TabFocus);
    page->titleField()->setFocus(Qt::TabFocusReason);
    settle();
    QStringList forward{focusName()};
    for (int i = 0; i < 40 && focusName() != "text Tomato seeds"; ++i) {
        const bool inText = qobject_cast<BlockTextView*>(QApplication::focusWidget());
        press(Qt::Key_Tab, inText ? Qt::ControlModifier : Qt::NoModifier);
        forward << focusName();
    }
    ASSERT_GE(forward.size(), 12);
    const QStringList start{"Title", "text Intro", "Database name", "Table", "Board", "New row", "Database options",
        "cell Carrots"};
    EXPECT_EQ(forward.mid(0, start.size()), start) << forward.join(u',').toStdString();
    // A to-do's check comes before its text, its progress pill after.
    const qsizetype end = forward.indexOf("text End");
    ASSERT_GT(end, 0);
    EXPECT_EQ(forward.mid(end), (QStringList{"text End", "Not done", "text Seeds", "0 of 1 subtasks done, expanded",
                                    "Not done", "text Tomato seeds"}));
    EXPECT_FALSE(forward.contains("scroll area"));
    // The drawing's tools come between the table and the last block.
    QStringList tools;
    for (InkButton* button : page->findChildren<InkButton*>()) {
        if (button->isVisible())
            tools << button->accessibleName();
    }
    ASSERT_FALSE(tools.isEmpty());
    EXPECT_TRUE(forward.contains(tools.first())) << forward.join(u',').toStdString();
    EXPECT_GT(forward.indexOf(tools.first()), forward.indexOf("cell Row options"));

    QStringList backward{focusName()};
    for (int i = 0; i < 40 && focusName() != "Title"; ++i) {
        const bool inText = qobject_cast<BlockTextView*>(QApplication::focusWidget());
        press(Qt::Key_Backtab, inText ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ShiftModifier);
        backward.prepend(focusName());
    }
    EXPECT_EQ(backward, forward);
}

// A drawing's tools, a to-do's check and its progress pill take the keyboard from Tab and show the
// mark, light and dark (on the ticked, accent-filled check a white ring).
TEST_F(NotePageKeyboardTest, theBlocksControlsShowTheKeyboardsMark)
{
    openMixed();
    InkButton* tool = nullptr;
    for (InkButton* button : page->findChildren<InkButton*>()) {
        if (button->isVisible() && !tool)
            tool = button;
    }
    QAbstractButton* check = nullptr;
    QAbstractButton* pill = nullptr;
    for (QAbstractButton* button : row(4).findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == "Not done")
            check = button;
        else if (button->accessibleName().contains("subtasks done"))
            pill = button;
    }
    const QList<std::pair<const char*, QWidget*>> controls{{"tool", tool}, {"check", check}, {"pill", pill}};
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QColor accent = Theme::accent().resolve(dark ? Theme::Appearance::dark : Theme::Appearance::light);
        for (const auto& [name, control] : controls) {
            ASSERT_TRUE(control) << name;
            page->titleField()->setFocus(Qt::OtherFocusReason);
            settle();
            const int before = pixelsNear(control->grab().toImage(), control->rect(), accent);
            control->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_TRUE(control->hasFocus()) << name;
            EXPECT_GT(pixelsNear(control->grab().toImage(), control->rect(), accent), before + 10)
                << name << (dark ? " dark" : " light");
            saveGrab(control->parentWidget()->grab(),
                QStringLiteral("page-focus-%1-%2").arg(QLatin1String(name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
}

} // namespace

// Tab in a text block without levels goes on through the page, Shift+Tab back, as in any form; the
// text is left as it was. A to-do keeps Tab for its level.
TEST_F(NotePageKeyboardTest, tabLeavesATextBlockThatHasNoLevels)
{
    for (const BlockKind kind :
        {BlockKind::paragraph, BlockKind::heading, BlockKind::subheading, BlockKind::callout, BlockKind::quote}) {
        SCOPED_TRACE(int(kind));
        BlockData middle = blockOf(kind);
        middle.text = QStringLiteral("Two");
        openPage({paragraph(QStringLiteral("One")), middle, paragraph(QStringLiteral("Three"))});
        page->activateWindow();
        row(1).textView()->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_EQ(focusName(), "text Two");
        press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), "text Three");
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusName(), "text Two");
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusName(), "text One");
        EXPECT_EQ(pageBlocks(), describe({paragraph(QStringLiteral("One")), middle, paragraph(QStringLiteral("Three"))}));
    }
    openPage({todo(QStringLiteral("Seeds")), todo(QStringLiteral("Pots"))});
    page->activateWindow();
    row(1).textView()->setFocus(Qt::OtherFocusReason);
    settle();
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "text Pots");
    EXPECT_EQ(pageDoc().blocks().at(1).indent, 1);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), "text Pots");
    EXPECT_EQ(pageDoc().blocks().at(1).indent, 0);
}

// Down from the title, also after End, goes to the first block as Return does; the letter after
// lands there.
TEST_F(NotePageKeyboardTest, downFromTheTitleGoesToTheFirstBlock)
{
    for (const bool end : {false, true}) {
        openPage({paragraph(QStringLiteral("Garden plan"))});
        page->activateWindow();
        page->titleField()->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(focusName(), "Title");
        if (end)
            press(Qt::Key_End);
        press(Qt::Key_Down);
        EXPECT_EQ(focusName(), "text Garden plan");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("W"));
        settle();
        EXPECT_EQ(note->title(), "Plans");
        EXPECT_EQ(pageDoc().blocks().first().text, "WGarden plan");
    }
}

// Escape ends editing; Shift+Tab or Tab after it goes on from the block that had the keyboard to a
// control that shows it, on a page that is its own window and on one inside another.
TEST_F(NotePageKeyboardTest, tabAfterEscapeGoesOnFromTheBlockLeft)
{
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside);
        QWidget holder;
        openPage({paragraph(QStringLiteral("Intro")), paragraph(QStringLiteral("End"))});
        if (inside) {
            page->setParent(&holder);
            holder.resize(page->size());
            holder.show();
            page->show();
            holder.activateWindow();
        }
        page->activateWindow();
        row(1).textView()->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_EQ(focusName(), "text End");
        press(Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        QTest::keyClick(page->window(), Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        EXPECT_EQ(focusName(), "text Intro");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
        settle();
        EXPECT_EQ(pageDoc().blocks().first().text, "XIntro");
        press(Qt::Key_Escape);
        QTest::keyClick(page->window(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(focusName(), "text End");
        page.reset();
    }
}
