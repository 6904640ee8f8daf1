/*
 * Delayed work waits in one list served by a single-shot timer, which is set again to the soonest
 * deadline whenever the list changes. Both the timer and runDue lead to the same pass over the
 * list, which takes each due entry out before running it. Separately, OutsideWrite brackets
 * another writer's change with a flush and a reload of the open editor.
 */
#include "Model/EditorOps.h"

#include "Model/AppModel.h"
#include "Store/Clock.h"
#include "Store/Note.h"

#include <algorithm>

EditorOps::EditorOps()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { run(true); });
}

EditorOps::~EditorOps() = default;

bool EditorOps::isLive(const Note& note)
{
    return note.context() != nullptr && !note.isDeleted();
}

quint64 EditorOps::after(int msecs, std::function<void()> work)
{
    const quint64 ticket = m_nextTicket++;
    m_delayed.append(Delayed{ticket, Clock::now().addMSecs(msecs), QDeadlineTimer(msecs), std::move(work)});
    arm();
    return ticket;
}

void EditorOps::cancel(quint64 ticket)
{
    m_delayed.removeIf([&](const Delayed& d) { return d.ticket == ticket; });
    arm();
}

void EditorOps::runDue()
{
    run(false);
}

void EditorOps::run(bool timerFired)
{
    const QDateTime now = Clock::now();
    QList<quint64> due;
    for (const Delayed& d : std::as_const(m_delayed)) {
        // The deadline counts only when the timer fired; runDue goes by the app's clock alone, so
        // real time passing in a test runs nothing early.
        if (d.due <= now || (timerFired && d.deadline.hasExpired()))
            due.append(d.ticket);
    }
    // One at a time: a piece of work may cancel or add others.
    for (quint64 ticket : std::as_const(due)) {
        // Looked up again by ticket, because work run earlier in this loop may have cancelled this
        // entry or moved the others in the list.
        const auto found = std::find_if(m_delayed.begin(), m_delayed.end(), [&](const Delayed& d) { return d.ticket == ticket; });
        if (found == m_delayed.end())
            continue;
        // Moved out and erased before the call, so a nested run cannot start it twice.
        const std::function<void()> work = std::move(found->work);
        m_delayed.erase(found);
        work();
    }
    arm();
}

void EditorOps::arm()
{
    if (m_delayed.isEmpty()) {
        m_timer.stop();
        return;
    }
    qint64 soonest = m_delayed.first().deadline.remainingTime();
    for (const Delayed& d : std::as_const(m_delayed))
        soonest = std::min(soonest, d.deadline.remainingTime());
    m_timer.start(int(std::max<qint64>(0, soonest)));
}

EditorOps::OutsideWrite::OutsideWrite(AppModel& model, const Note* note)
    : m_model(model)
    , m_note(note)
{
    EditorDocument* editor = model.activeEditor();
    m_editing = note && editor && editor->note() == note;
    if (m_editing)
        editor->flush();
}

EditorOps::OutsideWrite::~OutsideWrite()
{
    // Fetched again, since the editor may have closed or changed notes meanwhile. An editor that
    // was not flushed at the start is not reloaded either.
    EditorDocument* editor = m_model.activeEditor();
    if (m_editing && editor && editor->note() == m_note)
        editor->reload();
}
