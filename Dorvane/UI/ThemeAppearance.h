#pragma once

#include "Model/ModelServices.h"

class ColorScheme;
class Prefs;

// The model's appearance service over the design tokens and the application palette; "System"
// follows the desktop's colour scheme when one is given.
class ThemeAppearance : public AppearanceService {
public:
    explicit ThemeAppearance(const Prefs& prefs, const ColorScheme* desktop = nullptr) : m_prefs(prefs), m_desktop(desktop) {}

    bool looksDark() const override;
    void applyAppearance() override;

private:
    const Prefs& m_prefs;
    const ColorScheme* m_desktop;
};
