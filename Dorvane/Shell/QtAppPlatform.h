#pragma once

#include "Shell/AppPlatform.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class ColorScheme;

// The application object and the desktop as Qt reaches them.
class QtAppPlatform : public QObject, public AppPlatform {
    Q_OBJECT
public:
    // The desktop's colour scheme, when given, is what "System" follows; once the appearance is
    // applied its changes are followed too.
    explicit QtAppPlatform(const ColorScheme* desktop = nullptr, QObject* parent = nullptr);

    ActivationPolicy activationPolicy() const override { return m_policy; }
    // Kept for the windows that show in the task bar (the notes window reads it); X11 has no
    // per-application switch.
    void setActivationPolicy(ActivationPolicy policy) override;
    void applyAppearance() override;
    void installMainMenu(MainMenu& menu) override;
    void activate() override;
    void hide() override;
    void terminate() override;
    void openURL(const QUrl& url) override;
    int runCriticalAlert(const QString& message, const QString& informativeText, const QStringList& buttons) override;

    // The installed menu, for a main window to show in its menu bar; null before launch installs it.
    MainMenu* mainMenu() const { return m_menu; }

Q_SIGNALS:
    void activationPolicyChanged();

private:
    ActivationPolicy m_policy = ActivationPolicy::regular;
    MainMenu* m_menu = nullptr;
    const ColorScheme* m_desktop = nullptr;
    bool m_appearanceApplied = false;
    QList<QPointer<QWidget>> m_hidden;
};
