#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class LoginItem;
class QComboBox;
class SettingsSwitch;
class ThemedLabel;

// The General tab: how the app shows itself, what new stickies look like, which helpers sit on
// the desktop, and the notes' data actions. Every control writes its setting at once; the
// reactions of other parts go through the services.
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    struct Services {
        LoginItem* loginItem = nullptr;
        // Whether the notes window is on screen; it keeps the task bar entry while it is.
        std::function<bool()> notesWindowVisible;
        // Shows the app in the task bar (true) or not.
        std::function<void(bool)> setShowInDock;
        std::function<void()> applyAppearance;
        // One alert tick now, so the tray applies "menuBarText" at once.
        std::function<void()> tickAlerts;
        std::function<void()> refreshWidgets;
        std::function<void()> showShortcutsCard;
        std::function<void()> hideShortcutsCard;
        // The sample notes' restore; it asks before it replaces anything.
        std::function<void()> restoreSampleNotes;
    };

    GeneralSettings(AppModel& model, Services services, QWidget* parent = nullptr);

    // The toggle's view of the login item and the last failed change's text.
    bool loginItem() const;
    std::optional<QString> loginError() const { return m_loginError; }

    // Registers or unregisters the login item; a refusal shows its text and puts the toggle
    // back to the real state without running the change again.
    void setLoginItem(bool on);
    void applyDockSetting();
    void applyShortcutsCard();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void readSettings();
    void showLoginState();

    AppModel& m_model;
    Services m_services;
    std::optional<QString> m_loginError;
    bool m_loginAsked = false;
    SettingsSwitch* m_login = nullptr;
    ThemedLabel* m_approval = nullptr;
    ThemedLabel* m_error = nullptr;
    SettingsSwitch* m_dock = nullptr;
    SettingsSwitch* m_menuBarText = nullptr;
    QComboBox* m_appearance = nullptr;
    QComboBox* m_color = nullptr;
    QComboBox* m_float = nullptr;
    SettingsSwitch* m_widgets = nullptr;
    SettingsSwitch* m_hints = nullptr;
};
