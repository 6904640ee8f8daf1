#pragma once

#include "Model/ModelServices.h"

class Prefs;

// The model's appearance service over the design tokens and the application palette.
class ThemeAppearance : public AppearanceService {
public:
    explicit ThemeAppearance(const Prefs& prefs) : m_prefs(prefs) {}

    bool looksDark() const override;
    void applyAppearance() override;

private:
    const Prefs& m_prefs;
};
