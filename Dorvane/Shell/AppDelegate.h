#pragma once

#include "Shell/LaunchOptions.h"
#include "Shell/LaunchServices.h"

#include <QDateTime>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

class Prefs;

class AboutPanel;
class AppModel;
class HelpWindow;
class MainMenu;
class QTimer;

// Brings every long-lived part of the app up in one fixed order when launch finishes, answers the
// application's events (links sent to it, a reopen, a search result) and runs the quit sequence,
// whatever ends the app.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Takes the shared app model: the first use opens the store, reads the desk state and fetches
    // every list, before the event loop starts.
    AppDelegate(const LaunchOptions& options, const LaunchServices& services, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppModel& model() const { return m_model; }
    DeskService* desk() const { return m_desk.get(); }
    QTimer* ticker() const { return m_ticker; }
    bool userLaunched() const { return m_userLaunched; }
    // Links that arrived before launch finished, in arrival order; absent once launch replayed them.
    const std::optional<QList<QUrl>>& pendingURLs() const { return m_pendingURLs; }
    MainMenu* mainMenu() const { return m_mainMenu.get(); }
    HelpWindow& helpWindow();
    AboutPanel& aboutPanel();

    // Before launch finishes: nothing shows yet, and links are accepted (and held).
    void willFinishLaunching();
    // The launch sequence.
    void launch();

    // A link sent to the app as text, read as the sending side reads it. False, with a log line
    // naming its host, when the app cannot route it (malformed, oversized, or no link of its own);
    // such a link is dropped.
    bool receiveURLEvent(const QString& text);
    // The link in `text` when the app can route it; none, with the log line, otherwise.
    static std::optional<QUrl> acceptedURL(const QString& text);
    // The app was started again while running: opens the notes window. Always true.
    bool shouldHandleReopen();
    // A desktop search result for a note: its identifier. False when it is no note's identifier.
    bool continueSpotlightActivity(const QString& activityType, const QVariant& identifier);
    static inline const QString searchableItemActionType = QStringLiteral("com.brenvik.dorvane.notes.open");
    // The app keeps running with no window open.
    static constexpr bool shouldTerminateAfterLastWindowClosed() { return false; }
    // The quit sequence: flush the open editor, store the window frames, purge the versions of
    // deleted notes, save, publish the widgets, write the settings. Safe to run more than once.
    void willTerminate();
    // Writes the settings to their file now and says so when it could not: after the quit no
    // event loop is left to write them later.
    static bool writeSettings(Prefs& prefs);
    // Hooks the quit sequence to the application's end (menu, signals, session end).
    void installTerminationHandlers();

    void installHotKeys();
    void clearLegacyHotKeys();
    // The sixteen names with the shortcuts earlier builds installed, in table order.
    static const QList<QPair<QString, QKeyCombination>>& legacyHotKeyDefaults();
    static inline const QString hotkeysUserChosenKey = QStringLiteral("hotkeysUserChosenV2");

    // Whole milliseconds from the process's start to now; about 0 when the start is unknown.
    qint64 launchMilliseconds() const;
    static qint64 launchMilliseconds(const std::optional<QDateTime>& processStart, const QDateTime& now);

    // The store could not be opened: asks whether to quit or go on without saving. True to go on.
    bool showDatabaseOpenFailure();
    static inline const QString databaseFailureMessage = QStringLiteral("Dorvane couldn’t open its notes database");
    static QString databaseFailureInformativeText(const QString& dataFolder);

    // The app menu's "About Dorvane".
    void showAboutPanel();

Q_SIGNALS:
    void launchFinished();

private:
    void installObservers();
    void routeOneShotRequests();

    LaunchOptions m_options;
    LaunchServices m_services;
    AppModel& m_model;
    std::unique_ptr<DeskService> m_desk;
    QTimer* m_ticker = nullptr;
    bool m_userLaunched = false;
    std::optional<QList<QUrl>> m_pendingURLs = QList<QUrl>();
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<HelpWindow> m_helpWindow;
    QPointer<AboutPanel> m_aboutPanel;
    bool m_terminationHandlersInstalled = false;
};
