#include "BlockTextFixture.h"
#include "Model/NoteOps.h"
#include "QtPrint.h"

#include <QInputMethodEvent>
#include <QDebug>
#include <QTextBlock>
#include <QTextFragment>

namespace {

using BlockTextKeys = BlockTextFixture;

// The document a view shows, piece by piece: each block's formats and each fragment's text and
// formats, with whether each format equals the other view's (their property order included).
QStringList fragmentsOf(const QTextDocument& document)
{
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        QDebug(&line) << "block" << block.blockFormat().properties() << block.charFormat().properties();
        out << line;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString piece;
            QDebug(&piece) << fragment.position() << fragment.text() << fragment.charFormat().properties();
            out << piece;
        }
    }
    return out;
}

bool sameFormats(const QTextDocument& a, const QTextDocument& b)
{
    QTextBlock x = a.begin();
    QTextBlock y = b.begin();
    for (; x.isValid() && y.isValid(); x = x.next(), y = y.next()) {
        if (x.blockFormat() != y.blockFormat() || x.charFormat() != y.charFormat())
            return false;
        QTextBlock::iterator i = x.begin();
        QTextBlock::iterator j = y.begin();
        for (; !i.atEnd() && !j.atEnd(); ++i, ++j) {
            if (i.fragment().charFormat() != j.fragment().charFormat())
                return false;
        }
        if (!i.atEnd() || !j.atEnd())
            return false;
    }
    return !x.isValid() && !y.isValid();
}


struct ViewKeyCase {
    const char* name;
    QList<BlockData> blocks;
    int block;
    int caret;
    int selection;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList blocksAfter;
    QString textAfter; // of the view that had the key; empty to skip
};

TEST_F(BlockTextKeys, KeyTableDrivesTheDocument)
{
    const QList<ViewKeyCase> cases = {
        {"Return splits at the caret", {paragraph("HelloWorld")}, 0, 5, 0, Qt::Key_Return, {},
            {"p:Hello", "p:World"}, {}},
        {"Return over a selection drops it", {paragraph("HelloWorld")}, 0, 2, 3, Qt::Key_Return, {},
            {"p:He", "p:World"}, {}},
        {"Shift-Return is a line break in the block", {paragraph("ab")}, 0, 1, 0, Qt::Key_Return, Qt::ShiftModifier,
            {"p:a\nb"}, "a\nb"},
        {"Tab nests a to-do", {todo("a"), todo("b")}, 1, 0, 0, Qt::Key_Tab, {}, {"todo:a: :0", "todo:b: :1"}, "b"},
        {"Tab in a paragraph inserts nothing", {paragraph("ab")}, 0, 1, 0, Qt::Key_Tab, {}, {"p:ab"}, "ab"},
        {"Shift-Tab lifts a to-do", {todo("a"), todo("b", false, 1)}, 1, 1, 0, Qt::Key_Backtab, Qt::ShiftModifier,
            {"todo:a: :0", "todo:b: :0"}, "b"},
        {"Backspace at the start merges", {paragraph("ab"), paragraph("cd")}, 1, 0, 0, Qt::Key_Backspace, {},
            {"p:abcd"}, {}},
        {"Backspace over a selection from the start deletes it", {paragraph("ab"), paragraph("cd")}, 1, 0, 1,
            Qt::Key_Backspace, {}, {"p:ab", "p:d"}, "d"},
        {"Backspace inside the text deletes a character", {paragraph("ab"), paragraph("cd")}, 1, 1, 0,
            Qt::Key_Backspace, {}, {"p:ab", "p:d"}, "d"},
    };
    for (const ViewKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        views.clear();
        qDeleteAll(page.findChildren<BlockTextView*>());
        delete page.layout();
        openShown(c.blocks);
        BlockTextView& v = focused(c.block, c.caret, c.selection);
        QTest::keyClick(&v, c.key, c.modifiers);
        settle();
        EXPECT_EQ(shown(), c.blocksAfter);
        if (!c.textAfter.isEmpty()) {
            EXPECT_EQ(v.text(), c.textAfter);
        }
    }
}

