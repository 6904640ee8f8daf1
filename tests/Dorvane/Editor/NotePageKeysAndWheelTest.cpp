// Keys and wheel turns through the real page, as a user's reach it: clicks and keys go to the
// widget under the pointer or with the keyboard, wheel turns to the widget under the pointer, and
// keys typed faster than the page answers wait in the event queue.

#include "NotePageFixture.h"

#include "Editor/BlockTextView.h"
#include "Editor/NotePageHeader.h"
#include "UI/RowTextField.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>

namespace {

class NotePageInput : public NotePageFixture {
protected:
    QWidget* viewport() { return page->scrollArea()->viewport(); }
    // The row whose block is cut off by the bottom edge of the page.
    BlockRow* rowAtBottomEdge()
    {
        const int bottom = viewport()->height();
        for (BlockRow* row : list().rows()) {
            const QRect shown(row->mapTo(viewport(), QPoint(0, 0)), row->size());
            if (row->isVisible() && shown.top() <= bottom - 8 && shown.bottom() >= bottom)
                return row;
        }
        return nullptr;
    }
    // A left click on a block's text, at a point of it the page shows.
    void click(BlockTextView& view, QPoint at = QPoint(4, 4))
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
        settle();
    }
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClicks(target, QString(c));
        }
        settle();
    }
    // Wheel notches (positive: towards the top) over the page's margin, halfway down: to the widget
    // there, and on to its parents until one takes it, as the app hands on a wheel turn.
    void wheel(int notches)
    {
        const QPoint middle(10, viewport()->height() / 2);
        QWidget* under = viewport()->childAt(middle);
        for (QWidget* target = under ? under : viewport(); target; target = target->parentWidget()) {
            const QPoint at = target->mapFromGlobal(viewport()->mapToGlobal(middle));
            QWheelEvent event(at, target->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
            if (event.isAccepted() || target->isWindow())
                break;
        }
        settle();
    }
    // Every row the list keeps shows its own block, once, where the list says it stands.
    void expectRowsHoldTheirBlocks(const char* when)
    {
        QSet<const BlockRow*> seen;
        for (auto it = list().rows().cbegin(); it != list().rows().cend(); ++it) {
            const BlockRow* shown = it.value();
            EXPECT_FALSE(seen.contains(shown)) << when;
            seen.insert(shown);
            const std::optional<int> index = pageDoc().blockIndex(it.key());
            ASSERT_TRUE(index) << when;
            EXPECT_EQ(shown->block(), pageDoc().blocks().at(*index)) << when;
            EXPECT_TRUE(shown->isVisible()) << when;
            EXPECT_EQ(shown->geometry(), list().blockRect(it.key())) << when;
            if (shown->textView()) {
                EXPECT_EQ(shown->textView()->text(), shown->block().text) << when;
            }
        }
        // Rows kept for other blocks are out of sight.
        for (const BlockRow* other : list().findChildren<BlockRow*>()) {
            if (!seen.contains(other)) {
                EXPECT_FALSE(other->isVisible()) << when;
            }
        }
    }
    // The caret of the view with the keyboard, in the page's viewport.
    QRect caretInPage()
    {
        auto* view = qobject_cast<BlockTextView*>(QApplication::focusWidget());
        if (!view)
            return {};
        const QRect caret = view->cursorRect();
        return QRect(view->viewport()->mapTo(viewport(), caret.topLeft()), caret.size());
    }
};

QList<BlockData> lines(int count, const QString& prefix = QStringLiteral("line"))
{
    QList<BlockData> blocks;
    for (int i = 0; i < count; ++i)
        blocks << paragraph(QStringLiteral("%1 %2").arg(prefix).arg(i));
    return blocks;
}

// Backspace at the start of the row the bottom edge cuts: the merge hides the row with the
// keyboard, which moves the keyboard on and scrolls the page while the list is rebuilding.
TEST_F(NotePageInput, backspaceMergingTheRowAtTheBottomEdgeLeavesEveryRowOnceAndInPlace)
{
    openPage(lines(40), QSize(820, 710));
    BlockRow* cut = rowAtBottomEdge();
    ASSERT_NE(cut, nullptr);
    const int index = *pageDoc().blockIndex(cut->block().id);
    ASSERT_GT(index, 0);
    click(*cut->textView());
    press(Qt::Key_Home);
    press(Qt::Key_Backspace);
    EXPECT_EQ(pageDoc().blocks().size(), 39);
    EXPECT_EQ(pageDoc().blocks().at(index - 1).text, QStringLiteral("line %1line %2").arg(index - 1).arg(index));
    auto* typing = qobject_cast<BlockTextView*>(QApplication::focusWidget());
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->blockID(), pageDoc().blocks().at(index - 1).id);
    EXPECT_EQ(typing->textCursor().position(), QStringLiteral("line %1").arg(index - 1).size());
    expectRowsHoldTheirBlocks("after the merge");
    for (const int notches : {-3, -3, -3, 3, 3, 3, 3, -30, 30}) {
        wheel(notches);
        expectRowsHoldTheirBlocks("after a wheel turn");
    }
    type(QStringLiteral("x"));
    pageDoc().flush();
    EXPECT_EQ(describe(note->blocks()).at(index - 1), QStringLiteral("p:line %1xline %2").arg(index - 1).arg(index));
}

