#pragma once

#include "ColorScheme.h"

#include <QDBusConnection>
#include <QDBusVariant>

#include <memory>

// The desktop portal's org.freedesktop.appearance color-scheme (read once, then followed through
// its SettingChanged signal); where no portal answers, GNOME's own
// org.gnome.desktop.interface color-scheme setting, followed through GSettings.
class DesktopColorScheme : public ColorScheme {
    Q_OBJECT
public:
    // The user's session bus.
    explicit DesktopColorScheme(QObject* parent = nullptr);
    // A given bus (a test's private one).
    explicit DesktopColorScheme(QDBusConnection bus, QObject* parent = nullptr);
    ~DesktopColorScheme() override;

    Preference preference() const override { return m_preference; }
    // Whether the portal gave the value (else GNOME's setting did, or nothing did).
    bool fromPortal() const { return m_fromPortal; }

    // A portal value (a number, or one wrapped in variants by older portals); none for anything else.
    static Preference fromPortalValue(const QVariant& value);
    // GNOME's enumeration: "prefer-dark", "prefer-light", anything else none.
    static Preference fromGnomeName(const QString& name);

private Q_SLOTS:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value);

private:
    void setPreference(Preference preference);
    void readGnome();
    void listenTo(const QString& owner);
    void readPortal();

    struct Gnome;
    std::unique_ptr<Gnome> m_gnome;
    QDBusConnection m_bus;
    QString m_owner; // the portal's unique name on the bus; empty while none runs
    Preference m_preference = Preference::none;
    bool m_fromPortal = false;
};
