#include "SystemZoneSource.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

const QString kTimedated = QStringLiteral("org.freedesktop.timedate1");

// $TZ wins over everything the system says, as it does for every other program.
QTimeZone fromEnvironment()
{
    const QByteArray tz = qgetenv("TZ");
    const QByteArray name = tz.startsWith(':') ? tz.mid(1) : tz;
    // An empty name would make Qt answer the machine's zone.
    return name.isEmpty() ? QTimeZone() : QTimeZone(name);
}

} // namespace

SystemZoneSource::SystemZoneSource(QDBusConnection systemBus, const QString& etc, QObject* parent)
    : ZoneSource(parent)
    , m_etc(etc)
{
    m_zone = fromEnvironment();
    if (!m_zone.isValid())
        m_zone = zoneIn(m_etc);
    if (!m_zone.isValid())
        m_zone = QTimeZone::systemTimeZone();

    // timedated announces a new zone by name before or while it replaces the link.
    if (systemBus.isConnected())
        systemBus.connect(QString(), QStringLiteral("/org/freedesktop/timedate1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
            SLOT(onProperties(QString, QVariantMap, QStringList)));
    // The link is replaced, not rewritten, when the zone is set, so the folder is watched.
    auto* watcher = new QFileSystemWatcher(this);
    if (watcher->addPath(m_etc)) {
        m_watcher = watcher;
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, &SystemZoneSource::recheck);
    } else {
        delete watcher;
    }
}

void SystemZoneSource::recheck()
{
    if (fromEnvironment().isValid())
        return;
    if (const QTimeZone zone = zoneIn(m_etc); zone.isValid())
        take(zone);
}

void SystemZoneSource::onProperties(const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    if (interface != kTimedated || fromEnvironment().isValid())
        return;
    const auto named = changed.constFind(QStringLiteral("Timezone"));
    if (named != changed.cend()) {
        if (const QTimeZone zone(named->toString().toUtf8()); zone.isValid())
            take(zone);
    } else if (invalidated.contains(QStringLiteral("Timezone"))) {
        recheck();
    }
}

void SystemZoneSource::take(const QTimeZone& zone)
{
    if (zone.id() == m_zone.id())
        return;
    m_zone = zone;
    Q_EMIT zoneChanged();
}

QTimeZone SystemZoneSource::zoneIn(const QString& etc)
{
    // The link points into the zone database: ".../zoneinfo/Europe/London".
    const QString target = QFileInfo(etc + QStringLiteral("/localtime")).symLinkTarget();
    const qsizetype at = target.indexOf(QStringLiteral("zoneinfo/"));
    if (at >= 0) {
        if (const QTimeZone zone(target.mid(at + 9).toUtf8()); zone.isValid())
            return zone;
    }
    QFile named(etc + QStringLiteral("/timezone"));
    const QByteArray name = named.open(QIODevice::ReadOnly) ? named.readLine(256).trimmed() : QByteArray();
    return name.isEmpty() ? QTimeZone() : QTimeZone(name);
}
