#include "DesktopSet.h"

const Entity& DesktopSet::entity()
{
    static const Entity description{QStringLiteral("DesktopSet"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"name", AttributeType::Text, false, QVariant(QStringLiteral("Set"))},
            {"membersData", AttributeType::Bytes, true},
            {"focusName", AttributeType::Text, true},
            {"order", AttributeType::Integer, false, QVariant(qint64(0))},
        },
        [] { return std::unique_ptr<PersistentObject>(new DesktopSet(Blank{})); }};
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

DesktopSet::DesktopSet()
    : PersistentObject(entity())
{
}

DesktopSet::DesktopSet(Blank)
    : PersistentObject(entity(), Blank{})
{
}
