/*
 * Passes the stored appearance preference to Theme and reports darkness from the current
 * application palette; without a desktop scheme, no preference is passed.
 */
#include "UI/ThemeAppearance.h"

#include "ColorScheme.h"
#include "Store/Prefs.h"
#include "UI/Theme.h"

#include <QGuiApplication>

bool ThemeAppearance::looksDark() const
{
    return Theme::isDarkPalette(QGuiApplication::palette());
}

void ThemeAppearance::applyAppearance()
{
    Theme::applyAppearance(m_prefs.appearance(), m_desktop ? m_desktop->preference() : ColorScheme::Preference::none);
}
