/*
 * Keeps the Today list and brings back notes that have gone unopened for long. Changes to the list
 * stay out of undo; flips are announced by todayChanged(), while added and removed lines go
 * through deskChanged(). resurfaceCandidate() picks a note by its last opening and its resurface
 * date, and stickResurfaced() and resurfaceLater() rewrite both, so the same note is not picked
 * again at once.
 */
#include "Model/AppModel.h"

#include "Model/NoteIndex.h"
#include "Resurface.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/TodayItem.h"

#include <algorithm>

void AppModel::toggleTodayItem(TodayItem& item)
{
    setTodayItemsDone({{&item, !item.done()}});
}

// Takes the flips as a batch, so that many lines cost one save and one signal.
void AppModel::setTodayItemsDone(const QList<std::pair<TodayItem*, bool>>& changes)
{
    if (changes.isEmpty())
        return;
    withoutUndo([&] {
        for (const auto& [item, done] : changes)
            item->setDone(done);
    });
    scheduleSave();
    // The list holds the same objects: its views are told of the flips here, once.
    Q_EMIT todayChanged();
    // The toast needs a line set to done in this batch and no open line left, so unticking never
    // shows it, nor does an empty list.
    const bool ticked = std::any_of(changes.cbegin(), changes.cend(), [](const auto& change) { return change.second; });
    if (ticked && !m_today.isEmpty()
        && std::all_of(m_today.cbegin(), m_today.cend(), [](const TodayItem* line) { return line->done(); }))
        showToast(QStringLiteral("Today’s list cleared. Nice."));
}

void AppModel::addTodayItem(const QString& text)
{
    const QString trimmed = trimmedSpacesAndTabs(text);
    if (trimmed.isEmpty())
        return;
    // One above the largest order, wherever that line stands in the list: orders 1, 5 and 2 give
    // 6. The first line gets 1.
    qint64 order = 1;
    if (!m_today.isEmpty()) {
        const auto largest = std::max_element(m_today.cbegin(), m_today.cend(),
            [](const TodayItem* a, const TodayItem* b) { return a->order() < b->order(); });
        order = (*largest)->order() + 1;
    }
    withoutUndo([&] { context().insert(std::make_unique<TodayItem>(trimmed, false, order)); });
    deskChanged();
}

void AppModel::removeTodayItem(TodayItem& item)
{
    withoutUndo([&] { context().remove(&item); });
    deskChanged();
}

Note* AppModel::resurfaceCandidate() const
{
    const QDateTime now = Clock::now();
    const QDateTime cutoff = m_calendar.addDays(now, -resurfaceAfterDays);
    // The due notes, earliest opened first (of equal dates the first in the list); the first with a
    // snippet wins. Only its snippet, and those of any before it without one, are read.
    struct Due {
        qint64 opened;
        Note* note;
    };
    std::vector<Due> due;
    for (Note* note : m_notes) {
        // A locked note is never the candidate, whose snippet stickResurfaced() copies into a
        // sticky.
        if (note->locked() || note->isDeleted())
            continue;
        const std::optional<QDateTime> at = note->resurfaceAt();
        const QDateTime opened = note->opened();
        // A set date overrules the last opening both ways: a note unopened for years but dated
        // tomorrow is not due, while one opened today and dated yesterday is.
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

void AppModel::stickResurfaced(Note& note)
{
    NewSticky request;
    request.kind = StickyKind::text;
    request.color = PaperColor::lilac;
    request.text = note.title() + u'\n' + note.snippet();
    request.size = QSizeF(236, 130);
    request.quiet = true;
    // Without a main screen the request carries neither a position nor a screen.
    if (m_screens) {
        if (const std::optional<Screens::Screen> main = m_screens->mainScreen()) {
            request.at = QPointF(330, 300);
            request.screen = main;
        }
    }
    const QString title = note.title();
    addSticky(request);
    // Opened now and without a date, the note falls back to the cutoff rule and its wait starts
    // afresh.
    withoutUndo([&] {
        note.setOpened(Clock::now());
        note.setResurfaceStep(0);
        note.setResurfaceAt(std::nullopt);
    });
    scheduleSave();
    showToast(QStringLiteral("Stuck “%1” to your desktop").arg(title));
}

void AppModel::resurfaceLater(Note& note)
{
    // One reading of the clock serves both the new date and the opening.
    const QDateTime now = Clock::now();
    withoutUndo([&] {
        note.setResurfaceAt(Resurface::later(now, m_calendar));
        note.setOpened(now);
    });
    deskChanged();
    showToast(QStringLiteral("Will resurface in 2 weeks"));
}

void AppModel::archiveNote(Note& note)
{
    // The flag and the cleared date share one undo step, so the toast's button brings back both. A
    // date still to come is kept.
    const quint64 step = undoStep(QStringLiteral("Archive Note"), [&] {
        note.setArchived(true);
        // Answered: a passed "Later" date no longer asks for it.
        if (note.resurfaceAt() && *note.resurfaceAt() <= Clock::now())
            note.setResurfaceAt(std::nullopt);
    });
    deskChanged();
    showToast(QStringLiteral("Archived. You can always search for it."), QStringLiteral("Undo"), undoStepAction(step));
}
