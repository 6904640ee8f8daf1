/*
 * Turns starting at login on and off by writing or removing one desktop entry, and reads the state
 * back from that file instead of keeping a flag. Registering and unregistering both change the
 * app's own entry first and then end in keepWidgetsInStep, which brings the widget program's entry
 * into line. That last step does nothing until followWithWidgets has supplied its callback.
 */
#include "XdgAutostart.h"

#include "AtomicFile.h"
#include "DesktopEntry.h"
#include "WidgetsCompanion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

XdgAutostart::XdgAutostart(QString folder, QString executable)
    : m_folder(std::move(folder))
    , m_executable(std::move(executable))
{
}

QString XdgAutostart::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostart::entryPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("com.brenvik.dorvane.desktop"));
}

LoginItem::Status XdgAutostart::status() const
{
    return entryStatus(entryPath());
}

LoginItem::Status XdgAutostart::entryStatus(const QString& path)
{
    const QFileInfo info(path);
    // A missing path, a folder or a dangling link is no file and counts as off. The cap of 65,536
    // bytes keeps a huge file from being read whole into memory.
    if (!info.isFile() || info.size() > 64 * 1024)
        return Status::notRegistered;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    // Only the keys that switch an entry off matter here; the group header and the rest are the desktop's.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // One match anywhere settles it, whatever later lines say. Spaces around the equals sign
        // are already trimmed, so "Hidden = true" counts, but case matters and "Hidden=True" does
        // not.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return Status::notRegistered;
    }
    return Status::enabled;
}

bool XdgAutostart::registerApp(QString* error)
{
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("Couldn’t create the folder %1.").arg(m_folder);
        return false;
    }
    QString failure;
    if (!AtomicFile::replace(entryPath(), DesktopEntry::text(m_executable, true).toUtf8(), &failure)) {
        if (error)
            *error = failure;
        return false;
    }
    return keepWidgetsInStep(error);
}

bool XdgAutostart::unregisterApp(QString* error)
{
    QFile file(entryPath());
    // exists() follows links and calls a dangling one absent, so isSymLink() is asked too and the
    // link itself gets removed. With nothing there, the app's entry is already off and only the
    // widgets' is left to settle.
    if (!QFileInfo(entryPath()).exists() && !QFileInfo(entryPath()).isSymLink())
        return keepWidgetsInStep(error);
    if (!file.remove()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return keepWidgetsInStep(error);
}

void XdgAutostart::followWithWidgets(QString widgetProgram, std::function<bool()> widgetsPlaced)
{
    m_widgetProgram = std::move(widgetProgram);
    m_widgetsPlaced = std::move(widgetsPlaced);
}

bool XdgAutostart::keepWidgetsInStep(QString* error) const
{
    // Calling an empty std::function would throw, so without a callback this reports success.
    if (!m_widgetsPlaced)
        return true;
    QString failure;
    if (WidgetsCompanion::keepLoginInStep(m_folder, m_widgetProgram, m_widgetsPlaced(), &failure))
        return true;
    if (error)
        *error = QStringLiteral("The widgets won’t start at login: %1").arg(failure);
    return false;
}
