#pragma once

#include <QString>

#include <array>
#include <optional>

// How strongly a reminder asks for attention. The raw value is what a sticky stores;
// the cases are ordered by strength.
enum class AlertLevel : int {
    banner = 1,
    stays = 2,
    alarm = 3,
};

inline constexpr std::array<AlertLevel, 3> allAlertLevels = {AlertLevel::banner, AlertLevel::stays, AlertLevel::alarm};

constexpr int rawValue(AlertLevel level)
{
    return static_cast<int>(level);
}

// Exactly 1, 2 and 3 are levels; anything else (0 included) is none.
constexpr std::optional<AlertLevel> alertLevelFromRaw(int raw)
{
    if (raw < 1 || raw > 3)
        return std::nullopt;
    return static_cast<AlertLevel>(raw);
}

inline QString label(AlertLevel level)
{
    switch (level) {
    case AlertLevel::banner:
        return QStringLiteral("Banner");
    case AlertLevel::stays:
        return QStringLiteral("Stays until clicked");
    case AlertLevel::alarm:
        return QStringLiteral("Alarm · repeats every 5 min");
    }
    return {};
}
