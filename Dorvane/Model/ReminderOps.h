#pragma once

#include "AlertEngine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class AppModel;
class Sticky;
struct When;

// The only code that changes a sticky's reminder and timer; every change ends in a
// notification rebuild and a save. Reached through `AppModel::reminderOps`.
class ReminderOps {
public:
    explicit ReminderOps(AppModel& model);
    ReminderOps(const ReminderOps&) = delete;
    ReminderOps& operator=(const ReminderOps&) = delete;

    // The engine's view of the sticky.
    AlertState alertState(const Sticky& sticky) const;
    // What the per-second tick reads and writes back of a sticky: its state without the title and
    // the repeat rule, which the tick reads neither of and writing back never stores, so a quiet
    // second decodes no JSON and formats no text.
    static AlertState tickState(const Sticky& sticky);
    // Writes the engine's progress back, never undoable; due, level and rule are not written.
    void applyAlertState(const AlertState& state, Sticky& sticky);
    // No level keeps the sticky's level, or gives banner to a sticky without one.
    void setReminder(Sticky& sticky, const QDateTime& due, std::optional<AlertLevel> level);
    void removeReminder(Sticky& sticky);
    void snoozeSticky(Sticky& sticky, const AlertEngine::Snooze& choice);
    // A repeating reminder moves to its next occurrence; any other is cleared.
    void completeReminder(Sticky& sticky);
    void setAlertLevel(Sticky& sticky, AlertLevel level);
    void startTimer(Sticky& sticky, int minutes);
    // Runs the timer for exactly that many minutes from now; not undoable.
    void addTimerMinutes(Sticky& sticky, int minutes);
    void removeTimer(Sticky& sticky);
    // Restarts a finished timer, else pauses a running one or resumes a paused one.
    void toggleTimer(Sticky& sticky);
    // Date shorthand and #tags the caller parsed from the sticky's text or a checklist row.
    void applyShorthandReminder(Sticky& sticky, const When& when, const QStringList& tags);
    // The menu command: the reminder menu of the key sticky, else of the selected note's sticky.
    void addReminder();

private:
    quint64 setReminderStep(Sticky& sticky, const QDateTime& due, std::optional<AlertLevel> level);
    quint64 removeReminderStep(Sticky& sticky);
    void removeCard(const QString& key);
    void clearDelivered(const Sticky& sticky);
    // The notification rebuild and the save that end every change.
    void remindersChanged();

    AppModel& m_model;
};
