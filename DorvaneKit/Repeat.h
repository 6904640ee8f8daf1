#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A reminder's repeat rule, as the sticky's repeat column stores it.
struct Repeat {
    enum class Unit {
        day,      // "d": every N days
        week,     // "w": every N weeks
        month,    // "m": every N months
        weekdays, // "wd": Monday to Friday
    };

    static QString rawValue(Unit unit);
    static std::optional<Unit> unitFromRaw(QStringView raw);

    Unit unit = Unit::day;
    int every = 1;
    std::optional<int> weekday;    // 0 = Sunday ... 6 = Saturday
    std::optional<int> dayOfMonth; // 1 ... 31
    QString label;

    Repeat() = default;
    // Stores `every` as at least 1 and a present day of month clamped into 1 ... 31.
    Repeat(Unit unit, int every, std::optional<int> weekday, std::optional<int> dayOfMonth, QString label);

    // {"unit", "every", "weekday"?, "dayOfMonth"?, "label"}
    QJsonObject toJson() const;
    // Requires a known "unit", an integer "every" and a text "label"; the optional keys
    // may be missing or null. Values are taken as stored, without clamping.
    static std::optional<Repeat> fromJson(const QJsonValue& value);

    bool operator==(const Repeat&) const = default;
};

size_t qHash(const Repeat& rule, size_t seed = 0);
