#include "Model/AppModel.h"

#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/NoteVersion.h"
#include "Store/Store.h"
#include "UuidKey.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// Within this long after the newest version, small edits fold into it.
constexpr qint64 foldSeconds = 300;
// A commit that changes the text length by more than this always keeps a version.
constexpr qint64 foldCharacters = 199;
constexpr qsizetype maxVersions = 50;

// User-perceived characters.
qsizetype characterCount(const QString& text)
{
    // Plain ASCII without carriage returns is one character per unit, and is most text.
    const bool simple = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
    if (simple)
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qint64 textLength(const QList<BlockData>& blocks)
{
    qint64 total = 0;
    for (const BlockData& block : blocks)
        total += characterCount(block.text);
    return total;
}

// Archived notes included.
UuidSet liveNoteIDs(ModelContext& ctx)
{
    UuidSet ids;
    for (PersistentObject* object : ctx.objects(Note::entity()))
        ids.insert(static_cast<Note*>(object)->uuid());
    return ids;
}

void removeVersions(AppModel& model, const QList<PersistentObject*>& versions)
{
    if (versions.isEmpty())
        return;
    ModelContext& ctx = model.context();
    model.withoutUndo([&] {
        for (PersistentObject* version : versions)
            ctx.remove(version);
    });
}

} // namespace

QList<NoteVersion*> AppModel::versions(const QUuid& noteUUID) const
{
    const auto& all = m_container->mainContext().objects(NoteVersion::entity());
    QList<NoteVersion*> result;
    // From the newest insert back, so versions taken in the same instant still come newest first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* version = static_cast<NoteVersion*>(*it);
        if (version->noteUUID() == noteUUID)
            result.push_back(version);
    }
    std::stable_sort(result.begin(), result.end(),
        [](const NoteVersion* a, const NoteVersion* b) { return a->created() > b->created(); });
    return result;
}

void AppModel::snapshotVersion(Note& note, const QList<BlockData>& newBlocks)
{
    const QList<NoteVersion*> existing = versions(note.uuid());
    const qint64 change = std::llabs(textLength(newBlocks) - textLength(note.blocks()));
    if (!existing.isEmpty()) {
        const qint64 age = existing.first()->created().msecsTo(Clock::now());
        if (age < foldSeconds * 1000 && change <= foldCharacters)
            return;
    }

    ModelContext& ctx = context();
    ctx.processPendingChanges();
    withoutUndo([&] {
        ctx.insert(std::make_unique<NoteVersion>(note));
        for (qsizetype i = maxVersions - 1; i < existing.size(); ++i)
            ctx.remove(existing[i]);
    });
}

void AppModel::purgeDeletedNoteVersions()
{
    // The store decides, not the note list: a restored note may be archived or not yet refetched.
    const UuidSet live = liveNoteIDs(context());
    QList<PersistentObject*> gone;
    for (const QUuid& id : std::as_const(m_pendingVersionCleanup)) {
        if (!live.contains(id)) {
            for (NoteVersion* version : versions(id))
                gone.push_back(version);
        }
    }
    m_pendingVersionCleanup.clear();
    removeVersions(*this, gone);
}

void AppModel::purgeOrphanedVersions()
{
    const UuidSet live = liveNoteIDs(context());
    QList<PersistentObject*> orphans;
    for (PersistentObject* object : context().objects(NoteVersion::entity())) {
        if (!live.contains(static_cast<NoteVersion*>(object)->noteUUID()))
            orphans.push_back(object);
    }
    if (orphans.isEmpty())
        return;
    removeVersions(*this, orphans);
    scheduleSave();
}
