// The tray item as a StatusNotifierItem on a private bus, with a watcher of the test's own.
#include "DBusStatusItem.h"
#include "DeferredStatusItem.h"
#include "PrivateSessionBus.h"
#include "QtTestApp.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Plays a desktop panel against the tray item and checks what a real one would see. The fixture's
// host connection owns the watcher's name, calls the item's methods and reads its properties over
// the bus, while signal spies on the item catch what reaches the app. Watcher logs the names
// announced to it and answers other calls with an error. Item and tests share one thread, so a
// wait for the item must run the event loop. Order matters: an item finds its host at once only if
// startWatcher ran before it was made.
class Watcher : public QDBusVirtualObject {
public:
    // A name is added again each time it registers, and stopWatcher does not clear the list, so
    // its size counts registrations over the whole test.
    QStringList items;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // The signature check guarantees exactly one string argument, so at(0) stays in range; a
        // call with other arguments gets the error reply.
        if (message.member() == QLatin1String("RegisterStatusNotifierItem") && message.signature() == QLatin1String("s")) {
            items << message.arguments().at(0).toString();
            connection.send(message.createReply());
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no")));
        }
        // True tells QtDBus that the message has been dealt with. False would make it send an
        // error reply of its own after the one sent here.
        return true;
    }
};

class StatusItemTest : public ::testing::Test {
protected:
    // Leaves the watcher unstarted, because one test needs an item made without it. A skip here
    // also skips the test body.
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon is needed";
        host = bus.connect(QStringLiteral("host"));
        ASSERT_TRUE(host.isConnected());
    }
    // The object is in place before the name is claimed, so an item that reacts to the name finds
    // something that answers. A failed assertion only leaves this helper, not the test.
    void startWatcher()
    {
        ASSERT_TRUE(host.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
        ASSERT_TRUE(host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }
    // Frees the name and then the path; startWatcher could not register the same path again while
    // it is still taken.
    void stopWatcher()
    {
        host.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }
    // Calls the item as a panel would and hands back whatever comes: a reply, the item's error, or
    // an error made here on timeout. Callers can therefore check errorName() in each case.
    QDBusMessage call(const QString& service, const QString& interface, const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"), interface, method);
        message.setArguments(arguments);
        // Answered on the item's connection, which this thread runs: wait without blocking it.
        QDBusPendingCall pending = host.asyncCall(message, PrivateSessionBus::bound);
        // reply() gives an invalid message until the call has finished, so it is read only after
        // this wait succeeds.
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, PrivateSessionBus::bound))
            return QDBusMessage::createError(QStringLiteral("org.dorvane.Test.NoReply"), QStringLiteral("no reply in time"));
        return pending.reply();
    }
    QDBusMessage itemCall(const QString& service, const QString& method, const QVariantList& arguments)
    {
        return call(service, QStringLiteral("org.kde.StatusNotifierItem"), method, arguments);
    }
    // Get wraps the value in a D-Bus variant, which is taken off here. A failed read ends as an
    // invalid QVariant, so the caller's comparison fails instead of crashing.
    QVariant property(const QString& service, const QString& name)
    {
        const QDBusMessage reply = call(service, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QStringLiteral("org.kde.StatusNotifierItem"), name});
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    }
    // This may block: the bus daemon answers it, not the item, so the item's thread is not needed
    // for the reply.
    bool onBus(const QString& service) { return host.interface()->isServiceRegistered(service).value(); }

    // Declared first so that it is destroyed last, after the watcher and the host connection that
    // use it.
    PrivateSessionBus bus;
    // A placeholder that is not connected, as QDBusConnection has no default constructor; SetUp
    // assigns the real one.
    QDBusConnection host{QString()};
    Watcher watcher;
};

