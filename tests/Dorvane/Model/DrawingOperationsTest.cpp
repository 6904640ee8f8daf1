// A note's drawings: one undo step per change, and stored drawings are never lost to a write.

#include "LogCapture.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"

#include "Model/DrawingOperations.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A fixed UTC start time, so that edit times can be compared exactly and move forward when a test
// sets the clock.
const QDateTime drawnAt(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC);

class DrawingOperationsTest : public ::testing::Test {
protected:
    // Two calls with the same y give equal strokes, so the tests can rebuild the strokes they
    // expect instead of keeping the ones they added.
    static Stroke stroke(double y) { return Stroke{0x2E2050, {{0, y}, {50, y}}, 2.4, std::nullopt}; }
    QString toastText() const { return model.toast() ? model.toast()->text : QString(); }

    QTemporaryDir folder;
    Clock::Fixed clock{drawnAt};
    // Members are built in the order they are declared: the harness needs the folder's path, model
    // refers into the harness, and note is made through model. Moving one above what it uses would
    // read an object not yet built.
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    Note* note = model.noteOps().newNote(QStringLiteral("Sketches"), std::nullopt, {}, false);
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
};

TEST_F(DrawingOperationsTest, drawEraseAndClearAreStepsPerBlock)
{
    // Empties the stack so that the names and undos below come from the drawing calls alone.
    model.undoManager()->removeAllActions();
    DrawingOperations::addStroke(model, *note, first, stroke(10));
    DrawingOperations::addStroke(model, *note, first, stroke(20));
    DrawingOperations::addStroke(model, *note, second, stroke(30));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Draw");
    EXPECT_EQ(DrawingOperations::strokes(*note, first), (QList<Stroke>{stroke(10), stroke(20)}));
    EXPECT_TRUE(model.savePending());

    // An empty list takes the block's entry out of the map. A single undo then brings back both
    // strokes, 10 and 20, since the whole replacement is one step.
    DrawingOperations::replaceStrokes(model, *note, first, {});
    EXPECT_EQ(model.undoManager()->undoActionName(), "Erase");
    EXPECT_FALSE(note->drawings().contains(first)); // no empty list is kept
    model.undo();
    EXPECT_EQ(DrawingOperations::strokes(*note, first).size(), 2);

    DrawingOperations::clearDrawing(model, *note, second);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Clear Drawing");
    EXPECT_FALSE(note->drawings().contains(second));
    EXPECT_EQ(DrawingOperations::strokes(*note, first).size(), 2);
    model.undo();
    EXPECT_EQ(DrawingOperations::strokes(*note, second), QList<Stroke>{stroke(30)});
}

TEST_F(DrawingOperationsTest, unreadableDrawingsAreNeverOverwritten)
{
    LogCapture log;
    const QByteArray unreadable("{\"broken\": [");
    // The JSON stops inside an array, so it cannot be parsed. It is set without an undo step, as
    // if it had been loaded that way.
    model.withoutUndo([&] { note->setDrawingsData(unreadable); });
    EXPECT_FALSE(DrawingOperations::readable(*note));
    model.undoManager()->removeAllActions();

    // Forgets what readable() may have logged, so the count at the end covers the three refused
    // writes, which together leave one line.
    LogCapture::lines.clear();
    EXPECT_FALSE(DrawingOperations::addStroke(model, *note, first, stroke(10)));
    EXPECT_FALSE(DrawingOperations::replaceStrokes(model, *note, first, {}));
    EXPECT_FALSE(DrawingOperations::clearDrawing(model, *note, first));
    // Compares the raw bytes, so even a rewrite to an empty but valid map would fail here.
    EXPECT_EQ(note->drawingsData(), unreadable);
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_EQ(toastText(), "This drawing can’t be read, so it can’t be changed");
    EXPECT_EQ(LogCapture::lines.filter("drawings of a note cannot be read").size(), 1);
}

TEST_F(DrawingOperationsTest, strokesThatAreNotNumbersAreDroppedBeforeStoring)
{
    DrawingOperations::addStroke(model, *note, first, stroke(10));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each stroke has its bad number in another place: NaN in the second point, infinity in the
    // first point, and infinity in the field after the points.
    const QList<Stroke> bad{Stroke{0, {{0, 0}, {nan, 1}}, {}, {}}, Stroke{0, {{inf, 0}}, {}, {}},
        Stroke{0, {{0, 0}}, inf, {}}};
    for (const Stroke& s : bad)
        EXPECT_FALSE(DrawingOperations::addStroke(model, *note, first, s));
    // A mixed list is not refused whole: bad[0] is dropped and stroke(20) is stored.
    DrawingOperations::replaceStrokes(model, *note, second, {bad[0], stroke(20)});
    EXPECT_EQ(DrawingOperations::strokes(*note, first), QList<Stroke>{stroke(10)});
    EXPECT_EQ(DrawingOperations::strokes(*note, second), QList<Stroke>{stroke(20)});
    EXPECT_TRUE(DrawingOperations::readable(*note));
}

TEST_F(DrawingOperationsTest, aMapThatCannotBeEncodedKeepsTheOldData)
{
    LogCapture log;
    DrawingOperations::addStroke(model, *note, first, stroke(10));
    const auto before = note->drawingsData();
    const QDateTime edited = note->updated();
    // Moves time on by a minute, because a refused write that still set the edit time would
    // otherwise go unnoticed.
    clock.set(drawnAt.addSecs(60));
    UuidHash<QList<Stroke>> drawings = note->drawings();
    // writeDrawings is given the map directly, so the infinite x reaches the encoding step instead
    // of being dropped first as addStroke does.
    drawings[second] = {Stroke{0, {{qInf(), 0}}, {}, {}}};
    EXPECT_FALSE(DrawingOperations::writeDrawings(model, *note, drawings, QStringLiteral("Draw")));
    EXPECT_EQ(note->drawingsData(), before);
    EXPECT_EQ(note->updated(), edited);
    EXPECT_EQ(toastText(), "The drawing couldn’t be saved");
    EXPECT_EQ(LogCapture::lines.filter("cannot be stored").size(), 1);
}

} // namespace
