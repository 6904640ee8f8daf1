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
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kInside = "DORVANE_END_TO_END_INSIDE";

const char* const kGrabTo = "DORVANE_END_TO_END_GRAB";

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool haveTools(const QStringList& tools)
{
    return std::all_of(tools.cbegin(), tools.cend(),
                       [](const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); });
}

// The app's desk windows as the window manager lists them, by id: their titles name a sticky or a pad.
QHash<QString, QString> deskWindows()
{
    QHash<QString, QString> windows;
    static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+-?\d+\s+\S+\s?(.*)$)"));
    for (const QString& text : output(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch()
            && (match.captured(2).startsWith(QStringLiteral("Sticky: ")) || match.captured(2).startsWith(QStringLiteral("Pad: "))))
            windows.insert(match.captured(1), match.captured(2));
    }
    return windows;
}

// Mapped, viewable and not minimised.
bool onScreen(const QString& window)
{
    return output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(QStringLiteral("Map State: IsViewable"))
        && !output(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")})
                .contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

::testing::AssertionResult allOnScreen(const QHash<QString, QString>& windows)
{
    QStringList missing;
    const bool ok = QTest::qWaitFor(
        [&] {
            missing.clear();
            for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
                if (!onScreen(it.key()))
                    missing << it.value();
            }
            return missing.isEmpty();
        },
        10000);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not on screen: " << missing.join(QStringLiteral(", ")).toStdString();
}

void key(const QString& keys)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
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
    // A window manager, as a user has one; the desk's windows are checked through it.
    const bool managed = haveTools({QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool"),
                                    QStringLiteral("xprop"), QStringLiteral("xwininfo")});
    QProcess openbox;
    if (managed) {
        openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(openbox.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([] { return !output(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).isEmpty(); }, 20000));
    }

    first.start(QStringLiteral(DORVANE_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFirst().contains(QStringLiteral("launched in")); }, 20000))
        << firstLog.toStdString();
    EXPECT_TRUE(QFileInfo::exists(runtime + QStringLiteral("/dorvane")));

    // What every launch hands over: a link with spaces, as typed in a shell.
    const auto launchAgain = [&](const QString& link, QString* log) {
        QProcess again;
        again.setProcessEnvironment(environment);
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(QStringLiteral(DORVANE_EXECUTABLE), {link});
        if (!again.waitForFinished(10000))
            return -1;
        *log = QString::fromUtf8(again.readAll());
        return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
    };

    QHash<QString, QString> desk;
    if (managed) {
        // The sample stickies and pads, each in its window.
        // Titles are set by the desk's sync, which may come a moment after the windows map.
        const auto titled = [](const QHash<QString, QString>& windows, const QString& prefix) {
            return std::find_if(windows.cbegin(), windows.cend(),
                                [&](const QString& title) { return title.startsWith(prefix); });
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                desk = deskWindows();
                return desk.size() >= 3 && titled(desk, QStringLiteral("Sticky: ")) != desk.cend()
                       && titled(desk, QStringLiteral("Pad: ")) != desk.cend();
            },
            20000))
            << readFirst().toStdString();
        ASSERT_TRUE(allOnScreen(desk));

        // Close, minimise and hide from the keyboard in a sticky: the sticky has no such buttons and
        // the desk stays when the app hides. A new sticky (Ctrl+Shift+N) marks that all keys were read.
        const QString sticky = titled(desk, QStringLiteral("Sticky: ")).key();
        // The window manager may still be settling: activate until it names the sticky active.
        const auto activated = [&] {
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), sticky});
            return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong()
                   == sticky.toULongLong(nullptr, 16);
        };
        // Each key goes to the sticky only once it is active again: a loaded machine may move the
        // focus between two keys, and a key sent then reaches no window of ours.
        for (const char* keys : {"ctrl+w", "ctrl+m", "ctrl+h"}) {
            ASSERT_TRUE(QTest::qWaitFor(activated, 20000)) << readFirst().toStdString();
            key(QString::fromLatin1(keys));
        }
        // The new sticky's window is the proof the keys were read; a key lost on the way is sent again.
        bool added = false;
        for (int attempt = 0; attempt < 4 && !added; ++attempt) {
            ASSERT_TRUE(QTest::qWaitFor(activated, 20000)) << readFirst().toStdString();
            key(QStringLiteral("ctrl+shift+n"));
            added = QTest::qWaitFor([&] { return deskWindows().size() > desk.size(); }, 8000);
        }
        EXPECT_TRUE(added) << readFirst().toStdString();
        EXPECT_TRUE(allOnScreen(desk));

        // The window manager's close and minimise of a sticky and of a pad.
        const QString pad = titled(desk, QStringLiteral("Pad: ")).key();
        for (const QString& window : {sticky, pad})
            QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
        EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().count(QStringLiteral("has no close button")) >= 2; }, 20000))
            << firstLog.toStdString();
        for (const QString& window : {sticky, pad})
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
        EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().count(QStringLiteral("has no minimise button")) >= 2; }, 20000))
            << firstLog.toStdString();
        EXPECT_TRUE(allOnScreen(desk));
        desk = deskWindows();
    }

    QString secondLog;
    EXPECT_EQ(launchAgain(QStringLiteral("dorvane://new?text=buy milk tomorrow 9am"), &secondLog), 0) << secondLog.toStdString();

    // The running copy got the link; it is the only one left running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().contains(QStringLiteral("url: new")); }, 10000))
        << firstLog.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(firstLog.count(QStringLiteral("launched in")), 1);
    if (managed) {
        // Its sticky is on the desk, and its toast shows; a look at the screen shows the toast's emoji.
        EXPECT_TRUE(QTest::qWaitFor([&] { return deskWindows().size() > desk.size(); }, 20000))
            << readFirst().toStdString();
        QProcess grab;
        QProcessEnvironment grabEnvironment = QProcessEnvironment::systemEnvironment();
        grabEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        grabEnvironment.insert(QString::fromLatin1(kGrabTo), QDir::current().filePath(QStringLiteral("grabs/end-to-end-desk.png")));
        grab.setProcessEnvironment(grabEnvironment);
        grab.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EndToEndGrab.*")});
        EXPECT_TRUE(grab.waitForFinished(20000));
        EXPECT_TRUE(allOnScreen(desk));
    }

    // A link the app has no use for: the launch that sent it says so and fails.
    QString refusedLog;
    EXPECT_EQ(launchAgain(QStringLiteral("dorvane://nowhere?text=x"), &refusedLog), 2);
    EXPECT_TRUE(refusedLog.contains(QStringLiteral("cannot open dorvane://nowhere"))) << refusedLog.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().contains(QStringLiteral("url: cannot route a link to nowhere")); }, 10000))
        << firstLog.toStdString();

    first.terminate(); // SIGTERM
    ASSERT_TRUE(first.waitForFinished(15000)) << readFirst().toStdString();
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << readFirst().toStdString();

    const QString folder = data + QStringLiteral("/dorvane");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Dorvane.sqlite")));
    EXPECT_TRUE(readAll(folder + QStringLiteral("/device.json")).contains(QStringLiteral("\"seeded\":true")));
    EXPECT_TRUE(readAll(data + QStringLiteral("/applications/dorvane.desktop"))
                    .contains(QStringLiteral("MimeType=x-scheme-handler/dorvane;")));
    EXPECT_TRUE(readAll(data + QStringLiteral("/applications/dorvane.desktop")).contains(QStringLiteral("\nIcon=dorvane\n")));
    EXPECT_TRUE(readAll(data + QStringLiteral("/icons/hicolor/scalable/apps/dorvane.svg")).contains(QStringLiteral("<svg")));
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
    if (managed) {
        openbox.terminate();
        openbox.waitForFinished(5000);
    }
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(EndToEndGrab, screen)
{
    if (!qEnvironmentVariableIsSet(kGrabTo))
        GTEST_SKIP() << "only inside the end-to-end scenario";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QString path = qEnvironmentVariable(kGrabTo);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(screen->grabWindow(0).save(path));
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
                          QStringLiteral("--gtest_filter=EndToEnd.*:-EndToEndGrab.*")});
    ASSERT_TRUE(outer.waitForStarted(10000));
    const bool finished = outer.waitForFinished(160000);
    const std::string output = outer.readAll().toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(outer.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