TEST_F(StatusItemTest, registersWhenShownAndLeavesTheBusWhenHidden)
{
    startWatcher();
    DBusStatusItem item(bus.connect(QStringLiteral("item")), QStringLiteral("DorvaneMain"), 1);
    // No wait is needed, since the watcher's name was on the bus before the item was made.
    EXPECT_EQ(item.host(), StatusItem::Host::statusNotifier);
    const QString name = item.serviceName();
    // The item knows its service name from the start but must not own it until it is shown.
    EXPECT_FALSE(onBus(name));

    item.setIcon(QImage(QSize(72, 72), QImage::Format_ARGB32_Premultiplied), true);
    item.setLabel(QStringLiteral(" Tea 4:59"));
    item.setToolTip(QStringLiteral("Next up: Tea 4:59"));
    item.setVisible(true);
    // Comparing the whole list also checks that one showing registers only once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.items == QStringList{name}; }, PrivateSessionBus::bound));
    EXPECT_TRUE(onBus(name));
    EXPECT_EQ(property(name, QStringLiteral("Id")).toString(), QStringLiteral("DorvaneMain"));
    EXPECT_EQ(property(name, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_EQ(property(name, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral(" Tea 4:59"));
    EXPECT_EQ(property(name, QStringLiteral("ItemIsMenu")).toBool(), false);

    // The icon at every size, four bytes a pixel; the tool tip's title carries the text.
    const QDBusArgument icon = property(name, QStringLiteral("IconPixmap")).value<QDBusArgument>();
    QList<DBusStatusItem::Pixmap> pixmaps;
    icon >> pixmaps;
    // One pixmap is expected for each entry of iconSizes, whatever the size of the image that was
    // set.
    ASSERT_EQ(pixmaps.size(), qsizetype(std::size(DBusStatusItem::iconSizes)));
    for (const DBusStatusItem::Pixmap& pixmap : pixmaps)
        EXPECT_EQ(pixmap.bytes.size(), pixmap.width * pixmap.height * 4);
    const QDBusArgument tip = property(name, QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString iconName, title, text;
    // The fields of the structure have to be read in the order they were written. The tool tip's
    // pixmaps are read only to get past them to the title.
    tip.beginStructure();
    tip >> iconName >> pixmaps >> title >> text;
    tip.endStructure();
    EXPECT_EQ(title, QStringLiteral("Next up: Tea 4:59"));

    item.setVisible(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onBus(name); }, PrivateSessionBus::bound));
    item.setVisible(true);
    // The second showing must claim the name and also announce it again, which makes two entries
    // in the list; either may be seen first, so both are waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.items.size() == 2 && onBus(name); }, PrivateSessionBus::bound));
}

TEST_F(StatusItemTest, aTemplateIconFollowsTheAppearanceAndNamesItsThemeIcon)
{
    startWatcher();
    DBusStatusItem item(bus.connect(QStringLiteral("item")), QStringLiteral("DorvaneMain"), 1);
    const QString name = item.serviceName();
    QImage shape(QSize(18, 18), QImage::Format_ARGB32_Premultiplied);
    // Filled to the edges, so the first pixel is opaque and shows the colour the item paints with.
    shape.fill(Qt::black);
    item.setIcon(shape, true);
    item.setIconName(QStringLiteral("dorvane-tray-symbolic"), QStringLiteral("/home/ana/.local/share/icons"));
    item.setVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onBus(name); }, PrivateSessionBus::bound));
    EXPECT_EQ(property(name, QStringLiteral("IconName")).toString(), QStringLiteral("dorvane-tray-symbolic"));
    EXPECT_EQ(property(name, QStringLiteral("IconThemePath")).toString(), QStringLiteral("/home/ana/.local/share/icons"));

    // Reads the icon over the bus anew on each call. Without pixmaps it gives an empty array,
    // which fails the comparison rather than reading out of range.
    const auto firstPixel = [&] {
        QList<DBusStatusItem::Pixmap> pixmaps;
        property(name, QStringLiteral("IconPixmap")).value<QDBusArgument>() >> pixmaps;
        return pixmaps.isEmpty() ? QByteArray() : pixmaps.first().bytes.left(4);
    };
    const QPalette before = QGuiApplication::palette();
    QPalette light = before;
    light.setColor(QPalette::WindowText, Qt::black);
    QGuiApplication::setPalette(light);
    // The icon is not set again between the two readings, so the palette alone must change it.
    // Black also pins the byte order: alpha first gives ff 00 00 00, alpha last would give 00 00
    // 00 ff.
    const QByteArray inLight = firstPixel();
    // Starts from the saved palette, so the two readings differ in WindowText alone.
    QPalette dark = before;
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
    const QByteArray inDark = firstPixel();
    // The palette belongs to the whole application and would otherwise carry over into later
    // tests.
    QGuiApplication::setPalette(before);
    // ARGB in network order: opaque black, then opaque white.
    EXPECT_EQ(inLight, QByteArray::fromHex("ff000000"));
    EXPECT_EQ(inDark, QByteArray::fromHex("ffffffff"));
}

