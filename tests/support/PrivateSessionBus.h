#pragma once

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

// A D-Bus session daemon of the test's own, so nothing of the user's session bus is touched. Its
// configuration names no activatable services but those the test gives (name, command): nothing
// starts on it unless the test starts it.
class PrivateSessionBus {
public:
    static constexpr int bound = 30000;

    explicit PrivateSessionBus(const QList<std::pair<QString, QString>>& activatable = {})
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("services")))
            return;
        for (const auto& [name, command] : activatable) {
            QFile service(m_dir.filePath(QStringLiteral("services/%1.service").arg(name)));
            if (!service.open(QIODevice::WriteOnly))
                return;
            service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(name, command).toUtf8());
        }
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%2</servicedir>
  <!-- A desktop session's limits, so a burst of clients connects as it would there. -->
  <limit name="max_incomplete_connections">1000</limit>
  <limit name="max_connections_per_user">100000</limit>
  <limit name="max_replies_per_connection">50000</limit>
  <limit name="auth_timeout">240000</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                         .arg(m_dir.path(), m_dir.filePath(QStringLiteral("services")))
                         .toUtf8());
        config.close();
        dieWithTest(m_process);
        m_process.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        // A daemon that printed nothing in time leaves the address empty: the test skips or fails.
        if (QTest::qWaitFor([&] { return m_process.canReadLine(); }, bound))
            address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        for (const QString& name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_process.terminate();
        if (!m_process.waitForFinished(bound))
            m_process.kill();
    }

    bool running() const { return !address.isEmpty(); }

    // A new connection to the bus, closed with it.
    QDBusConnection connect(const QString& role)
    {
        const QString name = QStringLiteral("%1-%2-%3").arg(role).arg(quintptr(this)).arg(m_connections.size());
        m_connections << name;
        return QDBusConnection::connectToBus(address, name);
    }

    // A crashed test leaves no server behind.
    static void dieWithTest(QProcess& process)
    {
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QStringList m_connections;
};
