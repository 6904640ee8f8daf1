/*
 * Two signals drive the watcher once `start` has run. A change of the application in front goes
 * through `appActivated`, which may switch the mode, and a change of the device state tells
 * `deviceChanged` whether the mode moved. `m_switching` marks the watcher's own switches, so a
 * mode change seen outside them clears `m_autoOn`, and with it the right to switch the mode off
 * again.
 */
#include "System/PresentationWatcher.h"

#include "AppCatalogue.h"
#include "Log.h"
#include "Model/DeskOps.h"
#include "WindowSystem.h"

#include "Model/AppModel.h"
#include "Model/PresentationApps.h"
#include "Store/Prefs.h"

PresentationWatcher::PresentationWatcher(WindowSystem& windows, const AppCatalogue& apps, QObject* parent)
    : QObject(parent), m_windows(windows), m_apps(apps)
{
}

void PresentationWatcher::start(AppModel& model)
{
    if (m_model)
        return;
    m_model = &model;
    // The baseline for `deviceChanged`: a mode already on at the start is not taken for a switch.
    m_presenting = model.device().presentation;
    connect(&model, &AppModel::deviceChanged, this, &PresentationWatcher::deviceChanged);
    connect(&m_windows, &WindowSystem::activeApplicationChanged, this, &PresentationWatcher::activeApplicationChanged);
    if (!m_windows.available())
        qCInfo(logApp, "presentation: this display does not say which application is in front; call apps are not followed");
}

void PresentationWatcher::activeApplicationChanged()
{
    const std::optional<WindowSystem::WindowInfo> window = m_windows.activeApplicationWindow();
    std::optional<QString> front;
    if (window && window->ownWindow)
        front = ownAppId;
    else if (window) {
        // An application the catalogue does not know leaves `front` empty. That is still
        // remembered, so going from a call app to an unknown one and back counts as two changes.
        if (QString id = m_apps.applicationOf(window->application, window->instance); !id.isEmpty())
            front = id;
    }
    // Two window classes of one application are one application.
    if (front == m_front)
        return;
    m_front = front;
    appActivated(front);
}

void PresentationWatcher::appActivated(const std::optional<QString>& appId)
{
    AppModel* model = m_model;
    if (!model)
        return;
    if (!model->prefs().boolValue(PresentationApps::enabledKey) || !appId)
        return;
    // `m_autoOn` is kept here: call app, then this app, then an editor still switches the mode off
    // at the editor.
    if (*appId == ownAppId)
        return;
    if (PresentationApps::stored(model->prefs()).contains(*appId)) {
        // The mode was on before the call app came, so `m_autoOn` is not set and leaving the call
        // app does not end it.
        if (model->device().presentation)
            return;
        m_autoOn = true;
        switchMode(true);
        model->showToast(QStringLiteral("Call app in front — stickies hidden"));
        return;
    }
    if (m_autoOn && model->device().presentation) {
        m_autoOn = false;
        switchMode(false);
    }
}

void PresentationWatcher::switchMode(bool on)
{
    m_switching = true;
    m_model->deskOps().setPresentation(on, true);
    m_switching = false;
}

void PresentationWatcher::deviceChanged()
{
    const bool presenting = m_model && m_model->device().presentation;
    // Other changes of the device state stop here, or they would clear `m_autoOn`.
    if (presenting == m_presenting)
        return;
    m_presenting = presenting;
    if (!m_switching)
        m_autoOn = false;
}
