/*
 * Holds half-typed plan lines apart from the stored sticky and turns keyboard steps into edits of
 * it. Typing lands in m_drafts through setText(); commit() takes a draft out and hands it to
 * planOps(), while adding, indenting and deleting change a copy of the items and store the whole
 * list through stickyOps(). No Sticky pointer is kept between calls: place() looks the sticky and
 * the row up again by id, so a step that commits first has to call place() after that. m_asking
 * holds back the commit on focus loss while a deletion is being confirmed.
 */
#include "Planning/PlanItemEditor.h"

#include "Checklist.h"
#include "DayPlan.h"
#include "Identifier.h"
#include "Model/AppModel.h"
#include "Model/ChecklistOperations.h"
#include "Model/ConfirmDeleteOps.h"
#include "Model/PlanOps.h"
#include "Model/StickyOps.h"
#include "Store/Sticky.h"

#include <QPointer>
#include <QTimer>

PlanItemEditor::PlanItemEditor(AppModel& model, const QUuid& stickyID, QObject* parent)
    : QObject(parent), m_model(model), m_id(stickyID)
{
}

Sticky* PlanItemEditor::sticky() const
{
    return m_model.sticky(m_id);
}

std::optional<PlanItemEditor::Place> PlanItemEditor::place(const QUuid& id) const
{
    Sticky* s = sticky();
    if (!s)
        return std::nullopt;
    QList<CheckItem> items = s->items();
    const std::optional<qsizetype> index = ChecklistOperations::indexOf(items, id);
    if (!index)
        return std::nullopt;
    return Place{s, std::move(items), int(*index)};
}

std::optional<CheckItem> PlanItemEditor::stored(const QUuid& id) const
{
    const std::optional<Place> at = place(id);
    if (!at)
        return std::nullopt;
    return at->items[at->index];
}

QString PlanItemEditor::text(const QUuid& id) const
{
    const auto draft = m_drafts.constFind(id);
    if (draft != m_drafts.constEnd())
        return *draft;
    const std::optional<CheckItem> item = stored(id);
    return item ? item->text : QString();
}

void PlanItemEditor::setText(const QUuid& id, const QString& text)
{
    auto draft = m_drafts.find(id);
    if (draft != m_drafts.end()) {
        *draft = text;
        return;
    }
    // No draft is started for the stored words alone: they lack the start and length, so
    // committing them would drop both.
    const std::optional<CheckItem> item = stored(id);
    if (item && item->text == text)
        return;
    m_drafts.insert(id, text);
}

void PlanItemEditor::seed(const QUuid& id)
{
    if (m_drafts.contains(id))
        return;
    const std::optional<CheckItem> item = stored(id);
    if (!item)
        return;
    m_drafts.insert(id, DayPlan::raw(*item, m_model.calendar()));
    Q_EMIT draftChanged(id);
}

void PlanItemEditor::setFocused(const std::optional<QUuid>& id)
{
    if (id == m_focused)
        return;
    // m_focused changes before commit() and seed() emit draftChanged, so a listener that asks
    // focused() sees the new row. When m_asking holds the commit back, the draft stays in
    // m_drafts.
    const std::optional<QUuid> old = std::exchange(m_focused, id);
    if (old && m_asking != old)
        commit(*old);
    if (id)
        seed(*id);
}

void PlanItemEditor::commit(const QUuid& id)
{
    const auto draft = m_drafts.constFind(id);
    if (draft == m_drafts.constEnd())
        return;
    // The text is copied and the draft erased before the write, so a redraw set off by the write
    // gets the stored words from text(), and a nested commit() of the same row finds nothing to
    // write.
    const QString text = *draft;
    m_drafts.erase(draft);
    if (Sticky* s = sticky())
        m_model.planOps().editPlanItem(*s, id, text);
    // Unchanged, the sticky stays as it was: the field shows its stored words again all the same.
    Q_EMIT draftChanged(id);
}

void PlanItemEditor::commitAllDrafts()
{
    // commit() erases from m_drafts, so the ids are copied first; walking the hash itself would
    // use invalidated iterators.
    const QList<QUuid> ids(m_drafts.keyBegin(), m_drafts.keyEnd());
    for (const QUuid& id : ids)
        commit(id);
}

