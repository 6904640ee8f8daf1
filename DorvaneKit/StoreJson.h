#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>

#include <optional>

// The conventions of the JSON kept inside stored columns: compact text, dates as seconds
// since 1 January 2001 00:00:00 UTC, UUIDs in upper-case canonical text, optional keys
// left out, and a value holding a non-finite number is not encodable at all.
namespace StoreJson {

inline constexpr qint64 referenceEpochSeconds = 978307200; // 2001-01-01T00:00:00Z

double secondsSinceReference(const QDateTime& instant);
QDateTime fromSecondsSinceReference(double seconds);

QJsonValue date(const QDateTime& instant);
std::optional<QDateTime> readDate(const QJsonValue& value);

QString uuidText(const QUuid& uuid);
std::optional<QUuid> readUuid(const QJsonValue& value);

// Whole numbers only (a fractional or out-of-range number is unreadable).
std::optional<int> readInt(const QJsonValue& value);

// Whether every number in the text is written as JSON allows: Qt's reader also takes ".5", "1.",
// "+1" and "01", which another reader of the same setting would refuse.
bool numbersAreStrict(QByteArrayView text);

// A list of records as a JSON array; each record has `toJson()`.
template<class T>
QJsonArray listToJson(const QList<T>& records)
{
    QJsonArray array;
    for (const T& record : records)
        array.append(record.toJson());
    return array;
}

// A JSON array of records, each read by `T::fromJson`; one unreadable element spoils the list.
template<class T>
std::optional<QList<T>> listFromJson(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<T> records;
    records.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto record = T::fromJson(element);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

// Compact text; none when any number in the value is not finite.
std::optional<QByteArray> encode(const QJsonValue& value);
// Parses a whole document; none for malformed text.
std::optional<QJsonValue> decode(const QByteArray& text);

} // namespace StoreJson
