/*
 * Compares and hashes strokes and carries them to and from JSON. fromJson reads the shape toJson
 * writes, with absent optional fields staying absent, and refuses the whole stroke at the first
 * unusable value. Equality and hash cover the same fields and must change together.
 */
#include "Stroke.h"

#include <cmath>

bool Stroke::operator==(const Stroke& other) const
{
    // An absent width differs from a stored 0.0, and an absent highlight from false. The size test
    // also keeps the index below in range for both lists.
    if (color != other.color || width != other.width || highlight != other.highlight
        || points.size() != other.points.size())
        return false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (points[i].x() != other.points[i].x() || points[i].y() != other.points[i].y())
            return false;
    }
    return true;
}

QJsonObject Stroke::toJson() const
{
    QJsonArray list;
    for (const QPointF& point : points)
        list.append(QJsonArray{point.x(), point.y()});
    // JSON numbers are doubles here, which hold every quint32 exactly.
    QJsonObject object{{QStringLiteral("color"), double(color)}, {QStringLiteral("points"), list}};
    if (width)
        object.insert(QStringLiteral("width"), *width);
    if (highlight)
        object.insert(QStringLiteral("highlight"), *highlight);
    return object;
}

std::optional<Stroke> Stroke::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue color = object.value(QLatin1String("color"));
    const QJsonValue points = object.value(QLatin1String("points"));
    if (!color.isDouble() || !points.isArray())
        return std::nullopt;
    const double number = color.toDouble();
    // Checked before the cast, since converting a double outside quint32's range is undefined. 255
    // passes, 255.5 and -1 do not, and NaN fails the floor comparison.
    if (number < 0 || number > 4294967295.0 || number != std::floor(number))
        return std::nullopt;
    Stroke stroke;
    stroke.color = quint32(number);
    const QJsonArray list = points.toArray();
    stroke.points.reserve(list.size());
    for (const QJsonValue& point : list) {
        const QJsonArray pair = point.toArray();
        if (!point.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
            return std::nullopt;
        stroke.points.append(QPointF(pair[0].toDouble(), pair[1].toDouble()));
    }
    const QJsonValue width = object.value(QLatin1String("width"));
    if (width.isDouble())
        stroke.width = width.toDouble();
    else if (!width.isUndefined() && !width.isNull())
        return std::nullopt;
    const QJsonValue highlight = object.value(QLatin1String("highlight"));
    if (highlight.isBool())
        stroke.highlight = highlight.toBool();
    else if (!highlight.isUndefined() && !highlight.isNull())
        return std::nullopt;
    return stroke;
}

size_t qHash(const Stroke& stroke, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, stroke.color);
    for (const QPointF& point : stroke.points) {
        seed = combine(seed, point.x());
        seed = combine(seed, point.y());
    }
    // Presence is hashed beside the value, so an unset width and a width of 0.0, which compare
    // unequal, feed different input.
    seed = combine(seed, stroke.width.has_value());
    seed = combine(seed, stroke.width.value_or(0.0));
    seed = combine(seed, stroke.highlight.has_value());
    seed = combine(seed, stroke.highlight.value_or(false));
    return seed;
}


