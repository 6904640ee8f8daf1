#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class MainMenu;

// What the app asks of the application object and the desktop around it: its presence in the
// task bar, the appearance, the main menu, activation, hiding, quitting, opening links and the
// one modal alert of launch.
class AppPlatform {
public:
    // Whether the app shows in the task bar: regular (it does), accessory (it does not, its
    // windows still show), prohibited (nothing shows yet; launch has not decided).
    enum class ActivationPolicy : int {
        regular = 0,
        accessory = 1,
        prohibited = 2,
    };

    virtual ~AppPlatform() = default;

    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Applies the "appearance" setting to the whole application.
    virtual void applyAppearance() = 0;
    // Makes the menu the application's main menu: its key equivalents work in every window.
    virtual void installMainMenu(MainMenu& menu) = 0;
    // Brings the app to the front, showing again what `hide` hid.
    virtual void activate() = 0;
    // Hides every window of the app until it is activated again; the desk's windows stay.
    virtual void hide() = 0;
    // Quits through the normal termination path.
    virtual void terminate() = 0;
    // Opens a web address in the default browser.
    virtual void openURL(const QUrl& url) = 0;
    // Activates the app and runs a modal critical alert; the index of the button pressed (the
    // first is the default), or -1 when it was closed without one.
    virtual int runCriticalAlert(const QString& message, const QString& informativeText, const QStringList& buttons) = 0;
};
