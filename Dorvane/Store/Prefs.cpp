#include "Prefs.h"

#include <QSettings>

QString Prefs::rawValue(Appearance appearance)
{
    switch (appearance) {
    case Appearance::system:
        return QStringLiteral("system");
    case Appearance::light:
        return QStringLiteral("light");
    case Appearance::dark:
        return QStringLiteral("dark");
    }
    return {};
}

std::optional<Prefs::Appearance> Prefs::appearanceFromRaw(QStringView raw)
{
    for (Appearance appearance : allAppearances) {
        if (raw == rawValue(appearance))
            return appearance;
    }
    return std::nullopt;
}

Prefs::Prefs() : m_settings(std::make_unique<QSettings>()) {}

Prefs::Prefs(const QString& filePath) : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

Prefs::~Prefs() = default;

const std::array<std::pair<QString, QVariant>, 14>& Prefs::registeredDefaults()
{
    static const std::array<std::pair<QString, QVariant>, 14> table = {{
        {QStringLiteral("appearance"), QStringLiteral("system")},
        {QStringLiteral("showInDock"), false},
        {QStringLiteral("defaultColor"), QStringLiteral("lemon")},
        {QStringLiteral("defaultFloat"), true},
        {QStringLiteral("autoSweep"), false},
        {QStringLiteral("weeklyReset"), false},
        {QStringLiteral("chime"), true},
        {QStringLiteral("autoPresentation"), false},
        {QStringLiteral("showWidgets"), true},
        {QStringLiteral("showHints"), true},
        {QStringLiteral("menuBarText"), true},
        {QStringLiteral("workdayEnd"), 18},
        {QStringLiteral("planCalendar"), true},
        {QStringLiteral("confirmTimedDelete"), true},
    }};
    return table;
}

QVariant Prefs::registeredValue(const QString& key)
{
    for (const auto& [name, value] : registeredDefaults()) {
        if (name == key)
            return value;
    }
    return {};
}

QVariant Prefs::value(const QString& key) const
{
    const QVariant stored = m_settings->value(key);
    return stored.isValid() ? stored : registeredValue(key);
}

namespace {

// INI files hold every value as text, so Booleans arrive as "true" / "false".
std::optional<bool> readBool(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> readInt(const QVariant& value)
{
    if (!value.isValid() || value.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

bool Prefs::boolValue(const QString& key) const
{
    if (const auto stored = readBool(m_settings->value(key)))
        return *stored;
    return readBool(registeredValue(key)).value_or(false);
}

int Prefs::intValue(const QString& key) const
{
    if (const auto stored = readInt(m_settings->value(key)))
        return *stored;
    return readInt(registeredValue(key)).value_or(0);
}

QString Prefs::stringValue(const QString& key) const
{
    const QVariant stored = m_settings->value(key);
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return registeredValue(key).toString();
}

bool Prefs::isStored(const QString& key) const
{
    return m_settings->contains(key);
}

void Prefs::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
}

void Prefs::remove(const QString& key)
{
    m_settings->remove(key);
}

Prefs::Appearance Prefs::appearance() const
{
    return appearanceFromRaw(stringValue(QStringLiteral("appearance"))).value_or(Appearance::system);
}
