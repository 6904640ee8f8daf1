#include "Notes/NoteListRules.h"

#include "Model/AppModel.h"
#include "Model/Folders.h"
#include "Model/NoteIndex.h"
#include "Model/NoteOps.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

std::optional<NoteGroup> NoteGroups::fromRaw(int raw)
{
    if (raw < 0 || raw >= count)
        return std::nullopt;
    return NoteGroup(raw);
}

QString NoteGroups::title(NoteGroup group)
{
    switch (group) {
    case NoteGroup::pinned:
        return QStringLiteral("Pinned");
    case NoteGroup::today:
        return QStringLiteral("Today");
    case NoteGroup::week:
        return QStringLiteral("Previous 7 Days");
    case NoteGroup::month:
        return QStringLiteral("Previous 30 Days");
    case NoteGroup::earlier:
        return QStringLiteral("Earlier");
    }
    return {};
}

namespace {

// Where the groups begin, worked out once for a whole list: each note then costs a few comparisons.
struct GroupStarts {
    GroupStarts(const QDateTime& now, const Calendar& calendar)
    {
        const QDateTime start = calendar.startOfDay(now);
        today = start.toMSecsSinceEpoch();
        tomorrow = calendar.startOfDay(calendar.dateOf(now).addDays(1)).toMSecsSinceEpoch();
        week = calendar.addDays(start, -7).toMSecsSinceEpoch();
        month = calendar.addDays(start, -30).toMSecsSinceEpoch();
    }
    NoteGroup groupOf(bool pinned, qint64 updated) const
    {
        if (pinned)
            return NoteGroup::pinned;
        if (updated >= today && updated < tomorrow)
            return NoteGroup::today;
        if (updated >= week)
            return NoteGroup::week;
        if (updated >= month)
            return NoteGroup::month;
        return NoteGroup::earlier;
    }
    qint64 today;
    qint64 tomorrow;
    qint64 week;
    qint64 month;
};

} // namespace

NoteGroup NoteGroups::groupOf(bool pinned, const QDateTime& updated, const QDateTime& now, const Calendar& calendar)
{
    return GroupStarts(now, calendar).groupOf(pinned, updated.toMSecsSinceEpoch());
}

QString filterTitle(const NotesFilter& filter)
{
    switch (filter.kind) {
    case NotesFilter::Kind::space:
        return folderLeafName(filter.text);
    case NotesFilter::Kind::tag:
        return u'#' + filter.text;
    case NotesFilter::Kind::all:
        return QStringLiteral("All Notes");
    case NotesFilter::Kind::inbox:
        return QStringLiteral("Drawer");
    case NotesFilter::Kind::today:
        return QStringLiteral("Today");
    case NotesFilter::Kind::desk:
        return QStringLiteral("On Desktop");
    case NotesFilter::Kind::canvas:
        return QStringLiteral("Canvas");
    }
    return {};
}

