/*
 * Decides which notes a filter lists, and keeps the notes window's state behind setters that
 * signal only real changes. The setters share one helper that compares, stores and then emits, so
 * a slot that reads the getter finds the new value. A focus request goes further: it also raises a
 * counter and announces it, even for the same place.
 */
#include "Model/NotesUI.h"

#include "Store/Note.h"

#include <QHash>

std::optional<QString> NotesFilter::folder() const
{
    if (kind == Kind::space)
        return text;
    return std::nullopt;
}

bool NotesFilter::selects(const Note& note, bool hidden, bool onDesk) const
{
    switch (kind) {
    case Kind::space: {
        // The added slash keeps the match to whole folder names: “Work” selects “Work/Plans” but
        // not “Workshop”.
        const QString space = note.space();
        return space == text || space.startsWith(text + u'/');
    }
    case Kind::tag: {
        if (hidden)
            return false;
        const QStringList tags = note.tags();
        return std::any_of(tags.begin(), tags.end(),
            [&](const QString& tag) { return tag.compare(text, Qt::CaseInsensitive) == 0; });
    }
    case Kind::inbox:
        return note.space() == QLatin1String("Inbox");
    case Kind::today:
        return !hidden && note.openTodoCount() >= 1;
    case Kind::desk:
        return onDesk;
    case Kind::all:
    case Kind::canvas:
        return true;
    }
    return true;
}

size_t qHash(const NotesFilter& filter, size_t seed)
{
    // Must cover no field that equality ignores, or equal filters could hash differently.
    return qHashMulti(seed, int(filter.kind), filter.text);
}

namespace {
// Stores the value and announces it only when it differs.
template <typename T, typename Signal>
void assign(NotesUI* self, T& field, const T& value, Signal signal)
{
    // An equal value ends here, so a slot that writes the same value back sets off no further
    // signal.
    if (field == value)
        return;
    field = value;
    Q_EMIT(self->*signal)();
}
} // namespace

void NotesUI::setFilter(const NotesFilter& filter) { assign(this, m_filter, filter, &NotesUI::filterChanged); }
void NotesUI::setSearch(const QString& search) { assign(this, m_search, search, &NotesUI::searchChanged); }
void NotesUI::setShowHistory(bool show) { assign(this, m_showHistory, show, &NotesUI::showHistoryChanged); }
void NotesUI::setFocusBlock(const std::optional<QUuid>& block)
{
    assign(this, m_focusBlock, block, &NotesUI::focusBlockChanged);
}
void NotesUI::setFocusCaret(const std::optional<int>& caret)
{
    assign(this, m_focusCaret, caret, &NotesUI::focusCaretChanged);
}
void NotesUI::setFocusTitleFor(const std::optional<QUuid>& note)
{
    assign(this, m_focusTitleFor, note, &NotesUI::focusTitleForChanged);
}
void NotesUI::setSlashBlock(const std::optional<QUuid>& block)
{
    assign(this, m_slashBlock, block, &NotesUI::slashBlockChanged);
}
void NotesUI::setSlashQuery(const QString& query) { assign(this, m_slashQuery, query, &NotesUI::slashQueryChanged); }
void NotesUI::setSlashIndex(int index) { assign(this, m_slashIndex, index, &NotesUI::slashIndexChanged); }

void NotesUI::focus(const std::optional<QUuid>& block, const std::optional<int>& caret)
{
    // Block and caret are stored before the tick is announced, so a reader of the tick finds both
    // in place.
    setFocusBlock(block);
    setFocusCaret(caret);
    ++m_focusTick;
    Q_EMIT focusTickChanged();
}
