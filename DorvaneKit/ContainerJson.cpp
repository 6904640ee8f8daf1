/*
 * Reads and writes the JSON values of the shared files: dates, UUIDs, strings, booleans and whole
 * objects. Each reader returns none instead of a default when the type or shape is wrong, so a
 * caller can tell a bad member from a real value. Texts are checked by length and position before
 * Qt's own types judge or parse them, which keeps looser spellings out.
 */
#include "ContainerJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimeZone>

namespace ContainerJson {

namespace {

// The number written in text[from, from + count), or none when any of it is not an ASCII digit.
std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    // The range must lie inside the text, which callers ensure by checking its size first. They
    // ask for at most four digits, so the int cannot overflow.
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<QString> dateText(const QDateTime& instant)
{
    if (!instant.isValid())
        return std::nullopt;
    // The year is tested after the shift to UTC, since the shift can change it: 9999-12-31 23:30
    // at -01:00 falls in year 10000 and gives none.
    const QDateTime utc = instant.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    if (date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // The first arg fills %1 with the year padded to four places, so year 33 is written 0033; the
    // second call then fills %2 to %6 in one pass.
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(two(date.month()), two(date.day()), two(time.hour()), two(time.minute()), two(time.second()));
}

std::optional<QDateTime> readDate(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Twenty characters is the form ending in Z, twenty-five the one ending in an offset. This
    // also keeps the fixed indexes below within the text.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;

    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        const auto offsetHours = digits(text, 20, 2), offsetMinutes = digits(text, 23, 2);
        if ((sign != u'+' && sign != u'-') || text[22] != u':' || !offsetHours || !offsetMinutes
            || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // The offset is how far local time is ahead of UTC, so it is subtracted at the end: 01:30
        // at +02:00 gives 7200 seconds and becomes 23:30 UTC on the day before.
        offsetSeconds = (*offsetHours * 3600 + *offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    }

    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    // The digit checks let through values such as month 13, February 30 or second 60; these are
    // refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
}

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> readUuid(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    // QUuid::fromString reports unreadable text only as a null UUID, so hyphens and hex digits are
    // verified beforehand.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHex(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::optional<QString> readString(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> readBool(const QJsonValue& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

QByteArray encode(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> decode(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace ContainerJson
