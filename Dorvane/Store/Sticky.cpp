#include "Sticky.h"

const Entity& Sticky::entity()
{
    static const Entity description{QStringLiteral("Sticky"),
        {
            {"uuid", AttributeType::Uuid, false, {}, AttributeSpec::Default::NewUuid},
            {"kindRaw", AttributeType::Text, false, QVariant(QStringLiteral("text"))},
            {"colorRaw", AttributeType::Text, false, QVariant(QStringLiteral("lemon"))},
            {"width", AttributeType::Double, false, QVariant(236.0)},
            {"height", AttributeType::Double, false, QVariant(160.0)},
            {"richText", AttributeType::Bytes, true},
            {"plainText", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"listTitle", AttributeType::Text, false, QVariant(QString::fromLatin1(""))},
            {"itemsData", AttributeType::Bytes, true},
            {"strokesData", AttributeType::Bytes, true},
            {"inkRaw", AttributeType::UInt32, false, QVariant(quint32(3022928))},
            {"noteUUID", AttributeType::Uuid, true},
            {"float", AttributeType::Boolean, false, QVariant(true)},
            {"collapsed", AttributeType::Boolean, false, QVariant(false)},
            {"tag", AttributeType::Text, true},
            {"meet", AttributeType::Text, true},
            {"meetURL", AttributeType::Text, true},
            {"planDay", AttributeType::Date, true},
            {"due", AttributeType::Date, true},
            {"levelRaw", AttributeType::Integer, true},
            {"canvasX", AttributeType::Double, true},
            {"canvasY", AttributeType::Double, true},
            {"canvasHidden", AttributeType::Boolean, false, QVariant(false)},
            {"repeatData", AttributeType::Bytes, true},
            {"early", AttributeType::Integer, true},
            {"stageRaw", AttributeType::Integer, false, QVariant(qint64(0))},
            {"lastRing", AttributeType::Date, true},
            {"timerTotal", AttributeType::Double, true},
            {"timerEnd", AttributeType::Date, true},
            {"timerLeft", AttributeType::Double, true},
            {"timerRang", AttributeType::Boolean, false, QVariant(false)},
            {"padUUID", AttributeType::Uuid, true},
            {"padOrder", AttributeType::Integer, false, QVariant(qint64(0))},
            {"archived", AttributeType::Boolean, false, QVariant(false)},
            {"created", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
            {"updated", AttributeType::Date, false, {}, AttributeSpec::Default::Now},
        },
        [] { return std::unique_ptr<PersistentObject>(new Sticky(Blank{})); }};
    Q_ASSERT(description.attributes.size() == Attr::count);
    return description;
}

Sticky::Sticky()
    : PersistentObject(entity())
{
}

Sticky::Sticky(Blank)
    : PersistentObject(entity(), Blank{})
{
}
