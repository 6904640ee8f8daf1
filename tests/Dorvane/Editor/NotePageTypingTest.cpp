// Typing in the real page: the list, its rows and their text views, as a user's keys and clicks
// reach them. Keys that change a block's kind replace the text view that takes them while its own
// key handling is still running.

#include "FakeShellServices.h"
#include "NotePageFixture.h"

#include "Editor/BlockTextView.h"
#include "Editor/SlashMenuPanel.h"
#include "Shell/MainMenu.h"
#include "UI/Components.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

namespace {

class BlockKindKeysTest : public NotePageFixture {
protected:
    // The text view of the block at this place, with the keyboard in it and the caret at `caret`
    // (the end when not given).
    BlockTextView& typeInto(int index, std::optional<int> caret = std::nullopt)
    {
        BlockTextView* view = row(index).textView();
        EXPECT_NE(view, nullptr);
        view->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(caret.value_or(int(view->text().size())));
        view->setTextCursor(cursor);
        return *view;
    }
    // The view that has the keyboard once the page has settled.
    BlockTextView* focused() { return qobject_cast<BlockTextView*>(QApplication::focusWidget()); }
    // Keys go to whichever view holds the keyboard, as they would for a user.
    void press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
        settle();
    }
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClicks(target, QString(c));
            settle();
        }
    }
};

struct TypedShortcut {
    const char* typed;
    QStringList blocks;
    const char* step;
};

class BlockShortcutKeys : public BlockKindKeysTest, public ::testing::WithParamInterface<TypedShortcut> {};

TEST_P(BlockShortcutKeys, turnTheBlockAndKeepTheKeyboardInIt)
{
    const TypedShortcut& c = GetParam();
    openPage({EditorDoc::emptyParagraph()});
    const QPointer<BlockTextView> first = &typeInto(0);
    type(QString::fromUtf8(c.typed));
    // The next keys land in the block the shortcut made (after a divider, the paragraph below it).
    type(QStringLiteral("Hi"));
    pageDoc().flush();
    EXPECT_EQ(pageBlocks(), c.blocks);
    EXPECT_EQ(describe(note->blocks()), c.blocks);
    // The shortcut's own step comes after the typing it ended.
    EXPECT_EQ(steps().mid(0, 2), (QStringList{QStringLiteral("Typing"), QString::fromUtf8(c.step)}));
    // The view that took the shortcut is gone once the app is back in its loop.
    EXPECT_TRUE(first.isNull());
}

INSTANTIATE_TEST_SUITE_P(Typed, BlockShortcutKeys,
    ::testing::Values(TypedShortcut{"# ", {"h2:Hi"}, "Heading"}, TypedShortcut{"## ", {"h3:Hi"}, "Subheading"},
        TypedShortcut{"[] ", {"todo:Hi: :0"}, "To-do"}, TypedShortcut{"> ", {"quote:Hi"}, "Quote"},
        TypedShortcut{"! ", {"callout:Hi"}, "Callout"}, TypedShortcut{"---", {"hr:", "p:Hi"}, "Divider"}));

TEST_F(BlockKindKeysTest, returnOnAKindInTheBlocksMenuTurnsTheBlock)
{
    openPage({paragraph(QStringLiteral("intro")), EditorDoc::emptyParagraph()});
    typeInto(1);
    type(QStringLiteral("/quote"));
    ASSERT_EQ(ui().slashBlock(), pageDoc().blocks().at(1).id);
    press(Qt::Key_Return);
    type(QStringLiteral("Hi"));
    pageDoc().flush();
    EXPECT_EQ(pageBlocks(), (QStringList{"p:intro", "quote:Hi"}));
}

// Each letter after "/" narrows the blocks menu, whose first row stays highlighted for Return.
TEST_F(BlockKindKeysTest, theBlocksMenuKeepsItsFirstRowHighlightedAsTheQueryNarrows)
{
    SlashMenuPanel panel;
    SlashMenuPresenter::setShared(&panel);
    openPage({EditorDoc::emptyParagraph()});
    // Straight to the view: the offscreen platform gives the menu's window the keyboard.
    BlockTextView& view = typeInto(0);
    for (const QString& typed : {QStringLiteral("/"), QStringLiteral("q")}) {
        QTest::keyClicks(&view, typed);
        settle();
        ASSERT_TRUE(panel.isVisible()) << typed.toStdString();
        ASSERT_FALSE(panel.rows().isEmpty());
        EXPECT_TRUE(panel.rows().first()->selected()) << typed.toStdString();
    }
    QTest::keyClick(&view, Qt::Key_Return);
    settle();
    EXPECT_EQ(pageDoc().blocks().first().kind, BlockKind::quote);
    SlashMenuPresenter::setShared(&menu);
}

