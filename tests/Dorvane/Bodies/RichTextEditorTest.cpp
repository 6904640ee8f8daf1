// The body of a text sticky in its window: typing written back after a pause and when editing
// ends, the view's keys, the app's undo history, the ink, the shorthand hint and reminder, paste,
// and the write at teardown. Grabs of the body are saved for a look (grabs/ under the build tree).

#include "Bodies/RichTextEditor.h"
#include "Bodies/RichTextView.h"
#include "Bodies/StickyBodies.h"
#include "Desk/StickyPanel.h"
#include "Model/ReminderOps.h"
#include "UI/StickyView.h"
#include "FakeModelServices.h"
#include "Model/HintBox.h"
#include "Model/StickyOps.h"
#include "Model/StickyText.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "TestTime.h"
#include "UI/PanelUI.h"
#include "UI/Theme.h"
#include "WidgetTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the editor of a text sticky through real key, mouse, clipboard and drag events and
// compares three places: the text view, the stored sticky and the app's undo history. addSticky()
// stores a sticky with a clean history, open() puts it in an active window with the caret in the
// text, and type(), key() and escape() act on it. Text reaches the sticky late, after a pause, so
// a test has to wait, call commit(), end the editing or take the window away before it reads the
// stored text. Two tests at the end of the shorthand group call the line parser directly, without
// a window.
class RichTextEditorTest : public ::testing::Test {
protected:
    // The factory has to be in place before a window is built, since the window gets its body from
    // there.
    RichTextEditorTest()
    {
        StickyBodyFactory::setShared(&bodies);
        model.setSaveDelay(0);
    }
    // The window goes first: its body writes waiting text and takes its typing out of the undo
    // history as it dies, and needs the model for both.
    ~RichTextEditorTest() override
    {
        panel.reset();
        StickyBodyFactory::setShared(nullptr);
        QApplication::setPalette(QPalette());
    }

    // The context owns the sticky and the pointer is only borrowed. For an empty text nothing is
    // stored at all, which is the state of a sticky never typed in.
    Sticky* addSticky(const QString& text = QString(), PaperColor color = PaperColor::lemon)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, color));
        if (!text.isEmpty())
            sticky->setAttributedText(stickyRichText(text));
        sticky->setFloat(false);
        model.reload();
        // Starts the test with an empty history, so that names and steps read from it later come
        // from the test's own actions.
        model.undoManager()->removeAllActions();
        return sticky;
    }
    // The sticky's window with its body, the text focused and the caret at the end.
    RichTextEditor* open(Sticky& sticky)
    {
        // The new window is built before the assignment destroys an earlier one, so calling this
        // twice in a test also closes the first window.
        panel = std::make_unique<StickyPanel>(model, sticky, QRect(100, 100, 236, 160));
        panel->show();
        panel->activateWindow();
        auto* editor = qobject_cast<RichTextEditor*>(panel->view()->paper()->body());
        if (!editor)
            return nullptr;
        editor->focusText();
        // Null stands for a body of another type as well as for a text that did not get the
        // keyboard within two seconds, so callers assert on the result.
        return QTest::qWaitFor([&] { return editor->textView()->hasFocus(); }, 2000) ? editor : nullptr;
    }
    // Sends a line break as the Return key, the way a user enters it, and the rest character by
    // character. An empty string sends nothing.
    static void type(RichTextEditor& editor, const QString& text)
    {
        for (const QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(editor.textView(), Qt::Key_Return);
            else
                QTest::keyClicks(editor.textView(), QString(c));
        }
    }
    static void key(RichTextEditor& editor, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QTest::keyClick(editor.textView(), key, mods);
    }
    // Ends the editing; its shorthand pass runs on the next turn.
    static void escape(RichTextEditor& editor)
    {
        QTest::keyClick(editor.textView(), Qt::Key_Escape);
        // Without this turn of the event loop a test would read the text before its shorthand is
        // taken out.
        QApplication::processEvents();
    }
    static void selectAll(RichTextEditor& editor) { editor.textView()->selectAll(); }
    // The stored runs that carry the text, one per format.
    static QList<RichTextRun> storedRuns(const Sticky& sticky)
    {
        QList<RichTextRun> runs;
        for (const RichTextRun& run : sticky.attributedText().runs) {
            // Leaves out runs that are nothing but a line break, so that counts and format checks
            // concern the words alone.
            if (run.text != QLatin1String("\n"))
                runs << run;
        }
        return runs;
    }

    QTemporaryDir folder;
    // The clock stands still at a time taken from this calendar, so words such as "tomorrow" come
    // out the same on any day the tests run.
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    ModelHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    StickyBodies bodies{model};
    std::unique_ptr<StickyPanel> panel;
};