TEST_F(BlockTextKeys, UpAndDownOnTheEdgeLinesMoveToTheNeighbour)
{
    openShown({paragraph("first"), paragraph("second"), paragraph("third\n")});
    // Up from the middle block: the caret goes to the end of the one above.
    QTest::keyClick(&focused(1, 3), Qt::Key_Up);
    settle();
    EXPECT_TRUE(view(0).hasFocus());
    EXPECT_EQ(view(0).textCursor().position(), 5);
    // Down from there: position 0 of the next block.
    QTest::keyClick(&view(0), Qt::Key_Down);
    settle();
    EXPECT_TRUE(view(1).hasFocus());
    EXPECT_EQ(view(1).textCursor().position(), 0);
    // No block above the first: the key is consumed and the caret stays.
    QTest::keyClick(&focused(0, 2), Qt::Key_Up);
    settle();
    EXPECT_TRUE(view(0).hasFocus());
    EXPECT_EQ(view(0).textCursor().position(), 2);
    // At the very end of a text ending in a line break, Down stays in the block.
    QTest::keyClick(&focused(2, 6), Qt::Key_Down);
    settle();
    EXPECT_TRUE(view(2).hasFocus());
    EXPECT_FALSE(ui().focusBlock());
}

TEST_F(BlockTextKeys, UpAndDownInsideAWrappedBlockMoveTheCaret)
{
    openShown({paragraph("a"), paragraph(QString(60, u'w').replace(QRegularExpression("(w{9})w"), "\\1 ")),
        paragraph("c")});
    page.resize(120, 400);
    settle();
    BlockTextView& v = view(1);
    ASSERT_FALSE(v.caretOnEdgeLine(true) && v.caretOnEdgeLine(false));
    QTest::keyClick(&focused(1, int(v.text().size())), Qt::Key_Up);
    settle();
    EXPECT_TRUE(v.hasFocus());
    EXPECT_LT(v.textCursor().position(), v.text().size());
    EXPECT_FALSE(ui().focusBlock());
}

TEST_F(BlockTextKeys, FocusRequestsPutTheCaretAtTheirPlaceOncePerTick)
{
    openShown({paragraph("one"), paragraph("two words")});
    for (const std::optional<int> caret : {std::optional<int>(), std::optional<int>(99), std::optional<int>(4)}) {
        ui().focus(id(1), caret);
        settle();
        EXPECT_TRUE(view(1).hasFocus());
        EXPECT_EQ(view(1).textCursor().position(), caret == 4 ? 4 : 9);
        EXPECT_FALSE(ui().focusBlock()); // taken
    }
    // Refreshing without a new request leaves the caret where the user put it.
    focused(1, 1);
    refresh();
    settle();
    EXPECT_EQ(view(1).textCursor().position(), 1);
}

TEST_F(BlockTextKeys, ANewTextFromTheModelKeepsTheCaret)
{
    openShown({paragraph("hello world")});
    focused(0, 8);
    doc->commit(QStringLiteral("Text"), std::nullopt, std::nullopt,
        [](QList<BlockData>& blocks) { blocks[0].text = QStringLiteral("hey"); });
    EXPECT_EQ(view(0).text(), "hey");
    EXPECT_EQ(view(0).textCursor().position(), 3);
}

// Nobody types there: the caret is not placed (placing it reads the layout of a text being
// replaced), and stays where the new text put it, at the start.
TEST_F(BlockTextKeys, AViewWithoutTheKeyboardTakesNewTextsWithTheTypingFormatOfItsBlockAndPlacesNoCaret)
{
    openShown({todo("first task"), paragraph("other")});
    view(0).clearFocus();
    struct Step {
        QString text;
        bool done;
        int caretBefore;
    };
    // The same look again, a finished to-do, an open one again; the caret left at the start, inside, past the new end.
    const QList<Step> steps = {{"second task", false, 0}, {"third", true, 0}, {"fourth task", true, 4}, {"fifth", false, 9}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text.toStdString());
        QTextCursor place = view(0).textCursor();
        place.setPosition(step.caretBefore);
        view(0).setTextCursor(place);
        doc->commit(QStringLiteral("Text"), std::nullopt, std::nullopt, [&](QList<BlockData>& blocks) {
            blocks[0].text = step.text;
            blocks[0].done = step.done;
        });
        ASSERT_FALSE(view(0).hasFocus());
        EXPECT_EQ(view(0).text(), step.text);
        EXPECT_EQ(view(0).textCursor().position(), 0);
        EXPECT_EQ(view(0).textCursor().charFormat(),
            BlockTextStyle::baseFormat(BlockKind::todo, step.done, Theme::appearanceOf(&view(0))));
    }
}

