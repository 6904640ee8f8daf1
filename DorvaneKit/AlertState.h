#pragma once

#include "AlertLevel.h"
#include "Repeat.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// One sticky's reminder and countdown timer as the alert engine sees them. The reminder
// part (due ... lastRing) and the timer part (timer...) are independent of each other.
struct AlertState {
    // How far the reminder has progressed; the raw value is what a sticky stores.
    enum class Stage : int {
        pending = 0, // due time ahead, no early warning given
        warned = 1,  // early warning given, due time not reached
        fired = 2,   // fell due, or was settled as fired at launch
    };

    static constexpr int rawValue(Stage stage) { return static_cast<int>(stage); }
    // Exactly 0, 1 and 2.
    static constexpr std::optional<Stage> stageFromRaw(qint64 raw)
    {
        if (raw < 0 || raw > 2)
            return std::nullopt;
        return static_cast<Stage>(raw);
    }
    static QJsonValue stageToJson(Stage stage) { return rawValue(stage); }
    // None for anything but the whole numbers 0, 1 and 2.
    static std::optional<Stage> stageFromJson(const QJsonValue& value);

    QUuid id{};
    QString title{};
    std::optional<QDateTime> due{};
    std::optional<AlertLevel> level{};
    std::optional<Repeat> repeatRule{}; // the tick ignores it
    std::optional<int> early{};         // minutes of warning before due
    Stage stage = Stage::pending;
    std::optional<QDateTime> lastRing{};
    std::optional<double> timerTotal{}; // seconds; the engine does not read it
    std::optional<QDateTime> timerEnd{}; // present while the timer runs
    std::optional<double> timerLeft{};   // seconds, as the caller keeps them
    bool timerRang = false;

    AlertState() = default;
    AlertState(QUuid id, QString title)
        : id(id)
        , title(std::move(title))
    {
    }

    bool operator==(const AlertState&) const = default;
};

// Something that happened to one alert in a tick; it names the alert by its id.
struct AlertEvent {
    enum class Kind : int {
        early = 0,     // the early warning is due
        due = 1,       // the reminder fell due
        reRing = 2,    // a ringing alarm rings again
        timerDone = 3, // a countdown timer ended
    };

    Kind kind = Kind::due;
    QUuid id{};

    static AlertEvent early(QUuid id) { return {Kind::early, id}; }
    static AlertEvent due(QUuid id) { return {Kind::due, id}; }
    static AlertEvent reRing(QUuid id) { return {Kind::reRing, id}; }
    static AlertEvent timerDone(QUuid id) { return {Kind::timerDone, id}; }

    bool operator==(const AlertEvent&) const = default;
};