// Ctrl+B and Ctrl+I (Format › Bold and Italic) put the marks the block's styling reads around
// the selection, and take them away again; a block has no underline.
TEST_F(BlockKindKeysTest, formatKeysMarkTheSelectionBoldOrItalic)
{
    ShellFakes fakes;
    std::unique_ptr<MainMenu> menu = MainMenu::build(model, fakes.services(), {});
    menu->installKeyEquivalents();
    openPage({paragraph(QStringLiteral("make it bold"))});
    BlockTextView& view = typeInto(0);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(8);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    EXPECT_FALSE(MainMenu::hasResponder("underline", 0, &view));

    const struct {
        Qt::Key key;
        const char* text;
    } steps[] = {{Qt::Key_B, "make it **bold**"}, {Qt::Key_I, "make it ***bold***"}, {Qt::Key_I, "make it **bold**"},
        {Qt::Key_B, "make it bold"}};
    for (const auto& step : steps) {
        QTest::keyClick(&view, step.key, Qt::ControlModifier);
        settle();
        EXPECT_EQ(view.text(), QString::fromUtf8(step.text));
        EXPECT_EQ(view.textCursor().selectedText(), "bold") << step.text;
    }
    pageDoc().flush();
    EXPECT_EQ(describe(note->blocks()), (QStringList{"p:make it bold"}));
}

// A word selected with the keyboard brings its trailing space; the marks go around the word alone.
TEST_F(BlockKindKeysTest, boldOnAWordSelectedWithTheKeyboardLeavesItsSpaceOutside)
{
    ShellFakes fakes;
    std::unique_ptr<MainMenu> menu = MainMenu::build(model, fakes.services(), {});
    menu->installKeyEquivalents();
    openPage({paragraph(QStringLiteral("First Second Third"))});
    BlockTextView& view = typeInto(0, 6);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(view.textCursor().selectedText(), "Second ");
    QTest::keyClick(&view, Qt::Key_B, Qt::ControlModifier);
    settle();
    EXPECT_EQ(view.text(), "First **Second** Third");
    EXPECT_EQ(view.textCursor().selectedText(), "Second");
    pageDoc().flush();
    EXPECT_EQ(describe(note->blocks()), (QStringList{"p:First **Second** Third"}));
}

struct KeyTurn {
    const char* name;
    BlockData block;
    Qt::Key key;
    QStringList blocks;
    const char* step;
};

class BlockTurnKeys : public BlockKindKeysTest, public ::testing::WithParamInterface<KeyTurn> {};

// Keys at the start of a block, or in an empty to-do, that give the block back its plain kind.
TEST_P(BlockTurnKeys, giveThePlainKindAndKeepTheKeyboard)
{
    const KeyTurn& c = GetParam();
    openPage({paragraph(QStringLiteral("intro")), c.block});
    typeInto(1, 0);
    press(c.key);
    type(QStringLiteral("x"));
    pageDoc().flush();
    EXPECT_EQ(pageBlocks(), c.blocks);
    EXPECT_EQ(steps(), (QStringList{QStringLiteral("Typing"), QString::fromUtf8(c.step)}));
}

INSTANTIATE_TEST_SUITE_P(Keys, BlockTurnKeys,
    ::testing::Values(KeyTurn{"backspaceInAHeading", blockOf(BlockKind::heading, QStringLiteral("Title")),
                          Qt::Key_Backspace, {"p:intro", "p:xTitle"}, "Turn into Text"},
        KeyTurn{"returnInAnEmptyTodo", blockOf(BlockKind::todo), Qt::Key_Return, {"p:intro", "p:x"}, "Outdent"}),
    [](const auto& info) { return std::string(info.param.name); });

// One action is one undo step, even when the merge hides the row whose view held the keyboard.
TEST_F(BlockKindKeysTest, aMergeAtTheStartOfABlockIsOneUndo)
{
    openPage({paragraph(QStringLiteral("ab")), paragraph(QStringLiteral("cd"))});
    typeInto(1, 0);
    press(Qt::Key_Backspace);
    EXPECT_EQ(pageBlocks(), (QStringList{"p:abcd"}));
    ASSERT_TRUE(focused());
    QTest::keyClick(focused(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(pageBlocks(), (QStringList{"p:ab", "p:cd"}));
    EXPECT_EQ(describe(note->blocks()), (QStringList{"p:ab", "p:cd"}));
}

// One selection shows in the note: the block the caret leaves lets go of its own.
TEST_F(BlockKindKeysTest, aBlockLetsGoOfItsSelectionWhenTheCaretLeaves)
{
    openPage({paragraph(QStringLiteral("first")), paragraph(QStringLiteral("second"))});
    BlockTextView& first = typeInto(0);
    first.selectAll();
    ASSERT_TRUE(first.textCursor().hasSelection());
    typeInto(1);
    settle();
    EXPECT_FALSE(first.textCursor().hasSelection());
}

// A right click in a block offers the app's Undo and Redo, as Ctrl+Z and Ctrl+Shift+Z do.
TEST_F(BlockKindKeysTest, theBlocksMenuUndoesTheAppsSteps)
{
    openPage({paragraph(QStringLiteral("ab"))});
    BlockTextView& view = typeInto(0);
    type(QStringLiteral("c"));
    const auto menuItem = [&](const char* name) -> QAction* {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view.viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr);
        QAction* found = nullptr;
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->objectName() == QLatin1String(name))
                found = action;
        }
        return found;
    };
    QAction* undo = menuItem("edit-undo");
    ASSERT_NE(undo, nullptr);
    // The typing is not written yet; Undo writes it and takes it back.
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    QApplication::activePopupWidget()->close();
    settle();
    EXPECT_EQ(pageBlocks(), (QStringList{"p:ab"}));
    QAction* redo = menuItem("edit-redo");
    ASSERT_NE(redo, nullptr);
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    QApplication::activePopupWidget()->close();
    settle();
    EXPECT_EQ(pageBlocks(), (QStringList{"p:abc"}));
}

} // namespace
