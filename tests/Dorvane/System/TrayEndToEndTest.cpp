// The real program on a private X server and a private session bus on which this test runs a small
// StatusNotifierWatcher: the app's main tray item registers with it; a host's Activate at a point
// opens the popover there with the keyboard in its field, where "call mom 5p" and Return make a
// sticky while the popover stays open; a host's ContextMenu shows the tray menu, whose third entry
// hides the desk and then shows it again. Calls with the wrong arguments are refused. The test runs
// itself again on a private X server (Xvfb) inside dbus-run-session; it skips where they or the window tools are missing.
#include "QtTestApp.h"
#include "RealDesk.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kInside = "DORVANE_TRAY_END_TO_END_INSIDE";
const char* const kGrabTo = "DORVANE_TRAY_END_TO_END_GRAB";

// Just enough of a watcher: it takes registrations and names what it was given.
class TestWatcher : public QDBusVirtualObject {
public:
    QStringList items;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem") && message.signature() == QLatin1String("s")) {
            const QString service = message.arguments().at(0).toString();
            items << (service.startsWith(QLatin1Char('/')) ? message.service() : service);
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not here")));
        return true;
    }
};

QDBusMessage itemCall(const QString& service, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.kde.StatusNotifierItem"), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QVariant itemProperty(const QString& service, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), name});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The viewable windows titled exactly `title`.
QStringList shownNamed(const QString& title)
{
    return RealDesk::output(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QStringLiteral("^%1$").arg(title)})
        .split(u'\n', Qt::SkipEmptyParts);
}

QRect geometryOf(const QString& window)
{
    const QString info = RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    static const QRegularExpression w(QStringLiteral("Width:\\s+(\\d+)"));
    static const QRegularExpression h(QStringLiteral("Height:\\s+(\\d+)"));
    return QRect(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt(), w.match(info).captured(1).toInt(),
                 h.match(info).captured(1).toInt());
}

// The app's windows without a title of their own carry its name: the popover is the one 360 wide
// that the window manager handles, the menu the pop-up it does not.
QString popoverWindow()
{
    for (const QString& window : shownNamed(QStringLiteral("Dorvane"))) {
        const QString info = RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        if (info.contains(QStringLiteral("Override Redirect State: no")) && geometryOf(window).width() == 360)
            return window;
    }
    return {};
}

bool menuShown()
{
    const QStringList shown = shownNamed(QStringLiteral("Dorvane"));
    return std::any_of(shown.cbegin(), shown.cend(), [](const QString& window) {
        return RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
            .contains(QStringLiteral("Override Redirect State: yes"));
    });
}

QString stickyWindow(const QString& start)
{
    const QHash<QString, QString> windows = RealDesk::windows({start});
    return windows.isEmpty() ? QString() : windows.constBegin().key();
}

