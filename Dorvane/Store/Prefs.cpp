/*
 * Keeps settings in one INI file that the constructor settles on: the given path, or a scratch
 * file when something other than a regular file sits there. A read asks QSettings first and then
 * the table of registered defaults. The typed reads check or convert the stored value in between,
 * because INI text has lost its type, and a value that does not fit counts as not stored. A write
 * first tries to make a missing file with its private mode and then hands the value to QSettings.
 */
#include "Prefs.h"

#include "Log.h"
#include "PrivateFiles.h"
#include "Persistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

// Changing one of these strings makes a value saved under the old spelling read as the system
// appearance.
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

// Compares with rawValue for each listed case, so both directions share one spelling; "Dark"
// matches nothing. A new case must join allAppearances too, or its string is not recognised.
std::optional<Prefs::Appearance> Prefs::appearanceFromRaw(QStringView raw)
{
    for (Appearance appearance : allAppearances) {
        if (raw == rawValue(appearance))
            return appearance;
    }
    return std::nullopt;
}

namespace {

// Where QSettings keeps an app's user settings; a test run keeps them beside its private data,
// never in the user's.
QString userSettingsPath()
{
    const QString folder =
        isTesting() ? dataFolder() : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The names are read from QCoreApplication on each call, so they must be set before the first
    // default-constructed Prefs.
    return QDir(folder).filePath(QCoreApplication::organizationName() + QLatin1Char('/')
                                 + QCoreApplication::applicationName() + QStringLiteral(".conf"));
}

} // namespace

Prefs::Prefs() : Prefs(userSettingsPath()) {}

QString Prefs::userFilePath()
{
    return userSettingsPath();
}

Prefs::Prefs(const QString& filePath)
{
    // QSettings opens its file with a blocking read, so a FIFO in its place would hold up every
    // start. Anything but a regular file (a link is followed) reads as the defaults, and what is
    // set lives for the run only.
    struct stat status = {};
    // A missing file makes stat fail and takes the normal path below; setValue makes the file
    // later.
    if (::stat(QFile::encodeName(filePath).constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        qCWarning(logApp, "%s: not a regular file; the settings are the defaults",
                  qUtf8Printable(QFileInfo(filePath).fileName()));
        // m_scratch is declared before m_settings and so destroyed after it: QSettings can still
        // write its last changes while the folder exists.
        m_scratch = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<QSettings>(m_scratch->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        return;
    }
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

// Defined here because the header only declares QSettings and QTemporaryDir, and unique_ptr needs
// the complete types to delete them.
Prefs::~Prefs() = default;

const std::array<std::pair<QString, QVariant>, 14>& Prefs::registeredDefaults()
{
    // The count is part of the return type, so a new setting changes it here and in the header.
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
    // Returned as QSettings holds it: a Boolean loaded from the file is the text "false", while
    // its registered value is a real bool. The typed reads even this out.
    const QVariant stored = m_settings->value(key);
    return stored.isValid() ? stored : registeredValue(key);
}

namespace {

// INI files hold every value as text, so Booleans arrive as "true" / "false".
std::optional<bool> readBool(const QVariant& value)
{
    // A value set during this run may still have its own type; one loaded from the file is text.
    // Other text, such as "yes", gives nothing, so the caller falls back.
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
    // A bool would convert to 0 or 1 and pass for a number, so it is refused first.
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
    // QSettings reads an unquoted INI value with commas as a string list; such a value is not a
    // string and yields the registered one.
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return registeredValue(key).toString();
}

bool Prefs::isStored(const QString& key) const
{
    return m_settings->contains(key);
}

QStringList Prefs::bounded(const QStringList& list, qsizetype maxItems, qsizetype maxLength)
{
    QStringList kept;
    for (const QString& item : list) {
        // Only kept entries count towards the limit: with 2 items of 3 characters, "a", "long",
        // "b", "c" gives "a", "b".
        if (kept.size() == maxItems)
            break;
        if (item.size() <= maxLength)
            kept << item;
    }
    return kept;
}

void Prefs::setValue(const QString& key, const QVariant& value)
{
    // The first value written makes the file, this user's alone; QSettings keeps the mode of the
    // file it rewrites. Reading alone writes nothing.
    const QString path = m_settings->fileName();
    // This has to come before the value reaches QSettings, which would otherwise create the file
    // itself with a mode that follows the umask. If the folder cannot be made, the value is still
    // set below.
    if (!m_scratch && !QFileInfo::exists(path) && PrivateFiles::makeFolder(QFileInfo(path).absolutePath()))
        PrivateFiles::createFile(path);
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
