#include "BlockData.h"

#include "StoreJson.h"

namespace BlockKinds {

QString raw(BlockKind kind)
{
    static const std::array<QString, 9> names{
        QStringLiteral("p"),       QStringLiteral("h2"),    QStringLiteral("h3"),
        QStringLiteral("todo"),    QStringLiteral("callout"), QStringLiteral("quote"),
        QStringLiteral("hr"),      QStringLiteral("db"),    QStringLiteral("draw"),
    };
    return names[std::size_t(kind)];
}

std::optional<BlockKind> fromRaw(const QString& raw)
{
    for (BlockKind kind : all) {
        if (BlockKinds::raw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace BlockKinds

size_t qHash(BlockKind kind, size_t seed) noexcept
{
    return qHash(BlockKinds::raw(kind), seed);
}

QJsonObject BlockData::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), StoreJson::uuidText(id)},
        {QStringLiteral("kind"), BlockKinds::raw(kind)},
        {QStringLiteral("text"), text},
        {QStringLiteral("done"), done},
        {QStringLiteral("indent"), indent},
        {QStringLiteral("folded"), folded},
    };
    if (databaseID)
        object.insert(QStringLiteral("databaseID"), StoreJson::uuidText(*databaseID));
    if (databaseView)
        object.insert(QStringLiteral("databaseView"), *databaseView);
    return object;
}

std::optional<BlockData> BlockData::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = StoreJson::readUuid(object.value(QStringLiteral("id")));
    const QJsonValue kindText = object.value(QStringLiteral("kind"));
    const auto kind = kindText.isString() ? BlockKinds::fromRaw(kindText.toString()) : std::nullopt;
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue done = object.value(QStringLiteral("done"));
    const auto indent = StoreJson::readInt(object.value(QStringLiteral("indent")));
    const QJsonValue folded = object.value(QStringLiteral("folded"));
    if (!id || !kind || !text.isString() || !done.isBool() || !indent || !folded.isBool())
        return std::nullopt;

    BlockData block{*id, *kind, text.toString(), done.toBool(), *indent, folded.toBool()};
    // Optional keys: missing or null is none, anything else must have the right type.
    const QJsonValue databaseID = object.value(QStringLiteral("databaseID"));
    if (!databaseID.isUndefined() && !databaseID.isNull()) {
        block.databaseID = StoreJson::readUuid(databaseID);
        if (!block.databaseID)
            return std::nullopt;
    }
    const QJsonValue databaseView = object.value(QStringLiteral("databaseView"));
    if (!databaseView.isUndefined() && !databaseView.isNull()) {
        if (!databaseView.isString())
            return std::nullopt;
        block.databaseView = databaseView.toString();
    }
    return block;
}

size_t qHash(const BlockData& block, size_t seed) noexcept
{
    return qHashMulti(seed, block.id, block.kind, block.text, block.done, block.indent, block.folded,
                      block.databaseID.has_value(), block.databaseID.value_or(QUuid()),
                      block.databaseView.has_value(), block.databaseView.value_or(QString()));
}