TEST_F(StatusItemTest, hostCallsReachTheAppOnlyWithTheirOwnArguments)
{
    startWatcher();
    DBusStatusItem item(bus.connect(QStringLiteral("item")), QStringLiteral("DorvaneMain"), 2);
    item.setVisible(true);
    const QString name = item.serviceName();
    ASSERT_TRUE(QTest::qWaitFor([&] { return onBus(name); }, PrivateSessionBus::bound));
    QSignalSpy clicks(&item, &StatusItem::activated);
    QSignalSpy menus(&item, &StatusItem::contextRequested);

    // One call that the item must turn down, with the D-Bus error name expected for it.
    struct Refused {
        const char* interface;
        const char* method;
        QVariantList arguments;
        const char* error;
    };
    const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
    // The rows take wrong types, too few and too many arguments, 64-bit integers in place of
    // 32-bit ones, and swapped Scroll arguments. A Get with one argument counts as an unknown
    // method, not as bad arguments.
    const QList<Refused> refused{
        {"org.kde.StatusNotifierItem", "Activate", {QStringLiteral("10"), QStringLiteral("20")}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"org.kde.StatusNotifierItem", "Activate", {10}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"org.kde.StatusNotifierItem", "ContextMenu", {10, 20, 30}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"org.kde.StatusNotifierItem", "ContextMenu", {qint64(10), qint64(20)}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"org.kde.StatusNotifierItem", "Scroll", {QStringLiteral("up"), 1}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"org.kde.StatusNotifierItem", "Quit", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {"org.freedesktop.DBus.Properties", "Set",
         {itemInterface, QStringLiteral("Id"), QVariant::fromValue(QDBusVariant(QStringLiteral("x")))},
         "org.freedesktop.DBus.Error.PropertyReadOnly"},
        {"org.freedesktop.DBus.Properties", "Get", {itemInterface, QStringLiteral("Secret")}, "org.freedesktop.DBus.Error.UnknownProperty"},
        {"org.freedesktop.DBus.Properties", "Get", {itemInterface}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.method);
        const QDBusMessage reply = call(name, QString::fromLatin1(r.interface), QString::fromLatin1(r.method), r.arguments);
        EXPECT_EQ(reply.errorName(), QString::fromLatin1(r.error));
    }
    // The middle click and the scroll wheel are answered and do nothing.
    EXPECT_EQ(itemCall(name, QStringLiteral("SecondaryActivate"), {1, 2}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(itemCall(name, QStringLiteral("Scroll"), {3, QStringLiteral("vertical")}).type(), QDBusMessage::ReplyMessage);
    // A signal that must not come cannot be waited for, so a late one gets 50 ms to show up before
    // the counts are read.
    QTest::qWait(50);
    EXPECT_EQ(clicks.count() + menus.count(), 0);

    // Any point of the right types is handed on as it came; the receiver keeps it on the screen.
    EXPECT_EQ(itemCall(name, QStringLiteral("Activate"), {-2147483647 - 1, 2147483647}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(itemCall(name, QStringLiteral("ContextMenu"), {600, 10}).type(), QDBusMessage::ReplyMessage);
    // A reply alone does not show that the signal was emitted, so both counts are waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 1 && menus.count() == 1; }, PrivateSessionBus::bound));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. Getting
    // both extremes back shows that the item does not clamp.
    EXPECT_EQ(clicks.first().first().toPoint(), QPoint(-2147483647 - 1, 2147483647));
    EXPECT_EQ(menus.first().first().toPoint(), QPoint(600, 10));
}

TEST_F(StatusItemTest, followsAWatcherThatStartsLateOrRestarts)
{
    DBusStatusItem item(bus.connect(QStringLiteral("item")), QStringLiteral("DorvaneMain"), 3);
    EXPECT_EQ(item.host(), StatusItem::Host::none);
    QSignalSpy changes(&item, &StatusItem::hostChanged);
    // Shown with no watcher present: the item has to remember this and register once one appears.
    item.setVisible(true);
    startWatcher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.items.size() == 1; }, PrivateSessionBus::bound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.host() == StatusItem::Host::statusNotifier; }, PrivateSessionBus::bound));
    stopWatcher();
    // Waits until the item has noticed the loss, so that the restart counts as a separate change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.host() == StatusItem::Host::none; }, PrivateSessionBus::bound));
    startWatcher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.items.size() == 2 && item.host() == StatusItem::Host::statusNotifier; }, PrivateSessionBus::bound));
    // The three changes are none to statusNotifier, back to none, and to statusNotifier again.
    EXPECT_EQ(changes.count(), 3);
}

