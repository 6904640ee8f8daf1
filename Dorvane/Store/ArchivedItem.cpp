/*
 * Describes an archived item's stored attributes and builds one either with every default or with
 * a given title and body.
 */
#include "ArchivedItem.h"

const Entity& ArchivedItem::entity()
{
    static const Entity description{QStringLiteral("ArchivedItem"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"title", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"body", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"archivedAt", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
        },
        [] { return std::unique_ptr<PersistentObject>(new ArchivedItem(Blank{})); }};
    // The getters and setters address attributes by Attr position, so the list above must keep the
    // enum's order; the assertion compares only the counts.
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

ArchivedItem::ArchivedItem()
    : PersistentObject(entity())
{
}

ArchivedItem::ArchivedItem(Blank)
    : PersistentObject(entity(), Blank{})
{
}

ArchivedItem::ArchivedItem(const QString& title, const QString& body)
    : ArchivedItem()
{
    setTitle(title);
    setBody(body);
}
