/*
 * Composes the activation file's text and path, and install() writes the file when its content
 * differs from the wanted text.
 */
#include "DBusServiceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace DBusServiceFile {

QString text(const QString& name, const QString& executable)
{
    QString quoted = executable;
    // A quote inside the path closes the string, adds an escaped quote and reopens it: it's
    // becomes 'it'\''s'.
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QStringLiteral("[D-BUS Service]\nName=%1\nExec='%2' --dbus-activated\n").arg(name, quoted);
}

QString path(const QString& dataFolder, const QString& name)
{
    return dataFolder + QStringLiteral("/dbus-1/services/") + name + QStringLiteral(".service");
}

bool install(const QString& dataFolder, const QString& name, const QString& executable, QString* error)
{
    const QString file = path(dataFolder, name);
    const QByteArray wanted = text(name, executable).toUtf8();
    QFile current(file);
    // One byte more than wanted is read, so a longer file that merely begins with the same text
    // does not match.
    if (QFileInfo(file).isFile() && current.open(QIODevice::ReadOnly) && current.read(wanted.size() + 1) == wanted)
        return true;
    if (!QDir().mkpath(QFileInfo(file).path())) {
        *error = QStringLiteral("cannot make the folder of %1").arg(file);
        return false;
    }
    QSaveFile out(file);
    // Until commit() succeeds the old file stays in place; an early return drops the temporary
    // one.
    if (!out.open(QIODevice::WriteOnly) || out.write(wanted) != wanted.size() || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace DBusServiceFile
