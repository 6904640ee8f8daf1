#pragma once

#include "Model/SettingsOpenerService.h"
#include "Settings/AlertSettings.h"
#include "Settings/GeneralSettings.h"

#include <QObject>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class AppCatalogue;
class AppModel;
class HotKeys;
class QAbstractButton;
class QButtonGroup;
class QSettings;
class QStackedWidget;

// The tab the settings window showed last, for this process only: every run starts on General.
class SettingsTabState : public QObject {
    Q_OBJECT
public:
    SettingsOpener::Tab tab() const { return m_tab; }
    // An equal write changes nothing and tells nobody.
    void setTab(SettingsOpener::Tab tab);

Q_SIGNALS:
    void tabChanged();

private:
    SettingsOpener::Tab m_tab = SettingsOpener::Tab::general;
};

// The settings window: a toolbar of five tabs over one pane each, 600 × 460, not resizable.
// Closing it only hides it; the panes and what they show live as long as the window.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int paneWidth = 600;
    static constexpr int paneHeight = 460;

    struct Services {
        AppModel* model = nullptr;       // required
        HotKeys* hotKeys = nullptr;      // the Shortcuts pane shows a note without it
        QSettings* settings = nullptr;   // where recorded shortcuts and the window's place are kept
        GeneralSettings::Services general;
        AlertSettings::Services alerts;
        const AppCatalogue* appCatalogue = nullptr; // the Presentation pane's installed and running apps
    };

    static QString title(SettingsOpener::Tab tab);
    // The toolbar symbol of a tab.
    static QString symbol(SettingsOpener::Tab tab);

    SettingsWindow(Services services, SettingsTabState& state, QWidget* parent = nullptr);

    // Selects the tab's toolbar item and pane and titles the window after it.
    void select(SettingsOpener::Tab tab);
    SettingsOpener::Tab currentTab() const;
    QWidget* pane(SettingsOpener::Tab tab) const;
    QAbstractButton* tabButton(SettingsOpener::Tab tab) const;

    // Centres the window on the primary screen, then takes the place saved under "SettingsTabs".
    void placeOnScreen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QWidget* makeGeneralPane();
    QWidget* makeShortcutsPane();
    QWidget* makeAlertsPane();
    // The Sets and Presentation panes are their own widgets; these make them for the window.
    QWidget* makeSetsPane();
    QWidget* makePresentationPane();

    Services m_services;
    SettingsTabState& m_state;
    QButtonGroup* m_buttons = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::array<QWidget*, SettingsOpener::allTabs.size()> m_panes{};
    bool m_placed = false;
};

// Opens the one settings window, made on first use and kept for the life of the process.
class SettingsWindowOpener : public SettingsOpenerService {
public:
    // `activate` brings the app to the front before the window is raised.
    SettingsWindowOpener(SettingsWindow::Services services, std::function<void()> activate = {});
    ~SettingsWindowOpener() override;

    void open(std::optional<SettingsOpener::Tab> tab) override;

    SettingsTabState& state() { return m_state; }
    // None until the first open.
    SettingsWindow* window() const { return m_window.get(); }

private:
    SettingsWindow::Services m_services;
    std::function<void()> m_activate;
    SettingsTabState m_state;
    std::unique_ptr<SettingsWindow> m_window;
};
