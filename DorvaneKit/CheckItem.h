#pragma once

#include "StoreJson.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One row of a sticky's checklist or of a day plan. Nesting is only the indent.
struct CheckItem {
    QUuid id{};
    QString text{};
    bool done = false;
    int indent = 0;
    std::optional<QDateTime> at{}; // a day-plan row's start; none for untimed rows
    std::optional<int> minutes{};  // planned length
    std::optional<bool> rang{};    // the plan alert for `at` was given; set by the day-plan engine

    bool isTask() const { return true; }

    bool operator==(const CheckItem&) const = default;

    // The store's column form: optional keys left out, dates as seconds since 2001.
    QJsonObject toJson() const;
    // None when "id", "text", "done" or "indent" is missing or any key has the wrong type.
    static std::optional<CheckItem> fromJson(const QJsonValue& value);
};

size_t qHash(const CheckItem& item, size_t seed = 0) noexcept;

inline QJsonArray checkItemsToJson(const QList<CheckItem>& items) { return StoreJson::listToJson(items); }
// One unreadable row fails the whole list.
inline std::optional<QList<CheckItem>> checkItemsFromJson(const QJsonValue& value) { return StoreJson::listFromJson<CheckItem>(value); }