TEST_F(BlockTextKeys, CompositionIsNeitherStyledNorSplit)
{
    openShown({paragraph("")});
    BlockTextView& v = focused(0, 0);
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    composing.setCommitString(QStringLiteral("**hi** "));
    QCoreApplication::sendEvent(&v, &composing);
    ASSERT_TRUE(v.composing());
    // The text reaches the document; the styling waits.
    EXPECT_EQ(doc->blocks()[0].text, "**hi** ");
    EXPECT_EQ(v.styled()->text, "");
    QTest::keyClick(&v, Qt::Key_Return);
    EXPECT_EQ(shown(), QStringList{"p:**hi** "});
    QInputMethodEvent done(QString(), {});
    done.setCommitString(QStringLiteral("x"));
    QCoreApplication::sendEvent(&v, &done);
    EXPECT_FALSE(v.composing());
    EXPECT_EQ(v.styled()->text, "**hi** x");
    QTextCursor cursor(v.document());
    cursor.setPosition(3);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(BlockTextKeys, UndoKeysGoToTheAppHistory)
{
    openShown({paragraph("ab")});
    QTest::keyClick(&focused(0, 1), Qt::Key_Return);
    ASSERT_EQ(shown().size(), 2);
    model.undoManager()->closeImplicitGroup(); // the run loop's turn
    QTest::keyClick(&focused(0, 1), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), QStringList{"p:ab"});
    QTest::keyClick(&focused(0, 1), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown(), (QStringList{"p:a", "p:b"}));
    model.undoManager()->closeImplicitGroup();
    // Another modifier with them is not the undo key.
    QTest::keyClick(&focused(0, 1), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(shown().size(), 2);
}

TEST_F(BlockTextKeys, FocusMovingOnEndsTheTypingAndAnotherBlocksMenu)
{
    openShown({paragraph(""), paragraph("")});
    // A block shortcut turns the paragraph; the text is not typed into it first.
    QTest::keyClicks(&focused(0, 0), QStringLiteral("# "));
    EXPECT_EQ(shown(), (QStringList{"h2:", "p:"}));
    QTest::keyClicks(&focused(0, 0), QStringLiteral("Title"));
    EXPECT_TRUE(doc->hasPendingSave());
    BlockTextView& second = focused(1, 0);
    EXPECT_FALSE(doc->hasPendingSave()); // written as the first block gave up the keyboard
    EXPECT_EQ(stored(), (QStringList{"h2:Title", "p:"}));
    QTest::keyClicks(&second, QStringLiteral("/"));
    ASSERT_EQ(ui().slashBlock(), id(1));
    const int hides = menu.hides;
    focused(0, 0);
    EXPECT_FALSE(ui().slashBlock());
    EXPECT_GT(menu.hides, hides);
}

TEST_F(BlockTextKeys, ABlockIsMeasuredAtItsWidthWithAMinimumPerKind)
{
    openShown({blockOf(BlockKind::heading), blockOf(BlockKind::subheading), paragraph(""),
        paragraph(QStringLiteral("word ").repeated(200))});
    EXPECT_EQ(view(0).measure(std::nullopt), QSizeF(560, 25));
    EXPECT_EQ(view(1).measure(0), QSizeF(0, 21));
    EXPECT_EQ(view(2).measure(30), QSizeF(30, 19));
    // A long paragraph: whole lines of 19, more of them when narrower, none disturbed on screen.
    const qreal shownWidth = view(3).document()->textWidth();
    const QSizeF wide = view(3).measure(560);
    const QSizeF narrow = view(3).measure(200);
    EXPECT_EQ(int(wide.height()) % 19, 0);
    EXPECT_GT(narrow.height(), wide.height());
    EXPECT_EQ(view(3).measure(30).height(), wide.height());
    EXPECT_EQ(view(3).document()->textWidth(), shownWidth);
}

TEST_F(BlockTextKeys, WikiLinksOpenByTitleOrMakeTheNote)
{
    openShown({paragraph("see [[project plan]] and [[Café Ideen]]")});
    Note* existing = model.noteOps().newNote(QStringLiteral("Project Plan"), std::nullopt, {}, false);
    const qsizetype before = model.notes().size();
    // Clicking inside the first link.
    BlockTextView& v = view(0);
    QTextCursor at(v.document());
    at.setPosition(8);
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.cursorRect(at).center() + QPoint(1, 0));
    EXPECT_EQ(model.selectedNote(), existing->uuid());
    EXPECT_EQ(model.notes().size(), before);
    // An unknown title, spaces and non-ASCII letters kept: a new note of exactly that title.
    EXPECT_TRUE(v.openLink(BlockTextStyle::wikiHref(QStringLiteral("Café Ideen"))));
    EXPECT_EQ(model.notes().size(), before + 1);
    Note* made = model.note(model.selectedNote());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title(), "Café Ideen");
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, "Created linked note");
    // Nothing else is a link this view opens.
    EXPECT_FALSE(v.openLink(QStringLiteral("https://example.com")));
    EXPECT_FALSE(v.openLink(QStringLiteral("file:///etc/passwd")));
}

