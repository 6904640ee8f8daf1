/*
 * Each edit reads the note's whole map of drawings, changes one block's entry in that copy and
 * writes the whole map back, so the other blocks' strokes are carried along in every write. The
 * edits share one way in, drawingsToChange, and one way out, writeDrawings; either can refuse, and
 * then the note is not touched. The plain reads use neither, so they raise no toast here.
 */
#include "Model/DrawingOperations.h"

#include "Log.h"
#include "Model/AppModel.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "UuidKey.h"

#include <algorithm>
#include <cmath>

namespace {

bool isFiniteStroke(const Stroke& stroke)
{
    // The width is optional: a stroke without one is judged by its points alone.
    if (stroke.width && !std::isfinite(*stroke.width))
        return false;
    return std::all_of(stroke.points.begin(), stroke.points.end(),
        [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
}

// Notes whose unreadable drawings were logged already: once per note and run is enough.
UuidSet& loggedUnreadable()
{
    // Ids are never taken out, so a note is logged once even if its drawings become readable and
    // fail again later.
    static UuidSet notes;
    return notes;
}

// The note's drawings for a write; none, after telling the user, when they cannot be read.
std::optional<UuidHash<QList<Stroke>>> drawingsToChange(AppModel& model, const Note& note)
{
    auto drawings = note.readDrawings();
    if (drawings)
        return drawings;
    if (!loggedUnreadable().contains(note.uuid())) {
        loggedUnreadable().insert(note.uuid());
        qCWarning(logData, "drawings of a note cannot be read; they are left unchanged");
    }
    // Outside the check above on purpose: the log is limited to one entry, but each refused edit
    // has to tell the user why nothing changed.
    model.showToast(QStringLiteral("This drawing can’t be read, so it can’t be changed"));
    return std::nullopt;
}

} // namespace

namespace DrawingOperations {

QList<Stroke> strokes(const Note& note, const QUuid& blockID)
{
    // Unreadable drawings look the same as an empty block here; readable() tells them apart.
    return note.drawings().value(blockID);
}

bool readable(const Note& note)
{
    return note.readDrawings().has_value();
}

bool addStroke(AppModel& model, Note& note, const QUuid& blockID, const Stroke& stroke)
{
    // A point that is not a number cannot be stored, and would make the whole map unstorable.
    if (!isFiniteStroke(stroke))
        return false;
    auto drawings = drawingsToChange(model, note);
    if (!drawings)
        return false;
    (*drawings)[blockID].append(stroke);
    return writeDrawings(model, note, *drawings, QStringLiteral("Draw"));
}

bool replaceStrokes(AppModel& model, Note& note, const QUuid& blockID, const QList<Stroke>& strokes)
{
    auto drawings = drawingsToChange(model, note);
    if (!drawings)
        return false;
    // Bad strokes are left out one by one instead of refusing the erase. If the only stroke left
    // has an infinite width, kept is empty and the block loses its entry rather than holding an
    // empty list.
    QList<Stroke> kept;
    std::copy_if(strokes.begin(), strokes.end(), std::back_inserter(kept), isFiniteStroke);
    if (kept.isEmpty())
        drawings->remove(blockID);
    else
        drawings->insert(blockID, kept);
    return writeDrawings(model, note, *drawings, QStringLiteral("Erase"));
}

bool clearDrawing(AppModel& model, Note& note, const QUuid& blockID)
{
    auto drawings = drawingsToChange(model, note);
    if (!drawings)
        return false;
    drawings->remove(blockID);
    return writeDrawings(model, note, *drawings, QStringLiteral("Clear Drawing"));
}

bool writeDrawings(AppModel& model, Note& note, const UuidHash<QList<Stroke>>& drawings, const QString& actionName)
{
    // Encoding comes before the undo step opens, so a failure leaves neither an empty step nor a
    // new updated time.
    const auto data = Note::encodeDrawings(drawings);
    if (!data) {
        qCWarning(logData, "drawings of a note cannot be stored; the note keeps its previous drawings");
        model.showToast(QStringLiteral("The drawing couldn’t be saved"));
        return false;
    }
    model.undoStep(actionName, [&] {
        note.setDrawingsData(*data);
        note.setUpdated(Clock::now());
    });
    model.scheduleSave();
    return true;
}

} // namespace DrawingOperations
