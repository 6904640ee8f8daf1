// "dorvane:" links on a desktop that is only a window manager (openbox, no desktop environment
// named anywhere), on a private X server, session bus and home: the real xdg-open and gio open
// hand them to the running app through the desktop entry the app wrote; a widget's link goes
// straight to the running app, and, once the app is closed, through xdg-open, which starts it.
// The test runs itself again inside Xvfb and dbus-run-session; it skips where the tools are missing.
#include "WidgetTestApp.h"
#include "RealDesk.h"

#include "DesktopEntry.h"
#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"
#include "Store/TodayItem.h"
#include "TodayView.h"
#include "WidgetPlacements.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const char* const kLinksInside = "DORVANE_LINKS_END_TO_END_INSIDE";
const QPoint kLinksTodayCorner(20, 560);

// The home's environment with every variable that names a desktop environment removed, so the
// openers take their generic paths.
QProcessEnvironment bareWindowManager(const RealDesk::Home& home)
{
    QProcessEnvironment environment = home.environment;
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "MATE_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX",
                             "BROWSER", "GIO_LAUNCHED_DESKTOP_FILE"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// An opener from the command line: its exit code, -1 when it did not end within the bound.
int runOpener(const QProcessEnvironment& environment, const QString& program, const QStringList& arguments, QString* log)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    *log += QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool linkStickyShown(const QString& title)
{
    const qulonglong window = RealDesk::windowNamed(QStringLiteral("^Sticky: ") + QRegularExpression::escape(title));
    return window != 0 && RealDesk::viewable(QString::number(window));
}

// The tray popover: the app's 360 px wide panel (the notes window has the same title).
qulonglong popoverWindow()
{
    const QStringList ids = RealDesk::output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                         QStringLiteral("--name"), QStringLiteral("^Dorvane$")})
                                .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        if (RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("Width: 360\n")))
            return RealDesk::windowNumber(id);
    }
    return 0;
}

QPoint linkWindowCorner(qulonglong window)
{
    const QString info = RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    return QPoint(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt());
}

void runLinksScenario()
{
    if (const QString missing = RealDesk::missingTools({QStringLiteral("openbox"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"),
                                                        QStringLiteral("xprop"), QStringLiteral("xdg-open"), QStringLiteral("gio")});
        !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment bare = bareWindowManager(home);
    QDir().mkpath(home.store());
    {
        std::unique_ptr<Store> seeded = makeContainer(false, home.store());
        ASSERT_TRUE(seeded);
        // A sticky of the user's own, so the app adds no samples.
        seeded->mainContext().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon))->setPlainText(QStringLiteral("Groceries"));
        seeded->mainContext().insert(std::make_unique<TodayItem>(QStringLiteral("Water the plants"), false, 1));
        QString error;
        ASSERT_TRUE(seeded->mainContext().save(&error)) << error.toStdString();
    }
    ASSERT_TRUE(WidgetPlacements::save({{QString::fromLatin1(TodayView::kind), WidgetFamily::medium, QString(), kLinksTodayCorner}},
                                       home.config() + QStringLiteral("/dorvane/widgets.json")));

    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), bare, {QStringLiteral("--autostart")}));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();

    // The app registers itself as the handler after its launch.
    const QString entry = home.data() + QStringLiteral("/applications/dorvane.desktop");
    const QString handlers = home.config() + QStringLiteral("/mimeapps.list");
    const auto readFile = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(handlers).contains(QLatin1String(DesktopEntry::schemeType)); }, 30000))
        << app.text();
    EXPECT_TRUE(readFile(entry).contains(QStringLiteral("\nExec=%1 %u\n").arg(QStringLiteral(DORVANE_EXECUTABLE))))
        << readFile(entry).toStdString();

    // From the command line, through the real openers.
    QString openerLog;
    // gio opens the popover first: a new sticky could take the focus from it.
    EXPECT_EQ(runOpener(bare, QStringLiteral("gio"), {QStringLiteral("open"), QStringLiteral("dorvane://menubar")}, &openerLog), 0)
        << openerLog.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return popoverWindow() != 0; }, 30000))
        << openerLog.toStdString() << app.text() << RealDesk::output(QStringLiteral("wmctrl"), {QStringLiteral("-lG")}).toStdString();
    RealDesk::key(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([] { return popoverWindow() == 0; }, 30000)) << app.text();

    // The app takes one link a second; one sent too soon after the last is dropped, so the link
    // is sent again (seconds apart) until its sticky shows.
    QElapsedTimer sent;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (!sent.isValid() || sent.elapsed() > 5000) {
            EXPECT_EQ(runOpener(bare, QStringLiteral("xdg-open"), {QStringLiteral("dorvane://new?text=Sent%20by%20xdg-open")}, &openerLog), 0);
            sent.start();
        }
        return linkStickyShown(QStringLiteral("Sent by xdg-open"));
    }, 60000)) << openerLog.toStdString() << app.text();

    // From the widget program: its header opens the app's popover, straight through the app's socket.
    RealDesk::App widgets;
    const auto widgetLog = [&] { return widgets.text(); };
    ASSERT_TRUE(widgets.start(QStringLiteral(DORVANE_WIDGETS_EXECUTABLE), bare));
    qulonglong today = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (today = RealDesk::windowNamed(QStringLiteral("^Today$"))) != 0
                                           && RealDesk::viewable(QString::number(today)); }, 30000))
        << widgetLog();
    const QPoint header = linkWindowCorner(today) + QPoint(40, 30);
    const auto clickHeader = [&] {
        RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(header.x()), QString::number(header.y())});
        RealDesk::xdotool({QStringLiteral("click"), QStringLiteral("1")});
    };
    sent.invalidate();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!sent.isValid() || sent.elapsed() > 5000) {
            clickHeader();
            sent.start();
        }
        return popoverWindow() != 0;
    }, 60000)) << app.text() << widgetLog();
    // The program logs once the app's answer is read, which may come a moment after the popover.
    EXPECT_TRUE(widgets.waitFor(QStringLiteral("link to menubar handed to the running app"), 30000)) << widgetLog();
    RealDesk::key(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([] { return popoverWindow() == 0; }, 30000)) << app.text();

    // The app closed: the widget's link goes to xdg-open, which starts the app with it.
    ASSERT_TRUE(app.quit());
    clickHeader();
    ASSERT_TRUE(widgets.waitFor(QStringLiteral("the app is not running; link to menubar handed to the desktop"), 30000))
        << widgetLog();
    qulonglong started = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (started = popoverWindow()) != 0; }, 90000)) << widgetLog();
    // The app the opener started is ended by its window's process id.
    if (started) {
        static const QRegularExpression pid(QStringLiteral("_NET_WM_PID\\(CARDINAL\\) = (\\d+)"));
        const int process = pid.match(RealDesk::output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(started),
                                                                                  QStringLiteral("_NET_WM_PID")}))
                                .captured(1)
                                .toInt();
        ASSERT_GT(process, 0);
        ::kill(process, SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(process, 0) != 0; }, 30000));
    }
    widgets.process.terminate();
    EXPECT_TRUE(widgets.process.waitForFinished(20000)) << widgetLog();
}

TEST(LinksEndToEnd, openersAndWidgetsReachTheAppUnderABareWindowManager)
{
    RealDesk::endToEnd(kLinksInside, runLinksScenario, QStringLiteral("LinksEndToEnd.*"), 300000,
                       RealDesk::Outer{{QStringLiteral("openbox"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"),
                                        QStringLiteral("xprop"), QStringLiteral("xdg-open"), QStringLiteral("gio")},
                                       false, false});
}

} // namespace
