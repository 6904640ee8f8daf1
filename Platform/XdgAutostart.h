#pragma once

#include "LoginItem.h"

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
    bool registerApp(QString* error) override;
    bool unregisterApp(QString* error) override;

private:
    QString m_folder;
    QString m_executable;
};
