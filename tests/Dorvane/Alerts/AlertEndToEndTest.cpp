// The real program on a private X server and session bus: a sticky made by a "dorvane://new" link
// "in 1 minute" rings within a second of its due time, in a copy started after the copy that made
// it has quit. The ring is read from the app's own log line, stamped by the app's clock.
// The test runs itself again inside xvfb-run and dbus-run-session; it skips where they are missing.
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* const kInside = "DORVANE_ALERT_END_TO_END_INSIDE";

struct App {
    QProcess process;
    QString log;
    const QString& read()
    {
        log += QString::fromUtf8(process.readAll());
        return log;
    }
    bool waitFor(const QString& text, int bound)
    {
        return QTest::qWaitFor([&] { return read().contains(text); }, bound);
    }
};

// The due time and the id of the one sticky whose text starts with `text`.
std::optional<std::pair<QDateTime, QUuid>> storedReminder(const QString& folder, const QString& text)
{
    std::unique_ptr<Store> store = makeContainer(false, folder);
    for (Sticky* sticky : store->mainContext().fetch<Sticky>()) {
        if (sticky->plainText().startsWith(text) && sticky->due())
            return std::pair{*sticky->due(), sticky->uuid()};
    }
    return std::nullopt;
}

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
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), home.path());
    // Every log line carries the app's own time, in UTC.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time yyyy-MM-dd'T'HH:mm:ss.zzz} %{message}"));

    App first;
    first.process.setProcessEnvironment(environment);
    first.process.setProcessChannelMode(QProcess::MergedChannels);
    first.process.start(QStringLiteral(DORVANE_EXECUTABLE), {QStringLiteral("dorvane://new?text=Renew%20passport%20in%201%20minute")});
    ASSERT_TRUE(first.process.waitForStarted(10000));
    ASSERT_TRUE(first.waitFor(QStringLiteral("url: new"), 30000)) << first.log.toStdString();
    first.process.terminate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.process.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(first.process.exitCode(), 0) << first.read().toStdString();

    const auto reminder = storedReminder(data + QStringLiteral("/dorvane"), QStringLiteral("Renew passport"));
    ASSERT_TRUE(reminder) << first.log.toStdString();
    const auto [due, id] = *reminder;
    const qint64 ahead = QDateTime::currentDateTimeUtc().msecsTo(due);
    ASSERT_GT(ahead, 5000) << "the first copy took too long to quit";

    App second;
    second.process.setProcessEnvironment(environment);
    second.process.setProcessChannelMode(QProcess::MergedChannels);
    second.process.start(QStringLiteral(DORVANE_EXECUTABLE), {});
    ASSERT_TRUE(second.process.waitForStarted(10000));
    const QString ring = QStringLiteral("alert due(") + id.toString(QUuid::WithoutBraces).toUpper() + u')';
    ASSERT_TRUE(second.waitFor(ring, int(ahead) + 30000)) << second.log.toStdString();

    const QRegularExpression line(QStringLiteral("^(\\S+) ") + QRegularExpression::escape(ring) + u'$',
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(second.log);
    ASSERT_TRUE(match.hasMatch()) << second.log.toStdString();
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    const QDateTime rang(stamp.date(), stamp.time(), Qt::UTC);
    EXPECT_GE(rang, due) << rang.toString(Qt::ISODateWithMs).toStdString() << " due "
                         << due.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_LT(due.msecsTo(rang), 1000) << rang.toString(Qt::ISODateWithMs).toStdString() << " due "
                                       << due.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(second.log.count(ring), 1);

    second.process.terminate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.process.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.process.exitCode(), 0) << second.read().toStdString();
}

TEST(AlertEndToEnd, aLinkReminderRingsOnTimeInACopyStartedAfterTheFirstQuit)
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
                          QStringLiteral("--gtest_filter=AlertEndToEnd.*")});
    ASSERT_TRUE(outer.waitForStarted(10000));
    const bool finished = outer.waitForFinished(170000);
    const std::string output = outer.readAll().toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(outer.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