TEST_F(BlockTextKeys, AViewGivenAnotherBlockShowsItAsANewViewDoes)
{
    open({paragraph("x")});
    page.resize(600, 400);
    page.show();
    struct Step {
        const char* name;
        BlockData before; // what the view showed
        int caret;
        int selection;
        BlockData after;
    };
    const auto finished = [](const QString& text) { return BlockData::make(BlockKind::todo, text, true); };
    const QString marked = QStringLiteral("plan **launch** with #team and [[Road map]] an *early* review");
    const QList<Step> steps = {
        {"marks of every kind", paragraph("old text"), 0, 0, paragraph(marked)},
        {"a heading after a paragraph", paragraph("**old** #text"), 3, 0, blockOf(BlockKind::heading, marked)},
        {"a finished to-do after a heading", blockOf(BlockKind::heading, "Title"), 2, 2, finished(marked)},
        {"a quote of several lines", finished("done"), 1, 0, blockOf(BlockKind::quote, "one *a*\n[[two]]\n\n#three")},
        {"line breaks the document turns into blocks", paragraph("a\nb\nc"), 0, 3,
            paragraph(QString("x\r\n**y**\rz") + QChar::ParagraphSeparator + "w" + QChar::LineSeparator + "#v")},
        {"marks side by side", paragraph("old"), 1, 0, paragraph("[[a]][[a]]***x*** **a***b* #a#b")},
        {"an empty text", paragraph("old **text**"), 0, 0, paragraph("")},
        {"a caret at the old end", paragraph("old"), 3, 0, paragraph(marked)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        BlockTextView reused(&page);
        reused.setGeometry(0, 0, 400, 150);
        reused.show();
        reused.update(*doc, step.before, {});
        QTextCursor caret = reused.textCursor();
        caret.setPosition(step.caret);
        caret.setPosition(step.caret + step.selection, QTextCursor::KeepAnchor);
        reused.setTextCursor(caret);
        BlockTextView fresh(&page);
        fresh.setGeometry(0, 200, 400, 150);
        fresh.show();
        fresh.update(*doc, step.after, {});
        reused.update(*doc, step.after, {});

        EXPECT_EQ(reused.document()->toHtml(), fresh.document()->toHtml());
        EXPECT_EQ(fragmentsOf(*reused.document()), fragmentsOf(*fresh.document()));
        EXPECT_TRUE(sameFormats(*reused.document(), *fresh.document()));
        // Nobody types there: the caret stays where the new text put it.
        EXPECT_EQ(reused.textCursor().position(), 0);
        EXPECT_FALSE(reused.textCursor().hasSelection());
        EXPECT_EQ(reused.textCursor().charFormat(), fresh.textCursor().charFormat());
        EXPECT_EQ(reused.grab().toImage(), fresh.grab().toImage());
    }
}

TEST_F(BlockTextKeys, AViewGivenManyTextsKeepsItsFormatsFew)
{
    open({paragraph("x")});
    BlockTextView reused;
    reused.resize(400, 100);
    // Each text links to a note of its own, so each brings formats no text before it had.
    for (int i = 0; i < 600; ++i) {
        reused.update(*doc, paragraph(QStringLiteral("see [[Note %1]] now").arg(i)), {});
        ASSERT_LE(reused.document()->allFormats().size(), 300) << i;
    }
    BlockTextView fresh;
    fresh.resize(400, 100);
    fresh.update(*doc, paragraph("see [[Note 599]] now"), {});
    EXPECT_EQ(reused.document()->toHtml(), fresh.document()->toHtml());
}

} // namespace

