#pragma once

#include "Model/NotesUI.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QTimer>

#include <functional>

class AppModel;
class Note;

// What the note editor needs of the model besides the note operations: the notes window's
// shared state, delayed work on the app's clock, and the rule that keeps an open editor and
// the note's other writers from overwriting each other. Reached through `AppModel::editorOps`.
class EditorOps {
public:
    EditorOps();
    ~EditorOps();
    EditorOps(const EditorOps&) = delete;
    EditorOps& operator=(const EditorOps&) = delete;

    NotesUI& ui() { return m_ui; }

    // Still in the store and not deleted; nothing is ever written into any other note.
    static bool isLive(const Note& note);

    // Runs `work` once, `msecs` from now by the app's clock, unless cancelled first. A timer
    // runs it in the app; tests move the clock and call `runDue`. Returns a ticket, never 0.
    quint64 after(int msecs, std::function<void()> work);
    void cancel(quint64 ticket);
    // Runs the work that has come due by the app's clock.
    void runDue();
    bool hasDelayedWork() const { return !m_delayed.isEmpty(); }

    // Another writer of the note's blocks (a linked sticky, a canvas link) holds one of these
    // around its read and write: the open editor's typing goes in first as its own step, and
    // the editor takes the result afterwards, so neither change overwrites the other.
    class OutsideWrite {
    public:
        OutsideWrite(AppModel& model, const Note* note);
        ~OutsideWrite();
        OutsideWrite(const OutsideWrite&) = delete;
        OutsideWrite& operator=(const OutsideWrite&) = delete;

    private:
        AppModel& m_model;
        const Note* m_note;
        bool m_editing = false;
    };

private:
    struct Delayed {
        quint64 ticket = 0;
        QDateTime due;
        // The timer's own measure, so a wall clock set back never holds a save.
        QDeadlineTimer deadline;
        std::function<void()> work;
    };
    void run(bool timerFired);
    void arm();

    NotesUI m_ui;
    QTimer m_timer;
    QList<Delayed> m_delayed;
    quint64 m_nextTicket = 1;
};
