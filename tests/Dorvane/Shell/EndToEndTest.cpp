// The real program on a private X server with a private session bus: a second launch hands its
// link to the running copy and leaves; the copy quits cleanly on SIGTERM with its data on disk.
// The test runs itself again inside xvfb-run and dbus-run-session; it skips where they are missing.
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kInside = "DORVANE_END_TO_END_INSIDE";

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Inside the private display and bus.
void runScenario()
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("data"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(data);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the real X server, not the test's offscreen one
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), home.path());

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    QString firstLog;
    auto readFirst = [&] {
        firstLog += QString::fromUtf8(first.readAll());
        return firstLog;
    };
    first.start(QStringLiteral(DORVANE_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFirst().contains(QStringLiteral("launched in")); }, 20000))
        << firstLog.toStdString();
    EXPECT_TRUE(QFileInfo::exists(runtime + QStringLiteral("/dorvane")));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(DORVANE_EXECUTABLE), {QStringLiteral("dorvane://new?text=buy+milk+tomorrow+9am")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    // The running copy got the link; it is the only one left running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().contains(QStringLiteral("url: new")); }, 10000))
        << firstLog.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(firstLog.count(QStringLiteral("launched in")), 1);

    first.terminate(); // SIGTERM
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << readFirst().toStdString();

    const QString folder = data + QStringLiteral("/dorvane");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Dorvane.sqlite")));
    EXPECT_TRUE(readAll(folder + QStringLiteral("/device.json")).contains(QStringLiteral("\"seeded\":true")));
    EXPECT_TRUE(readAll(data + QStringLiteral("/applications/dorvane.desktop"))
                    .contains(QStringLiteral("MimeType=x-scheme-handler/dorvane;")));
    EXPECT_FALSE(QFileInfo::exists(runtime + QStringLiteral("/dorvane")));

    // The quit closed the store: no lock is left, and the main file alone holds every sticky.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Dorvane.sqlite.lock")));
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/Dorvane.sqlite-wal")).size(), 0);
    QTemporaryDir alone;
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/Dorvane.sqlite"), alone.filePath(QStringLiteral("Dorvane.sqlite"))));
    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, alone.path()}, modelList(),
                             storeSchemaVersion, &error);
    ASSERT_TRUE(store) << error.toStdString();
    const QList<Sticky*> stickies = store->mainContext().fetch<Sticky>();
    EXPECT_GT(stickies.size(), 1); // the samples and the linked one
    EXPECT_TRUE(std::any_of(stickies.begin(), stickies.end(),
                            [](const Sticky* sticky) { return sticky->plainText().contains(QStringLiteral("buy milk")); }));
}

TEST(EndToEnd, aSecondLaunchHandsItsLinkToTheRunningCopy)
{
    if (qEnvironmentVariableIsSet(kInside)) {
        runScenario();
        return;
    }
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString dbusRun = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (xvfbRun.isEmpty() || dbusRun.isEmpty())
        GTEST_SKIP() << "xvfb-run and dbus-run-session are needed";

    QProcess outer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    outer.setProcessEnvironment(environment);
    outer.setProcessChannelMode(QProcess::MergedChannels);
    outer.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24 -nolisten tcp"),
                          dbusRun, QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=EndToEnd.*")});
    ASSERT_TRUE(outer.waitForStarted(10000));
    const bool finished = outer.waitForFinished(50000);
    const std::string output = outer.readAll().toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(outer.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