// A row scrolled away is used again for other blocks. The one the user typed in last, deep in a
// long text, takes a short one: it holds the new text, and no caret is put into it on the way.
TEST_F(NotePageInput, aRowUsedAgainAfterTheCaretSatDeepInALongTextTakesAShortOneCleanly)
{
    QString longText;
    while (longText.size() < 2500)
        longText += QStringLiteral("a long paragraph of words that wraps over many lines ");
    QList<BlockData> blocks{paragraph(longText)};
    blocks << lines(300);
    openPage(blocks);
    const QUuid longBlock = pageDoc().blocks().first().id;
    const QPointer<BlockRow> longRow = list().row(longBlock);
    ASSERT_TRUE(longRow);
    BlockTextView& view = *longRow->textView();
    click(view, QPoint(view.width() / 2, view.height() - 10));
    const int deep = view.textCursor().position();
    ASSERT_GT(deep, 2000);
    // Escape ends the typing; the caret stays where it was.
    press(Qt::Key_Escape);
    ASSERT_FALSE(view.hasFocus());
    // Down to the end and back up, a few notches at a time.
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    bool usedAgain = false;
    for (const int notches : {-3, 3}) {
        for (int turn = 0; turn < 200 && bar->value() != (notches < 0 ? bar->maximum() : 0); ++turn) {
            wheel(notches);
            expectRowsHoldTheirBlocks("after a wheel turn");
            ASSERT_TRUE(longRow);
            if (longRow->block().id != longBlock) {
                usedAgain = true;
                // The new text put the caret at the start; nobody types there.
                EXPECT_EQ(longRow->textView()->textCursor().position(), 0);
            }
        }
    }
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(usedAgain);
}

struct QueuedShortcut {
    const char* shortcut;
    QStringList blocks;
    bool throughWindow;
};

class QueuedShortcutKeys : public NotePageInput, public ::testing::WithParamInterface<QueuedShortcut> {};

// A block shortcut and the keys after it are all in the queue before the page sees the first:
// whether they reach the view that had the keyboard or the window (which hands each to the widget
// with the keyboard when it comes), every one lands in the block the shortcut made.
TEST_P(QueuedShortcutKeys, allLandInTheNewBlock)
{
    const QueuedShortcut& c = GetParam();
    openPage({EditorDoc::emptyParagraph()});
    click(*row(0).textView());
    QObject* target = c.throughWindow ? static_cast<QObject*>(page->window()->windowHandle()) : QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    const QString keys = QString::fromUtf8(c.shortcut) + QStringLiteral("Heading one");
    for (const QChar key : keys) {
        const int code = key == u' ' ? int(Qt::Key_Space) : int(key.toUpper().unicode());
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, QString(key)));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, QString(key)));
    }
    settle();
    pageDoc().flush();
    EXPECT_EQ(describe(note->blocks()), c.blocks);
}

INSTANTIATE_TEST_SUITE_P(Queued, QueuedShortcutKeys,
    ::testing::Values(QueuedShortcut{"# ", {"h2:Heading one"}, false}, QueuedShortcut{"# ", {"h2:Heading one"}, true},
        QueuedShortcut{"## ", {"h3:Heading one"}, true}, QueuedShortcut{"[] ", {"todo:Heading one: :0"}, false},
        QueuedShortcut{"> ", {"quote:Heading one"}, true}, QueuedShortcut{"! ", {"callout:Heading one"}, false},
        QueuedShortcut{"---", {"hr:", "p:Heading one"}, true}, QueuedShortcut{"---", {"hr:", "p:Heading one"}, false}));

enum class CaretMove { typing, lineBreaks, returnAfterTyping };

class PageFollowsTheCaret : public NotePageInput, public ::testing::WithParamInterface<CaretMove> {};

