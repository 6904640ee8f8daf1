/*
 * Stores a named set whose member UUIDs travel as a JSON array of text inside one bytes attribute.
 * setMembers() and members() are the two ends of that path, and both keep an absent list apart
 * from an empty one.
 */
#include "DesktopSet.h"

#include "StoreJson.h"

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

DesktopSet::DesktopSet(const QString& name, const std::optional<QList<QUuid>>& members, qint64 order,
    const std::optional<QString>& focusName)
    : DesktopSet()
{
    setName(name);
    setOrder(order);
    setFocusName(focusName);
    setMembers(members);
}

std::optional<QList<QUuid>> DesktopSet::members() const
{
    const auto data = membersData();
    const auto json = data ? StoreJson::decode(*data) : std::nullopt;
    if (!json || !json->isArray())
        return std::nullopt;
    QList<QUuid> members;
    for (const QJsonValue& element : json->toArray()) {
        const auto uuid = StoreJson::readUuid(element);
        // One bad element voids the whole list instead of being skipped: of three entries with the
        // second unreadable, the caller gets none, not two.
        if (!uuid)
            return std::nullopt;
        members.append(*uuid);
    }
    return members;
}

void DesktopSet::setMembers(const std::optional<QList<QUuid>>& members)
{
    if (!members) {
        setMembersData(std::nullopt);
        return;
    }
    QJsonArray list;
    for (const QUuid& uuid : *members)
        list.append(StoreJson::uuidText(uuid));
    // An empty list still goes through encode() as an array rather than clearing the column as
    // none does.
    setMembersData(StoreJson::encode(list));
}
