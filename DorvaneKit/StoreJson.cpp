#include "StoreJson.h"

#include "ContainerJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace StoreJson {

double secondsSinceReference(const QDateTime& instant)
{
    return double(instant.toMSecsSinceEpoch()) / 1000.0 - double(referenceEpochSeconds);
}

QDateTime fromSecondsSinceReference(double seconds)
{
    const double msecs = std::round((seconds + double(referenceEpochSeconds)) * 1000.0);
    // Qt::UTC keeps the fields inline; a zone-tagged date costs heap reads on every compare.
    return QDateTime::fromMSecsSinceEpoch(qint64(msecs), Qt::UTC);
}

QJsonValue date(const QDateTime& instant)
{
    return secondsSinceReference(instant);
}

std::optional<QDateTime> readDate(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // Beyond roughly ±10^4 years the value is no date anyone stored.
    if (!std::isfinite(seconds) || std::abs(seconds) > 3.2e11)
        return std::nullopt;
    return fromSecondsSinceReference(seconds);
}

QString uuidText(const QUuid& uuid)
{
    // Only hex digits and dashes: upper-cased in place, without the Unicode case tables.
    QString text = uuid.toString(QUuid::WithoutBraces);
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'f')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

std::optional<QUuid> readUuid(const QJsonValue& value)
{
    // Only the canonical 8-4-4-4-12 form names an object; QUuid alone would also take braces.
    // The nil UUID is a valid identifier here (a parsed database block may carry it).
    return ContainerJson::readUuid(value);
}

std::optional<int> readInt(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

namespace {
bool allFinite(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array:
        for (const QJsonValue& element : value.toArray()) {
            if (!allFinite(element))
                return false;
        }
        return true;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!allFinite(it.value()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}
} // namespace

std::optional<QByteArray> encode(const QJsonValue& value)
{
    if (!allFinite(value))
        return std::nullopt;
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare scalar: wrap it and strip the wrapper.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

std::optional<QJsonValue> decode(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return QJsonValue(document.object());
        return QJsonValue(document.array());
    }
    // A bare scalar: parse it wrapped.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

bool numbersAreStrict(QByteArrayView text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    const auto inNumber = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; };
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        // Literal words (true, false, null) never start like a number.
        if (c != '-' && c != '+' && c != '.' && (c < '0' || c > '9'))
            continue;
        qsizetype end = i;
        while (end < text.size() && inNumber(text[end]))
            ++end;
        if (!number.match(QLatin1String(text.data() + i, end - i)).hasMatch())
            return false;
        i = end - 1;
    }
    return true;
}

} // namespace StoreJson