TEST_F(RichTextEditorTest, textStickiesGetTheEditorAndOtherKindsKeepThePlaceholder)
{
    Sticky* text = addSticky(QStringLiteral("Hello"));
    RichTextEditor* editor = open(*text);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_EQ(editor->textView()->accessibleName(), QStringLiteral("Sticky text"));
    EXPECT_EQ(editor->textView()->placeholder(), QStringLiteral("Type here… shorthand works too: “pay rent !! every 1st 9a”"));

    auto* list = model.context().insert(std::make_unique<Sticky>(StickyKind::list, PaperColor::mint));
    auto* unknown = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::sky));
    // A kind the program does not know is expected to fall back to the text editor, so its text
    // stays readable.
    unknown->setKindRaw(QStringLiteral("hologram"));
    model.reload();
    PanelUI ui;
    // The paper is built directly here, because the question is which body it picks and no window
    // is needed for that.
    StickyPaper listPaper(model, list->uuid(), ui, false);
    ASSERT_TRUE(listPaper.body());
    EXPECT_FALSE(qobject_cast<RichTextEditor*>(listPaper.body()));
    StickyPaper unknownPaper(model, unknown->uuid(), ui, false);
    EXPECT_TRUE(qobject_cast<RichTextEditor*>(unknownPaper.body()));
}

TEST_F(RichTextEditorTest, aRestingTextMakesItsViewOnlyWhenThePointerOrAPressComes)
{
    enum class Wake { hover, press, tab };
    for (Wake wake : {Wake::hover, Wake::press, Wake::tab}) {
        Sticky* sticky = addSticky(QStringLiteral("Hello"));
        // Built by hand because open() focuses the text, and that alone would make the view this
        // test expects to be missing.
        panel = std::make_unique<StickyPanel>(model, *sticky, QRect(100, 100, 236, 160));
        panel->show();
        panel->activateWindow();
        auto* editor = qobject_cast<RichTextEditor*>(panel->view()->paper()->body());
        ASSERT_TRUE(editor);
        // The window must really be on screen, so that the check below is made on a sticky that
        // has been shown and not on one still waiting to appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        EXPECT_FALSE(editor->hasTextView()) << "a sticky at rest draws its text without a view";
        switch (wake) {
        case Wake::hover:
            panel->ui().setHovered(true);
            EXPECT_TRUE(editor->hasTextView());
            // Goes on to the next pass and not just out of the switch: hovering makes the view,
            // but no keyboard focus is expected from it.
            continue;
        case Wake::press:
            // After the text's last line: the caret goes to its end, as in the view itself.
            QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(100, 100));
            break;
        case Wake::tab:
            editor->setFocus(Qt::TabFocusReason);
            break;
        }
        ASSERT_TRUE(editor->hasTextView());
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->textView()->hasFocus(); }, 2000));
        QTest::keyClicks(editor->textView(), QStringLiteral("!"));
        // The "!" lands behind "Hello" after the press and after Tab alike, so both put the caret
        // at the end.
        EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Hello!"));
        // Writes at once instead of waiting for the pause.
        editor->commit();
        EXPECT_EQ(sticky->plainText(), QStringLiteral("Hello!"));
    }
}

// Resting stickies draw from one document between them: each must still draw its own text, and
// a change made elsewhere must reach the one it was made to.
TEST_F(RichTextEditorTest, restingStickiesEachDrawTheirOwnText)
{
    // The caller owns the window, so two can stand side by side, which the fixture's single panel
    // does not allow. The check inside is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value.
    const auto shown = [this](Sticky& sticky) {
        auto window = std::make_unique<StickyPanel>(model, sticky, QRect(100, 100, 236, 160));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    };
    // Comparing images compares pixels, so the tests below notice any difference in what is drawn.
    const auto image = [](StickyPanel& window) { return window.grab().toImage(); };
    Sticky* groceries = addSticky(QStringLiteral("Groceries\nmilk, eggs and a long line that wraps"));
    Sticky* call = addSticky(QStringLiteral("Call Anna"));
    const auto first = shown(*groceries);
    const auto second = shown(*call);
    const QImage groceriesAtRest = image(*first);
    const QImage callAtRest = image(*second);
    saveGrab(first->grab(), QStringLiteral("text-sticky-resting"));
    // Needed for what follows: if the two looked alike, finding them unchanged or equal later
    // would prove nothing.
    EXPECT_NE(groceriesAtRest, callAtRest);
    // Drawn again after the other, each is as it was.
    EXPECT_EQ(image(*first), groceriesAtRest);
    EXPECT_EQ(image(*second), callAtRest);
    // Confirms that the images came from the resting drawing and that grabbing a window did not
    // make a view.
    for (StickyPanel* window : {first.get(), second.get()}) {
        auto* editor = qobject_cast<RichTextEditor*>(window->view()->paper()->body());
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->hasTextView());
    }

    model.stickyOps().storeRichText(*groceries, stickyRichText(QStringLiteral("Call Anna")));
    // Both stickies now have the same text, colour and window size, so the first must match the
    // second pixel for pixel. The second must not have changed.
    EXPECT_EQ(image(*first), callAtRest);
    EXPECT_EQ(image(*second), callAtRest);
}

