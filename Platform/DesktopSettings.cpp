/*
 * Looks up both settings programs on the PATH, lets XDG_CURRENT_DESKTOP choose between them, and
 * launches the result as a program followed by its arguments.
 */
#include "DesktopSettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace DesktopSettings {

QStringList notificationsCommand()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    const QString gnome = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    const QString kde = QStandardPaths::findExecutable(QStringLiteral("systemsettings"));
    const QStringList gnomeCommand{gnome, QStringLiteral("notifications")};
    const QStringList kdeCommand{kde, QStringLiteral("kcm_notifications")};
    // The running desktop's program first, then whichever is installed.
    if (desktop.contains(QLatin1String("kde")) && !kde.isEmpty())
        return kdeCommand;
    // Under KDE this is reached only when systemsettings is missing; with any other desktop name,
    // or none, GNOME's program is tried first.
    if (!gnome.isEmpty())
        return gnomeCommand;
    if (!kde.isEmpty())
        return kdeCommand;
    return {};
}

bool openNotifications()
{
    const QStringList command = notificationsCommand();
    // The emptiness test has to come first, since constFirst needs a non-empty list.
    return !command.isEmpty() && QProcess::startDetached(command.constFirst(), command.mid(1));
}

} // namespace DesktopSettings
