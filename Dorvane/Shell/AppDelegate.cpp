/*
 * Carries the application from launch to quit: it takes in links, puts the desk and the services
 * to work, binds the hot keys and saves on the way out. Apart from the platform object, services
 * may be null, and their features are then skipped. willFinishLaunching comes before launch, and
 * links it accepts wait in m_pendingURLs until launch has everything running and routes them. From
 * then on the timer, the observers and the hot-key handlers drive the work, until willTerminate
 * flushes and saves it.
 */
#include "AppDelegate.h"

#include "HotKeys.h"
#include "Log.h"
#include "Model/DeskOps.h"
#include "Model/NoteOps.h"
#include "Model/URLRouter.h"
#include "ProcessStart.h"
#include "Screens.h"
#include "SleepWatcher.h"
#include "UnixSignals.h"

#include "Desk/DeskHooks.h"
#include "Model/AppModel.h"
#include "Model/SampleOps.h"
#include "Model/StickyOps.h"
#include "Shell/AboutPanel.h"
#include "Shell/AppPlatform.h"
#include "Shell/FirstFrames.h"
#include "Shell/HelpWindow.h"
#include "Shell/MainMenu.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/HotKeyName.h"
#include "Store/Note.h"
#include "Store/Persistence.h"
#include "Store/Prefs.h"
#include "Store/UndoManager.h"
#include "UI/AccessibilityOptions.h"
#include "UI/MinuteTick.h"
#include "UI/TypingBatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QTimer>