TEST_F(RichTextEditorTest, typingIsWrittenAfterAPauseAndAtOnceOnEscape)
{
    Sticky* sticky = addSticky();
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    type(*editor, QStringLiteral("milk"));
    // Nothing yet: the write waits for a pause.
    EXPECT_EQ(sticky->plainText(), QString());
    // Separates a write that is waiting from a change nobody noticed; both would leave the stored
    // text empty.
    EXPECT_TRUE(editor->writePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sticky->plainText() == QLatin1String("milk"); }, 3000));
    EXPECT_FALSE(editor->writePending());
    // The write is never an undo step of its own; the typing is.
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Typing"));

    type(*editor, QStringLiteral(" and eggs"));
    // Makes sure the pause has not run out yet, so that the text found below was written by
    // Escape.
    ASSERT_TRUE(editor->writePending());
    escape(*editor);
    EXPECT_EQ(sticky->plainText(), QStringLiteral("milk and eggs"));
    EXPECT_FALSE(editor->textView()->hasFocus());
    EXPECT_FALSE(editor->writePending());
    // Written with the sticky's font and line height.
    const QList<RichTextRun> runs = storedRuns(*sticky);
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first().fontSize, std::optional<double>(14));
    EXPECT_EQ(runs.first().lineHeightMultiple, std::optional<double>(1.12));
    // No colour is stored, since the ink follows the paper and would otherwise stick to the old
    // one after a recolouring.
    EXPECT_FALSE(runs.first().color);
}

TEST_F(RichTextEditorTest, typedQuotesCurlAndPastedOnesStayStraight)
{
    Sticky* sticky = addSticky();
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    // Covers the places that decide the direction: quotes open at the start of the text, after a
    // space and bracket, and after a line break, and close behind a letter. The one inside "don't"
    // becomes an apostrophe.
    type(*editor, QStringLiteral("\"don't\" ('x')\n'a"));
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("\u201Cdon\u2019t\u201D (\u2018x\u2019)\n\u2018a"));
    QApplication::clipboard()->setText(QStringLiteral("\"as is\""));
    editor->textView()->paste();
    EXPECT_TRUE(editor->textView()->toPlainText().endsWith(QStringLiteral("\"as is\"")));
}

TEST_F(RichTextEditorTest, ctrlBIAndUFormatTheSelectionOrTheNextCharacters)
{
    Sticky* sticky = addSticky();
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    // With the caret alone: the typing format changes, the stored text does not.
    key(*editor, Qt::Key_B);
    // Each format is switched off again before the next comes on, so the four pieces typed must be
    // stored as four separate runs.
    type(*editor, QStringLiteral("Bold"));
    key(*editor, Qt::Key_B);
    key(*editor, Qt::Key_I);
    type(*editor, QStringLiteral("it"));
    key(*editor, Qt::Key_I);
    key(*editor, Qt::Key_U);
    type(*editor, QStringLiteral("u"));
    key(*editor, Qt::Key_U);
    type(*editor, QStringLiteral("x"));
    editor->commit();
    QList<RichTextRun> runs = storedRuns(*sticky);
    // Stops here if the runs merged or split, since the lines below index them.
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0].text, QStringLiteral("Bold"));
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[1].text, QStringLiteral("it"));
    EXPECT_TRUE(runs[1].italic && !runs[1].bold);
    EXPECT_TRUE(runs[2].underline && !runs[2].italic);
    EXPECT_FALSE(runs[3].bold || runs[3].italic || runs[3].underline);

    // Over a selection the first character decides: it is bold, so bold goes from all of it.
    selectAll(*editor);
    key(*editor, Qt::Key_B);
    // Waits for the pause instead of calling commit(), which shows that a change of format alone
    // gets written too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->writePending(); }, 3000));
    for (const RichTextRun& run : storedRuns(*sticky))
        EXPECT_FALSE(run.bold) << run.text.toStdString();
    // The selection still stands and its first character is no longer bold, so this turns all of
    // it bold, including the parts that never were.
    key(*editor, Qt::Key_B);
    editor->commit();
    for (const RichTextRun& run : storedRuns(*sticky))
        EXPECT_TRUE(run.bold) << run.text.toStdString();
    // With Shift the view passes the key on.
    key(*editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    // Had the view taken the key as Ctrl+B, the still selected text would have lost its bold by
    // now.
    editor->commit();
    for (const RichTextRun& run : storedRuns(*sticky))
        EXPECT_TRUE(run.bold) << run.text.toStdString();
}

