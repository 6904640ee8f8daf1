// The desktop's light or dark preference: a portal played by the test on a private bus (read at
// start, followed through its signal), and GNOME's own setting where no portal answers.
#include "DesktopColorScheme.h"
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <gtest/gtest.h>

namespace ColorSchemeTests {

using Preference = ColorScheme::Preference;
// The longest wait for something to arrive over the bus, in milliseconds as qWaitFor takes it. A
// wait ends as soon as its condition holds.
constexpr int bound = PrivateSessionBus::bound;
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
// GNOME's setting is held in memory in this program, before GIO picks its store: the user's is
// never read or written.
const bool kMemorySettings = qputenv("GSETTINGS_BACKEND", "memory");

// A portal of version 2: ReadOne gives the value itself.
class Portal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The value handed out for color-scheme: 0 is no preference, 1 dark, 2 light. Tests set it
    // before serve(), since from then on the portal's thread reads it.
    uint scheme = 0;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& space, const QString& key)
    {
        // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the line below
        // does not answer a second time.
        if (space != kAppearance || key != QLatin1String("color-scheme"))
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
        return QDBusVariant(scheme);
    }
};

// An older portal: no ReadOne, and Read wraps the value in a second variant.
class OldPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;

public Q_SLOTS:
    // The only slot of this object, so a preference read from it can have come only through Read.
    // Both arguments are ignored: it gives the scheme for whatever setting is asked.
    QDBusVariant Read(const QString&, const QString&) { return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))); }
};

// The portal answers from a thread of its own: the scheme asks it with a blocking call.
class PortalFixture : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so the tests can count on a connected
    // portalBus and a started thread.
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "no dbus-daemon";
        portalBus = bus.connect(QStringLiteral("portal"));
        thread.start();
    }
    // Also runs after a skip in SetUp, when the thread was never started; quit() then does nothing
    // and wait() returns at once.
    void TearDown() override
    {
        thread.quit();
        thread.wait();
    }

    void serve(QObject* portal)
    {
        // Qt D-Bus runs a slot in the thread its object lives in. Left in the test's thread, the
        // portal could not answer while that thread is blocked in the scheme's own call. The
        // object must have no parent to be moved.
        portal->moveToThread(&thread);
        ASSERT_TRUE(portalBus.registerObject(kPath, portal, QDBusConnection::ExportAllSlots));
        // The name is taken last, so whoever reacts to its appearance already finds the object at
        // its path. aPortalThatStartsLaterIsFollowed depends on this order.
        ASSERT_TRUE(portalBus.registerService(kService));
    }

    // Sends SettingChanged from portalBus, the connection that owns the service name, so the bus
    // marks it as the portal's. The value travels inside a variant, as it does in ReadOne's
    // answer. The portal object takes no part, and its scheme stays as it was.
    void emitChange(const QString& space, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << space << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(portalBus.send(signal));
    }

    PrivateSessionBus bus;
    // QDBusConnection has no default constructor, so this starts as an unconnected one with an
    // empty name until SetUp replaces it.
    QDBusConnection portalBus{QString()};
    QThread thread;
};

TEST_F(PortalFixture, readsThePortalAtStartAndFollowsItsSignal)
{
    auto* portal = new Portal;
    portal->scheme = 1;
    serve(portal);
    // The preference is checked straight after construction with no event loop in between, so it
    // must have been read before the constructor returned.
    DesktopColorScheme scheme(bus.connect(QStringLiteral("app")));
    EXPECT_TRUE(scheme.fromPortal());
    EXPECT_EQ(scheme.preference(), Preference::dark);

    // Made after the scheme has read its first value, so only later changes are counted.
    QSignalSpy changed(&scheme, &ColorScheme::preferenceChanged);
    emitChange(kAppearance, QStringLiteral("color-scheme"), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, bound));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(scheme.preference(), Preference::light);
    // Another setting, or another key, changes nothing; the change after them is heard alone.
    emitChange(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1u);
    // Both ignored signals carry 1, dark, while the scheme stands at light, so taking either for
    // the preference would raise the count above two.
    emitChange(kAppearance, QStringLiteral("accent-color"), 1u);
    emitChange(kAppearance, QStringLiteral("color-scheme"), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 2; }, bound));
    // The wait above ends at the second change; these 50 ms give an unwanted third one time to
    // show.
    QTest::qWait(50);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(scheme.preference(), Preference::none);
    portalBus.unregisterObject(kPath);
    delete portal;
}

TEST_F(PortalFixture, anOlderPortalIsReadThroughRead)
{
    auto* portal = new OldPortal;
    portal->scheme = 1;
    serve(portal);
    DesktopColorScheme scheme(bus.connect(QStringLiteral("app")));
    EXPECT_TRUE(scheme.fromPortal());
    EXPECT_EQ(scheme.preference(), Preference::dark);
    portalBus.unregisterObject(kPath);
    delete portal;
}