// The app's tray item is made on first showing: the theme icon named before must reach the
// real item, and a later name too, so a panel can draw its own symbolic icon.
TEST_F(StatusItemTest, aDeferredItemHandsItsThemeIconToTheRealItem)
{
    startWatcher();
    DBusStatusItem* real = nullptr;
    DeferredStatusItem item([&]() -> std::unique_ptr<StatusItem> {
        auto made = std::make_unique<DBusStatusItem>(bus.connect(QStringLiteral("item")), QStringLiteral("DorvaneMain"), 3);
        // A borrowed pointer, taken before ownership passes to the deferred item; it is valid only
        // while that item keeps the real one.
        real = made.get();
        return made;
    });
    QImage shape(QSize(18, 18), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::black);
    item.setIcon(shape, true);
    item.setIconName(QStringLiteral("dorvane-tray-symbolic"), QStringLiteral("/home/ana/.local/share/icons"));
    EXPECT_FALSE(item.made());
    item.setVisible(true);
    // Making the real item happens inside setVisible, so no wait is needed. The assertion stops
    // the test before a null pointer is used.
    ASSERT_NE(real, nullptr);
    const QString name = real->serviceName();
    ASSERT_TRUE(QTest::qWaitFor([&] { return onBus(name); }, PrivateSessionBus::bound));
    EXPECT_EQ(property(name, QStringLiteral("IconName")).toString(), QStringLiteral("dorvane-tray-symbolic"));
    EXPECT_EQ(property(name, QStringLiteral("IconThemePath")).toString(), QStringLiteral("/home/ana/.local/share/icons"));

    // From here the real item exists, so the names must be passed straight on instead of being
    // held for later.
    item.setIconName(QStringLiteral("dorvane-other-symbolic"), QStringLiteral("/usr/share/icons"));
    EXPECT_EQ(property(name, QStringLiteral("IconName")).toString(), QStringLiteral("dorvane-other-symbolic"));
    EXPECT_EQ(property(name, QStringLiteral("IconThemePath")).toString(), QStringLiteral("/usr/share/icons"));
}

} // namespace
