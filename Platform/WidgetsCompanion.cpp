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

namespace {

// Whether the entry at `path` is the one this app writes for `program`: a small regular file (no
// link) its owner may write, holding exactly that text. Any other form is the user's doing
// (switched off, edited, a link to a file of their own, made read-only) and stays theirs.
bool writtenByApp(const QString& path, const QString& program)
{
    const QFileInfo info(path);
    if (program.isEmpty() || !info.isFile() || info.isSymLink() || info.size() > 64 * 1024
        || !(info.permissions() & QFileDevice::WriteOwner))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == DesktopEntry::widgetsAutostartText(program).toUtf8();
}

} // namespace

bool keepLoginInStep(const QString& autostartFolder, const QString& program, bool widgetsPlaced, QString* error)
{
    const QString path = autostartPath(autostartFolder);
    const QFileInfo info(path);
    const bool present = info.exists() || info.isSymLink();
    if (present && !writtenByApp(path, program))
        return true;
    const bool appStarts = XdgAutostart(autostartFolder, QString()).status() == LoginItem::Status::enabled;
    if (!appStarts || !widgetsPlaced) {
        if (!present)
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
    if (present)
        return true; // this app's entry, as it should be
    if (!QDir().mkpath(autostartFolder)) {
        if (error)
            *error = QStringLiteral("Couldn’t create the folder %1.").arg(autostartFolder);
        return false;
    }
    return AtomicFile::replace(path, DesktopEntry::widgetsAutostartText(program).toUtf8(), error);
}

} // namespace WidgetsCompanion