TEST_F(RichTextEditorTest, ctrlZUndoesTypingFirstThenEarlierStepsOfTheApp)
{
    Sticky* sticky = addSticky(QStringLiteral("Plan"));
    // Puts one step of the app's own under the typing, so the history holds "Change Color" first
    // and "Typing" on top.
    model.stickyOps().setColor(*sticky, PaperColor::mint);
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    type(*editor, QStringLiteral(" trip"));
    QApplication::processEvents();
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Typing"));

    // A single undo takes back all of " trip", not one letter, and leaves the colour alone.
    key(*editor, Qt::Key_Z);
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Plan"));
    EXPECT_EQ(sticky->color(), PaperColor::mint);
    // Undoing is a change of the text like any other, so it too reaches the sticky after a pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sticky->plainText() == QLatin1String("Plan"); }, 3000));
    // No typing is left to undo, so the same key now reaches the app's step below it.
    key(*editor, Qt::Key_Z);
    EXPECT_EQ(sticky->color(), PaperColor::lemon);
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Plan"));

    // Redo runs the other way round: the colour was undone last and so comes back first, then the
    // typing.
    key(*editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sticky->color(), PaperColor::mint);
    key(*editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Plan trip"));
    escape(*editor);
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Plan trip"));

    // Once the view is gone its typing leaves the history: the next undo is the app's step.
    type(*editor, QString()); // nothing
    // Escape took the keyboard from the text, so it has to be given back before more is typed.
    editor->textView()->setFocus();
    type(*editor, QStringLiteral("!"));
    QApplication::processEvents();
    panel.reset();
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Plan trip!"));
    // Both stretches of typing were on top of the colour change, and both are gone with the view
    // that could undo them. The text they produced stays stored.
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Change Color"));
}

TEST_F(RichTextEditorTest, recolouringRecoloursTheTextAndTheCaret)
{
    Sticky* sticky = addSticky(QStringLiteral("Ink"));
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    // A paper's ink is resolved for light or dark, so the expected colour must be worked out for
    // the appearance the editor has.
    const Theme::Appearance look = Theme::appearanceOf(editor);
    EXPECT_EQ(editor->textView()->palette().color(QPalette::Text), inkColor(PaperColor::lemon).resolve(look));
    // Starts from lemon, so both passes are real changes of colour.
    for (PaperColor color : {PaperColor::graphite, PaperColor::sky}) {
        model.stickyOps().setColor(*sticky, color);
        EXPECT_EQ(editor->textView()->palette().color(QPalette::Text), inkColor(color).resolve(look));
    }
    // Recolouring writes nothing into the text and adds nothing to its history.
    EXPECT_FALSE(editor->writePending());
    // A recolouring that went through the document would show up here as a step to undo.
    EXPECT_FALSE(editor->textView()->document()->isUndoAvailable());
    EXPECT_FALSE(storedRuns(*sticky).first().color);
}

TEST_F(RichTextEditorTest, shorthandOnANewLineShowsTheHintAndBecomesTheReminder)
{
    // Begins with a line that already holds a day word, which must not be taken for new shorthand
    // when the editing ends.
    Sticky* sticky = addSticky(QStringLiteral("Bills\ncall mom tomorrow"));
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    HintBox* hint = model.hintBox(sticky->uuid());
    type(*editor, QStringLiteral("\npay rent !! every 1st 9a"));
    // The expected reminder comes from the parser itself at the same fixed time, so this checks
    // what the editor does with a line and not how the line is understood.
    const When expected = Shorthand::parseWhen(QStringLiteral("pay rent !! every 1st 9a"), Clock::now(), calendar);
    const QString summary = Shorthand::summary(expected, Clock::now(), calendar, calendar.locale());
    // An empty summary would make the comparison with the hint meaningless.
    ASSERT_FALSE(summary.isEmpty());
    // The hint is read once the keys typed are in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->text() == std::optional<QString>(summary); }, 2000));

    escape(*editor);
    // The old line with a day word is left alone; the new one loses its shorthand.
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Bills\ncall mom tomorrow\npay rent"));
    // The shorthand has to leave the view as well as the stored text; otherwise a later write from
    // the view would bring it back.
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Bills\ncall mom tomorrow\npay rent"));
    EXPECT_FALSE(hint->text());
    ASSERT_TRUE(sticky->due());
    EXPECT_EQ(*sticky->due(), *expected.due);
    // Checked apart from the parser: "9a" must be nine in the morning in the calendar's own time
    // zone.
    EXPECT_EQ(sticky->due()->toTimeZone(calendar.timeZone()).time(), QTime(9, 0));
    EXPECT_EQ(sticky->levelRaw(), std::optional<qint64>(rawValue(AlertLevel::stays)));
    EXPECT_EQ(sticky->repeatRule(), expected.repeatRule);
    ASSERT_FALSE(harness.toasts.shown.isEmpty());
    EXPECT_EQ(harness.toasts.shown.last().text, QStringLiteral("Set · ") + summary);
    EXPECT_EQ(harness.toasts.shown.last().actionTitle, std::optional<QString>(QStringLiteral("Undo")));

    // The toast's Undo takes the reminder back.
    harness.toasts.shown.last().action();
    // The shown toast carries its action as a callable, so running it does what a click on Undo
    // would.
    EXPECT_FALSE(sticky->due());
}

TEST_F(RichTextEditorTest, keysQueuedTogetherLandInOrderAndTheHintIsReadOnceForTheLineTheyLeave)
{
    Sticky* sticky = addSticky(QStringLiteral("Plans"));
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    HintBox* hint = model.hintBox(sticky->uuid());
    // Counts the changes of the hint, so that a hint read for a half-typed line is noticed even if
    // the last one is right.
    int hints = 0;
    QObject::connect(hint, &HintBox::textChanged, [&] { ++hints; });
    // A fast typist's keys, all queued before the first is taken: the line names a day, then a
    // time, and the hint is read for the line they leave.
    QTest::keyClick(editor->textView(), Qt::Key_Return);
    // The Return above is delivered at once and opens the new line; these characters are posted
    // and wait for the event loop.
    const QString typed = QStringLiteral("gym fri 5p");
    for (const QChar c : typed) {
        // Works out the key code from the character: "g" is six letters after "a" and gives Key_A
        // + 6, which is Key_G, and "5" gives Key_0 + 5. It holds for lower-case letters, digits
        // and spaces only.
        const int key = c == u' ' ? int(Qt::Key_Space) : c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.unicode() - u'a');
        // The event queue takes over the event and deletes it, so it must be made with new and not
        // touched again.
        QApplication::postEvent(editor->textView(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
    }
    const When expected = Shorthand::parseWhen(typed, Clock::now(), calendar);
    const QString summary = Shorthand::summary(expected, Clock::now(), calendar, calendar.locale());
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->text() == std::optional<QString>(summary); }, 2000));
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Plans\n") + typed);
    // The document counts a closing paragraph mark of its own. "Plans", the break and the ten
    // typed characters make 16, the count is 17, and the caret belongs at 16.
    EXPECT_EQ(editor->textView()->textCursor().position(), editor->textView()->document()->characterCount() - 1);
    // The text passed through "gym fri" on its way, so reading the hint key by key would have
    // changed it more than once.
    EXPECT_EQ(hints, 1);
}

