#include "DesktopColorScheme.h"

#include "Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

// GIO's headers name a struct member "signals", which Qt's keywords take.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// A running portal answers at once; one that hangs must not hold the launch for long.
constexpr int kPortalTimeoutMs = 1000;

QDBusMessage portalCall(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kSettings, method);
    call << kNamespace << kKey;
    return call;
}

} // namespace

// GNOME's setting through GSettings, where its schema is installed.
struct DesktopColorScheme::Gnome {
    GSettings* settings = nullptr;
    gulong handler = 0;

    ~Gnome()
    {
        if (!settings)
            return;
        g_signal_handler_disconnect(settings, handler);
        g_object_unref(settings);
    }

    QString value() const
    {
        if (!settings)
            return {};
        gchar* name = g_settings_get_string(settings, "color-scheme");
        const QString result = QString::fromUtf8(name);
        g_free(name);
        return result;
    }

    static void changed(GSettings*, gchar*, gpointer owner) { static_cast<DesktopColorScheme*>(owner)->readGnome(); }
};

DesktopColorScheme::DesktopColorScheme(QObject* parent) : DesktopColorScheme(QDBusConnection::sessionBus(), parent) {}

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent)
    : ColorScheme(parent), m_gnome(std::make_unique<Gnome>()), m_bus(bus)
{
    if (GSettingsSchemaSource* source = g_settings_schema_source_get_default()) {
        if (GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)) {
            // The key came with GNOME 42; an older schema has none.
            if (g_settings_schema_has_key(schema, "color-scheme")) {
                m_gnome->settings = g_settings_new_full(schema, nullptr, nullptr);
                m_gnome->handler = g_signal_connect(
                    m_gnome->settings, "changed::color-scheme", G_CALLBACK(&Gnome::changed), this);
            }
            g_settings_schema_unref(schema);
        }
    }
    readGnome();
    if (!bus.isConnected())
        return;
    QDBusConnectionInterface* names = bus.interface();
    if (!names)
        return;
    // The portal's signal is taken from its owner alone, named by its unique name (a well-known
    // name's owner is looked up in the background, and a signal sent before the answer was lost);
    // a new owner (the portal started or restarted) is listened to in its place.
    auto* owners = new QDBusServiceWatcher(kPortal, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this, [this](const QString&, const QString&, const QString& owner) {
        listenTo(owner);
        // A portal that started (or started again) is asked what it holds now.
        if (!owner.isEmpty())
            readPortal();
    });
    const QString owner = names->serviceOwner(kPortal).value();
    if (!owner.isEmpty()) {
        listenTo(owner);
        // Running: asked now, so the first window is drawn in the right look.
        QDBusMessage reply = bus.call(portalCall(QStringLiteral("ReadOne")), QDBus::Block, kPortalTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            reply = bus.call(portalCall(QStringLiteral("Read")), QDBus::Block, kPortalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            m_fromPortal = true;
            setPreference(fromPortalValue(reply.arguments().constFirst()));
        }
        return;
    }
    if (!names->activatableServiceNames().value().contains(kPortal))
        return;
    // Startable: started without waiting; GNOME's setting stands in until it answers.
    readPortal();
}

void DesktopColorScheme::readPortal()
{
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(portalCall(QStringLiteral("ReadOne"))), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusMessage reply = pending->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        m_fromPortal = true;
        setPreference(fromPortalValue(reply.arguments().constFirst()));
    });
}

void DesktopColorScheme::listenTo(const QString& owner)
{
    const QString signal = QStringLiteral("SettingChanged");
    const char* slot = SLOT(settingChanged(QString, QString, QDBusVariant));
    if (!m_owner.isEmpty())
        m_bus.disconnect(m_owner, kPortalPath, kSettings, signal, this, slot);
    m_owner = owner;
    // The bus finds the slot's argument types by name: QDBusVariant must be known by then.
    qRegisterMetaType<QDBusVariant>();
    if (!owner.isEmpty() && !m_bus.connect(owner, kPortalPath, kSettings, signal, this, slot))
        qCWarning(logApp, "appearance: the desktop portal's changes cannot be followed");
}

DesktopColorScheme::~DesktopColorScheme() = default;

ColorScheme::Preference DesktopColorScheme::fromPortalValue(const QVariant& value)
{
    QVariant inner = value;
    // Read wraps the value in one more variant than ReadOne does.
    for (int depth = 0; depth < 4 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    if (inner.metaType() != QMetaType::fromType<uint>())
        return Preference::none;
    switch (inner.toUInt()) {
    case 1:
        return Preference::dark;
    case 2:
        return Preference::light;
    default:
        return Preference::none;
    }
}

ColorScheme::Preference DesktopColorScheme::fromGnomeName(const QString& name)
{
    if (name == QLatin1String("prefer-dark"))
        return Preference::dark;
    if (name == QLatin1String("prefer-light"))
        return Preference::light;
    return Preference::none;
}

void DesktopColorScheme::settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
{
    if (space != kNamespace || key != kKey)
        return;
    m_fromPortal = true;
    setPreference(fromPortalValue(value.variant()));
}

void DesktopColorScheme::readGnome()
{
    // Where the portal answers it carries GNOME's setting too, and stays the one source.
    if (m_fromPortal)
        return;
    setPreference(fromGnomeName(m_gnome->value()));
}

void DesktopColorScheme::setPreference(Preference preference)
{
    if (preference == m_preference)
        return;
    m_preference = preference;
    qCInfo(logApp, "appearance: the desktop prefers %s",
        preference == Preference::dark ? "dark" : preference == Preference::light ? "light" : "no look");
    Q_EMIT preferenceChanged();
}
