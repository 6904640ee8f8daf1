/*
 * Defines the stored layout of a note's saved state and takes that state from a live note through
 * the note's own getters.
 */
#include "NoteVersion.h"

#include "Note.h"

const Entity& NoteVersion::entity()
{
    static const Entity description{QStringLiteral("NoteVersion"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"noteUUID", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"created", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"title", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"blocksData", AttributeType::Bytes, true, {}, AttributeSpec::Default::Value, true},
        },
        [] { return std::unique_ptr<PersistentObject>(new NoteVersion(Blank{})); }};
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

NoteVersion::NoteVersion()
    : PersistentObject(entity())
{
}

NoteVersion::NoteVersion(Blank)
    : PersistentObject(entity(), Blank{})
{
}

NoteVersion::NoteVersion(const Note& note)
    : NoteVersion()
{
    // Replaces the random UUID that the default constructor put here; without it the version would
    // belong to no note.
    setNoteUUID(note.uuid());
    setTitle(note.title());
    // Copied without decoding, so bytes that cannot be read as blocks are still kept unchanged.
    setBlocksData(note.blocksData());
}