namespace {

constexpr int kMaintenanceIntervalMs = 60 * 1000;

// Gives the log's %s places a C string that lives as long as the program.
const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

AppDelegate::AppDelegate(const LaunchOptions& options, const LaunchServices& services, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_services(services)
    , m_model(AppModel::shared())
{
    // The platform object is used without a null test throughout this class, so the caller must
    // supply it; the other services are tested where they are used.
    Q_ASSERT(m_services.app);
}

AppDelegate::~AppDelegate()
{
    // The model is shared and must not keep a pointer to a desk that dies with m_desk. The
    // comparison leaves a desk installed by someone else in place.
    if (m_model.desk() == m_desk.get())
        m_model.setDesk(nullptr);
    // The hook captures this object, so leaving it set would let a later call reach a destroyed
    // delegate.
    DeskHooks::shared().showCapture = nullptr;
    // The panel is created without a parent, so no other widget would delete it.
    delete m_aboutPanel;
}

void AppDelegate::willFinishLaunching()
{
    // Holds only until launch replaces it with the policy chosen by the showInDock preference.
    m_services.app->setActivationPolicy(AppPlatform::ActivationPolicy::prohibited);
    // The registered defaults live in Prefs itself; what remains is the app's own accessibility settings.
    AccessibilityOptions::shared().load(m_model.prefs());
    // Links given on the command line arrive now, before launch finishes, and wait.
    for (const QString& url : m_options.urls)
        receiveURLEvent(url);
}

// The order carries dependencies: the question about a failed store comes before sample data is
// seeded, the desk is handed to the model before the services start from that model, and waiting
// links are routed near the end. If the user chooses to quit at the failure alert, the function
// returns early, with no desk or timer made and launchFinished not emitted.
void AppDelegate::launch()
{
    Prefs& prefs = m_model.prefs();

    m_userLaunched = m_options.userLaunched();
    m_services.app->setActivationPolicy(prefs.boolValue(QStringLiteral("showInDock"))
                                            ? AppPlatform::ActivationPolicy::regular
                                            : AppPlatform::ActivationPolicy::accessory);
    m_services.app->applyAppearance();

    m_mainMenu = MainMenu::build(m_model, m_services,
                                 MainMenu::Panels{[this] { showAboutPanel(); }, [this] { helpWindow().show(); }});
    m_services.app->installMainMenu(*m_mainMenu);

    // The alert is shown only when the store failed, because the second test is not reached
    // otherwise. A false answer means quit.
    if (storeFailed() && !showDatabaseOpenFailure()) {
        m_services.app->terminate();
        return;
    }

    if (m_services.screens)
        m_model.sampleOps().seedIfNeeded(*m_services.screens);

    const DeviceState& device = m_model.device();
    const QString set = device.activeSet ? device.activeSet->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("-");
    // %lld expects a 64-bit integer, so the sizes are cast for platforms where qsizetype is
    // narrower.
    qCInfo(logApp, "launch: %lld stickies, %lld pads, %lld notes; hidden %s, presentation %s, set %s",
           qint64(m_model.stickies().size()), qint64(m_model.pads().size()), qint64(m_model.notes().size()),
           yesNo(device.hidden), yesNo(device.presentation), qUtf8Printable(set));

    if (m_services.makeDesk) {
        m_desk = m_services.makeDesk(m_model);
        // Set before syncPanels, so code reached from there already finds the desk through the
        // model. The factory may return null; the model then has no desk and the sync is skipped.
        m_model.setDesk(m_desk.get());
        if (m_desk)
            m_desk->syncPanels(false);
    }
    if (m_services.alerts)
        m_services.alerts->start(m_model);
    if (m_services.statusItems)
        m_services.statusItems->install(m_model);
    if (m_services.widgets) {
        m_services.widgets->setModel(&m_model);
        m_services.widgets->refresh();
    }
    if (m_services.capture)
        m_services.capture->install();
    // "Q" on a sticky opens quick capture.
    DeskHooks::shared().showCapture = [this] {
        if (m_services.capture)
            m_services.capture->show(std::nullopt);
    };
    installHotKeys();
    if (m_services.widgetBridge)
        m_services.widgetBridge->start();

    routeOneShotRequests();

    if (m_services.presentation)
        m_services.presentation->start(m_model);
    if (m_services.searchIndex)
        m_services.searchIndex->reindex(m_model.notes());
    installObservers();

    // Removes the ticker of an earlier launch call, so two timers never run maintenance side by
    // side.
    delete m_ticker;
    m_ticker = new QTimer(this);
    m_ticker->setInterval(kMaintenanceIntervalMs);
    m_ticker->setTimerType(Qt::PreciseTimer);
    connect(m_ticker, &QTimer::timeout, this, [this] {
        if (m_services.routines)
            m_services.routines->runMaintenance(Clock::now());
    });
    // Starting a running QTimer begins its interval again. If the delay below is 40 seconds, the
    // count restarts then and the first timeout comes 100 seconds after launch. The ticker is also
    // the context of that single shot, so deleting it drops the pending restart.
    m_ticker->start();
    // Restarted on the whole minute, where the desk's minute texts and the alert loop wake too:
    // one wake-up a minute for all of them.
    QTimer::singleShot(MinuteTick::delay(Clock::now()), Qt::PreciseTimer, m_ticker, qOverload<>(&QTimer::start));
    // One pass right away, since the ticker's first timeout is at least a full interval off.
    if (m_services.routines)
        m_services.routines->runMaintenance(Clock::now());

    if (m_services.shortcutPhrases)
        m_services.shortcutPhrases->updateAppShortcutParameters();

    // A first run gets the introduction and not the card; the card is for users already marked as
    // onboarded who still want hints.
    if (m_services.onboarding) {
        if (!prefs.boolValue(QStringLiteral("onboarded")))
            m_services.onboarding->start();
        else if (prefs.boolValue(QStringLiteral("showHints")))
            m_services.onboarding->showShortcutsCard();
    }

    // The list is taken and reset before routing starts, so a link that arrives while these are
    // being routed goes straight to the router instead of into a list that is no longer read.
    const QList<QUrl> early = m_pendingURLs.value_or(QList<QUrl>());
    m_pendingURLs.reset();
    for (const QUrl& url : early)
        m_model.urlRouter().routeURL(url);

    // Launched once the desk is on screen: every window shown so far has had its first frame.
    afterFirstFrames(this, [this] { qCInfo(logApp, "launched in %lld ms", launchMilliseconds()); });
    Q_EMIT launchFinished();
}

// Nothing is opened here directly. Each request is posted to the event loop and so runs on a later
// turn, in posting order: settings, canvas, note, then the notes window.
void AppDelegate::routeOneShotRequests()
{
    const LaunchOptions::OneShot requests = m_options.oneShot(m_model.prefs());
    auto enqueue = [this](std::function<void()> work) {
        // Using this object as the receiver means that requests still queued are dropped if the
        // delegate is destroyed.
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    };
    if (requests.openSettings) {
        // A tab name that is not recognised gives no value, and the request is dropped.
        if (const auto tab = SettingsOpener::tabFromRaw(*requests.openSettings)) {
            enqueue([this, tab] {
                if (m_services.settings)
                    m_services.settings->open(tab);
            });
        }
    }
    if (requests.openCanvas) {
        enqueue([this] {
            if (!m_services.notesWindow)
                return;
            m_services.notesWindow->setCanvasFilter();
            m_services.notesWindow->show();
        });
    }
    if (requests.openNote) {
        const QString title = *requests.openNote;
        enqueue([this, title] {
            // The search runs when the queued call does, not at launch. The title must match
            // exactly, case included, and the first of several equal titles wins. With no match
            // the id stays empty and showNote is still called with it.
            std::optional<QUuid> id;
            for (const Note* note : m_model.notes()) {
                if (note->title() == title) {
                    id = note->uuid();
                    break;
                }
            }
            m_model.noteOps().showNote(id);
        });
    }
    if (m_userLaunched) {
        // The desk's windows go on screen first; building the notes window waits for their first frames.
        enqueue([this] {
            afterFirstFrames(this, [this] {
                if (m_services.notesWindow)
                    m_services.notesWindow->show();
            });
        });
    }
}

void AppDelegate::installObservers()
{
    if (UndoManager* undo = m_model.undoManager()) {
        auto refresh = [this] {
            m_model.deskChanged();
            if (m_services.notesWindow)
                m_services.notesWindow->reconcileFolders(m_model.notes());
            if (m_services.routines)
                m_services.routines->settlePlanItems();
        };
        // Delivered on a later turn of the event loop, after the undo itself has finished.
        connect(undo, &UndoManager::didUndo, this, refresh, Qt::QueuedConnection);
        connect(undo, &UndoManager::didRedo, this, refresh, Qt::QueuedConnection);
    }
    if (m_services.sleep) {
        // After a wake the alerts are first ticked with the present time and then rescheduled,
        // rather than left to a schedule made before the sleep.
        connect(m_services.sleep, &SleepWatcher::woke, this, [this] {
            if (!m_services.alerts)
                return;
            m_services.alerts->tick(Clock::now());
            m_services.alerts->scheduleReschedule();
        }, Qt::QueuedConnection);
    }
    if (m_services.screens) {
        // The desk is looked up on the model at delivery, because it may have been replaced or
        // cleared since the signal was queued.
        connect(m_services.screens, &Screens::changed, this, [this] {
            if (DeskService* desk = m_model.desk())
                desk->refitToScreens();
        }, Qt::QueuedConnection);
    }
}

// A link must first be readable and then routable, and each refusal has its own warning. The log
// gets the length of an unreadable text or the host of an unroutable link, not the whole link.
std::optional<QUrl> AppDelegate::acceptedURL(const QString& text)
{
    const std::optional<QUrl> url = URLRouter::readLink(text);
    if (!url) {
        qCWarning(logApp, "url: cannot read a link of %lld characters", qint64(text.size()));
        return std::nullopt;
    }
    if (!URLRouter::canRoute(*url)) {
        qCWarning(logApp, "url: cannot route a link to %s", qUtf8Printable(URLRouter::hostForLog(*url)));
        return std::nullopt;
    }
    return url;
}

// True means the link was accepted, whether it was queued or routed; it says nothing about what
// the routing did. While m_pendingURLs holds a list the link waits in it, and after launch resets
// it links are routed at once.
bool AppDelegate::receiveURLEvent(const QString& text)
{
    const std::optional<QUrl> url = acceptedURL(text);
    if (!url)
        return false;
    if (m_pendingURLs)
        m_pendingURLs->append(*url);
    else
        m_model.urlRouter().routeURL(*url);
    return true;
}

bool AppDelegate::shouldHandleReopen()
{
    if (m_services.notesWindow)
        m_services.notesWindow->show();
    // True even when there is no notes window to show.
    return true;
}

// The type test on the identifier keeps QVariant from converting some other kind of value to text.
// All refusals come before the filter is touched, so an identifier that cannot be parsed leaves
// the notes window as it was.
bool AppDelegate::continueSpotlightActivity(const QString& activityType, const QVariant& identifier)
{
    if (activityType != searchableItemActionType || identifier.typeId() != QMetaType::QString)
        return false;
    const std::optional<QUuid> id = URLRouter::parseUUID(identifier.toString());
    if (!id)
        return false;
    if (m_services.notesWindow)
        m_services.notesWindow->setAllNotesFilter();
    m_model.noteOps().showNote(id);
    return true;
}

// The order matters: typed keys reach the editor's text, the editor is flushed and the frames are
// stored before saveNow, so the save includes them. Widgets are published after it and settings
// are written last. A session save request and the later quit can both call this, so each step
// must bear being repeated.
void AppDelegate::willTerminate()
{
    // Keys typed just before the quit are in their views' texts before anything is saved.
    TypingBatch::flushAll();
    if (EditorDocument* editor = m_model.activeEditor())
        editor->flush();
    if (m_desk)
        m_desk->saveFrames();
    m_model.noteOps().purgeDeletedNoteVersions();
    m_model.saveNow();
    if (m_services.widgetBridge && m_services.widgetBridge->observing()) {
        // Cancelled first so that a publish already waiting does not follow the one made here.
        m_services.widgetBridge->cancelPendingPublish();
        m_services.widgetBridge->publish();
    }
    writeSettings(m_model.prefs());
}

// sync() returns nothing, so a failed write shows only in status(), which has to be read after it.
// The warning names the file without its folder.
bool AppDelegate::writeSettings(Prefs& prefs)
{
    QSettings& settings = prefs.settings();
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qCWarning(logApp, "settings: %s could not be written", qUtf8Printable(QFileInfo(settings.fileName()).fileName()));
    return false;
}

// Does nothing before the application object exists, and leaves the flag unset then, so a later
// call can still install the handlers. Once set, the flag keeps willTerminate from being connected
// to the same signals twice.
void AppDelegate::installTerminationHandlers()
{
    if (m_terminationHandlersInstalled || !QCoreApplication::instance())
        return;
    m_terminationHandlersInstalled = true;
    // Every way out ends in the application's quit, whose last act runs the quit sequence.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
    // A signal asks for an ordinary quit instead of saving here, so the saving still happens
    // through aboutToQuit.
    auto* signalHandler = new UnixSignals(this);
    connect(signalHandler, &UnixSignals::terminationRequested, this, [this](int number) {
        qCInfo(logApp, "quit: asked by signal %d", number);
        m_services.app->terminate();
    });
    // The session may end the process without letting the event loop finish: save first.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] { willTerminate(); });
}

// These combinations are not assigned to anything here; clearLegacyHotKeys compares stored
// shortcuts with them to find the ones to remove.
const QList<QPair<QString, QKeyCombination>>& AppDelegate::legacyHotKeyDefaults()
{
    static const QList<QPair<QString, QKeyCombination>> table = [] {
        using M = HotKeys::DesignModifier;
        const Qt::KeyboardModifiers all = HotKeys::modifiers({M::Control, M::Option, M::Command});
        QList<QPair<QString, QKeyCombination>> list{
            {HotKeyName::capture, QKeyCombination(HotKeys::modifiers({M::Option}), Qt::Key_Space)},
            {HotKeyName::newSticky, QKeyCombination(all, Qt::Key_N)},
            {HotKeyName::pasteAsSticky, QKeyCombination(all, Qt::Key_V)},
            {HotKeyName::toggleHidden, QKeyCombination(all, Qt::Key_H)},
            {HotKeyName::presentation, QKeyCombination(all, Qt::Key_P)},
            {HotKeyName::palette, QKeyCombination(all, Qt::Key_K)},
            {HotKeyName::alerts, QKeyCombination(all, Qt::Key_A)},
        };
        // For k = 1 this pairs the set name at index 0 with Key_0 + 1, which is Key_1, and so on
        // up to index 8 with Key_9. HotKeyName::sets() must therefore hold at least nine names.
        for (int k = 1; k <= 9; ++k)
            list.append({HotKeyName::sets().at(k - 1), QKeyCombination(all, Qt::Key(Qt::Key_0 + k))});
        return list;
    }();
    return table;
}

// Stored shortcuts are loaded first, since the legacy clean-up compares against them; UI tests
// skip that clean-up. Handlers are bound to names, not to key combinations, and are attached
// whether or not a name has a shortcut at the moment.
void AppDelegate::installHotKeys()
{
    HotKeys* hotKeys = m_services.hotKeys;
    if (!hotKeys)
        return;
    hotKeys->load(m_model.prefs().settings(), HotKeyName::all());
    if (!m_options.uiTesting)
        clearLegacyHotKeys();

    hotKeys->onKeyUp(HotKeyName::capture, [this] {
        if (m_services.capture)
            m_services.capture->toggle();
    });
    hotKeys->onKeyUp(HotKeyName::newSticky, [this] { m_model.stickyOps().createNewSticky(); });
    // The palette handles the paste only when there is no capture service.
    hotKeys->onKeyUp(HotKeyName::pasteAsSticky, [this] {
        if (m_services.capture)
            m_services.capture->pasteStickyFromClipboard();
        else if (m_services.palette)
            m_services.palette->pasteStickyFromClipboard();
    });
    hotKeys->onKeyUp(HotKeyName::toggleHidden, [this] { m_model.deskOps().toggleHidden(); });
    // The present state is read when the key is released, so each use turns the mode to its
    // opposite.
    hotKeys->onKeyUp(HotKeyName::presentation,
                     [this] { m_model.deskOps().setPresentation(!m_model.device().presentation, false); });
    hotKeys->onKeyUp(HotKeyName::palette, [this] {
        if (!m_services.palette)
            return;
        if (m_services.palette->isVisible())
            m_services.palette->hide();
        else
            m_services.palette->show();
    });
    hotKeys->onKeyUp(HotKeyName::alerts, [this] {
        if (m_services.alerts)
            m_services.alerts->focusAlerts();
    });
    for (int k = 1; k <= 9; ++k) {
        // k is captured by value and the set is looked up at the time of use, so the key follows
        // the position. With two sets the third key does nothing, since 2 >= 3 is false.
        hotKeys->onKeyUp(HotKeyName::sets().at(k - 1), [this, k] {
            const QList<DesktopSet*>& sets = m_model.sets();
            if (sets.size() >= k && m_services.routines)
                m_services.routines->applySet(*sets.at(k - 1), false);
        });
    }
}

// Runs to its end once per settings store: the flag set last makes later calls return at the
// start. A shortcut is removed only if it equals the old one exactly, so a changed one is kept.
// Because of the flag, a user who later records one of the old combinations keeps it too.
void AppDelegate::clearLegacyHotKeys()
{
    HotKeys* hotKeys = m_services.hotKeys;
    Prefs& prefs = m_model.prefs();
    if (!hotKeys || prefs.boolValue(hotkeysUserChosenKey))
        return;
    for (const auto& [name, legacy] : legacyHotKeyDefaults()) {
        if (hotKeys->shortcut(name) == legacy)
            hotKeys->removeShortcut(name);
    }
    hotKeys->save(prefs.settings());
    prefs.setValue(hotkeysUserChosenKey, true);
}

qint64 AppDelegate::launchMilliseconds(const std::optional<QDateTime>& processStart, const QDateTime& now)
{
    const QDateTime start = processStart.value_or(now);
    // Truncated toward zero, whole milliseconds.
    return start.msecsTo(now);
}

qint64 AppDelegate::launchMilliseconds() const
{
    return launchMilliseconds(processStartTime(), QDateTime::currentDateTimeUtc());
}

// Shortens a path under the home folder for display. With home /home/me, /home/me/data becomes
// ~/data, while /home/mel/data stays whole because the prefix test includes the slash. cleanPath
// comes first so that doubled or trailing slashes do not upset the comparison.
QString AppDelegate::databaseFailureInformativeText(const QString& dataFolder)
{
    QString folder = QDir::cleanPath(dataFolder);
    const QString home = QDir::homePath();
    if (folder == home || folder.startsWith(home + QLatin1Char('/')))
        folder = QLatin1Char('~') + folder.mid(home.size());
    return QStringLiteral("You can keep using it, but nothing you change will be saved after you quit. "
                          "Your existing data hasn’t been touched — it’s in %1.")
        .arg(folder);
}

bool AppDelegate::showDatabaseOpenFailure()
{
    // The result is compared with the button's index, Quit being 0 and Continue Without Saving 1,
    // so changing the order of the buttons would reverse the meaning of the answer.
    const int choice = m_services.app->runCriticalAlert(
        databaseFailureMessage, databaseFailureInformativeText(m_model.dataFolder()),
        {QStringLiteral("Quit"), QStringLiteral("Continue Without Saving")});
    // Closing the alert without a choice counts as its default, "Quit".
    return choice == 1;
}

// Built on first use and then kept, so each later call returns the same window.
HelpWindow& AppDelegate::helpWindow()
{
    if (!m_helpWindow)
        m_helpWindow = std::make_unique<HelpWindow>(m_services.hotKeys, m_services.capture, m_services.app,
                                                    &m_model.prefs().settings());
    return *m_helpWindow;
}

AboutPanel& AppDelegate::aboutPanel()
{
    if (!m_aboutPanel)
        m_aboutPanel = new AboutPanel(m_services.app);
    return *m_aboutPanel;
}

void AppDelegate::showAboutPanel()
{
    aboutPanel().present();
}
