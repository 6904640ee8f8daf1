#pragma once

#include <QList>
#include <QString>

#include <utility>

class AppModel;
class Note;
class StickyOps;
class TodayItem;

// The Today list's lines and the Resurfaced card's note: what the widgets and the Today
// window change. Reached through `AppModel::todayOps`.
class TodayOps {
public:
    TodayOps(AppModel& model, StickyOps& stickies);
    TodayOps(const TodayOps&) = delete;
    TodayOps& operator=(const TodayOps&) = delete;

    // Not undoable; ticking the last open line of the list says so.
    void toggleTodayItem(TodayItem& item);
    // Sets each item's done flag, with one save, one notice to the views and at most one toast.
    void setTodayItemsDone(const QList<std::pair<TodayItem*, bool>>& changes);
    // Appends the text trimmed of spaces and tabs; nothing for a blank text. Not undoable.
    void addTodayItem(const QString& text);
    // Deletes the line at once. Not undoable.
    void removeTodayItem(TodayItem& item);
    // The note the Resurfaced card shows: unlocked, with a preview, and either due again by its
    // "Later" date or not opened for three weeks; the one opened longest ago. None when none is.
    Note* resurfaceCandidate() const;
    // Copies the note onto a lilac sticky and counts it as opened.
    void stickResurfaced(Note& note);
    // Asks again in two weeks.
    void resurfaceLater(Note& note);
    // Lets the note go to the archive, with an "Undo" in its toast.
    void archiveNote(Note& note);
    static constexpr int resurfaceAfterDays = 21;
    static constexpr int resurfaceLaterDays = 14;

private:
    AppModel& m_model;
    StickyOps& m_stickies;
};
