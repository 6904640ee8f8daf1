#include "DesktopEntry.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopEntry {
namespace {

// Exec quoting of the desktop entry format: the path in double quotes with ", `, $ and \ escaped,
// then every backslash doubled again because the value is itself an escaped string; a literal %
// is written %% so it is not read as a field code.
QString quotedExecutable(const QString& executable)
{
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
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
                                   "StartupWMClass=dorvane\n"
                                   "Icon=dorvane\n");
    if (autostart) {
        entry += QStringLiteral("Exec=%1 --autostart\nX-GNOME-Autostart-enabled=true\n").arg(quotedExecutable(executable));
    } else {
        entry += QStringLiteral("Exec=%1 %u\nMimeType=x-scheme-handler/dorvane;\n").arg(quotedExecutable(executable));
    }
    return entry;
}

namespace {

// What the entry read before it named an icon; such a file was written by this app, not the user.
QString textWithoutIcon(const QString& executable)
{
    return text(executable).remove(QStringLiteral("Icon=dorvane\n"));
}

bool writeFile(const QString& path, const QByteArray& contents, QString* error)
{
    QString failure;
    if (AtomicFile::replace(path, contents, &failure))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, failure);
    return false;
}

} // namespace

bool installIfMissing(const QString& applicationsFolder, const QString& executable, QString* error)
{
    const QString path = QDir(applicationsFolder).filePath(QLatin1String(fileName));
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        // Only a small regular file can be the entry this app wrote.
        const QFileInfo info(path);
        if (!info.isFile() || info.isSymLink() || info.size() > 64 * 1024 || !existing.open(QIODevice::ReadOnly)
            || QString::fromUtf8(existing.readAll()) != textWithoutIcon(executable))
            return true;
    }
    if (!QDir().mkpath(applicationsFolder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(applicationsFolder);
        return false;
    }
    if (!writeFile(path, text(executable).toUtf8(), error))
        return false;
    // Desktops look scheme handlers up in a cache; refresh it without waiting for the tool.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {QStringLiteral("-q"), applicationsFolder});
    return true;
}

QString iconPath(const QString& dataFolder, const QString& name)
{
    return QDir(dataFolder).filePath(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(name));
}

QString iconThemeFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("icons"));
}

bool installIcon(const QString& dataFolder, const QByteArray& svg, QString* error, const QString& name)
{
    if (svg.isEmpty()) {
        if (error)
            *error = QStringLiteral("no icon to install");
        return false;
    }
    const QString path = iconPath(dataFolder, name);
    QFile existing(path);
    const QFileInfo info(path);
    if (info.isFile() && info.size() == svg.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == svg)
        return true;
    existing.close();
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    return writeFile(path, svg, error);
}

} // namespace DesktopEntry