// The caret's line stays in view as keys move it below the page's bottom edge.
TEST_P(PageFollowsTheCaret, keepsTheCaretLineInView)
{
    openPage(lines(40), QSize(820, 500));
    BlockRow* cut = rowAtBottomEdge();
    ASSERT_NE(cut, nullptr);
    click(*cut->textView());
    press(Qt::Key_End);
    switch (GetParam()) {
    case CaretMove::typing:
        // A paragraph that wraps over many lines, a little typed at a time.
        for (int i = 0; i < 30; ++i)
            type(QStringLiteral(" and some more"));
        break;
    case CaretMove::lineBreaks:
        for (int i = 0; i < 12; ++i)
            press(Qt::Key_Return, Qt::ShiftModifier);
        break;
    case CaretMove::returnAfterTyping:
        for (int i = 0; i < 20; ++i) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" and some more"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        type(QStringLiteral("x"));
        break;
    }
    const QRect caret = caretInPage();
    ASSERT_FALSE(caret.isNull());
    EXPECT_TRUE(viewport()->rect().contains(caret)) << caret.y() << " of " << viewport()->height();
}

INSTANTIATE_TEST_SUITE_P(Keys, PageFollowsTheCaret,
    ::testing::Values(CaretMove::typing, CaretMove::lineBreaks, CaretMove::returnAfterTyping));

// Keys that put the caret into a block taller than the page: the page shows the caret's line.
TEST_F(NotePageInput, aFocusRequestShowsTheCaretsLineOfATallBlock)
{
    QString tall;
    while (tall.size() < 5000)
        tall += QStringLiteral("a paragraph taller than the page itself ");
    QList<BlockData> blocks = lines(3);
    blocks << paragraph(tall) << paragraph(QStringLiteral("below"));
    blocks << lines(30, QStringLiteral("after"));
    openPage(blocks, QSize(820, 500));
    // Up from the block below the tall one puts the caret at its end; Backspace at the start of
    // that block joins it there.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Backspace}) {
        ui().focus(pageDoc().blocks().at(4).id, 0);
        settle();
        ASSERT_EQ(qobject_cast<BlockTextView*>(QApplication::focusWidget())->blockID(), pageDoc().blocks().at(4).id);
        press(key);
        const QRect caret = caretInPage();
        ASSERT_FALSE(caret.isNull());
        EXPECT_TRUE(viewport()->rect().contains(caret)) << caret.y() << " of " << viewport()->height();
    }
}

// A title or a paragraph of one very long line: no label holds more of it than it can show.
TEST_F(NotePageInput, aVeryLongLineIsShownByNoLabelWhole)
{
    const QString line = QString(60000, QLatin1Char('w'));
    openPage({paragraph(line)});
    model.noteOps().renameNote(*note, line);
    settle();
    page->titleField()->setFocus();
    QTest::keyClick(page->titleField(), Qt::Key_End);
    QTest::keyClicks(page->titleField(), QStringLiteral("xy"));
    settle();
    ASSERT_EQ(note->title().size(), line.size() + 2);
    for (const QLabel* label : page->findChildren<QLabel*>())
        EXPECT_LE(label->text().size(), 1000) << label->text().left(40).toStdString();
    // The breadcrumb asks for no more room than a screen of its title.
    EXPECT_LT(page->header()->sizeHint().width(), 40000);
}


// Paste into a new empty paragraph when the clipboard holds nothing, or nothing that is text:
// the page keeps its blocks and the keyboard stays in the new block, ready for typing.
TEST_F(NotePageInput, pasteOfAnEmptyClipboardIntoANewParagraphChangesNothing)
{
    const std::function<void()> emptyClipboards[] = {
        [] { QGuiApplication::clipboard()->clear(); },
        [] { QGuiApplication::clipboard()->setMimeData(new QMimeData); },
    };
    for (const auto& emptyClipboard : emptyClipboards) {
        openPage({paragraph({})});
        emptyClipboard();
        click(*row(0).textView());
        type(QStringLiteral("abc"));
        press(Qt::Key_Return);
        ASSERT_EQ(pageBlocks(), QStringList({QStringLiteral("p:abc"), QStringLiteral("p:")}));
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(pageBlocks(), QStringList({QStringLiteral("p:abc"), QStringLiteral("p:")}));
        type(QStringLiteral("d"));
        pageDoc().flush();
        EXPECT_EQ(describe(note->blocks()), QStringList({QStringLiteral("p:abc"), QStringLiteral("p:d")}));
    }
}

} // namespace
