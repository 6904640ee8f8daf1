#pragma once

#include "Screens.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class DeskOps;
class NoteOps;
class Pad;
class Sticky;

// A pad's life on the desk: made from stickies, sheets added, peeled off, cycled and flipped,
// unstacked, deleted or opened as a note, and its name, visibility, spread, layer and fold.
// Reached through `AppModel::padOps`.
class PadOps {
public:
    PadOps(AppModel& model, DeskOps& desk, NoteOps& notes);
    PadOps(const PadOps&) = delete;
    PadOps& operator=(const PadOps&) = delete;

    // `at` is the rectangle the pad's sheets take, in stored coordinates.
    Pad* makePad(const QList<Sticky*>& stickies, const QString& name, const std::optional<QRectF>& at);
    void addToPad(Sticky& sticky, Pad& pad);
    void peelOffSheet(Sticky& sticky, const std::optional<Screens::Screen>& screen, const QRectF& rect);
    // The peel-off toast's "Put back": onto the pad again, or undoing the peel when the pad went with it.
    void putBackSheet(const QUuid& padID, const QUuid& stickyID, quint64 peelStep);
    void cycleTopSheet(Pad& pad);
    void flipToBack(Sticky& sticky);
    void unstackPad(Pad& pad);
    void deletePad(Pad& pad);
    void openPadAsNote(Pad& pad);
    void renamePad(Pad& pad, const QString& name);
    void setPadHidden(Pad& pad, bool hidden);
    void setPadSpread(Pad& pad, bool spread);
    void togglePadLayer(Pad& pad);
    void setPadCollapsed(Pad& pad, bool collapsed);

private:
    AppModel& m_model;
    DeskOps& m_desk;
    NoteOps& m_notes;
};
