#pragma once

#include "ZoneSource.h"

#include <QDBusConnection>
#include <QString>

class QFileSystemWatcher;

// The zone from $TZ, else the name systemd-timedated announces on the system bus, else the
// /etc/localtime link (or /etc/timezone). Follows timedated's PropertiesChanged and a change in
// /etc; `recheck` reads /etc again. Nothing is polled.
class SystemZoneSource : public ZoneSource {
    Q_OBJECT
public:
    // `etc` is where the zone is configured; tests give a folder and a bus of their own.
    explicit SystemZoneSource(QDBusConnection systemBus = QDBusConnection::systemBus(),
        const QString& etc = QStringLiteral("/etc"), QObject* parent = nullptr);

    QTimeZone zone() const override { return m_zone; }
    void recheck() override;

    // The zone named by the files in `etc`, invalid when they name none.
    static QTimeZone zoneIn(const QString& etc);

private Q_SLOTS:
    void onProperties(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void take(const QTimeZone& zone);

    QString m_etc;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimeZone m_zone;
};
