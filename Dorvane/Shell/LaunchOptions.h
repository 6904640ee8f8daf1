#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Prefs;

// What the command line asks of one launch. One-shot requests may also sit in the settings under
// the same keys; the command line lays over them for this launch only and is never written back.
struct LaunchOptions {
    static inline const QString autostartFlag = QStringLiteral("--autostart");
    // Started by the session bus for a call to the app's name.
    static inline const QString busActivatedFlag = QStringLiteral("--dbus-activated");
    static inline const QString uiTestingFlag = QStringLiteral("-uiTesting");
    static inline const QString openSettingsKey = QStringLiteral("openSettings");
    static inline const QString openCanvasKey = QStringLiteral("openCanvas");
    static inline const QString openNoteKey = QStringLiteral("openNote");

    // Started by the login item.
    bool autostart = false;
    bool busActivated = false;
    bool uiTesting = false;
    // Links to open, in the order given; one too long to read is kept as given, to be refused.
    QStringList urls;
    std::optional<QString> openSettings;
    std::optional<bool> openCanvas;
    std::optional<QString> openNote;

    bool operator==(const LaunchOptions&) const = default;

    // The process's arguments, program first. A one-shot request is the key with a leading hyphen
    // followed by its value; a link is an argument with a scheme.
    static LaunchOptions parse(const QStringList& arguments);

    // The user started the app: not the login item, not the bus, not a link, not a UI test.
    bool userLaunched() const { return !autostart && !busActivated && urls.isEmpty() && !uiTesting; }

    // The one-shot requests of this launch: the command line's, else the settings'.
    struct OneShot {
        std::optional<QString> openSettings;
        bool openCanvas = false;
        std::optional<QString> openNote;
        bool operator==(const OneShot&) const = default;
    };
    OneShot oneShot(const Prefs& prefs) const;
};
