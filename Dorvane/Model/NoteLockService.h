#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

// The locked notes the user has unlocked by authenticating while the app runs.
class NoteLockService {
public:
    virtual ~NoteLockService() = default;
    virtual bool isUnlocked(const QUuid& noteID) const = 0;
    // Asks the owner to authenticate and, on success, adds the note to the unlocked set; answers
    // later, on the main thread, and says so through `NoteLockNotices`.
    virtual void unlock(const QUuid& /*noteID*/, const QString& /*title*/) {}

    // The lock the sticky bodies ask to open a note; its owner registers it (as it does with the
    // app model) and clears it before it goes.
    static NoteLockService* shared();
    static void setShared(NoteLockService* lock);
};

// Announces changes of the note lock's set of unlocked notes (an unlock, or every note locked again
// when the computer sleeps or the screen locks), for the views that show locked notes.
class NoteLockNotices : public QObject {
    Q_OBJECT
public:
    static NoteLockNotices& shared();

Q_SIGNALS:
    void unlockedChanged();
};