// In a sticky holding a very long line, keys queued together go in as one edit, in order, and are
// stored with the text.
TEST_F(RichTextEditorTest, keysQueuedIntoAVeryLongLineGoInAsOneEditAndAreStored)
{
    // Ten characters 1200 times over make a single line of 12,000.
    const QString line = QStringLiteral("tide milk ").repeated(1200);
    Sticky* sticky = addSticky(line);
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->textView()->hasFocus(); }, 2000));
    QTextCursor end = editor->textView()->textCursor();
    end.movePosition(QTextCursor::End);
    // textCursor() hands out a copy, so moving it has no effect on the view until it is set back.
    editor->textView()->setTextCursor(end);
    int edits = 0;
    // The document sends this signal for an edit of its contents, so the count tells whether the
    // keys went in together or one by one.
    QObject::connect(editor->textView()->document(), &QTextDocument::contentsChange, [&] { ++edits; });
    for (const QChar c : QStringLiteral("ab cd")) {
        const int key = c == u' ' ? int(Qt::Key_Space) : Qt::Key_A + (c.unicode() - u'a');
        QApplication::postEvent(editor->textView(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->textView()->toPlainText() == line + QStringLiteral("ab cd"); }, 5000));
    // Five keys, one edit. The text check above could not tell this from five separate edits.
    EXPECT_EQ(edits, 1);
    escape(*editor);
    EXPECT_EQ(sticky->plainText(), line + QStringLiteral("ab cd"));
}

TEST_F(RichTextEditorTest, onlyTheFirstNewShorthandLineIsReadAndOldLinesStayOld)
{
    Sticky* sticky = addSticky(QStringLiteral("call mom tomorrow"));
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    // A line equal to one that was there counts as old; of the two new ones only the first is read.
    type(*editor, QStringLiteral("\ncall mom tomorrow\n\tbuy milk 5p\ngym friday"));
    escape(*editor);
    // The tab in front of "buy milk" stays, because only the shorthand is cut out. "gym friday"
    // keeps its day word although it is new, since one line has already been read.
    EXPECT_EQ(sticky->plainText(), QStringLiteral("call mom tomorrow\ncall mom tomorrow\n\tbuy milk\ngym friday"));
    ASSERT_TRUE(sticky->due());
    // The time is that of "buy milk 5p", which shows which of the two lines was used.
    EXPECT_EQ(sticky->due()->toTimeZone(calendar.timeZone()).time(), QTime(17, 0));

    // Editing again without a new shorthand line sets nothing.
    model.reminderOps().removeReminder(*sticky);
    // Begins a second round of editing in the same view; what is in the text at this point counts
    // as old from now on.
    editor->focusText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->textView()->hasFocus(); }, 2000));
    type(*editor, QStringLiteral("\nplain words"));
    escape(*editor);
    // "gym friday" is still in the text but was there when this round began, so it sets no
    // reminder now either.
    EXPECT_FALSE(sticky->due());
}

TEST_F(RichTextEditorTest, aTagWithTomorrowEmptiesTheLineAndTagsTheSticky)
{
    Sticky* sticky = addSticky(QStringLiteral("Ideas"));
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    type(*editor, QStringLiteral("\n#idea"));
    // A tag alone is not shorthand. It needs something like a day next to it, as in the next line
    // typed.
    EXPECT_FALSE(model.hintBox(sticky->uuid())->text());
    type(*editor, QStringLiteral("\n  #work tomorrow"));
    escape(*editor);
    // The second new line was shorthand from end to end, so just its two leading spaces are left,
    // while "#idea" stays as typed.
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Ideas\n#idea\n  "));
    EXPECT_EQ(sticky->tag(), std::optional<QString>(QStringLiteral("work")));
    ASSERT_TRUE(sticky->due());
    // "tomorrow" names a day and no time, and the reminder comes out at nine.
    EXPECT_EQ(sticky->due()->toTimeZone(calendar.timeZone()).time(), QTime(9, 0));
}

