/*
 * Follows wiki links between notes by title, in both directions. outgoingLinks reads a note's own
 * blocks, backlinks asks a cached index who links to a title, and openWikiLink turns a title into
 * an open note, creating one when none matches. The index is rebuilt only when m_deskRevision
 * differs from the one it was built for, so a change to titles or blocks has to move that counter.
 */
#include "Model/AppModel.h"

#include "Store/ModelContext.h"
#include "Store/Note.h"

#include "Markdown.h"
#include "UuidKey.h"

const NoteIndex& AppModel::noteIndex()
{
    if (!m_noteIndexCache || m_noteIndexCache->revision != m_deskRevision) {
        context().readAhead(Note::entity(), Note::Attr::blocksData);
        m_noteIndexCache = NoteIndex::build(m_notes, m_deskRevision);
    }
    // The reference points into the cache, so don't hold it across a change and a further call,
    // which replaces the index.
    return *m_noteIndexCache;
}

QStringList AppModel::outgoingLinks(const Note& note) const
{
    QStringList titles;
    QSet<QString> seen;
    for (const BlockData& block : note.blocks()) {
        if (!block.text.contains(QLatin1String("[[")))
            continue;
        for (const QString& link : Markdown::wikiLinks(block.text)) {
            const QString title = trimmedSpacesAndTabs(link);
            // Case is ignored for duplicates but the first spelling is kept: [[Plan]] followed by
            // [[plan]] gives just Plan.
            const QString key = title.toLower();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            titles.append(title);
        }
    }
    return titles;
}

QList<Note*> AppModel::backlinks(const Note& note)
{
    const QString key = linkKey(note.title());
    if (key.isEmpty())
        return {};
    const QUuid self = note.uuid();
    const UuidSet ids = noteIndex().linkers.value(key);
    QList<Note*> result;
    if (ids.isEmpty())
        return result;
    for (Note* other : m_notes) {
        // A hidden note's links are part of its content.
        if (other->uuid() != self && ids.contains(other->uuid()) && !isNoteLocked(*other))
            result.append(other);
    }
    return result;
}

void AppModel::openWikiLink(const QString& title)
{
    const QString wanted = trimmedSpacesAndTabs(title);
    if (wanted.isEmpty())
        return;
    for (Note* note : m_notes) {
        // If several notes share the title, the first in m_notes opens.
        if (note->title().compare(wanted, Qt::CaseInsensitive) == 0) {
            showNote(note->uuid());
            return;
        }
    }
    newNote(wanted, std::nullopt, {}, true);
    showToast(QStringLiteral("Created linked note"));
}
