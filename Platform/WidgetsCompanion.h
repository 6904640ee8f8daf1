#pragma once

#include <QString>

// The widget program, `dorvane-widgets`, as the app reaches it: found beside the app's own
// program, asked to open its gallery, and started at login with the app while a widget is placed.
namespace WidgetsCompanion {

inline constexpr char programName[] = "dorvane-widgets";
// The widget program's login entry, beside the app's own in the autostart folder.
inline constexpr char autostartFileName[] = "com.brenvik.dorvane.widgets.desktop";

// The widget program beside `appProgram`, else where the build put it; empty when neither holds
// an executable one.
QString find(const QString& appProgram);
// Starts `program --gallery` on its own; a widget program already running takes the request
// over its bus name. False with a reason fit to show when there is no program or it cannot start.
bool openGallery(const QString& program, QString* error);

// "$XDG_CONFIG_HOME/dorvane/widgets.json", where the widget program keeps the placed widgets.
QString placementsPath();
// Whether that file lists a widget. Only the list is counted: the widget program reads each entry
// and keeps the login entry in step again when it starts.
bool widgetsPlaced(const QString& placementsPath);

// "<autostart folder>/com.brenvik.dorvane.widgets.desktop".
QString autostartPath(const QString& autostartFolder);
// Writes the widget program's login entry into `autostartFolder` while the app's own entry there
// is enabled and `widgetsPlaced`, and removes it otherwise. Only an entry this app wrote is ever
// changed or removed: one the user switched off (in any form) or changed is left as it is. False
// with the reason when the folder could not be made to match.
bool keepLoginInStep(const QString& autostartFolder, const QString& program, bool widgetsPlaced, QString* error);

} // namespace WidgetsCompanion
