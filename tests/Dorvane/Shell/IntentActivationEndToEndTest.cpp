// The real program started by the session bus for an intent: the bus reads the activation file's
// command line, and the call made before the app ran is answered by it.
#include "PrivateSessionBus.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include "DBusServiceFile.h"
#include "Shell/IntentCommand.h"
#include "System/IntentsBus.h"

#include <QDBusConnectionInterface>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The bus hands its own environment to what it starts: a private home, drawn offscreen.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QProcessEnvironment& environment)
    {
        for (const QString& key : environment.keys()) {
            m_saved.append({key.toUtf8(), qgetenv(key.toUtf8().constData())});
            qputenv(key.toUtf8().constData(), environment.value(key).toUtf8());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [key, value] : std::as_const(m_saved))
            qputenv(key.constData(), value);
    }

private:
    QList<std::pair<QByteArray, QByteArray>> m_saved;
};

TEST(IntentActivationEndToEnd, aCallWithTheAppNotRunningStartsItThroughTheServiceFile)
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = home.environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString exec = DBusServiceFile::text(IntentsBus::serviceName, QStringLiteral(DORVANE_EXECUTABLE))
                             .section(QStringLiteral("Exec="), 1)
                             .trimmed();
    std::unique_ptr<PrivateSessionBus> bus;
    {
        ScopedEnvironment scoped(environment);
        bus = std::make_unique<PrivateSessionBus>(QList<std::pair<QString, QString>>{{IntentsBus::serviceName, exec}});
    }
    if (!bus->running())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection client = bus->connect(QStringLiteral("cli"));

    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    EXPECT_EQ(IntentCommand::run({IntentCommand::flag, QStringLiteral("new-sticky"), QStringLiteral("--text"),
                                  QStringLiteral("water the plants")},
                                 client, outStream, errStream),
              IntentCommand::ok)
        << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("Stuck it to your desktop.\n"));

    // The started app quits on SIGTERM like any other run.
    const QDBusReply<uint> pid = client.interface()->servicePid(IntentsBus::serviceName);
    ASSERT_TRUE(pid.isValid());
    ::kill(pid_t(pid.value()), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client.interface()->isServiceRegistered(IntentsBus::serviceName).value(); },
                                PrivateSessionBus::bound));
}

} // namespace