TEST_F(RichTextEditorTest, shorthandTakenOutOfALineLeavesTheFormatOfWhatStays)
{
    Sticky* sticky = addSticky(QStringLiteral("Weekend"));
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    type(*editor, QStringLiteral("\nask about "));
    key(*editor, Qt::Key_B);
    // The bold stretch begins with the word that will be read as a day, so the cut falls inside
    // it.
    type(*editor, QStringLiteral("Sunday lunch"));
    key(*editor, Qt::Key_B);
    type(*editor, QStringLiteral(" plans"));
    escape(*editor);
    ASSERT_TRUE(sticky->due());
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Weekend\nask about lunch plans"));
    QStringList bold;
    for (const RichTextRun& run : storedRuns(*sticky)) {
        if (run.bold)
            bold << run.text;
    }
    // "Sunday " is cut from the bold stretch and the rest keeps its format. Putting the shortened
    // line back as plain text would have lost the bold.
    EXPECT_EQ(bold, QStringList{QStringLiteral("lunch")});
}

TEST(RichTextShorthand, removedRunsLeaveExactlyTheKeptText)
{
    using Runs = QList<std::pair<qsizetype, qsizetype>>;
    // A run is a position and a length: "ask about " takes up 10 characters and "Sunday " with its
    // space is 7 long.
    EXPECT_EQ(RichTextEditor::removedRuns(QStringLiteral("ask about Sunday lunch plans"), QStringLiteral("ask about lunch plans")),
        std::optional<Runs>(Runs{{10, 7}}));
    // The cut starts at 5, after two spaces and "tea", and takes the space before the tilde along:
    // five characters.
    EXPECT_EQ(RichTextEditor::removedRuns(QStringLiteral("  tea ~25m"), QStringLiteral("  tea")), std::optional<Runs>(Runs{{5, 5}}));
    // Nothing to remove gives an empty list, which is a valid answer and differs from the null
    // below.
    EXPECT_EQ(RichTextEditor::removedRuns(QStringLiteral("same"), QStringLiteral("same")), std::optional<Runs>(Runs{}));
    EXPECT_EQ(RichTextEditor::removedRuns(QStringLiteral("abc"), QStringLiteral("abd")), std::nullopt) << "not a cut of the text";
}

TEST(RichTextShorthand, readsLinesAsTheEditorAndTheChecklistRowsDo)
{
    const Calendar calendar = TestTime::calendar();
    // The fixed moment is passed in, so these lines are read without a clock or a model.
    const QDateTime now = TestTime::worked(calendar);
    // The rest and the tags mean something only where found is true; the other rows leave them
    // empty.
    struct Case {
        const char* text;
        bool found;
        const char* rest;
        QStringList tags;
    };
    const Case cases[] = {
        {"#idea", false, "", {}},
        {"just words", false, "", {}},
        {"#work tomorrow", true, "", {QStringLiteral("work")}},
        {"pay rent !! every 1st 9a #home #bills", true, "pay rent", {QStringLiteral("home"), QStringLiteral("bills")}},
        {"tea ~25m", true, "tea", {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto line = RichTextEditor::parseShorthandLine(text, now, calendar);
        // Must stop the test on a mismatch, because the lines below look into the result.
        ASSERT_EQ(line.has_value(), c.found) << c.text;
        // The hint and the parser must agree on what counts as shorthand; otherwise a user would
        // be shown a reminder that is never set, or the reverse.
        EXPECT_EQ(RichTextEditor::shorthandHint(text, now, calendar).has_value(), c.found) << c.text;
        if (!line)
            continue;
        // Compared without outer spaces, so the table does not depend on how many are left where
        // the shorthand was cut.
        EXPECT_EQ(line->rest.trimmed(), QString::fromUtf8(c.rest)) << c.text;
        // Tags come without their "#" and in the order they were written.
        EXPECT_EQ(line->tags, c.tags) << c.text;
    }
}

TEST_F(RichTextEditorTest, textTypedRightBeforeTheWindowGoesIsWritten)
{
    Sticky* sticky = addSticky(QStringLiteral("Draft"));
    // Hidden (Hide All, presentation, another desk set): written as it hides.
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    type(*editor, QStringLiteral(" one"));
    // The assertion matters in each of these steps: it shows the text was still unwritten, so what
    // is found afterwards was written by the window's going.
    ASSERT_TRUE(editor->writePending());
    panel->hide();
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Draft one"));

    // Closed and destroyed in the same turn.
    editor = open(*sticky);
    ASSERT_TRUE(editor);
    type(*editor, QStringLiteral(" two"));
    ASSERT_TRUE(editor->writePending());
    panel.reset();
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Draft one two"));

    // Typing undone from elsewhere while the text is not being edited waits to be written too:
    // the window going, or the program quitting, writes it at once.
    editor = open(*sticky);
    ASSERT_TRUE(editor);
    type(*editor, QStringLiteral(" four"));
    // Writes the text and ends the editing, so the undo below meets a view that does not have the
    // keyboard.
    escape(*editor);
    ASSERT_EQ(sticky->plainText(), QStringLiteral("Draft one two four"));
    // Undone through the model, as from a menu elsewhere, and not by a key in the view. The view
    // changes but the sticky does not yet follow.
    model.undo();
    ASSERT_TRUE(editor->writePending());
    panel->hide();
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Draft one two"));
    panel->show();
    // Brings " four" back, which leaves a new write waiting for the quit signal.
    model.redo();
    ASSERT_TRUE(editor->writePending());
    // Tells the listeners that the program is quitting without ending it; Qt keeps this signal
    // private, so it goes through the meta-method.
    QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(QCoreApplication::instance());
    EXPECT_FALSE(editor->writePending());
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Draft one two four"));
    // Sets the text back for the steps below, which add to "Draft one two".
    model.stickyOps().storeRichText(*sticky, stickyRichText(QStringLiteral("Draft one two")));
    panel.reset();

    // The body alone, destroyed while a write waits.
    PanelUI ui;
    // Built without a sticky's window around it and with an empty actions menu, so the write at
    // destruction has to come from the body itself.
    auto body = std::make_unique<RichTextEditor>(model, sticky->uuid(), ui, RichTextView::ActionsMenu{});
    body->show();
    body->focusText();
    QTest::keyClicks(body->textView(), QStringLiteral(" three"));
    ASSERT_TRUE(body->writePending());
    body.reset();
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Draft one two three"));

    // Escape outside a desk window only takes the keyboard from the text, which ends the editing.
    body = std::make_unique<RichTextEditor>(model, sticky->uuid(), ui, RichTextView::ActionsMenu{});
    body->show();
    // The body has no parent here and is a window of its own, so it has to be made active before
    // its text can take the keyboard.
    body->activateWindow();
    body->focusText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return body->textView()->hasFocus(); }, 2000));
    QTest::keyClicks(body->textView(), QStringLiteral("!"));
    QTest::keyClick(body->textView(), Qt::Key_Escape);
    EXPECT_FALSE(body->textView()->hasFocus());
    // Escape ended the editing and nothing more; the window it happened in stays open.
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(sticky->plainText(), QStringLiteral("Draft one two three!"));
}

