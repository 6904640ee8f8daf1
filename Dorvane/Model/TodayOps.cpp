/*
 * Changes the lines of the Today list, and picks and answers the old note offered for another
 * look. Ticks, added and removed lines and the note's resurfacing dates are written inside
 * withoutUndo, while archiving runs as an undo step. After the change comes scheduleSave or
 * deskChanged, and a toast, where there is one, comes last.
 */
#include "Model/TodayOps.h"

#include "Model/AppModel.h"
#include "Model/NoteIndex.h"
#include "Model/StickyOps.h"
#include "Resurface.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/TodayItem.h"

#include <algorithm>

TodayOps::TodayOps(AppModel& model, StickyOps& stickies) : m_model(model), m_stickies(stickies) {}

void TodayOps::toggleTodayItem(TodayItem& item)
{
    // A single flip takes the batch path, so it gets the same save, notice and closing toast.
    setTodayItemsDone({{&item, !item.done()}});
}

void TodayOps::setTodayItemsDone(const QList<std::pair<TodayItem*, bool>>& changes)
{
    if (changes.isEmpty())
        return;
    m_model.withoutUndo([&] {
        for (const auto& [item, done] : changes)
            item->setDone(done);
    });
    m_model.scheduleSave();
    // The list holds the same objects: its views are told of the flips here, once.
    Q_EMIT m_model.todayChanged();
    // At least one change must set a line to done, so a batch that only unticks brings no toast.
    // The check for an empty list is needed because all_of is true for one.
    const bool ticked = std::any_of(changes.cbegin(), changes.cend(), [](const auto& change) { return change.second; });
    const QList<TodayItem*>& today = m_model.today();
    if (ticked && !today.isEmpty()
        && std::all_of(today.cbegin(), today.cend(), [](const TodayItem* line) { return line->done(); }))
        m_model.showToast(QStringLiteral("Today’s list cleared. Nice."));
}

void TodayOps::addTodayItem(const QString& text)
{
    const QString trimmed = trimmedSpacesAndTabs(text);
    if (trimmed.isEmpty())
        return;
    // The new line gets one more than the largest order, not the count, so gaps left by removed
    // lines cannot cause a clash: orders 1, 2 and 5 give 6. The first line gets 1.
    qint64 order = 1;
    const QList<TodayItem*>& today = m_model.today();
    if (!today.isEmpty()) {
        const auto largest = std::max_element(today.cbegin(), today.cend(),
            [](const TodayItem* a, const TodayItem* b) { return a->order() < b->order(); });
        order = (*largest)->order() + 1;
    }
    m_model.withoutUndo([&] { m_model.context().insert(std::make_unique<TodayItem>(trimmed, false, order)); });
    m_model.deskChanged();
}

void TodayOps::removeTodayItem(TodayItem& item)
{
    m_model.withoutUndo([&] { m_model.context().remove(&item); });
    m_model.deskChanged();
}

Note* TodayOps::resurfaceCandidate() const
{
    const QDateTime now = Clock::now();
    const QDateTime cutoff = m_model.calendar().addDays(now, -resurfaceAfterDays);
    // The due notes, earliest opened first (of equal dates the first in the list); the first with a
    // snippet wins. Only its snippet, and those of any before it without one, are read.
    struct Due {
        qint64 opened;
        Note* note;
    };
    std::vector<Due> due;
    for (Note* note : m_model.notes()) {
        if (note->locked() || note->isDeleted())
            continue;
        const std::optional<QDateTime> at = note->resurfaceAt();
        const QDateTime opened = note->opened();
        // A set date replaces the three-week rule instead of adding to it. A note opened 60 days
        // ago with a date of tomorrow stays out, while one opened yesterday whose date has just
        // passed is in.
        if (at ? *at <= now : opened < cutoff)
            due.push_back({opened.toMSecsSinceEpoch(), note});
    }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.opened < b.opened; });
    for (const Due& candidate : due) {
        if (!candidate.note->snippet().isEmpty())
            return candidate.note;
    }
    return nullptr;
}

void TodayOps::stickResurfaced(Note& note)
{
    StickyOps::NewSticky request;
    request.kind = StickyKind::text;
    request.color = PaperColor::lilac;
    request.text = note.title() + u'\n' + note.snippet();
    request.size = QSizeF(236, 130);
    request.quiet = true;
    // Without a main screen both the place and the screen stay unset, and the sticky falls back to
    // the cascade.
    if (Screens* screens = m_model.screens()) {
        if (const std::optional<Screens::Screen> main = screens->mainScreen()) {
            request.at = QPointF(330, 300);
            request.screen = main;
        }
    }
    const QString title = note.title();
    m_stickies.addSticky(request);
    // With the date cleared and the opened time set to now, the note is back under the three-week
    // rule, counted from this moment.
    m_model.withoutUndo([&] {
        note.setOpened(Clock::now());
        note.setResurfaceStep(0);
        note.setResurfaceAt(std::nullopt);
    });
    m_model.scheduleSave();
    m_model.showToast(QStringLiteral("Stuck “%1” to your desktop").arg(title));
}

void TodayOps::resurfaceLater(Note& note)
{
    const QDateTime now = Clock::now();
    m_model.withoutUndo([&] {
        note.setResurfaceAt(Resurface::later(now, m_model.calendar()));
        // The date alone now decides when the note is due. The opened time still counts later, as
        // it sorts this note behind due notes that were opened earlier.
        note.setOpened(now);
    });
    m_model.deskChanged();
    m_model.showToast(QStringLiteral("Will resurface in 2 weeks"));
}

void TodayOps::archiveNote(Note& note)
{
    // The flag and the date change in one step, whose number is handed to the toast's action
    // below. A "Later" date still ahead is kept.
    const quint64 step = m_model.undoStep(QStringLiteral("Archive Note"), [&] {
        note.setArchived(true);
        // Answered: a passed "Later" date no longer asks for it.
        if (note.resurfaceAt() && *note.resurfaceAt() <= Clock::now())
            note.setResurfaceAt(std::nullopt);
    });
    m_model.deskChanged();
    m_model.showToast(QStringLiteral("Archived. You can always search for it."), QStringLiteral("Undo"),
        m_model.undoStepAction(step));
}
