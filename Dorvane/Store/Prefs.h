#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>
#include <utility>

class QSettings;
class QTemporaryDir;

// The app's settings, one key per setting, over QSettings. QSettings has no registration domain,
// so the registered defaults live here and every read falls back to them: they are never written,
// and a value the user stores always wins.
class Prefs {
public:
    // The application-wide light or dark appearance the user picked.
    enum class Appearance : int {
        system = 0,
        light = 1,
        dark = 2,
    };
    static constexpr std::array<Appearance, 3> allAppearances = {Appearance::system, Appearance::light,
                                                                 Appearance::dark};
    static QString rawValue(Appearance appearance);
    // Exactly "system", "light" or "dark".
    static std::optional<Appearance> appearanceFromRaw(QStringView raw);

    // The user's settings file.
    Prefs();
    // A settings file of its own (INI format), as test runs use. What is not a regular file
    // there reads as the defaults, with one log line.
    explicit Prefs(const QString& filePath);
    // The file the user's settings live in.
    static QString userFilePath();
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // The registered settings in their documented order.
    static const std::array<std::pair<QString, QVariant>, 14>& registeredDefaults();
    // The registered value of a key; invalid for a key that is not registered.
    static QVariant registeredValue(const QString& key);

    // The stored value, else the registered one, else an invalid value.
    QVariant value(const QString& key) const;
    // Typed reads: a stored value of the wrong kind reads as the registered value (false, 0 or
    // empty for keys that are not registered).
    bool boolValue(const QString& key) const;
    int intValue(const QString& key) const;
    QString stringValue(const QString& key) const;
    // Whether the user stored a value of their own.
    bool isStored(const QString& key) const;
    // A list as read from the settings file, bounded: its first `maxItems` entries of at most
    // `maxLength` characters (longer ones are no sane entry and are left out).
    static QStringList bounded(const QStringList& list, qsizetype maxItems, qsizetype maxLength);

    void setValue(const QString& key, const QVariant& value);
    // Forgets the user's value; readers see the registered value again at once.
    void remove(const QString& key);

    // The "appearance" setting as a case; system for a missing value or a string that is no case.
    Appearance appearance() const;

    QSettings& settings() const { return *m_settings; }

private:
    std::unique_ptr<QTemporaryDir> m_scratch; // holds the settings when the file cannot be used
    std::unique_ptr<QSettings> m_settings;
};
