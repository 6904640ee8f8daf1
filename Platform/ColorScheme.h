#pragma once

#include <QObject>

// The light or dark look the user chose in the desktop's settings. Qt 6.4 reads a KDE colour
// scheme into its palette but not GNOME's dark style, so "System" asks the desktop directly.
class ColorScheme : public QObject {
    Q_OBJECT
public:
    // The desktop portal's values: 0 none, 1 prefer dark, 2 prefer light.
    enum class Preference : int { none = 0, dark = 1, light = 2 };

    using QObject::QObject;

    virtual Preference preference() const = 0;

Q_SIGNALS:
    // The user changed the setting while the app runs.
    void preferenceChanged();
};
