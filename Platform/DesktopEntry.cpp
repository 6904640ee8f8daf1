#include "DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopEntry {
namespace {

// Exec quoting of the desktop entry format: the path in double quotes with ", `, $ and \ escaped,
// then every backslash doubled again because the value is itself an escaped string.
QString quotedExecutable(const QString& executable)
{
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString text(const QString& executable, bool autostart)
{
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Dorvane\n"
                                   "Comment=Stickies that know what time it is.\n"
                                   "Categories=Utility;\n"
                                   "Terminal=false\n"
                                   "StartupWMClass=dorvane\n");
    if (autostart) {
        entry += QStringLiteral("Exec=%1 --autostart\nX-GNOME-Autostart-enabled=true\n").arg(quotedExecutable(executable));
    } else {
        entry += QStringLiteral("Exec=%1 %u\nMimeType=x-scheme-handler/dorvane;\n").arg(quotedExecutable(executable));
    }
    return entry;
}

bool installIfMissing(const QString& applicationsFolder, const QString& executable, const NewFileWriter& write,
                      QString* error)
{
    const QString path = QDir(applicationsFolder).filePath(QLatin1String(fileName));
    if (QFileInfo::exists(path))
        return true;
    if (!QDir().mkpath(applicationsFolder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(applicationsFolder);
        return false;
    }
    QString failure;
    if (!write(path, text(executable).toUtf8(), &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    // Desktops look scheme handlers up in a cache; refresh it without waiting for the tool.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {QStringLiteral("-q"), applicationsFolder});
    return true;
}

} // namespace DesktopEntry
