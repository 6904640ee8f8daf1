#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Prefs;

// Increase Contrast, Reduce Transparency and Reduce Motion, which the desktop does not report to
// Qt, are the app's own settings; whether a screen reader runs comes from Qt's accessibility bridge.
// Views read the flags while they draw and redraw when `changed` fires.
class AccessibilityOptions : public QObject {
    Q_OBJECT
public:
    // The settings keys; none is registered, so each reads false until the user turns it on.
    static inline const QString increaseContrastKey = QStringLiteral("increaseContrast");
    static inline const QString reduceTransparencyKey = QStringLiteral("reduceTransparency");
    static inline const QString reduceMotionKey = QStringLiteral("reduceMotion");

    using QObject::QObject;

    // The options every view follows. All off until `load` reads the settings.
    static AccessibilityOptions& shared();

    bool increaseContrast() const { return m_increaseContrast; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    bool reduceMotion() const { return m_reduceMotion; }
    bool screenReaderRunning() const;

    void setIncreaseContrast(bool on);
    void setReduceTransparency(bool on);
    void setReduceMotion(bool on);
    // Tests fix the answer; nothing asks the bridge while it is set.
    void setScreenReaderOverride(std::optional<bool> running);

    // Reads the three settings.
    void load(const Prefs& prefs);

Q_SIGNALS:
    void changed();

private:
    void set(bool& field, bool on);

    bool m_increaseContrast = false;
    bool m_reduceTransparency = false;
    bool m_reduceMotion = false;
    std::optional<bool> m_screenReaderOverride;
};