QString foldedForSearch(const QString& text)
{
    if (text.isEmpty())
        return text;
    // ASCII folds to its lower case; a text already in lower case (as notes' search texts are) is
    // kept as it is, shared rather than copied.
    const auto begin = text.cbegin();
    const auto end = text.cend();
    if (std::all_of(begin, end, [](QChar c) { return c.unicode() < 0x80; })) {
        if (std::none_of(begin, end, [](QChar c) { return c >= u'A' && c <= u'Z'; }))
            return text;
        QString lowered = text;
        for (QChar& c : lowered) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return lowered;
    }
    static_assert(sizeof(UChar) == sizeof(char16_t));
    // Full folding may lengthen a text ("ß" becomes "ss"); three units for each is ICU's bound.
    QString out(text.size() * 3, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return text.toLower();
    out.truncate(length);
    return out;
}


const QString& NoteSearch::folded(const Note* note, const QString& source, bool titleOnly)
{
    Folded& entry = (titleOnly ? m_foldedTitles : m_folded)[note];
    // The stored text is shared with the note while unchanged, so the common case compares no characters.
    if (entry.source.constData() != source.constData() || entry.source != source) {
        entry.source = source;
        entry.folded = foldedForSearch(source);
    }
    return entry.folded;
}

const NoteSearch::BlockFacts& NoteSearch::blockFacts(const Note& note)
{
    BlockFacts& entry = m_blocks[&note];
    // Held here, the stored bytes cannot be freed and their address reused while the entry lives.
    const QByteArray stored = note.value(Note::Attr::blocksData).toByteArray();
    if (entry.source.isNull() || entry.source.constData() != stored.constData() || entry.source != stored) {
        entry.source = stored;
        entry.openTodos = note.openTodoCount();
        entry.tags = note.tags();
    }
    return entry;
}

bool NoteSearch::selects(const NotesFilter& filter, const Note& note, bool hidden, bool onDesk)
{
    switch (filter.kind) {
    case NotesFilter::Kind::today:
        return !hidden && blockFacts(note).openTodos >= 1;
    case NotesFilter::Kind::tag: {
        if (hidden)
            return false;
        const QStringList& tags = blockFacts(note).tags;
        return std::any_of(tags.begin(), tags.end(),
            [&](const QString& tag) { return tag.compare(filter.text, Qt::CaseInsensitive) == 0; });
    }
    default:
        return filter.selects(note, hidden, onDesk);
    }
}

namespace {

QStringList searchWords(const QString& query)
{
    return foldedForSearch(trimmedSpacesAndTabs(query)).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

bool NoteSearch::narrows(const QString& previous, const QString& next)
{
    const QStringList before = searchWords(previous);
    const QStringList after = searchWords(next);
    return std::all_of(before.begin(), before.end(), [&](const QString& word) {
        return std::any_of(after.begin(), after.end(), [&](const QString& longer) { return longer.contains(word); });
    });
}

const QString& NoteSearch::searchedText(const Note& note, bool titleOnly)
{
    // The stored text by reference: copying ten thousand texts out of their variants costs more
    // than searching them.
    const QVariant& stored = note.value(titleOnly ? Note::Attr::title : Note::Attr::searchText);
    const QString* source =
        stored.metaType() == QMetaType::fromType<QString>() ? static_cast<const QString*>(stored.constData()) : nullptr;
    return folded(&note, source ? *source : stored.toString(), titleOnly);
}

QList<Note*> NoteSearch::matching(const QList<Note*>& notes, const QString& query,
    const std::function<bool(const Note&)>& hidden, qsizetype liveNotes, QStringList* texts, const QString& textsMatch)
{
    // Entries of notes that went are dropped once they would outnumber the live ones.
    if (m_folded.size() + m_foldedTitles.size() + m_blocks.size() > 3 * std::max(liveNotes, notes.size()) + 64)
        clear();
    const QStringList words = searchWords(query);
    if (words.isEmpty() && !texts)
        return notes;
    // Texts already known are matched as they are: ten thousand notes' fields cost more to read
    // than the texts do to search.
    const qsizetype known = texts ? std::min(texts->size(), notes.size()) : 0;
    // As the user types on, most words are those of the last key, which the texts kept hold already.
    QStringList newWords;
    if (known) {
        const QStringList held = searchWords(textsMatch);
        for (const QString& word : words) {
            if (!held.contains(word))
                newWords.push_back(word);
        }
    }
    QList<Note*> found;
    QStringList kept;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        Note* note = notes[i];
        const bool isKnown = i < known;
        const QString& text = isKnown ? texts->at(i) : searchedText(*note, hidden(*note));
        const QStringList& sought = isKnown ? newWords : words;
        if (std::all_of(sought.begin(), sought.end(), [&](const QString& word) { return text.contains(word); })) {
            found.push_back(note);
            if (texts)
                kept.push_back(text);
        }
    }
    if (texts)
        *texts = std::move(kept);
    return found;
}

namespace {

bool comesFirst(bool pinnedA, qint64 updatedA, bool pinnedB, qint64 updatedB)
{
    if (pinnedA != pinnedB)
        return pinnedA;
    return updatedA > updatedB;
}

} // namespace

bool NoteListRules::sortsBefore(const Note& a, const Note& b)
{
    return comesFirst(a.pinned(), a.updated().toMSecsSinceEpoch(), b.pinned(), b.updated().toMSecsSinceEpoch());
}

QSet<QUuid> NoteListRules::notesOnDesk(const AppModel& model)
{
    QSet<QUuid> linked;
    for (const Sticky* sticky : model.stickies()) {
        if (const std::optional<QUuid> note = sticky->noteUUID())
            linked.insert(*note);
    }
    return linked;
}

QList<Note*> NoteListRules::visibleNotes(AppModel& model, const NotesFilter& filter, const QString& search,
    NoteSearch& searcher)
{
    const auto hidden = [&model](const Note& note) { return model.noteOps().isNoteLocked(note); };
    // What the search and the Today and tag lists read of every note comes from the store in one go.
    if (!trimmedSpacesAndTabs(search).isEmpty())
        model.context().readAhead(Note::entity(), Note::Attr::searchText);
    if (filter.kind == NotesFilter::Kind::today || filter.kind == NotesFilter::Kind::tag)
        model.context().readAhead(Note::entity(), Note::Attr::blocksData);
    const QList<Note*> candidates = searcher.matching(model.notes(), search, hidden);
    const QSet<QUuid> linked = filter.kind == NotesFilter::Kind::desk ? notesOnDesk(model) : QSet<QUuid>();
    struct Keyed {
        Note* note;
        bool pinned;
        qint64 updated;
    };
    std::vector<Keyed> kept;
    kept.reserve(candidates.size());
    for (Note* note : candidates) {
        const bool onDesk = filter.kind == NotesFilter::Kind::desk && (note->pinned() || linked.contains(note->uuid()));
        if (searcher.selects(filter, *note, hidden(*note), onDesk))
            kept.push_back({note, note->pinned(), note->updated().toMSecsSinceEpoch()});
    }
    // The sort keys are read once: a note's fields are not free to read ten thousand times over.
    std::stable_sort(kept.begin(), kept.end(),
        [](const Keyed& a, const Keyed& b) { return comesFirst(a.pinned, a.updated, b.pinned, b.updated); });
    QList<Note*> out;
    out.reserve(qsizetype(kept.size()));
    for (const Keyed& k : kept)
        out.push_back(k.note);
    return out;
}

QList<Note*> NoteListRules::narrowedNotes(AppModel& model, const QList<Note*>& shown, QStringList& texts,
    const QString& shownFor, const QString& search, NoteSearch& searcher)
{
    // The shown notes passed the filter and are in order already; a subset of them stays so.
    if (texts.size() < shown.size())
        model.context().readAhead(Note::entity(), Note::Attr::searchText);
    return searcher.matching(shown, search, [&model](const Note& note) { return model.noteOps().isNoteLocked(note); },
        model.notes().size(), &texts, shownFor);
}

bool NoteListRules::readSearchedTexts(AppModel& model, const QList<Note*>& shown, QStringList& texts, qsizetype part,
    NoteSearch& searcher)
{
    const qsizetype end = std::min(shown.size(), texts.size() + part);
    for (qsizetype i = texts.size(); i < end; ++i)
        texts.push_back(searcher.searchedText(*shown[i], model.noteOps().isNoteLocked(*shown[i])));
    return texts.size() >= shown.size();
}

QList<std::pair<NoteGroup, QList<Note*>>> NoteListRules::groupedByDate(const QList<Note*>& notes, const QDateTime& now,
    const Calendar& calendar)
{
    const GroupStarts starts(now, calendar);
    std::array<QList<Note*>, NoteGroups::count> groups;
    for (Note* note : notes)
        groups[size_t(starts.groupOf(note->pinned(), note->updated().toMSecsSinceEpoch()))].push_back(note);
    QList<std::pair<NoteGroup, QList<Note*>>> out;
    for (int raw = 0; raw < NoteGroups::count; ++raw) {
        if (!groups[size_t(raw)].isEmpty())
            out.push_back({NoteGroup(raw), groups[size_t(raw)]});
    }
    return out;
}
