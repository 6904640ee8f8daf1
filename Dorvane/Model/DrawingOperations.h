#pragma once

#include "Stroke.h"
#include "UuidKey.h"

#include <QList>
#include <QUuid>

class AppModel;
class Note;

// The writes of a note's drawing blocks. A note keeps the strokes of all its drawings in one
// map by block id; each stroke drawn, each erase and each clearing is one undo step followed by
// the model's debounced save. A write never replaces stored drawings it could not read, and never
// stores a map it could not encode: it leaves the note as it was, says so in a toast and logs it.
// Main thread only.
namespace DrawingOperations {

// The block's strokes; none when it has no entry or the note's drawings cannot be read.
QList<Stroke> strokes(const Note& note, const QUuid& blockID);
// Whether the note's stored drawings can be read (no drawings at all can).
bool readable(const Note& note);

// Each returns whether the note was written.
// Appends the stroke: the step "Draw". A stroke with a point or width that is not a finite number
// is dropped and nothing is written.
bool addStroke(AppModel& model, Note& note, const QUuid& blockID, const Stroke& stroke);
// The strokes an erase left: the step "Erase"; none left removes the block's entry.
bool replaceStrokes(AppModel& model, Note& note, const QUuid& blockID, const QList<Stroke>& strokes);
// Removes the block's entry: the step "Clear Drawing".
bool clearDrawing(AppModel& model, Note& note, const QUuid& blockID);

// Writes the whole map as one named step, unless it cannot be encoded.
bool writeDrawings(AppModel& model, Note& note, const UuidHash<QList<Stroke>>& drawings, const QString& actionName);

} // namespace DrawingOperations
