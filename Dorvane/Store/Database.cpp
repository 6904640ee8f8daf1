/*
 * Keeps a table's rows as one encoded JSON array inside a single bytes attribute of the stored
 * object. setRows() turns each DBRow into a JSON object and encodes the whole array; rows() runs
 * the same path backwards on every call, with nothing cached. Reading is strict at each step, so
 * one bad field fails its row, the row fails the list, and rows() then gives an empty list.
 */
#include "Database.h"

#include "StoreJson.h"

const Entity& Database::entity()
{
    // Attr values index this list, so its order must follow the enum. The factory starts from the
    // Blank constructor, which is private, hence plain new instead of std::make_unique.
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

Database::Database(const QString& name, const QList<DBRow>& rows)
    : Database()
{
    setName(name);
    setRows(rows);
}

QList<DBRow> Database::rows() const
{
    const auto data = rowsData();
    const auto json = data ? StoreJson::decode(*data) : std::nullopt;
    return json ? dbRowsFromJson(*json).value_or(QList<DBRow>()) : QList<DBRow>();
}

void Database::setRows(const QList<DBRow>& rows)
{
    setRowsData(StoreJson::encode(dbRowsToJson(rows)));
}

QJsonObject DBRow::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), StoreJson::uuidText(id)}, {QStringLiteral("name"), name},
        {QStringLiteral("status"), status}, {QStringLiteral("owner"), owner}, {QStringLiteral("subDone"), subDone},
        {QStringLiteral("subTotal"), subTotal}};
    if (due)
        object.insert(QStringLiteral("due"), StoreJson::date(*due));
    return object;
}

std::optional<DBRow> DBRow::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = StoreJson::readUuid(object.value(QLatin1String("id")));
    const QJsonValue name = object.value(QLatin1String("name"));
    const auto status = StoreJson::readInt(object.value(QLatin1String("status")));
    const QJsonValue owner = object.value(QLatin1String("owner"));
    const auto subDone = StoreJson::readInt(object.value(QLatin1String("subDone")));
    const auto subTotal = StoreJson::readInt(object.value(QLatin1String("subTotal")));
    // A missing key gives an undefined value, which isString() rejects just as it does a wrong
    // type.
    if (!id || !name.isString() || !status || !owner.isString() || !subDone || !subTotal)
        return std::nullopt;
    DBRow row{*id, name.toString(), *status, owner.toString(), std::nullopt, *subDone, *subTotal};
    const QJsonValue due = object.value(QLatin1String("due"));
    if (!due.isUndefined() && !due.isNull()) {
        row.due = StoreJson::readDate(due);
        // A due date that is present but unreadable rejects the row, so it is not mistaken for a
        // row without one.
        if (!row.due)
            return std::nullopt;
    }
    return row;
}

// Must cover the fields operator== compares, so equal rows hash alike. The due date enters as an
// instant because QDateTime compares instants: 12:00 UTC and 14:00 at UTC+2 are equal and give the
// same milliseconds.
size_t qHash(const DBRow& row, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, row.id);
    seed = combine(seed, row.name);
    seed = combine(seed, row.status);
    seed = combine(seed, row.owner);
    seed = combine(seed, row.due.has_value());
    if (row.due)
        seed = combine(seed, row.due->toMSecsSinceEpoch());
    seed = combine(seed, row.subDone);
    seed = combine(seed, row.subTotal);
    return seed;
}

QJsonArray dbRowsToJson(const QList<DBRow>& rows)
{
    QJsonArray list;
    for (const DBRow& row : rows)
        list.append(row.toJson());
    return list;
}

std::optional<QList<DBRow>> dbRowsFromJson(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<DBRow> rows;
    for (const QJsonValue& element : value.toArray()) {
        auto row = DBRow::fromJson(element);
        if (!row)
            return std::nullopt;
        rows.append(std::move(*row));
    }
    return rows;
}
