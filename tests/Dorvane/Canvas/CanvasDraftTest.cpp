/*
 * Drives a canvas draft, a title field for a new note, and checks whether it ends as a note or
 * leaves nothing behind. The fixture puts the draft on a small test canvas with a second field
 * beside it, in an active window, because the draft reacts to real focus changes. Each test opens
 * the draft and acts on it with keys, focus changes or the mouse, then looks at the widgets, the
 * model's notes, the signal spy or the undo manager. Running the event loop between steps matters,
 * since a commit can come later than the focus loss that causes it.
 */
#include "FakeIndexServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Canvas/CanvasDraft.h"
#include "Model/AppModel.h"
#include "Store/Clock.h"
#include "Store/Note.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The canvas as the draft meets it: it takes the focus on a click, and a tap on it closes the
// draft, as the background and the cards do.
class TapCanvas : public QWidget {
public:
    CanvasDraft* draft = nullptr;
    // False makes a press and release act like a drag, so the release leaves the draft open.
    bool tapsCloseTheDraft = true;

    explicit TapCanvas(QWidget* parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::ClickFocus);
        setMinimumSize(600, 400);
    }

protected:
    // Accepting the press keeps it from passing on to the parent window.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // The pointer is null until SetUp sets it.
        if (tapsCloseTheDraft && draft)
            draft->close();
    }
};

// Member order matters: the harness needs the folder's path, the draft needs the model and the
// canvas, and the spy needs the draft. The window is declared after the harness, so it and its
// child widgets are destroyed while the model still exists.
class CanvasDraftTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    IndexHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    QWidget window;
    TapCanvas* canvas = new TapCanvas(&window);
    QLineEdit* elsewhere = new QLineEdit(&window);
    CanvasDraft* draft = new CanvasDraft(model, canvas);
    QSignalSpy made{draft, &CanvasDraft::noteMade};

    void SetUp() override
    {
        canvas->draft = draft;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(canvas);
        layout->addWidget(elsewhere);
        window.show();
        // A widget has keyboard focus only in the active window, so without this wait the focus
        // checks could fail at random.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        harness.settle();
    }

    // Opens a draft at a canvas point and types into it once it has the focus.
    void openAndType(const QString& title, QPointF at = QPointF(100, 100))
    {
        // A failed assertion here returns from this helper alone; the calling test goes on with
        // nothing typed.
        draft->open(at, CanvasCamera());
        ASSERT_TRUE(QTest::qWaitFor([this] { return draft->field()->hasFocus(); }, 5000));
        QTest::keyClicks(draft->field(), title);
    }
    QStringList noteTitles() const
    {
        QStringList titles;
        for (const Note* note : model.notes())
            titles << note->title();
        return titles;
    }
};

// Return commits first, and the focus loss after it must find nothing left to commit. The title is
// trimmed, and the note takes the draft's canvas point, here with a negative y.
TEST_F(CanvasDraftTest, returnThenFocusLossMakesExactlyOneNoteThatUndoRemoves)
{
    openAndType(QStringLiteral("  Garden plan  "), QPointF(120, -30));
    QTest::keyClick(draft->field(), Qt::Key_Return);
    elsewhere->setFocus(Qt::TabFocusReason);
    // Two rounds, so that work posted during the first also runs before the notes are counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(noteTitles(), QStringList{"Garden plan"});
    // Must stop the test on failure, because the next line reads the first recorded signal.
    ASSERT_EQ(made.size(), 1);
    const Note* note = model.note(made.first().first().toUuid());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->canvasX(), 120);
    EXPECT_EQ(note->canvasY(), -30);
    EXPECT_FALSE(draft->isOpen());
    EXPECT_FALSE(draft->isVisible());
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Note");

    model.undo();
    // Undo marks the note as deleted and the object stays, so the pointer can still be read.
    EXPECT_TRUE(note->isDeleted());
}

TEST_F(CanvasDraftTest, aPastedTitleLosesItsLineBreakAndSpaces)
{
    openAndType(QString());
    // Inserting puts the whole string in at once, so the line break arrives as text and not as a
    // key press.
    draft->field()->insert(QStringLiteral("  Pasted title\n"));
    QTest::keyClick(draft->field(), Qt::Key_Return);
    EXPECT_EQ(noteTitles(), QStringList{"Pasted title"});
}

