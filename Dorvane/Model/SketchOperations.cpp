/*
 * Sends every change to a sketch through AppModel: strokes are replaced as a whole list inside
 * undoStep, ink and title go through withoutUndo, and scheduleSave comes after the change.
 */
#include "Model/SketchOperations.h"

#include "Model/AppModel.h"
#include "Store/Sticky.h"

namespace SketchOperations {

void addStroke(AppModel& model, Sticky& sticky, const Stroke& stroke)
{
    // Strokes are read, extended and set back as one list, so the undo step covers a single write
    // to the sticky.
    QList<Stroke> strokes = sticky.strokes();
    strokes.append(stroke);
    model.undoStep(QStringLiteral("Draw"), [&] { sticky.setStrokes(strokes); });
    model.scheduleSave();
}

void replaceStrokes(AppModel& model, Sticky& sticky, const QList<Stroke>& strokes)
{
    model.undoStep(QStringLiteral("Erase"), [&] { sticky.setStrokes(strokes); });
    model.scheduleSave();
}

void clearSketch(AppModel& model, Sticky& sticky)
{
    const quint64 step = model.undoStep(QStringLiteral("Clear Sketch"), [&] { sticky.setStrokes({}); });
    model.scheduleSave();
    // Undoes the clearing only while it is the newest step, never whatever came after it.
    model.showToast(QStringLiteral("Sketch cleared"), QStringLiteral("Undo"), model.undoStepAction(step));
}

void setInk(AppModel& model, Sticky& sticky, quint32 ink)
{
    // Choosing the current ink again returns before the write and so schedules no save.
    if (sticky.inkRaw() == ink)
        return;
    model.withoutUndo([&] { sticky.setInkRaw(ink); });
    model.scheduleSave();
}

void setTitle(AppModel& model, Sticky& sticky, const QString& title)
{
    if (sticky.listTitle() == title)
        return;
    model.withoutUndo([&] { sticky.setListTitle(title); });
    model.scheduleSave();
}

} // namespace SketchOperations
