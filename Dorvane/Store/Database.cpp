#include "Database.h"

const Entity& Database::entity()
{
    static const Entity description{QStringLiteral("Database"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"name", AttributeType::Text, false, QVariant(QStringLiteral("Database"))},
            {"rowsData", AttributeType::Bytes, true},
        },
        [] { return std::unique_ptr<PersistentObject>(new Database(Blank{})); }};
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

Database::Database()
    : PersistentObject(entity())
{
}

Database::Database(Blank)
    : PersistentObject(entity(), Blank{})
{
}
