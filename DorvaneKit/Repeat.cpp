/*
 * Writes a repeat rule as JSON, reads it back and hashes it. Both directions take a unit's code
 * from rawValue, the reader by comparing against it, so they cannot drift apart. The constructor
 * forces its numbers into range while the reader fills the fields directly, so two rules built
 * from the same numbers by the two routes may differ.
 */
#include "Repeat.h"

#include "StoreJson.h"

#include <algorithm>

QString Repeat::rawValue(Unit unit)
{
    switch (unit) {
    case Unit::day:
        return QStringLiteral("d");
    case Unit::week:
        return QStringLiteral("w");
    case Unit::month:
        return QStringLiteral("m");
    case Unit::weekdays:
        return QStringLiteral("wd");
    }
    return {};
}

// The list in the loop is written by hand: a unit added to the enum but not here could be saved
// and then not read back.
std::optional<Repeat::Unit> Repeat::unitFromRaw(QStringView raw)
{
    for (Unit unit : {Unit::day, Unit::week, Unit::month, Unit::weekdays}) {
        if (raw == rawValue(unit))
            return unit;
    }
    return std::nullopt;
}

// An `every` of 0 becomes 1 and a day of month of 40 becomes 31, but `weekday` is kept as given,
// whatever its value.
Repeat::Repeat(Unit unit, int every, std::optional<int> weekday, std::optional<int> dayOfMonth, QString label)
    : unit(unit)
    , every(std::max(every, 1))
    , weekday(weekday)
    , dayOfMonth(dayOfMonth ? std::optional<int>(std::clamp(*dayOfMonth, 1, 31)) : std::nullopt)
    , label(std::move(label))
{
}

QJsonObject Repeat::toJson() const
{
    QJsonObject object{
        {QStringLiteral("unit"), rawValue(unit)},
        {QStringLiteral("every"), every},
        {QStringLiteral("label"), label},
    };
    // An absent value leaves its key out instead of writing null; fromJson reads either as absent.
    if (weekday)
        object.insert(QStringLiteral("weekday"), *weekday);
    if (dayOfMonth)
        object.insert(QStringLiteral("dayOfMonth"), *dayOfMonth);
    return object;
}

namespace {

// Missing or null is absent; any other non-integer spoils the whole rule.
bool readOptionalInt(const QJsonObject& object, const QString& key, std::optional<int>& out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    out = StoreJson::readInt(value);
    return out.has_value();
}

} // namespace

std::optional<Repeat> Repeat::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue unitValue = object.value(QStringLiteral("unit"));
    const QJsonValue labelValue = object.value(QStringLiteral("label"));
    if (!unitValue.isString() || !labelValue.isString())
        return std::nullopt;
    const auto unit = unitFromRaw(unitValue.toString());
    const auto every = StoreJson::readInt(object.value(QStringLiteral("every")));
    if (!unit || !every)
        return std::nullopt;

    // Built empty and filled field by field because the other constructor would clamp: a stored
    // "every" of 0 stays 0 here.
    Repeat rule;
    rule.unit = *unit;
    rule.every = *every;
    rule.label = labelValue.toString();
    if (!readOptionalInt(object, QStringLiteral("weekday"), rule.weekday)
        || !readOptionalInt(object, QStringLiteral("dayOfMonth"), rule.dayOfMonth))
        return std::nullopt;
    return rule;
}

size_t qHash(const Repeat& rule, size_t seed)
{
    // Presence is hashed beside the value, so an absent weekday and Sunday, both 0 after value_or,
    // feed different input.
    return qHashMulti(seed, int(rule.unit), rule.every, rule.weekday.has_value(), rule.weekday.value_or(0),
                      rule.dayOfMonth.has_value(), rule.dayOfMonth.value_or(0), rule.label);
}
