/*
 * Keeps three display switches in one process-wide object and announces a change through one
 * signal that doesn't say which switch moved. The setters go through `set`; `load` compares all
 * three values itself, so one reload signals at most once.
 */
#include "AccessibilityOptions.h"

#include "Store/Prefs.h"

#include <QAccessible>

AccessibilityOptions& AccessibilityOptions::shared()
{
    static AccessibilityOptions* options = new AccessibilityOptions; // lives as long as the process
    return *options;
}

bool AccessibilityOptions::screenReaderRunning() const
{
    return m_screenReaderOverride.value_or(QAccessible::isActive());
}

// `field` is one of the three flags; giving it the value it already has emits nothing.
void AccessibilityOptions::set(bool& field, bool on)
{
    if (field == on)
        return;
    field = on;
    Q_EMIT changed();
}

void AccessibilityOptions::setIncreaseContrast(bool on)
{
    set(m_increaseContrast, on);
}

void AccessibilityOptions::setReduceTransparency(bool on)
{
    set(m_reduceTransparency, on);
}

void AccessibilityOptions::setReduceMotion(bool on)
{
    set(m_reduceMotion, on);
}

void AccessibilityOptions::setScreenReaderOverride(std::optional<bool> running)
{
    m_screenReaderOverride = running;
}

void AccessibilityOptions::load(const Prefs& prefs)
{
    const bool contrast = prefs.boolValue(increaseContrastKey);
    const bool transparency = prefs.boolValue(reduceTransparencyKey);
    const bool motion = prefs.boolValue(reduceMotionKey);
    if (contrast == m_increaseContrast && transparency == m_reduceTransparency && motion == m_reduceMotion)
        return;
    // All three are stored before the signal, so a slot never reads a half-loaded mix.
    m_increaseContrast = contrast;
    m_reduceTransparency = transparency;
    m_reduceMotion = motion;
    Q_EMIT changed();
}
