#pragma once

#include "Stroke.h"

#include <QList>
#include <QString>

class AppModel;
class Sticky;

// The writes of a sketch sticky: each stroke drawn and each erase is one undo step of its own,
// clearing is one step with a toast to take it back; the ink colour and the title are bookkeeping
// and never undoable. Every write ends in the model's debounced save. Main thread only.
namespace SketchOperations {

// Appends the stroke: the step "Draw".
void addStroke(AppModel& model, Sticky& sticky, const Stroke& stroke);
// Replaces every stroke with the list an erase left: the step "Erase".
void replaceStrokes(AppModel& model, Sticky& sticky, const QList<Stroke>& strokes);
// Empties the sketch, also an empty one: the step "Clear Sketch" and the toast "Sketch cleared".
void clearSketch(AppModel& model, Sticky& sticky);
void setInk(AppModel& model, Sticky& sticky, quint32 ink);
void setTitle(AppModel& model, Sticky& sticky, const QString& title);

} // namespace SketchOperations
