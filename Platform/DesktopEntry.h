#pragma once

#include <QByteArray>
#include <QString>

// The app's freedesktop entry, through which the desktop opens "dorvane:" links with it.
namespace DesktopEntry {

inline constexpr const char* fileName = "dorvane.desktop";
// The icon the entry names, looked up in the user's icon theme folder.
inline constexpr const char* iconName = "dorvane";

// The entry's text; `autostart` makes the login item's entry, which passes "--autostart".
QString text(const QString& executable, bool autostart = false);
// The login entry of the widget program at `executable`, which starts beside the app.
QString widgetsAutostartText(const QString& executable);

// Writes the entry into `applicationsFolder` when no file of that name is there yet (a file the
// user edited is left alone; one this app wrote before it named an icon is brought up to date)
// and asks the desktop to refresh its handler cache. False with `error` set when it cannot be
// written.
bool installIfMissing(const QString& applicationsFolder, const QString& executable, QString* error = nullptr);

inline constexpr const char* schemeType = "x-scheme-handler/dorvane";
// Names the entry as the handler of "dorvane:" links in `<config folder>/mimeapps.list`, which
// openers without a desktop environment read (gio always; xdg-open when no handler cache was
// built), unless the user chose a handler there. A file that is not a small regular file is left
// alone. False with `error` set when it cannot be written.
bool registerScheme(const QString& configFolder, QString* error = nullptr);

// "<data folder>/icons/hicolor/scalable/apps/dorvane.svg", where `dataFolder` is the user's
// data folder ($XDG_DATA_HOME).
QString iconPath(const QString& dataFolder, const QString& name = QLatin1String(iconName));
// "<data folder>/icons": the user's own icon themes, where the installed icons are found.
QString iconThemeFolder(const QString& dataFolder);
// Writes the scalable icon there (under `name`, the app's icon by default) unless the same icon
// is there already. False with `error` set when it cannot be written.
bool installIcon(const QString& dataFolder, const QByteArray& svg, QString* error = nullptr,
                 const QString& name = QLatin1String(iconName));

} // namespace DesktopEntry
