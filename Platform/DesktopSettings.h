#pragma once

#include <QStringList>

// The desktop's own settings program, started on its notifications page.
namespace DesktopSettings {

// The fixed command line (program first) for the desktop found on this computer (GNOME or KDE);
// empty where none is known.
QStringList notificationsCommand();
// Starts it detached, without a shell; false when there is none or it did not start.
bool openNotifications();

} // namespace DesktopSettings
