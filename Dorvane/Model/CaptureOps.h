#pragma once

#include <QString>

#include <optional>

class AppModel;
class NoteOps;
class Pad;
class Sticky;
class StickyOps;
struct CaptureResult;

// What a parsed capture line or a paste becomes: a sticky, a note in the Drawer or an open
// note. Reached through `AppModel::captureOps`.
class CaptureOps {
public:
    CaptureOps(AppModel& model, StickyOps& stickies, NoteOps& notes);
    CaptureOps(const CaptureOps&) = delete;
    CaptureOps& operator=(const CaptureOps&) = delete;

    // A sticky from a parsed capture line, placed near the top right, with its own toast.
    Sticky* addCapturedSticky(const CaptureResult& result);
    // A note in the Drawer ("Inbox"), with a toast that opens it.
    void saveCaptureToDrawer(const CaptureResult& result);
    // A new note in the notes window's folder, opened.
    void openCaptureAsNote(const CaptureResult& result);
    // Several lines make a checklist sticky; one line is captured like a typed line.
    void addPastedSticky(const QString& text);
    // The pad at that index of `pads()`; none outside the list.
    Pad* padAtIndex(std::optional<int> index) const;

private:
    AppModel& m_model;
    StickyOps& m_stickies;
    NoteOps& m_notes;
};
