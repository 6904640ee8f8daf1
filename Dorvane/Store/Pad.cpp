/*
 * Defines the stored layout and defaults of a pad, whose rows must stay in the order of Pad::Attr
 * because values are found by index.
 */
#include "Pad.h"

const Entity& Pad::entity()
{
    static const Entity description{QStringLiteral("Pad"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"name", AttributeType::Text, false, QVariant(QStringLiteral("Untitled pad"))},
            {"float", AttributeType::Boolean, false, QVariant(true)},
            {"collapsed", AttributeType::Boolean, false, QVariant(false)},
            {"spread", AttributeType::Boolean, false, QVariant(false)},
            {"hidden", AttributeType::Boolean, false, QVariant(false)},
            {"created", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
        },
        [] { return std::unique_ptr<PersistentObject>(new Pad(Blank{})); }};
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

Pad::Pad()
    : PersistentObject(entity())
{
}

Pad::Pad(Blank)
    : PersistentObject(entity(), Blank{})
{
}

// Delegating first fills in every default, so the given name then replaces "Untitled pad" and the
// UUID and creation time are already set.
Pad::Pad(const QString& name)
    : Pad()
{
    setName(name);
}