void PlanItemEditor::focusLater(const QUuid& id)
{
    QTimer::singleShot(0, this, [this, id] {
        if (!stored(id))
            return;
        // A row that kept the keyboard through the write shows its editable line again, so the
        // next keystroke never drops its time.
        seed(id);
        Q_EMIT focusWanted(id);
    });
}

void PlanItemEditor::submit(const QUuid& id)
{
    commit(id);
    std::optional<Place> at = place(id);
    if (!at)
        return;
    QList<CheckItem>& items = at->items;
    const int i = at->index;
    CheckItem fresh;
    fresh.id = newIdentifier();
    fresh.indent = items[i].indent;
    // The new row goes right below, but a top-level row keeps its sub-items together: row 1 with
    // sub-items 2 and 3 puts it at 4.
    int where = i + 1;
    if (items[i].indent == 0) {
        const QList<int> below = Checklist::descendants(items, i);
        if (!below.isEmpty())
            where = below.last() + 1;
    }
    items.insert(where, fresh);
    m_model.stickyOps().setItems(*at->sticky, items, QStringLiteral("Add Item"));
    focusLater(fresh.id);
}

void PlanItemEditor::indent(const QUuid& id, int delta)
{
    commit(id);
    std::optional<Place> at = place(id);
    if (!at)
        return;
    Checklist::indent(at->items, at->index, delta, ChecklistOperations::maxIndent);
    m_model.stickyOps().setItems(*at->sticky, DayPlan::sorted(at->items),
                     delta < 0 ? QStringLiteral("Outdent") : QStringLiteral("Indent"));
    focusLater(id);
}

void PlanItemEditor::backspaceOnEmptyRow()
{
    if (!m_focused)
        return;
    const QUuid id = *m_focused;
    const std::optional<Place> at = place(id);
    // A plan keeps at least one row.
    if (!at || at->items.size() < 2)
        return;
    if (!text(id).isEmpty())
        return;
    // Set before the question opens, since that can take the keyboard away and setFocused() would
    // then commit the emptied draft.
    m_asking = id;
    QPointer<PlanItemEditor> self(this);
    m_model.confirmDeleteOps().confirmDeleteTimedItem(
        at->items[at->index],
        [self, id] {
            if (self)
                self->keep(id);
        },
        [self, id] {
            if (self)
                self->remove(id);
        });
}

void PlanItemEditor::keep(const QUuid& id)
{
    m_asking.reset();
    const std::optional<CheckItem> item = stored(id);
    if (!item)
        return;
    m_drafts.insert(id, DayPlan::raw(*item, m_model.calendar()));
    Q_EMIT draftChanged(id);
    Q_EMIT focusWanted(id);
}

void PlanItemEditor::remove(const QUuid& id)
{
    m_asking.reset();
    // The plan may have changed while the question was open, so the row and the one-row minimum
    // are checked again.
    std::optional<Place> at = place(id);
    if (!at || at->items.size() < 2)
        return;
    // The draft goes before setFocused() below, which commits the row losing the keyboard and
    // would otherwise write to a deleted item.
    m_drafts.remove(id);
    QList<CheckItem>& items = at->items;
    const int i = at->index;
    items.removeAt(i);
    // The first row is always at the top level, also when it was a sub-item of the one removed.
    items.first().indent = 0;
    m_model.stickyOps().setItems(*at->sticky, items, QStringLiteral("Delete Item"));
    // The row above takes over, or the new first row if the first was removed: removing 2 gives
    // index 1, removing 0 gives 0.
    const QUuid next = items[std::max(i - 1, 0)].id;
    setFocused(next);
    Q_EMIT focusWanted(next);
}

void PlanItemEditor::focusLast()
{
    const Sticky* s = sticky();
    if (!s)
        return;
    const QList<CheckItem> items = s->items();
    if (items.isEmpty()) {
        setFocused(std::nullopt);
        return;
    }
    const QUuid last = items.last().id;
    setFocused(last);
    Q_EMIT focusWanted(last);
}
