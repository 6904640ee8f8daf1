#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AppCatalogue;
class AppModel;
class WindowSystem;

// Turns presentation mode on while a call app is in front and off again when another application
// comes to the front, but only when it turned the mode on itself and nobody switched it since.
// It acts only when the application in front changes, not at every window of the same one, so a
// mode the user switched off stays off while they move between a call app's windows.
class PresentationWatcher : public QObject {
    Q_OBJECT
public:
    // This app's own desktop entry id: bringing the app itself to the front changes nothing.
    static inline const QString ownAppId = QStringLiteral("dorvane");

    PresentationWatcher(WindowSystem& windows, const AppCatalogue& apps, QObject* parent = nullptr);

    // Follows the application in front from now on; the model is kept weakly. Once.
    void start(AppModel& model);
    // The decision for one application that came to the front; absent when it names none.
    void appActivated(const std::optional<QString>& appId);

    // True while presentation mode is on because the watcher switched it on.
    bool autoOn() const { return m_autoOn; }
    // Every switch of the mode that is not the watcher's own forgets that it switched it on.
    void clearAutoOn() { m_autoOn = false; }

private:
    void activeApplicationChanged();
    void deviceChanged();
    void switchMode(bool on);

    WindowSystem& m_windows;
    const AppCatalogue& m_apps;
    QPointer<AppModel> m_model;
    bool m_autoOn = false;
    bool m_switching = false;  // inside the watcher's own switch of the mode
    bool m_presenting = false; // the mode as last seen
    std::optional<QString> m_front; // the application last seen in front
};
