#pragma once

#include "ColorScheme.h"

// The desktop's light or dark preference, set by the test.
class FakeColorScheme : public ColorScheme {
public:
    Preference value = Preference::none;

    Preference preference() const override { return value; }
    void set(Preference preference)
    {
        value = preference;
        Q_EMIT preferenceChanged();
    }
};
