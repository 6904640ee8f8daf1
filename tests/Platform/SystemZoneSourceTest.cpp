// The zone followed from timedated's announcements on a bus played by the test, and from the
// /etc link in a folder of the test's own.
#include "PrivateSessionBus.h"
#include "QtTestApp.h"

#include "SystemZoneSource.h"

#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void pointZoneLinkAt(const QString& etc, const char* zone)
{
    // Set the way the zone tools set it: a new link renamed over the old one.
    const QString link = etc + QStringLiteral("/localtime");
    const QString fresh = link + QStringLiteral(".new");
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone), fresh));
    QFile::remove(link);
    ASSERT_TRUE(QFile::rename(fresh, link));
}

void announceTimedated(QDBusConnection from, const QVariantMap& changed, const QStringList& invalidated = {})
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal.setArguments({QStringLiteral("org.freedesktop.timedate1"), changed, invalidated});
    from.send(signal);
}

TEST(SystemZoneSource, followsTimedatedTheLinkAndARecheck)
{
    if (qEnvironmentVariableIsSet("TZ"))
        GTEST_SKIP() << "$TZ overrides the system's zone";
    PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "dbus-daemon is needed";
    QTemporaryDir etc;
    ASSERT_TRUE(etc.isValid());
    pointZoneLinkAt(etc.path(), "Europe/London");

    SystemZoneSource source(bus.connect(QStringLiteral("app")), etc.path());
    EXPECT_EQ(source.zone().id(), QByteArray("Europe/London"));
    QSignalSpy changed(&source, &ZoneSource::zoneChanged);

    // timedated names the new zone.
    QDBusConnection timedated = bus.connect(QStringLiteral("timedated"));
    announceTimedated(timedated, {{QStringLiteral("Timezone"), QStringLiteral("America/New_York")}});
    ASSERT_TRUE(changed.wait(PrivateSessionBus::bound));
    EXPECT_EQ(source.zone().id(), QByteArray("America/New_York"));

    // The link replaced by hand.
    pointZoneLinkAt(etc.path(), "Asia/Tokyo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }, PrivateSessionBus::bound));
    EXPECT_EQ(source.zone().id(), QByteArray("Asia/Tokyo"));

    // Other properties, and the same zone again, say nothing; a recheck (on waking) finds a change.
    announceTimedated(timedated, {{QStringLiteral("NTP"), true}});
    announceTimedated(timedated, {{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}});
    QTest::qWait(300);
    EXPECT_EQ(changed.count(), 2);
    pointZoneLinkAt(etc.path(), "Europe/Lisbon");
    source.recheck();
    EXPECT_EQ(source.zone().id(), QByteArray("Europe/Lisbon"));
    QTest::qWait(300);
    EXPECT_EQ(changed.count(), 3);
}

} // namespace
