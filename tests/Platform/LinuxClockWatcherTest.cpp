/*
 * Checks how a change of the system time zone is noticed, using a temporary folder in place of
 * /etc so the machine's own settings stay untouched. One test compares identities computed
 * directly from the folder; the other runs a live watcher on it and counts signals while the event
 * loop turns.
 */
#include "QtTestApp.h"

#include "LinuxClockWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed assertion here only returns from this helper; the calling test goes on. The file is
// flushed and closed when it goes out of scope, so the content is in place on return.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(LinuxClockWatcher, theZoneIdentityFollowsTheReplacedLinkAndTheZoneFile)
{
    QTemporaryDir etc;
    ASSERT_TRUE(etc.isValid());
    const QString link = etc.filePath(QStringLiteral("localtime"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/London"), link));
    writeFile(etc.filePath(QStringLiteral("timezone")), "Europe/London\n");
    const QByteArray london = LinuxClockWatcher::zoneIdentity(etc.path());
    EXPECT_TRUE(london.contains("Europe/London"));

    // Set the way the zone tools set it: a new link renamed over the old one.
    const QString fresh = etc.filePath(QStringLiteral("localtime.new"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), fresh));
    // QFile::rename does not replace an existing file, so the old link has to go first.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::rename(fresh, link));
    const QByteArray tokyo = LinuxClockWatcher::zoneIdentity(etc.path());
    // The timezone file still says Europe/London, so the link alone makes the difference.
    EXPECT_NE(tokyo, london);
    EXPECT_TRUE(tokyo.contains("Asia/Tokyo"));

    // A folder without either file still gives an identity, and a stable one.
    QTemporaryDir empty;
    EXPECT_EQ(LinuxClockWatcher::zoneIdentity(empty.path()), LinuxClockWatcher::zoneIdentity(empty.path()));
}

TEST(LinuxClockWatcher, reportsAZoneChangeOnceAndIgnoresOtherFiles)
{
    QTemporaryDir etc;
    ASSERT_TRUE(etc.isValid());
    const QString link = etc.filePath(QStringLiteral("localtime"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/London"), link));
    LinuxClockWatcher watcher(etc.path());
    EXPECT_TRUE(watcher.available());
    QSignalSpy zone(&watcher, &ClockWatcher::timeZoneChanged);
    QSignalSpy clock(&watcher, &ClockWatcher::clockChanged);

    writeFile(etc.filePath(QStringLiteral("hosts")), "127.0.0.1 localhost\n");
    // Runs the event loop long enough for a wrong signal to show up.
    QTest::qWait(300);
    EXPECT_EQ(zone.count(), 0);

    const QString fresh = etc.filePath(QStringLiteral("localtime.new"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), fresh));
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::rename(fresh, link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return zone.count() > 0; }, 5000));
    // The wait above ends at the first signal; removing and renaming are separate folder changes,
    // so this leaves time for a second report.
    QTest::qWait(300);
    EXPECT_EQ(zone.count(), 1);
    EXPECT_EQ(clock.count(), 0);
}

} // namespace