TEST_F(RichTextEditorTest, aChangeMadeElsewhereReachesTheViewOnlyWhenItIsNotTypedIn)
{
    Sticky* sticky = addSticky(QStringLiteral("Old"));
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    // No key has been pressed yet, so having the keyboard in the text is enough to keep a change
    // from outside away from the view.
    model.stickyOps().storeRichText(*sticky, stickyRichText(QStringLiteral("Changed while typing")));
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Old"));
    escape(*editor);
    model.stickyOps().storeRichText(*sticky, stickyRichText(QStringLiteral("New")));
    // With the editing over, the same call reaches the view at once.
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("New"));
}

TEST_F(RichTextEditorTest, pasteTakesPlainTextAndOurOwnRichTextOnly)
{
    Sticky* sticky = addSticky();
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    // Foreign HTML with a colour, a font and a remote image arrives as its plain text.
    auto* foreign = new QMimeData;
    foreign->setHtml(QStringLiteral("<b style=\"color:#ff0000;font-family:Comic Sans MS\">Red</b><img src=\"http://example.invalid/x.png\">"));
    foreign->setText(QStringLiteral("Red"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(foreign);
    key(*editor, Qt::Key_V);
    editor->commit();
    QList<RichTextRun> runs = storedRuns(*sticky);
    // One run means that neither the image nor a change of format came along with the word.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].text, QStringLiteral("Red"));
    EXPECT_FALSE(runs[0].bold);
    EXPECT_FALSE(runs[0].color);
    // The font is the sticky's own and not the one named in the HTML.
    EXPECT_EQ(runs[0].fontFamily, roundedSystemFont().family());

    // Our own copy keeps bold through the clipboard.
    selectAll(*editor);
    key(*editor, Qt::Key_B);
    key(*editor, Qt::Key_C);
    // The copy must offer the app's own format beside plain text, since that is where the bold
    // travels.
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(RichTextView::richTextMime));
    QTextCursor end = editor->textView()->textCursor();
    // Drops the selection as well. Pasting with "Red" still selected would replace it and leave
    // one "Red" instead of two.
    end.movePosition(QTextCursor::End);
    editor->textView()->setTextCursor(end);
    key(*editor, Qt::Key_V);
    editor->commit();
    EXPECT_EQ(sticky->plainText(), QStringLiteral("RedRed"));
    for (const RichTextRun& run : storedRuns(*sticky)) {
        // Holds for the pasted half and for the original, so the bold survived the way through the
        // clipboard.
        EXPECT_TRUE(run.bold);
        EXPECT_EQ(run.fontSize, std::optional<double>(14));
    }
}

TEST_F(RichTextEditorTest, contextMenuEndsWithTheStickyActionsAndUndoIsTheApps)
{
    Sticky* sticky = addSticky(QStringLiteral("Menu"));
    // A factory with a menu of its own replaces the fixture's for this test, because the fixture's
    // is built without sticky actions.
    StickyBodies withActions(model, [](Sticky&, QWidget* parent) {
        auto* menu = new QMenu(parent);
        menu->addAction(QStringLiteral("Duplicate"));
        return menu;
    });
    // Has to happen before open(), which is when the body and its menu are made.
    StickyBodyFactory::setShared(&withActions);
    RichTextEditor* editor = open(*sticky);
    ASSERT_TRUE(editor);
    type(*editor, QStringLiteral("!"));
    QApplication::processEvents();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), editor->textView()->mapToGlobal(QPoint(20, 10)));
    // Sent to the viewport, because in Qt's scrolling text widgets that child is the one that
    // receives events at a point in the text.
    QApplication::sendEvent(editor->textView()->viewport(), &event);
    QMenu* menu = nullptr;
    // The assignment inside the condition is meant: it keeps the menu for the lines below once it
    // has opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 2000));
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Duplicate"));
    // The separator divides the text's own entries from those of the sticky.
    EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator());
    QAction* undo = nullptr;
    for (QAction* action : actions) {
        // Found by object name, which does not change with the language of the menu as its text
        // may.
        if (action->objectName() == QLatin1String("edit-undo"))
            undo = action;
    }
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->isEnabled());
    menu->close();
    undo->trigger();
    // Triggering the entry takes back the typed "!", just as the undo key does.
    EXPECT_EQ(editor->textView()->toPlainText(), QStringLiteral("Menu"));
    StickyBodyFactory::setShared(&bodies);
}

