#pragma once

#include "ClockWatcher.h"

#include <QByteArray>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;

// Clock jumps from a realtime timerfd armed with TFD_TIMER_CANCEL_ON_SET, which the kernel
// cancels whenever the clock is set; zone changes from /etc, where the zone lives in the
// /etc/localtime link and /etc/timezone. Nothing is polled.
class LinuxClockWatcher : public ClockWatcher {
    Q_OBJECT
public:
    // `etc` is where the zone is configured (tests give a folder of their own).
    explicit LinuxClockWatcher(const QString& etc = QStringLiteral("/etc"), QObject* parent = nullptr);
    ~LinuxClockWatcher() override;

    bool available() const override { return m_timerFd >= 0 || m_zoneWatcher; }

    // What identifies the configured zone: $TZ, the link's target and /etc/timezone's first line.
    static QByteArray zoneIdentity(const QString& etc = QStringLiteral("/etc"));

private:
    bool armTimer();
    void timerFired();
    void etcChanged();

    int m_timerFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QFileSystemWatcher* m_zoneWatcher = nullptr;
    QString m_etc;
    QByteArray m_zone;
};
