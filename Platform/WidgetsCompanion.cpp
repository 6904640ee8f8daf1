#include "WidgetsCompanion.h"

#include "AtomicFile.h"
#include "DesktopEntry.h"
#include "XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace WidgetsCompanion {

namespace {

bool runnable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// A placements file is a few lines; anything larger is not one.
constexpr qint64 maxPlacementsSize = 256 * 1024;

} // namespace

QString find(const QString& appProgram)
{
    const QString beside = QFileInfo(appProgram).dir().filePath(QLatin1String(programName));
    if (runnable(beside))
        return beside;
#ifdef DORVANE_WIDGETS_PROGRAM
    // A build keeps each program in its own folder.
    if (runnable(QStringLiteral(DORVANE_WIDGETS_PROGRAM)))
        return QStringLiteral(DORVANE_WIDGETS_PROGRAM);
#endif
    return {};
}

bool openGallery(const QString& program, QString* error)
{
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("Couldn’t find the widget program (%1)").arg(QLatin1String(programName));
        return false;
    }
    if (!QProcess::startDetached(program, {QStringLiteral("--gallery")})) {
        if (error)
            *error = QStringLiteral("Couldn’t start the widget program (%1)").arg(QLatin1String(programName));
        return false;
    }
    return true;
}

QString placementsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/dorvane/widgets.json");
}

bool widgetsPlaced(const QString& placementsPath)
{
    const QFileInfo info(placementsPath);
    QFile file(placementsPath);
    if (!info.isFile() || info.size() > maxPlacementsSize || !file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return !document.object().value(QLatin1StringView("widgets")).toArray().isEmpty();
}

QString autostartPath(const QString& autostartFolder)
{
    return QDir(autostartFolder).filePath(QLatin1String(autostartFileName));
}

bool keepLoginInStep(const QString& autostartFolder, const QString& program, bool widgetsPlaced, QString* error)
{
    const QString path = autostartPath(autostartFolder);
    const QFileInfo info(path);
    const bool appStarts = XdgAutostart(autostartFolder, QString()).status() == LoginItem::Status::enabled;
    if (!appStarts || !widgetsPlaced) {
        if (!info.exists() && !info.isSymLink())
            return true;
        QFile file(path);
        if (!file.remove()) {
            if (error)
                *error = file.errorString();
            return false;
        }
        return true;
    }
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("the widget program (%1) is not there").arg(QLatin1String(programName));
        return false;
    }
    const QByteArray text = DesktopEntry::widgetsAutostartText(program).toUtf8();
    if (info.isFile() && !info.isSymLink()) {
        // The user switched it off: that choice stands.
        if (XdgAutostart::entryStatus(path) != LoginItem::Status::enabled)
            return true;
        QFile existing(path);
        if (info.size() == text.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
            return true;
    }
    if (!QDir().mkpath(autostartFolder)) {
        if (error)
            *error = QStringLiteral("Couldn’t create the folder %1.").arg(autostartFolder);
        return false;
    }
    return AtomicFile::replace(path, text, error);
}

} // namespace WidgetsCompanion