TEST_F(CanvasDraftTest, movingTheFocusAwayMakesTheNoteOnce)
{
    openAndType(QStringLiteral("Tabbed"));
    elsewhere->setFocus(Qt::TabFocusReason);
    // The commit may follow the focus change later, so the test waits for the signal. The extra
    // event round after it would expose a second commit.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !made.isEmpty(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(noteTitles(), QStringList{"Tabbed"});
    EXPECT_EQ(made.size(), 1);
}

// The press takes the focus from the field, but the commit has to wait for the release, which
// closes the draft first. Committing at the press would leave a note behind a tap meant to dismiss
// the draft.
TEST_F(CanvasDraftTest, aTapOnTheCanvasClosesTheDraftWithoutANote)
{
    openAndType(QStringLiteral("Never"));
    // The press moves the focus at once; the event loop runs before the button comes up.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(500, 300));
    QCoreApplication::processEvents();
    EXPECT_TRUE(noteTitles().isEmpty());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(500, 300));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(canvas->hasFocus());
    EXPECT_FALSE(draft->isOpen());
    EXPECT_TRUE(noteTitles().isEmpty());
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(CanvasDraftTest, aFocusLossByTheMouseCommitsOnlyAfterTheRelease)
{
    canvas->tapsCloseTheDraft = false; // a drag on the canvas rather than a tap
    openAndType(QStringLiteral("Boxed"));
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(500, 300));
    QCoreApplication::processEvents();
    EXPECT_TRUE(draft->isOpen());
    EXPECT_TRUE(noteTitles().isEmpty());
    // Nothing closes the draft on this release, so the commit held back since the press now goes
    // through.
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(540, 330));
    QCoreApplication::processEvents();
    EXPECT_EQ(noteTitles(), QStringList{"Boxed"});
    EXPECT_EQ(made.size(), 1);
}

TEST_F(CanvasDraftTest, escapeAndBlankTitlesCloseWithoutANote)
{
    openAndType(QStringLiteral("Dropped"));
    QTest::keyClick(draft->field(), Qt::Key_Escape);
    EXPECT_FALSE(draft->isOpen());

    openAndType(QStringLiteral(" \t "));
    QTest::keyClick(draft->field(), Qt::Key_Return);
    EXPECT_FALSE(draft->isOpen());

    // A second double-click elsewhere replaces an open draft without a note.
    openAndType(QStringLiteral("First"));
    // The field still holds "First" here; opening again must clear it without treating it as a
    // finished title.
    draft->open(QPointF(300, 200), CanvasCamera());
    EXPECT_EQ(draft->title(), QString());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // The model and the spy are shared by the three rounds above, so a note from any of them would
    // show here.
    EXPECT_TRUE(noteTitles().isEmpty());
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_TRUE(made.isEmpty());
}

TEST_F(CanvasDraftTest, theFieldSitsAtTheDraftPointScaledByTheZoom)
{
    const CanvasCamera camera(0.5, QPointF(20, 10));
    draft->open(QPointF(100, 100), camera);
    // The card's corner is at (100, 100) × 0.5 + (20, 10); the field is inset 12 × 0.5 in it.
    const QPoint fieldCorner = draft->field()->mapTo(canvas, QPoint(0, 0));
    // Per axis: 50 + 20 + 6 = 76 and 50 + 10 + 6 = 66.
    EXPECT_EQ(fieldCorner, QPoint(76, 66));
    EXPECT_EQ(draft->field()->width(), 83);
    EXPECT_EQ(draft->field()->placeholderText(), "Note title");
    EXPECT_EQ(draft->field()->accessibleName(), "New note title");

    // The palette is set on the window, so the draft has to pick up the change from its ancestor.
    for (const bool dark : {false, true}) {
        window.setPalette(Theme::palette(dark));
        draft->open(QPointF(100, 100), CanvasCamera(1, QPointF(20, 10)));
        QTest::keyClicks(draft->field(), dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
        // At zoom 1 the card's corner is at (120, 110), so the grabbed area starts 40 points to
        // the left of it and above it.
        saveGrab(canvas->grab(QRect(80, 70, 260, 120)),
            dark ? QStringLiteral("canvas-draft-dark") : QStringLiteral("canvas-draft-light"));
        EXPECT_EQ(draft->field()->palette().color(QPalette::Text), Theme::text().resolve(Theme::appearanceOf(draft)));
        // Opening again empties the field, so this second picture shows the draft without a title.
        draft->open(QPointF(100, 100), CanvasCamera(1, QPointF(20, 10)));
        saveGrab(canvas->grab(QRect(80, 70, 260, 120)),
            dark ? QStringLiteral("canvas-draft-empty-dark") : QStringLiteral("canvas-draft-empty-light"));
    }
}

} // namespace
