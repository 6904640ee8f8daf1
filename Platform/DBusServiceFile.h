#pragma once

#include <QString>

// The session bus's activation file for one of the app's bus names, so that a call to the name
// starts the app when it is not running.
namespace DBusServiceFile {

// "[D-BUS Service]" with the name and the executable, single-quoted for the bus's shell-like
// reading, started with "--dbus-activated".
QString text(const QString& name, const QString& executable);
// "<data folder>/dbus-1/services/<name>.service".
QString path(const QString& dataFolder, const QString& name);
// Writes the file atomically unless it already says the same. False with `error` set on failure.
bool install(const QString& dataFolder, const QString& name, const QString& executable, QString* error);

} // namespace DBusServiceFile
