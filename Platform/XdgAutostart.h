#pragma once

#include "LoginItem.h"

#include <functional>

// The login item as an XDG autostart entry, "com.brenvik.dorvane.desktop" in the autostart folder,
// that starts the app with "--autostart". An entry hidden or switched off by the user counts as
// not registered. Desktops start such entries without asking, so none waits for approval.
class XdgAutostart : public LoginItem {
public:
    // `folder` is usually `defaultFolder()`; `executable` is the absolute path the entry runs.
    XdgAutostart(QString folder, QString executable);

    // "$XDG_CONFIG_HOME/autostart".
    static QString defaultFolder();
    QString entryPath() const;

    Status status() const override;
    // Each change also writes or removes the widget program's entry beside this one.
    bool registerApp(QString* error) override;
    bool unregisterApp(QString* error) override;

    // The widget program at `widgetProgram` starts at login with the app while `widgetsPlaced`
    // says a widget is placed; its entry follows every change of this one.
    void followWithWidgets(QString widgetProgram, std::function<bool()> widgetsPlaced);
    // Writes or removes the widget program's entry to match this one and the placed widgets;
    // false with the reason when the folder could not be made to match.
    bool keepWidgetsInStep(QString* error) const;

    // The status an autostart entry at `path` gives.
    static Status entryStatus(const QString& path);

private:
    QString m_folder;
    QString m_executable;
    QString m_widgetProgram;
    std::function<bool()> m_widgetsPlaced;
};