namespace {

// Each character's format, with the text's block formats.
QList<QTextFormat> formatsByCharacter(QTextDocument& document)
{
    QList<QTextFormat> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out << block.blockFormat() << block.charFormat();
    QTextCursor cursor(&document);
    for (int i = 1; i < document.characterCount(); ++i) {
        cursor.setPosition(i);
        out << cursor.charFormat();
    }
    return out;
}

struct TypedEdit {
    const char* name;
    int caret;
    QString keys; // "\b" is Backspace
};

class TypingInAStyledText : public BlockTextFixture, public ::testing::WithParamInterface<TypedEdit> {};

// Keys typed into a styled text, whether or not they move a mark, leave it looking as a view
// given the resulting text from the start shows it.
TEST_P(TypingInAStyledText, looksAsTheNewTextStyledAfresh)
{
    const TypedEdit& c = GetParam();
    openShown({paragraph("plan **launch** with #team and [[Road map]] an *early* review x")});
    BlockTextView& typing = focused(0, c.caret);
    for (const QChar key : c.keys) {
        if (key == u'\b')
            QTest::keyClick(&typing, Qt::Key_Backspace);
        else
            QTest::keyClicks(&typing, QString(key));
    }
    BlockTextView fresh(&page);
    fresh.setGeometry(0, 200, 400, 150);
    fresh.show();
    fresh.update(*doc, paragraph(typing.text()), {});
    EXPECT_EQ(formatsByCharacter(*typing.document()), formatsByCharacter(*fresh.document())) << typing.text().toStdString();
}

// A key that edits without text (Backspace with none, as some senders give it) in a long styled
// line changes the character it takes, not the formats of the whole line.
TEST_F(BlockTextKeys, aKeyWithoutTextTakesACharacterWithoutStylingTheLineAgain)
{
    const QString line = QStringLiteral("plan **launch** with #team and [[Road map]] an *early* review ").repeated(40);
    openShown({paragraph(line)});
    BlockTextView& typing = focused(0, int(line.size()));
    qsizetype widest = 0;
    QObject::connect(typing.document(), &QTextDocument::contentsChange,
        [&](int, int removed, int added) { widest = std::max<qsizetype>(widest, std::max(removed, added)); });
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&typing, &backspace);
    EXPECT_EQ(typing.text(), line.chopped(1));
    EXPECT_LE(widest, 1);
    EXPECT_EQ(doc->blocks().constFirst().text, line.chopped(1));
}

// Keys queued together into a very long styled line go in as one edit, in order, stored and
// styled as the same text styled afresh.
TEST_F(BlockTextKeys, keysQueuedIntoAVeryLongLineGoInAsOneEditStoredAndStyled)
{
    const QString line = QStringLiteral("plan **launch** with #team and [[Road map]] an *early* review ").repeated(200);
    openShown({paragraph(line)});
    BlockTextView& typing = focused(0, int(line.size()));
    int edits = 0;
    QObject::connect(typing.document(), &QTextDocument::contentsChange, [&] { ++edits; });
    for (const QChar key : QStringLiteral("ab cd")) {
        const int code = key == u' ' ? int(Qt::Key_Space) : int(key.toUpper().unicode());
        QCoreApplication::postEvent(&typing, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, QString(key)));
        QCoreApplication::postEvent(&typing, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, QString(key)));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return typing.text() == line + QStringLiteral("ab cd"); }, 10000));
    EXPECT_EQ(edits, 1);
    doc->flush();
    EXPECT_EQ(doc->blocks().constFirst().text, line + QStringLiteral("ab cd"));
    BlockTextView fresh(&page);
    fresh.setGeometry(0, 200, 400, 150);
    fresh.show();
    fresh.update(*doc, paragraph(typing.text()), {});
    EXPECT_EQ(formatsByCharacter(*typing.document()), formatsByCharacter(*fresh.document()));
}

INSTANTIATE_TEST_SUITE_P(Edits, TypingInAStyledText,
    ::testing::Values(TypedEdit{"plainWords", 18, "xy z"}, TypedEdit{"insideBold", 9, "z"},
        TypedEdit{"afterATag", 26, "s"}, TypedEdit{"afterTheClosingStars", 15, "!"}, TypedEdit{"aTagTyped", 3, " #new"},
        TypedEdit{"backspaceInPlainWords", 60, "\b\b"}, TypedEdit{"backspaceTakingAStar", 54, "\b"},
        TypedEdit{"beforeALink", 31, "ab"}, TypedEdit{"starsMadeBold", 17, "**"}, TypedEdit{"atTheEnd", 63, " [[x]]"},
        TypedEdit{"spaceBeforeATagTaken", 21, "\b"}, TypedEdit{"wordBesideATag", 21, "z"},
        TypedEdit{"twoBeforeAStar", 45, "q"}, TypedEdit{"spaceBeforeAStarTaken", 47, "\b"},
        TypedEdit{"insideALink", 36, " x"}, TypedEdit{"betweenTheBrackets", 32, "z"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