TEST_F(PortalFixture, onlyThePortalsOwnSignalCounts)
{
    auto* portal = new Portal;
    portal->scheme = 2;
    serve(portal);
    DesktopColorScheme scheme(bus.connect(QStringLiteral("app")));
    ASSERT_EQ(scheme.preference(), Preference::light);
    // A connection that does not own the portal's name. Its signal has the same path, interface
    // and member as the real one, so only the sender tells them apart.
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    QDBusMessage forged = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    forged << kAppearance << QStringLiteral("color-scheme") << QVariant::fromValue(QDBusVariant(1u));
    ASSERT_TRUE(stranger.send(forged));
    // The event loop has not run since the forged signal was sent, so a change caused by it would
    // still be counted here. The scheme would then go from light to dark to none, two changes
    // instead of one.
    QSignalSpy changed(&scheme, &ColorScheme::preferenceChanged);
    // The portal's own signal, sent after the forged one, arrives after it.
    emitChange(kAppearance, QStringLiteral("color-scheme"), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, bound));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(scheme.preference(), Preference::none);
    portalBus.unregisterObject(kPath);
    delete portal;
}

// A portal that starts while the app runs is asked at once and followed from then on.
TEST_F(PortalFixture, aPortalThatStartsLaterIsFollowed)
{
    // Nobody owns the portal's name yet, so the scheme starts without a portal and has to notice
    // when serve() takes the name.
    DesktopColorScheme scheme(bus.connect(QStringLiteral("app")));
    EXPECT_FALSE(scheme.fromPortal());
    auto* portal = new Portal;
    portal->scheme = 1;
    serve(portal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.preference() == Preference::dark; }, bound));
    EXPECT_TRUE(scheme.fromPortal());
    emitChange(kAppearance, QStringLiteral("color-scheme"), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.preference() == Preference::light; }, bound));
    portalBus.unregisterObject(kPath);
    delete portal;
}

TEST(DesktopColorScheme, portalValues)
{
    struct Case {
        QVariant value;
        Preference expected;
    };
    // Values above 2 mean no preference, as do a string and an invalid variant. Wrapped values are
    // unwrapped to the number however the portal nested them, here up to two layers.
    const Case cases[] = {
        {QVariant(0u), Preference::none},
        {QVariant(1u), Preference::dark},
        {QVariant(2u), Preference::light},
        {QVariant(3u), Preference::none},
        {QVariant::fromValue(QDBusVariant(1u)), Preference::dark},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u)))), Preference::light},
        {QVariant(QStringLiteral("prefer-dark")), Preference::none},
        {QVariant(), Preference::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopColorScheme::fromPortalValue(c.value), c.expected) << c.value.typeName();
    EXPECT_EQ(DesktopColorScheme::fromGnomeName(QStringLiteral("prefer-dark")), Preference::dark);
    EXPECT_EQ(DesktopColorScheme::fromGnomeName(QStringLiteral("prefer-light")), Preference::light);
    EXPECT_EQ(DesktopColorScheme::fromGnomeName(QStringLiteral("default")), Preference::none);
}

// No portal on the bus: GNOME's setting (held in memory for the test), followed while it changes.
TEST(DesktopColorScheme, withoutAPortalFollowsGnomesSetting)
{
    // The variable is set while the program's globals are initialised, before any test touches
    // GIO. If that had failed, the writes below could reach the user's real settings.
    ASSERT_TRUE(kMemorySettings);
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // g_settings_new ends the program when a schema is not installed, so schema and key are looked
    // up first and the test is skipped without them. TRUE also searches the parent sources. The
    // lookup returns a reference of its own, which is released below.
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    const bool hasKey = schema && g_settings_schema_has_key(schema, "color-scheme");
    if (schema)
        g_settings_schema_unref(schema);
    if (!hasKey)
        GTEST_SKIP() << "GNOME's desktop schemas are not installed";
    PrivateSessionBus bus;
    if (!bus.running())
        GTEST_SKIP() << "no dbus-daemon";
    GSettings* gnome = g_settings_new("org.gnome.desktop.interface");
    // Set before the scheme is built, so that dark is what it reads at start and not a change it
    // follows.
    g_settings_set_string(gnome, "color-scheme", "prefer-dark");
    // The memory store lasts as long as the process, so the key is reset for whatever runs next.
    // The guard is declared before the scheme and therefore runs after the scheme is gone.
    const auto reset = qScopeGuard([gnome] {
        g_settings_reset(gnome, "color-scheme");
        g_object_unref(gnome);
    });

    DesktopColorScheme scheme(bus.connect(QStringLiteral("app")));
    EXPECT_FALSE(scheme.fromPortal());
    EXPECT_EQ(scheme.preference(), Preference::dark);
    QSignalSpy changed(&scheme, &ColorScheme::preferenceChanged);
    g_settings_set_string(gnome, "color-scheme", "default");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, bound));
    EXPECT_EQ(scheme.preference(), Preference::none);
    g_settings_set_string(gnome, "color-scheme", "prefer-light");
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed.size() == 2; }, bound));
    EXPECT_EQ(scheme.preference(), Preference::light);
}

} // namespace ColorSchemeTests

#include "DesktopColorSchemeTest.moc"
