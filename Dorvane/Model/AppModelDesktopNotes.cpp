/*
 * Puts a note on the desktop, either as a sky-coloured sticky linked to the note or as a text
 * sticky that falls due tomorrow. Both paths fill a NewSticky request, pass it to addSticky and
 * then read the undo serial, so the toast's Undo is tied to that step. linkedTodos goes the other
 * way: from a linked sticky back to the to-do blocks of its note.
 */
#include "Model/AppModel.h"

#include "Model/OnboardingService.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

namespace {

// Where a pinned note's sticky goes: this far left of the main screen's right edge, 60 pt down.
constexpr double pinLeftOfRightEdge = 560;
constexpr double pinBelowTop = 60;

} // namespace

void AppModel::pinNoteToDesktop(Note& note)
{
    const QUuid id = note.uuid();
    for (Sticky* shown : std::as_const(m_stickies)) {
        // The first sticky that already shows this note ends the call, so pinning twice adds no
        // second one.
        if (shown->noteUUID() != id)
            continue;
        // A sticky that sits on a pad is raised through the pad's id, a loose one through its own.
        if (m_desk)
            m_desk->bringToFront(shown->padUUID().value_or(shown->uuid()));
        showToast(QStringLiteral("Already on your desktop"));
        return;
    }

    context().processPendingChanges();
    withoutUndo([&] { note.setPinned(true); });
    if (m_onboarding)
        m_onboarding->tick(2);

    NewSticky request;
    request.kind = StickyKind::linked;
    request.color = PaperColor::sky;
    request.size = QSizeF(248, 236);
    if (m_screens) {
        // On a main screen 1920 wide the sticky goes to x = 1920 - 560 = 1360, y = 60. Without a
        // main screen, request.at keeps its default.
        if (const std::optional<Screens::Screen> main = m_screens->mainScreen())
            request.at = QPointF(main->visibleFrame.width() - pinLeftOfRightEdge, pinBelowTop);
    }
    request.noteUUID = id;
    request.quiet = true;
    addSticky(request);
    // Read straight after addSticky, before another change can move the serial on; 0 is used when
    // there is no undo manager.
    const quint64 step = undoManager() ? undoManager()->undoSerial() : 0;

    const QString title = note.title().isEmpty() ? QStringLiteral("Untitled") : note.title();
    showToast(QStringLiteral("Pinned “%1” — ticks stay in sync both ways").arg(title), QStringLiteral("Undo"),
        undoStepAction(step));
}

QList<AppModel::LinkedTodo> AppModel::linkedTodos(const Sticky& sticky) const
{
    QList<LinkedTodo> rows;
    const Note* shown = note(sticky.noteUUID());
    if (!shown)
        return rows;
    const QList<BlockData> blocks = shown->blocks();
    for (int i = 0; i < blocks.size(); ++i) {
        // The row keeps the block's position among all blocks, not among the to-dos: paragraph,
        // to-do, to-do gives 1 and 2, which still index the note's own list.
        if (blocks[i].kind == BlockKind::todo)
            rows.push_back(LinkedTodo{i, blocks[i]});
    }
    return rows;
}

void AppModel::remindTomorrow(Note& note)
{
    // The calendar moves a 9:00 that a clock change skips to the next valid time, and takes
    // the first of a repeated one.
    const QDateTime due = m_calendar.settingTime(m_calendar.addDays(Clock::now(), 1), 9, 0, 0);

    NewSticky request;
    request.kind = StickyKind::text;
    request.color = PaperColor::sky;
    // Double brackets are the wiki link form that outgoingLinks looks for, so a note titled Plan
    // is written as [[Plan]].
    request.text = QStringLiteral("[[") + note.title() + QStringLiteral("]]");
    request.title = note.title().isEmpty() ? QStringLiteral("Untitled") : note.title();
    request.due = due;
    request.quiet = true;
    addSticky(request);
    const quint64 step = undoManager() ? undoManager()->undoSerial() : 0;

    if (m_alerts)
        m_alerts->scheduleReschedule();
    showToast(QStringLiteral("Reminder set · Tomorrow ") + Shorthand::time(due, m_calendar, m_calendar.locale()),
        QStringLiteral("Undo"), undoStepAction(step));
}
