#pragma once

#include "Model/NoteLockService.h"
#include "OwnerAuth.h"
#include "UuidKey.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>

class AppModel;
class Note;
class SessionWatch;

// Which locked notes the owner has opened in this run, and the flows that lock a note, open it
// and remove its lock. A locked note's content is hidden while its id is not in `unlocked`.
// Main thread only.
class NoteLock : public QObject, public NoteLockService {
    Q_OBJECT
public:
    NoteLock(AppModel& model, OwnerAuth& auth, QObject* parent = nullptr);
    ~NoteLock() override;

    const UuidSet& unlocked() const { return m_unlocked; }
    bool isUnlocked(const QUuid& noteID) const override { return m_unlocked.contains(noteID); }

    // Locks an unlocked note at once; for a locked one, asks for the owner and then removes the lock.
    void toggle(Note& note);
    // Asks for the owner and opens the note until the next relock.
    void unlock(const QUuid& noteID, const QString& title) override;
    // True when the owner proved who they are; false, later, for a refusal or a cancel. When
    // nothing can check, a toast says so.
    void authenticate(const QString& reason, std::function<void(bool)> done);
    // Hides every opened note again and drops the undo and redo steps that would show one.
    void relock();
    // Relocks whenever the computer sleeps or the screen locks.
    void watch(SessionWatch& session);

Q_SIGNALS:
    void unlockedChanged();

private:
    // Marks the step being built: replaying it shows a locked note's content (or does not). The
    // mark turns over on each replay, as undoing a lock reveals and redoing it hides.
    void markStep(bool replayReveals);
    void announce();

    AppModel& m_model;
    OwnerAuth& m_auth;
    UuidSet m_unlocked;
    // Owners of the step marks, by address.
    const char m_revealing = 0;
    const char m_hiding = 0;
};
