/*
 * Locks a note at once, and asks the owner before it opens one or removes its lock. Opened notes
 * are ids in a set in memory, which a relock empties, while the lock itself is set on the note
 * inside an undo group. Each such group also carries a mark, so that a relock can drop the steps
 * whose replay would show hidden content.
 */
#include "Notes/NoteLock.h"

#include "Model/AppModel.h"
#include "SessionWatch.h"
#include "Store/Note.h"
#include "Store/UndoManager.h"

#include <QPointer>

namespace {
QString quotedTitle(const QString& title)
{
    return QStringLiteral("\u201C%1\u201D").arg(title);
}
} // namespace

NoteLock::NoteLock(AppModel& model, OwnerAuth& auth, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_auth(auth)
{
}

NoteLock::~NoteLock()
{
    // The marks' undo actions hold this object, so they must leave the manager before it goes.
    if (UndoManager* manager = m_model.undoManager()) {
        manager->removeAllActions(&m_revealing);
        manager->removeAllActions(&m_hiding);
    }
}

void NoteLock::announce()
{
    Q_EMIT unlockedChanged();
    Q_EMIT NoteLockNotices::shared().unlockedChanged();
}

void NoteLock::markStep(bool replayReveals)
{
    UndoManager* manager = m_model.undoManager();
    if (!manager)
        return;
    // Registering during the replay puts the mark, turned over, on the other stack: undoing a lock
    // uses up a revealing mark and leaves a hiding one for redo.
    manager->registerUndo([this, replayReveals] { markStep(!replayReveals); }, replayReveals ? &m_revealing : &m_hiding);
}

void NoteLock::toggle(Note& note)
{
    if (!note.locked()) {
        // A lock that no password could ever open would hide the note for good.
        if (!m_auth.canAuthenticate()) {
            m_model.showToast(QStringLiteral("Can't lock notes: this account has no password that can be checked"));
            return;
        }
        m_model.withUndoGroup(QStringLiteral("Lock Note"), [&] {
            note.setLocked(true);
            markStep(true);
        });
        // Removing a lock leaves an id here if the note had been opened, and with it the newly
        // locked note would still show.
        m_unlocked.remove(note.uuid());
        announce();
        m_model.deskChanged();
        m_model.reindexSearchNow();
        m_model.showToast(QStringLiteral("Locked \u2014 your password opens it"));
        return;
    }
    const QUuid id = note.uuid();
    authenticate(QStringLiteral("remove the lock from ") + quotedTitle(note.title()), [this, id](bool confirmed) {
        // The answer comes later, so the note is found again by id: it may be gone or unlocked by
        // now.
        Note* found = confirmed ? m_model.note(id) : nullptr;
        if (!found || !found->locked())
            return;
        m_model.withUndoGroup(QStringLiteral("Remove Lock"), [&] {
            found->setLocked(false);
            markStep(false);
        });
        m_model.deskChanged();
        m_model.reindexSearchNow();
        m_model.showToast(QStringLiteral("Lock removed"));
    });
}

void NoteLock::unlock(const QUuid& noteID, const QString& title)
{
    authenticate(QStringLiteral("open ") + quotedTitle(title), [this, noteID](bool confirmed) {
        if (!confirmed)
            return;
        m_unlocked.insert(noteID);
        announce();
    });
}

void NoteLock::authenticate(const QString& reason, std::function<void(bool)> done)
{
    m_auth.authenticate(reason, [self = QPointer<NoteLock>(this), done = std::move(done)](OwnerAuth::Outcome outcome) {
        if (!self)
            return;
        if (outcome == OwnerAuth::Outcome::unavailable)
            self->m_model.showToast(QStringLiteral("Can't verify it's you on this computer"));
        done(outcome == OwnerAuth::Outcome::confirmed);
    });
}

void NoteLock::relock()
{
    m_unlocked.clear();
    if (UndoManager* manager = m_model.undoManager())
        manager->removeStepsWith(&m_revealing);
    announce();
}

void NoteLock::watch(SessionWatch& session)
{
    connect(&session, &SessionWatch::sessionLocking, this, &NoteLock::relock);
}
