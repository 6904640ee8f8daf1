#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The settings window's tabs, by their stored names.
struct SettingsOpener {
    enum class Tab : int {
        general = 0,
        shortcuts = 1,
        alerts = 2,
        sets = 3,
        presentation = 4,
    };
    static constexpr std::array<Tab, 5> allTabs = {Tab::general, Tab::shortcuts, Tab::alerts, Tab::sets,
                                                   Tab::presentation};

    static QString rawValue(Tab tab)
    {
        switch (tab) {
        case Tab::general:
            return QStringLiteral("general");
        case Tab::shortcuts:
            return QStringLiteral("shortcuts");
        case Tab::alerts:
            return QStringLiteral("alerts");
        case Tab::sets:
            return QStringLiteral("sets");
        case Tab::presentation:
            return QStringLiteral("presentation");
        }
        return {};
    }
    // Exactly one of the five names; anything else is no tab.
    static std::optional<Tab> tabFromRaw(QStringView raw)
    {
        for (Tab tab : allTabs) {
            if (raw == rawValue(tab))
                return tab;
        }
        return std::nullopt;
    }
};

// Opens the settings window, made once, and brings it to the front.
class SettingsOpenerService {
public:
    virtual ~SettingsOpenerService() = default;
    // On the given tab, or on the one it showed last.
    virtual void open(std::optional<SettingsOpener::Tab> tab) = 0;
};