void runScenario()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    TestWatcher watcher;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    RealDesk::App app;
    const auto log = [&] { return app.text(); };
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << log();

    // The main item registers; the next-up and presenting items stay out of the tray.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items.isEmpty(); }, 20000)) << log();
    const QString item = watcher.items.first();
    EXPECT_TRUE(item.startsWith(QStringLiteral("org.kde.StatusNotifierItem-"))) << item.toStdString();
    EXPECT_EQ(itemProperty(item, QStringLiteral("Id")).toString(), QStringLiteral("DorvaneMain"));
    EXPECT_EQ(itemProperty(item, QStringLiteral("Title")).toString(), QStringLiteral("Dorvane"));
    // The next-up item joins when the sample has something next; the presenting badge never does here.
    QTest::qWait(300);
    for (const QString& other : watcher.items.mid(1))
        EXPECT_EQ(itemProperty(other, QStringLiteral("Id")).toString(), QStringLiteral("DorvaneNext"));

    // Calls that do not match the item's methods are refused and change nothing.
    EXPECT_EQ(itemCall(item, QStringLiteral("Activate"), {QStringLiteral("1"), QStringLiteral("2")}).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(itemCall(item, QStringLiteral("Activate"), {1}).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(itemCall(item, QStringLiteral("Explode"), {}).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    QTest::qWait(300);
    EXPECT_TRUE(popoverWindow().isEmpty());

    // The sample desk is up.
    ASSERT_TRUE(QTest::qWaitFor([] { return RealDesk::windows({QStringLiteral("Sticky: ")}).size() >= 2; }, 30000))
        << log();

    // A click on the item: the popover at the click, centred under it, 2 below it.
    ASSERT_EQ(itemCall(item, QStringLiteral("Activate"), {1000, 10}).type(), QDBusMessage::ReplyMessage);
    QString popover;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            popover = popoverWindow();
            return !popover.isEmpty();
        },
        20000))
        << log();
    const QRect frame = geometryOf(popover);
    EXPECT_EQ(frame.topLeft(), QPoint(1000 - 180, 10 + 2));
    EXPECT_EQ(frame.width(), 360);
    // The keyboard is in the popover.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return RealDesk::windowNumber(RealDesk::output(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}))
                   == RealDesk::windowNumber(popover);
        },
        20000))
        << log();
    RealDesk::grabScreen(kGrabTo, QStringLiteral("TrayEndToEndGrab.*"), QStringLiteral("grabs/tray-end-to-end.png"));

    RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("4"), QStringLiteral("call mom 5p")});
    RealDesk::key(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !stickyWindow(QStringLiteral("Sticky: call mom")).isEmpty(); }, 20000))
        << log();
    EXPECT_TRUE(RealDesk::viewable(popover));
    const QString made = stickyWindow(QStringLiteral("Sticky: call mom"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::viewable(made); }, 20000))
        << made.toStdString() << RealDesk::output(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).toStdString()
        << RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), made}).toStdString();

    // The menu, by its keys: the third entry hides the desk, and then shows it again.
    const auto thirdEntry = [&] {
        if (itemCall(item, QStringLiteral("ContextMenu"), {600, 10}).type() != QDBusMessage::ReplyMessage)
            return false;
        if (!QTest::qWaitFor([] { return menuShown(); }, 20000))
            return false;
        QTest::qWait(200);
        for (int k = 0; k < 3; ++k)
            RealDesk::key(QStringLiteral("Down"));
        RealDesk::key(QStringLiteral("Return"));
        return QTest::qWaitFor([] { return !menuShown(); }, 20000);
    };
    ASSERT_TRUE(thirdEntry()) << log();
    EXPECT_FALSE(RealDesk::viewable(popover));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RealDesk::viewable(made); }, 20000)) << log();
    ASSERT_TRUE(thirdEntry()) << log();
    // Shown again, in a window of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::viewable(stickyWindow(QStringLiteral("Sticky: call mom"))); }, 20000))
        << log();

    ASSERT_TRUE(app.quit());
    openbox.stop();
    bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

// No watcher and no X11 tray: the app says so once, and starting it again opens the popover.
void runWithoutTray()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    EXPECT_EQ(app.read().count(QStringLiteral("tray: this desktop shows no tray items")), 1) << app.text();
    EXPECT_TRUE(popoverWindow().isEmpty());

    RealDesk::App again;
    ASSERT_TRUE(again.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(again.process.waitForFinished(20000)) << again.text();
    EXPECT_EQ(again.process.exitCode(), 0) << again.text();
    QString popover;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            popover = popoverWindow();
            return !popover.isEmpty();
        },
        20000))
        << app.text();
    // With no click it hangs at the primary screen's top right.
    EXPECT_EQ(geometryOf(popover).topLeft(), QPoint(1280 - 364, 2));
    ASSERT_TRUE(app.quit());
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(TrayEndToEndGrab, screen)
{
    RealDesk::saveScreen(kGrabTo);
}

TEST(TrayEndToEnd, theTrayItemOpensThePopoverAndItsMenuBringsTheDeskBack)
{
    RealDesk::endToEnd(kInside, runScenario, QStringLiteral("TrayEndToEnd.*"), 220000,
                       {{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool"),
                         QStringLiteral("xwininfo")},
                        false,
                        true});
}

TEST(TrayWithoutHost, saysSoOnceAndASecondLaunchOpensThePopover)
{
    RealDesk::endToEnd("DORVANE_TRAY_WITHOUT_HOST_INSIDE", runWithoutTray, QStringLiteral("TrayWithoutHost.*"), 200000,
                       {{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool"),
                         QStringLiteral("xwininfo")},
                        false,
                        false});
}

} // namespace