// The text view lets a right press, and drags it does not take, go on to its parents: the editor
// among them, which must let them pass rather than send them to the view again.
TEST_F(RichTextEditorTest, eventsTheTextLetsPassGoOnToTheStickyAndTheMenuOpens)
{
    StickyBodies withActions(model, [](Sticky&, QWidget* parent) {
        auto* menu = new QMenu(parent);
        menu->addAction(QStringLiteral("Duplicate"));
        return menu;
    });
    StickyBodyFactory::setShared(&withActions);
    // Runs once on a text that is drawn without a view and once on one being edited, as a press
    // arrives at a different widget in each.
    for (const bool resting : {true, false}) {
        Sticky* sticky = addSticky(QStringLiteral("Tea"));
        panel = std::make_unique<StickyPanel>(model, *sticky, QRect(100, 100, 236, 160));
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        auto* editor = qobject_cast<RichTextEditor*>(panel->view()->paper()->body());
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->hasTextView(), false);
        // Makes the view; in the other pass the sticky is left at rest.
        if (!resting)
            editor->focusText();
        // At rest the editor itself is hit, while with a view it is the viewport lying on top of
        // it.
        QWidget* target = resting ? static_cast<QWidget*>(editor) : editor->textView()->viewport();
        // The press, then the menu event the window makes of it.
        QTest::mousePress(target, Qt::RightButton, {}, QPoint(20, 10));
        // The press is simulated, so the test sends the menu event that would follow it on its
        // own.
        QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(20, 10), target->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(target, &asked);
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 2000))
            << "resting " << resting;
        EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("Duplicate"));
        QTest::keyClick(menu, Qt::Key_Escape);
        // An open popup takes mouse and keyboard for itself, so the test waits until it is gone
        // before it goes on.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 2000));
        QTest::mouseRelease(target, Qt::RightButton, {}, QPoint(20, 10));

        // A drag of something no text takes.
        QMimeData foreign;
        // Declared before the two events that point at it, so it outlives them.
        foreign.setData(QStringLiteral("application/x-not-text"), "x");
        QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &foreign, Qt::LeftButton, {});
        QApplication::sendEvent(editor->textView()->viewport(), &enter);
        // The view leaves this drag alone, which makes it go on to the parents and through the
        // editor.
        EXPECT_FALSE(enter.isAccepted());
        // Goes straight to the editor, as a drop passed up from the view would. If the editor sent
        // it back to the view, the two would hand it to each other without end.
        QDropEvent drop(QPointF(20, 10), Qt::CopyAction, &foreign, Qt::LeftButton, {});
        QApplication::sendEvent(editor, &drop);
        EXPECT_EQ(sticky->plainText(), QStringLiteral("Tea"));
        // Each pass needs a fresh window, since a body that has made its view no longer counts as
        // resting.
        panel.reset();
    }
    StickyBodyFactory::setShared(&bodies);
}

TEST_F(RichTextEditorTest, grabsOfTheBodyInLightAndDark)
{
    for (const bool dark : {false, true}) {
        // Set before the windows are made, so they are built in the right appearance from the
        // start.
        QApplication::setPalette(Theme::palette(dark));
        for (const PaperColor color : {PaperColor::lemon, PaperColor::graphite}) {
            Sticky* sticky = addSticky(QStringLiteral("Groceries\nmilk, eggs and a long line that wraps in the sticky"), color);
            RichTextEditor* editor = open(*sticky);
            ASSERT_TRUE(editor);
            type(*editor, QStringLiteral("\npay rent !! every 1st 9a"));
            // The hint pill fades in below the paper.
            QElapsedTimer fading;
            fading.start();
            // The wait exists to keep the event loop turning for half a second, so the fade can
            // run to its end; a plain sleep would freeze it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return fading.elapsed() > 500; }, 1000));
            const QString name = QStringLiteral("text-sticky-%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                                       rawValue(color));
            saveGrab(panel->grab(), name);
            // Closes the window before the next sticky is opened, so that no two of them overlap.
            panel.reset();
            Sticky* empty = addSticky(QString(), color);
            // The empty sticky has the keyboard too, so its image shows the editor before anything
            // is typed.
            ASSERT_TRUE(open(*empty));
            saveGrab(panel->grab(), name + QStringLiteral("-empty"));
            panel.reset();
        }
    }
}

} // namespace
