#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// The JSON convention of the files shared with the widget program: compact text, dates as
// RFC 3339 UTC date-times in whole seconds, UUIDs in upper-case canonical text, every member
// required and strictly typed. Unknown members are ignored.
namespace ContainerJson {

// "yyyy-MM-ddTHH:mm:ssZ" with the sub-second part dropped; none for an invalid instant or
// one whose year has no four-digit form.
std::optional<QString> dateText(const QDateTime& instant);
// The form above, or with "+hh:mm" / "-hh:mm" in place of "Z"; anything else (a fraction,
// a missing zone, a date the calendar lacks) is none.
std::optional<QDateTime> readDate(const QJsonValue& value);

QString uuidText(const QUuid& uuid);
// Exactly the 36-character canonical form, in either case (no braces).
std::optional<QUuid> readUuid(const QJsonValue& value);

std::optional<QString> readString(const QJsonValue& value);
std::optional<bool> readBool(const QJsonValue& value);

QByteArray encode(const QJsonObject& object);
// A whole document holding one object; none for malformed text or another shape.
std::optional<QJsonObject> decode(const QByteArray& text);

} // namespace ContainerJson
