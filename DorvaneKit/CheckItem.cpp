/*
 * Converts one checklist row to a stored JSON object and back, with StoreJson handling ids, dates
 * and integers, and hashes rows consistently with their equality. Reading checks the four required
 * keys before it builds an item, then adds the optional ones, so a caller gets a complete row or
 * none.
 */
#include "CheckItem.h"

#include "StoreJson.h"

QJsonObject CheckItem::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), StoreJson::uuidText(id)},
        {QStringLiteral("text"), text},
        {QStringLiteral("done"), done},
        {QStringLiteral("indent"), indent},
    };
    if (at)
        object.insert(QStringLiteral("at"), StoreJson::date(*at));
    if (minutes)
        object.insert(QStringLiteral("minutes"), *minutes);
    // This tests presence, not the value: a stored false is written too, because it differs from a
    // row where rang was never set.
    if (rang)
        object.insert(QStringLiteral("rang"), *rang);
    return object;
}

std::optional<CheckItem> CheckItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = StoreJson::readUuid(object.value(QStringLiteral("id")));
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue done = object.value(QStringLiteral("done"));
    const auto indent = StoreJson::readInt(object.value(QStringLiteral("indent")));
    if (!id || !text.isString() || !done.isBool() || !indent)
        return std::nullopt;

    CheckItem item{*id, text.toString(), done.toBool(), *indent};
    // Optional keys: missing or null is none, anything else must have the right type.
    const QJsonValue at = object.value(QStringLiteral("at"));
    if (!at.isUndefined() && !at.isNull()) {
        // The reader's result goes straight into the field; if it is empty although the key was
        // present, the value was bad and the row is refused rather than losing its time silently.
        item.at = StoreJson::readDate(at);
        if (!item.at)
            return std::nullopt;
    }
    const QJsonValue minutes = object.value(QStringLiteral("minutes"));
    if (!minutes.isUndefined() && !minutes.isNull()) {
        item.minutes = StoreJson::readInt(minutes);
        if (!item.minutes)
            return std::nullopt;
    }
    const QJsonValue rang = object.value(QStringLiteral("rang"));
    if (!rang.isUndefined() && !rang.isNull()) {
        if (!rang.isBool())
            return std::nullopt;
        item.rang = rang.toBool();
    }
    return item;
}

size_t qHash(const CheckItem& item, size_t seed) noexcept
{
    // The has_value flags keep an absent field apart from one equal to its fallback, such as
    // minutes of -1. For rang the sum gives 0 for none, 2 for false and 3 for true.
    return qHashMulti(seed, item.id, item.text, item.done, item.indent, item.at.has_value(),
                      item.at.value_or(QDateTime()), item.minutes.value_or(-1), item.minutes.has_value(),
                      int(item.rang.has_value()) * 2 + int(item.rang.value_or(false)));
}


