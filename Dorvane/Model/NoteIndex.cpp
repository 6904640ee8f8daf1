#include "Model/NoteIndex.h"

#include "Store/Note.h"

#include "Capture.h"
#include "Markdown.h"
#include "UuidKey.h"

QString trimmedSpacesAndTabs(QStringView text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}

QString linkKey(QStringView title)
{
    return trimmedSpacesAndTabs(title).toLower();
}

namespace {

bool mayHoldFacts(const QByteArray& blocksJson)
{
    return blocksJson.contains('#') || blocksJson.contains("[[") || blocksJson.contains("\"db\"")
        || blocksJson.contains("\\u");
}

} // namespace

NoteIndex NoteIndex::build(const QList<Note*>& notes, qint64 revision)
{
    NoteIndex index;
    index.revision = revision;
    UuidSet seenDatabases;
    for (const Note* note : notes) {
        // Blocks whose stored text holds no tag sign, no link, no database block and no escaped
        // character say nothing here: most notes are passed over without decoding them.
        if (const std::optional<QByteArray> stored = note->blocksData(); stored && !mayHoldFacts(*stored))
            continue;
        const QUuid noteID = note->uuid();
        const QList<BlockData> blocks = note->blocks();
        for (const BlockData& block : blocks) {
            // Most blocks hold no link; skip the pattern for them.
            if (block.text.contains(QLatin1String("[["))) {
                for (const QString& title : Markdown::wikiLinks(block.text))
                    index.linkers[linkKey(title)].insert(noteID);
            }
            if (block.kind == BlockKind::database && block.databaseID && !seenDatabases.contains(*block.databaseID)) {
                seenDatabases.insert(*block.databaseID);
                index.databaseBlocks.append({noteID, *block.databaseID});
            }
        }
        // The stored flag decides, not whether the user unlocked the note for this run.
        if (note->locked())
            continue;
        QStringList texts;
        texts.reserve(blocks.size());
        for (const BlockData& block : blocks)
            texts.append(block.text);
        for (const QString& tag : Capture::tags(texts.join(u' ')))
            ++index.tagCounts[tag.toLower()];
    }
    return index;
}
