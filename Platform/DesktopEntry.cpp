#include "DesktopEntry.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace DesktopEntry {
namespace {

// Exec quoting of the desktop entry format, used only where the format requires it: a path with
// a reserved character goes in double quotes with ", `, $ and \ escaped, then every backslash is
// doubled again because the value is itself an escaped string. A plain path stays bare, which
// simpler readers of the entry (xdg-open without a desktop, for one) need. A literal % is
// written %% so it is not read as a field code.
QString quotedExecutable(const QString& executable, bool always = false)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes = always || std::any_of(executable.cbegin(), executable.cend(), [](QChar c) { return reserved.contains(c); });
    if (!needsQuotes) {
        QString bare = executable;
        return bare.replace(QLatin1String("%"), QLatin1String("%%"));
    }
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

QString entryText(const QString& exec, bool autostart)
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
        entry += QStringLiteral("Exec=%1 --autostart\nX-GNOME-Autostart-enabled=true\n").arg(exec);
    } else {
        entry += QStringLiteral("Exec=%1 %u\nMimeType=x-scheme-handler/dorvane;\n").arg(exec);
    }
    return entry;
}

} // namespace

QString text(const QString& executable, bool autostart)
{
    return entryText(quotedExecutable(executable), autostart);
}

QString widgetsAutostartText(const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Dorvane Widgets\n"
                          "Comment=The Today and Up Next widgets on the desktop.\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "Icon=dorvane\n"
                          "Exec=%1\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedExecutable(executable));
}

namespace {

// What earlier versions of this app wrote: before it named an icon, and while it quoted every
// path. Such a file was written by this app, not the user, and is brought up to date.
bool writtenBefore(const QString& contents, const QString& executable)
{
    const QString alwaysQuoted = entryText(quotedExecutable(executable, true), false);
    for (const QString& earlier : {alwaysQuoted, text(executable)}) {
        if (contents == earlier || contents == QString(earlier).remove(QStringLiteral("Icon=dorvane\n")))
            return contents != text(executable);
    }
    return false;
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
            || !writtenBefore(QString::fromUtf8(existing.readAll()), executable))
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

bool registerScheme(const QString& configFolder, QString* error)
{
    const QString path = QDir(configFolder).filePath(QStringLiteral("mimeapps.list"));
    const QFileInfo info(path);
    // The user's file is edited as bytes: whatever encoding and line ends it has stay as they are.
    QByteArray bytes;
    if (info.exists() || info.isSymLink()) {
        QFile existing(path);
        if (!info.isFile() || info.isSymLink() || info.size() > 64 * 1024 || !existing.open(QIODevice::ReadOnly))
            return true;
        bytes = existing.readAll();
    }
    const QByteArray group = "[Default Applications]";
    const QByteArray key = QByteArray(schemeType) + '=';
    // Lines end as the file's first one does.
    const qsizetype firstEnd = bytes.indexOf('\n');
    const QByteArray lineEnd = firstEnd > 0 && bytes.at(firstEnd - 1) == '\r' ? "\r\n" : "\n";
    bool inGroup = false;
    qsizetype insertAt = -1; // just after the group's header line
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        QByteArray line = bytes.mid(start, (end < 0 ? bytes.size() : end) - start).trimmed();
        if (start == 0 && line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3); // a UTF-8 byte order mark
        if (line.startsWith('[')) {
            inGroup = line == group;
            if (inGroup && insertAt < 0)
                insertAt = next;
        } else if (inGroup && line.startsWith(key)) {
            return true; // the user's choice, or ours from before
        }
        start = next;
    }
    const auto leftAlone = [&](const char* why) {
        if (error)
            *error = QStringLiteral("%1 %2; left as it is").arg(path, QLatin1String(why));
        return false;
    };
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        return leftAlone("is read-only");
    // Text of two or four bytes a character (or none at all) has no lines to add one to.
    if (bytes.contains('\0'))
        return leftAlone("does not read as text");
    const QByteArray entry = key + fileName + lineEnd;
    if (insertAt >= 0) {
        // A header on the file's last line, without its line end, gets one before the entry.
        if (insertAt == bytes.size() && !bytes.endsWith('\n')) {
            bytes += lineEnd;
            insertAt = bytes.size();
        }
        bytes.insert(insertAt, entry);
    } else {
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += lineEnd;
        // A blank line sets the new group apart from the one before.
        if (!bytes.isEmpty() && !bytes.trimmed().isEmpty() && !bytes.endsWith(QByteArray(lineEnd + lineEnd)))
            bytes += lineEnd;
        bytes += group + lineEnd + entry;
    }
    if (!QDir().mkpath(configFolder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(configFolder);
        return false;
    }
    return writeFile(path, bytes, error);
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
