// The real program on a private X server with a private session bus: a second launch hands its
// link to the running copy and leaves; the copy quits cleanly on SIGTERM with its data on disk.
// The test runs itself again on a private X server (Xvfb) inside dbus-run-session; it skips where they are missing.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// The app's desk windows by id: their titles name a sticky or a pad.
QHash<QString, QString> deskWindows()
{
    return RealDesk::windows({QStringLiteral("Sticky: "), QStringLiteral("Pad: ")});
}

::testing::AssertionResult allOnScreen(const QHash<QString, QString>& windows)
{
    QStringList missing;
    const bool ok = QTest::qWaitFor(
        [&] {
            missing.clear();
            for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
                if (!RealDesk::onScreen(it.key()))
                    missing << it.value();
            }
            return missing.isEmpty();
        },
        10000);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not on screen: " << missing.join(QStringLiteral(", ")).toStdString();
}

// Inside the private display and bus.
void runScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.data();
    const QString runtime = home.runtime();
    const QProcessEnvironment& environment = home.environment;

    // A window manager, as a user has one; the desk's windows are checked through it.
    const bool managed = RealDesk::missingTools({QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool"),
                                                 QStringLiteral("xprop"), QStringLiteral("xwininfo")})
                             .isEmpty();
    RealDesk::WindowManager openbox;
    if (managed) {
        ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    }

    RealDesk::App first;
    const auto readFirst = [&] { return first.read(); };
    ASSERT_TRUE(first.start(QStringLiteral(DORVANE_EXECUTABLE), environment));
    ASSERT_TRUE(first.waitForLaunch(60000)) << first.log.toStdString();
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
        // Each key goes to the sticky only once it is active again: a loaded machine may move the
        // focus between two keys, and a key sent then reaches no window of ours.
        for (const char* keys : {"ctrl+w", "ctrl+m", "ctrl+h"}) {
            ASSERT_TRUE(RealDesk::activate(sticky)) << readFirst().toStdString();
            RealDesk::key(QString::fromLatin1(keys));
        }
        // The new sticky's window is the proof the keys were read; a key lost on the way is sent again.
        bool added = false;
        for (int attempt = 0; attempt < 4 && !added; ++attempt) {
            ASSERT_TRUE(RealDesk::activate(sticky)) << readFirst().toStdString();
            RealDesk::key(QStringLiteral("ctrl+shift+n"));
            added = QTest::qWaitFor([&] { return deskWindows().size() > desk.size(); }, 8000);
        }
        EXPECT_TRUE(added) << readFirst().toStdString();
        EXPECT_TRUE(allOnScreen(desk));

        // The window manager's close and minimise of a sticky and of a pad.
        const QString pad = titled(desk, QStringLiteral("Pad: ")).key();
        for (const QString& window : {sticky, pad})
            QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
        EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().count(QStringLiteral("has no close button")) >= 2; }, 20000))
            << first.log.toStdString();
        for (const QString& window : {sticky, pad})
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
        EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().count(QStringLiteral("has no minimise button")) >= 2; }, 20000))
            << first.log.toStdString();
        EXPECT_TRUE(allOnScreen(desk));
        desk = deskWindows();
    }

    QString secondLog;
    EXPECT_EQ(launchAgain(QStringLiteral("dorvane://new?text=buy milk tomorrow 9am"), &secondLog), 0) << secondLog.toStdString();

    // The running copy got the link; it is the only one left running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().contains(QStringLiteral("url: new")); }, 10000))
        << first.log.toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(first.log.count(QStringLiteral("launched in")), 1);
    if (managed) {
        // Its sticky is on the desk, and its toast shows; a look at the screen shows the toast's emoji.
        EXPECT_TRUE(QTest::qWaitFor([&] { return deskWindows().size() > desk.size(); }, 20000))
            << readFirst().toStdString();
        EXPECT_TRUE(RealDesk::grabScreen(kGrabTo, QStringLiteral("EndToEndGrab.*"), QStringLiteral("grabs/end-to-end-desk.png")));
        EXPECT_TRUE(allOnScreen(desk));
    }

    // A link the app has no use for: the launch that sent it says so and fails.
    QString refusedLog;
    EXPECT_EQ(launchAgain(QStringLiteral("dorvane://nowhere?text=x"), &refusedLog), 2);
    EXPECT_TRUE(refusedLog.contains(QStringLiteral("cannot open dorvane://nowhere"))) << refusedLog.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFirst().contains(QStringLiteral("url: cannot route a link to nowhere")); }, 10000))
        << first.log.toStdString();

    ASSERT_TRUE(first.quit());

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
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(EndToEndGrab, screen)
{
    RealDesk::saveScreen(kGrabTo);
}

TEST(EndToEnd, aSecondLaunchHandsItsLinkToTheRunningCopy)
{
    RealDesk::endToEnd(kInside, runScenario, QStringLiteral("EndToEnd.*:-EndToEndGrab.*"), 160000);
}

} // namespace
