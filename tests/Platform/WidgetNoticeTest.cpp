#include "DBusWidgetNotice.h"
#include "FakeWidgetNotice.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ProcessWait.h"

#include <gtest/gtest.h>

namespace {

const QString noticeName = QStringLiteral("com.brenvik.dorvane.widgetAction");
constexpr char posterRole[] = "--post";
constexpr int bound = 10000;

// A private session bus for the test, so nothing of the user's desktop is touched.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_dir.isValid())
            return;
        m_process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                 QStringLiteral("--address=unix:dir=") + m_dir.path(), QStringLiteral("--print-address=1")});
        QDeadlineTimer deadline(bound);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_process.terminate();
        m_process.waitForFinished(bound);
    }

    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address, name); }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Match rules are added without waiting for the bus; a call on the same connection is
// answered only after them, so a listener hears everything posted after this returns.
void settle(const QDBusConnection& connection)
{
    QDBusConnection(connection).call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

// A post reaches every notice of the same name, the poster's own included, and no other.
void expectDelivery(WidgetNotice& poster, WidgetNotice& listener, WidgetNotice& other)
{
    ASSERT_TRUE(poster.available() && listener.available() && other.available());
    QSignalSpy heard(&listener, &WidgetNotice::received);
    QSignalSpy echoed(&poster, &WidgetNotice::received);
    QSignalSpy otherHeard(&other, &WidgetNotice::received);
    poster.post();
    EXPECT_TRUE(heard.wait(bound));
    if (echoed.isEmpty()) {
        EXPECT_TRUE(echoed.wait(bound));
    }
    EXPECT_EQ(heard.size(), 1);
    EXPECT_EQ(echoed.size(), 1);
    // The other name shares the listener's connection, so it would have been told by now.
    EXPECT_EQ(otherHeard.size(), 0);
}

TEST(WidgetNotice, fakeReachesListenersOfTheSameName)
{
    FakeWidgetNotice poster(noticeName), listener(noticeName), other(QStringLiteral("other"));
    expectDelivery(poster, listener, other);
    EXPECT_EQ(poster.posts, 1);
}

TEST(WidgetNotice, busSignalReachesListenersOfTheSameName)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    DBusWidgetNotice poster(noticeName, bus.connect(QStringLiteral("poster")));
    DBusWidgetNotice listener(noticeName, bus.connect(QStringLiteral("listener")));
    DBusWidgetNotice other(QStringLiteral("other"), bus.connect(QStringLiteral("listener")));
    settle(bus.connect(QStringLiteral("poster")));
    settle(bus.connect(QStringLiteral("listener")));
    expectDelivery(poster, listener, other);
}

TEST(WidgetNotice, busSignalCrossesProcesses)
{
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    DBusWidgetNotice listener(noticeName, bus.connect(QStringLiteral("app")));
    ASSERT_TRUE(listener.available());
    settle(bus.connect(QStringLiteral("app")));
    QSignalSpy heard(&listener, &WidgetNotice::received);

    QProcess widget;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    widget.setProcessEnvironment(environment);
    widget.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(posterRole)});
    EXPECT_TRUE(heard.wait(bound));
    ASSERT_TRUE(processEnded(widget, bound));
    EXPECT_EQ(widget.exitCode(), 0);
    EXPECT_EQ(heard.size(), 1);
}

TEST(WidgetNotice, withoutABusNothingIsPostedOrHeard)
{
    QTemporaryDir dir;
    DBusWidgetNotice notice(noticeName, QDBusConnection::connectToBus(QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("none")),
                                                                      QStringLiteral("none")));
    EXPECT_FALSE(notice.available());
    notice.post();
}

// The widget side: post on the session bus named in the environment, then make sure the
// signal has left before exiting (a call is answered only after what was sent before it).
int postNotice()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    DBusWidgetNotice notice(noticeName, bus);
    if (!notice.available())
        return 2;
    notice.post();
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetId")));
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], posterRole) == 0)
        return postNotice();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
