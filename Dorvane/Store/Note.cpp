#include "Note.h"

const Entity& Note::entity()
{
    static const Entity description{QStringLiteral("Note"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"title", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"space", AttributeType::Text, false, QVariant(QStringLiteral("Inbox"))},
            {"created", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"updated", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"opened", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"pinned", AttributeType::Boolean, false, QVariant(false)},
            {"locked", AttributeType::Boolean, false, QVariant(false)},
            {"archived", AttributeType::Boolean, false, QVariant(false)},
            {"blocksData", AttributeType::Bytes, true},
            {"searchText", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"resurfaceAt", AttributeType::Date, true},
            {"resurfaceStep", AttributeType::Integer, false, QVariant(qint64(0))},
            {"canvasX", AttributeType::Double, true},
            {"canvasY", AttributeType::Double, true},
            {"canvasHidden", AttributeType::Boolean, false, QVariant(false)},
            {"drawingsData", AttributeType::Bytes, true},
        },
        [] { return std::unique_ptr<PersistentObject>(new Note(Blank{})); }};
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

Note::Note()
    : PersistentObject(entity())
{
}

Note::Note(Blank)
    : PersistentObject(entity(), Blank{})
{
}
