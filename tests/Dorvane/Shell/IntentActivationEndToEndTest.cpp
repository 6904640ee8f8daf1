// The real program started by the session bus for an intent: the bus reads the activation file's
// command line, and the call made before the app ran is answered by it.
#include "PrivateSessionBus.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include "DBusServiceFile.h"
#include "Shell/IntentCommand.h"
#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"
#include "System/IntentsBus.h"

#include <QDBusConnectionInterface>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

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

// "Stuck it to your desktop." is said of a stored sticky: a burst of new stickies from other
// programs, then a crash, keeps every one the app answered for.
TEST(IntentActivationEndToEnd, everyStickyOfABurstThatWasAnsweredSurvivesAKill)
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon";
    QProcessEnvironment environment = home.environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();

    // Up to 60 callers at a time: 300 sanitized processes at once outgrow a small machine's memory
    // and the bus's reply timeout, while 60 still reach the app together.
    constexpr int burst = 300;
    constexpr int together = 60;
    std::vector<std::unique_ptr<QProcess>> intents;
    const auto running = [&] {
        return std::count_if(intents.cbegin(), intents.cend(),
                             [](const auto& intent) { return intent->state() != QProcess::NotRunning; });
    };
    for (int i = 0; i < burst; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return running() < together; }, 120000));
        auto intent = std::make_unique<QProcess>();
        intent->setProcessEnvironment(environment);
        intent->start(QStringLiteral(DORVANE_EXECUTABLE), {IntentCommand::flag, QStringLiteral("new-sticky"),
                                                           QStringLiteral("--text"), QStringLiteral("burst %1").arg(i)});
        intents.push_back(std::move(intent));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return running() == 0; }, 120000));
    QStringList answered;
    QString failures;
    for (int i = 0; i < burst; ++i) {
        QProcess& intent = *intents[size_t(i)];
        const bool ok = intent.exitStatus() == QProcess::NormalExit && intent.exitCode() == IntentCommand::ok;
        if (ok && intent.readAllStandardOutput() == "Stuck it to your desktop.\n") {
            answered << QStringLiteral("burst %1").arg(i);
        } else {
            // A call the bus gave up on (a loaded machine) says so: it never claims the sticky.
            EXPECT_FALSE(ok) << i;
            failures += QString::fromUtf8(intent.readAllStandardError());
        }
    }
    EXPECT_GE(answered.size(), burst / 2) << failures.left(2000).toStdString();

    ::kill(pid_t(app.process.processId()), SIGKILL);
    ASSERT_TRUE(app.process.waitForFinished(10000));

    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, home.store()}, modelList(),
                             storeSchemaVersion, &error);
    ASSERT_TRUE(store) << error.toStdString();
    QSet<QString> stored;
    for (const Sticky* sticky : store->mainContext().fetch<Sticky>())
        stored.insert(sticky->plainText());
    QStringList lost;
    for (const QString& text : std::as_const(answered)) {
        if (!stored.contains(text))
            lost << text;
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " answered but lost, " << lost.join(QStringLiteral(", ")).toStdString();
}

} // namespace
