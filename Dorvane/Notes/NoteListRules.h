#pragma once

#include "Calendar.h"
#include "Model/NotesUI.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppModel;
class Note;

// The date groups of the note list, in the order they are shown. The titles are also the keys under
// which a folded group is stored, so they are never translated.
enum class NoteGroup : int {
    pinned = 0,
    today = 1,
    week = 2,
    month = 3,
    earlier = 4,
};

namespace NoteGroups {
inline constexpr int count = 5;
std::optional<NoteGroup> fromRaw(int raw);
QString title(NoteGroup group);
// Pinned whatever its date; else by the calendar day of `updated` against the start of now's day.
NoteGroup groupOf(bool pinned, const QDateTime& updated, const QDateTime& now, const Calendar& calendar);
} // namespace NoteGroups

// The header's title of a filter.
QString filterTitle(const NotesFilter& filter);

// Case folded the full Unicode way (ICU), so "STRASSE" finds "straße" and "ſep" finds "sep".
QString foldedForSearch(const QString& text);

// Matches the list's search text against notes: every word (split at spaces, the whole trimmed of
// spaces and tabs) occurs in the note's folded search text, or in its folded title alone while the
// lock hides the note. Folded texts are kept between keystrokes and refreshed when a note's text
// changes, so a keystroke folds only the query.
class NoteSearch {
public:
    // The notes the query keeps, in the order given; all of them for an empty query. `liveNotes`,
    // when the notes given are only some of the model's, is how many the model holds. `texts`, when
    // given, holds on return the folded text each kept note matched by; the texts it holds for the
    // first of the notes given are matched instead of reading those notes again. `textsMatch` is a
    // query those texts are known to match: its words are not looked for in them again.
    QList<Note*> matching(const QList<Note*>& notes, const QString& query, const std::function<bool(const Note&)>& hidden,
        qsizetype liveNotes = -1, QStringList* texts = nullptr, const QString& textsMatch = {});
    // The folded text a query is matched against: the note's search text, or its title alone while
    // the lock hides the note.
    const QString& searchedText(const Note& note, bool titleOnly);
    // Whether every note `next` keeps is also kept by `previous`: each word of `previous` lies
    // within a word of `next`, as when the user types on.
    static bool narrows(const QString& previous, const QString& next);
    // Whether the filter keeps the note; the Today and tag lists read the note's blocks once per
    // change of them, not once per keystroke.
    bool selects(const NotesFilter& filter, const Note& note, bool hidden, bool onDesk);
    void clear()
    {
        m_folded.clear();
        m_foldedTitles.clear();
        m_blocks.clear();
    }

private:
    struct Folded {
        QString source;
        QString folded;
    };
    // What the lists read of a note's blocks, with the stored blocks they were read from.
    struct BlockFacts {
        QByteArray source;
        int openTodos = 0;
        QStringList tags;
    };
    const QString& folded(const Note* note, const QString& source, bool titleOnly);
    const BlockFacts& blockFacts(const Note& note);

    QHash<const Note*, Folded> m_folded;
    QHash<const Note*, Folded> m_foldedTitles;
    QHash<const Note*, BlockFacts> m_blocks;
};

// What the note list shows for the model's notes, the window's filter and its search text.
namespace NoteListRules {
// Pinned first, then the later `updated`; equal ones keep their order (a stable sort).
bool sortsBefore(const Note& a, const Note& b);
// Notes on the desk: pinned, or shown by a linked sticky.
QSet<QUuid> notesOnDesk(const AppModel& model);
// Searched, filtered and ordered.
QList<Note*> visibleNotes(AppModel& model, const NotesFilter& filter, const QString& search, NoteSearch& searcher);
// The shown notes the search keeps, in their order: what `visibleNotes` gives when the search
// narrows the one that chose `shown` and neither the notes, the filter nor the lock changed since.
// `texts` are the folded texts the shown notes matched `shownFor` by, kept from the last key (empty
// when not known yet); they are unchanged while the notes and the lock are.
QList<Note*> narrowedNotes(AppModel& model, const QList<Note*>& shown, QStringList& texts, const QString& shownFor,
    const QString& search, NoteSearch& searcher);
// Adds the folded texts of up to `part` more of the shown notes to `texts`, ahead of the first key;
// true once it holds one for each.
bool readSearchedTexts(AppModel& model, const QList<Note*>& shown, QStringList& texts, qsizetype part,
    NoteSearch& searcher);
// The visible notes by group, each group in list order; only groups that hold notes.
QList<std::pair<NoteGroup, QList<Note*>>> groupedByDate(const QList<Note*>& notes, const QDateTime& now,
    const Calendar& calendar);
} // namespace NoteListRules
