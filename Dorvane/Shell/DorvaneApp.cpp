#include "DorvaneApp.h"

#include "AppLink.h"
#include "DBusServiceFile.h"
#include "DBusSessionWatch.h"
#include "DBusSystemNotifier.h"
#include "DBusWidgetNotice.h"
#include "DesktopColorScheme.h"
#include "DesktopAppCatalogue.h"
#include "DesktopEntry.h"
#include "DesktopSettings.h"
#include "DesktopStatusItems.h"
#include "FontConfiguration.h"
#include "IcsCalendarStore.h"
#include "LinuxClockWatcher.h"
#include "Log.h"
#include "LogindSleepWatcher.h"
#include "Model/ConfirmDeleteOps.h"
#include "Model/DeskOps.h"
#include "Model/NoteOps.h"
#include "Model/PlanOps.h"
#include "Model/ReminderOps.h"
#include "Model/RoutineOps.h"
#include "Model/SampleOps.h"
#include "Model/TodayOps.h"
#include "PamOwnerAuth.h"
#include "QtScreens.h"
#include "SingleInstance.h"
#include "SystemZoneSource.h"
#include "UrlOpener.h"
#include "XcbHotKeys.h"
#include "XcbWindowSystem.h"
#include "WidgetsCompanion.h"
#include "XdgAutostart.h"

#include "Alerts/AlertCenter.h"
#include "Alerts/NotificationPanel.h"
#include "Alerts/ReminderPicker.h"
#include "Alerts/SynthChime.h"
#include "Bodies/StickyBodies.h"
#include "Bodies/TextLinks.h"
#include "Capture/CapturePanel.h"
#include "Capture/CommandPalette.h"
#include "Compositing.h"
#include "Desk/DeskController.h"
#include "Desk/DeskHooks.h"
#include "UI/StickyMenus.h"
#include "Model/AppModel.h"
#include "Model/CalendarFeed.h"
#include "Model/CapturePanelService.h"
#include "Model/DeskChromeService.h"
#include "Model/StickyOperations.h"
#include "Model/StickyOps.h"
#include "Model/StoreLifetime.h"
#include "Notes/NoteLock.h"
#include "Pads/PadPanel.h"
#include "Planning/PlanBody.h"
#include "Planning/WidgetsController.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AppDelegate.h"
#include "Shell/ConfirmDeletePanel.h"
#include "Shell/DialogFileChooser.h"
#include "Shell/FirstFrames.h"
#include "Shell/HelpWindow.h"
#include "Shell/IntentCommand.h"
#include "Shell/SearchCommand.h"
#include "Shell/LaunchOptions.h"
#include "Shell/MessageBoxWarningAlerts.h"
#include "Shell/NotesWindowWiring.h"
#include "Shell/OnboardingController.h"
#include "Shell/QtAppPlatform.h"
#include "Shell/SaveFileDialog.h"
#include "Shell/ToastPanel.h"
#include "Shell/WorkingWindow.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/Persistence.h"
#include "Store/Prefs.h"
#include "Store/PrivateFiles.h"
#include "Store/TodayItem.h"
#include "System/IntentsBus.h"
#include "System/NoteSearchIndex.h"
#include "System/SearchProviders.h"
#include "System/PresentationWatcher.h"
#include "System/StatusItemController.h"
#include "System/WidgetBridge.h"
#include "UI/AppIcon.h"
#include "UI/AboveDesk.h"
#include "UI/FloatingPanel.h"
#include "UI/GlassSurface.h"
#include "UI/OverlayScrollStyle.h"
#include "UI/ThemeAppearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTextStream>
#include <QLockFile>
#include <QMessageBox>
#include <QStyleFactory>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

// Borderless desk windows need positions and levels that only X11 gives a client.
void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsSet("DISPLAY"))
        return;
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

class SearchIndexLauncher : public NoteSearchIndexService {
public:
    explicit SearchIndexLauncher(NoteSearchIndex& index) : m_index(index) {}
    // Reading every note is no part of the desk's first frame: the launch's rebuild waits its turn
    // like any other.
    void reindex(const QList<Note*>&) override { m_index.scheduleReindex(); }

private:
    NoteSearchIndex& m_index;
};

// The launch sequence's handle on the alert centre.
class AlertCentreLauncher : public AlertCentreService {
public:
    explicit AlertCentreLauncher(AlertCenter& centre) : m_centre(centre) {}
    void start(AppModel& model) override { m_centre.start(model); }
    void tick(const QDateTime& now) override { m_centre.tick(now); }
    void scheduleReschedule() override { m_centre.scheduleReschedule(); }
    void focusAlerts() override
    {
        if (m_panel)
            m_panel->focusAlerts();
    }
    void setPanel(NotificationPanel* panel) { m_panel = panel; }

private:
    AlertCenter& m_centre;
    NotificationPanel* m_panel = nullptr;
};

// The sticky menus' reminder and timer entries, served by the model's operations.
class ModelReminderOperations : public ReminderOperations {
public:
    explicit ModelReminderOperations(AppModel& model) : m_model(model) {}
    void setReminder(Sticky& sticky, const QDateTime& due, std::optional<AlertLevel> level) override
    {
        m_model.reminderOps().setReminder(sticky, due, level);
    }
    void setAlertLevel(Sticky& sticky, AlertLevel level) override { m_model.reminderOps().setAlertLevel(sticky, level); }
    void removeReminder(Sticky& sticky) override { m_model.reminderOps().removeReminder(sticky); }
    void startTimer(Sticky& sticky, qint64 minutes) override
    {
        m_model.reminderOps().startTimer(sticky, int(std::clamp<qint64>(minutes, 1, std::numeric_limits<int>::max())));
    }
    void removeTimer(Sticky& sticky) override { m_model.reminderOps().removeTimer(sticky); }
    void showReminderPicker(Sticky& sticky) override
    {
        if (m_picker)
            m_picker->show(sticky);
    }
    void setPicker(ReminderPicker* picker) { m_picker = picker; }
    void ensureAuthorization() override
    {
        if (AlertService* alerts = m_model.alerts())
            alerts->ensureAuthorization();
    }

private:
    AppModel& m_model;
    ReminderPicker* m_picker = nullptr;
};

// The hot key's and the main menu's handle on the command palette.
class PaletteLauncher : public CommandPaletteService {
public:
    PaletteLauncher(CommandPalette& palette, CapturePanel& capture) : m_palette(palette), m_capture(capture) {}
    void show() override { m_palette.show(); }
    bool isVisible() const override { return m_palette.isVisible(); }
    void hide() override { m_palette.hide(); }
    void pasteStickyFromClipboard() override { m_capture.pasteStickyFromClipboard(); }

private:
    CommandPalette& m_palette;
    CapturePanel& m_capture;
};

// Day plans as the sticky menus, the alert cards, the capture panel and the launch sequence ask for them.
class ModelPlanOperations : public PlanOperations, public PlanCaptureService, public RoutinesService {
public:
    explicit ModelPlanOperations(AppModel& model) : m_model(model) {}
    void openMeetingLink(Sticky& sticky) override { m_model.planOps().openMeetingLink(sticky); }
    void moveUnfinishedToTomorrow(Sticky& sticky) override { m_model.planOps().movePlanToTomorrow(sticky); }
    void startPlanItemTimer(Sticky& sticky, const QUuid& item) override { m_model.planOps().startPlanTimer(sticky, item); }
    void movePlanItemLater(Sticky& sticky, const QUuid& item, int minutes) override
    {
        m_model.planOps().movePlanItemLater(sticky, item, minutes);
    }
    void markPlanItemDone(Sticky& sticky, const QUuid& item) override { m_model.planOps().markPlanItemDone(sticky, item); }
    void addPlanItems(const QDateTime& day, const QList<CheckItem>& items) override { m_model.planOps().capturePlan(day, items); }

    void settlePlanItems() override { m_model.planOps().settlePlanItems(); }
    void openDayPlan(const QDate& day) override { m_model.planOps().openDayPlan(m_model.calendar().startOfDay(day), {}, false); }
    void runMaintenance(const QDateTime& now) override { m_model.routineOps().runMaintenance(now); }
    void applySet(DesktopSet& set, bool automatic) override { m_model.deskOps().applySet(set.uuid(), automatic); }
    void saveCurrentSet() override { m_model.deskOps().saveCurrentSet(); }
    void eveningSweep(bool automatic) override { m_model.routineOps().eveningSweep(automatic); }
    void makeMeetingSticky() override { m_model.planOps().startMeetingSticky(); }

private:
    AppModel& m_model;
};

// The desktop Today and Resurfaced cards as the launch sequence and the desk's switches reach them.
class WidgetsLauncher : public DesktopWidgetsService, public DeskChromeService {
public:
    WidgetsLauncher(WidgetsController& widgets, StatusItemController& statusItems, PresentationWatcher& watcher)
        : m_widgets(widgets), m_statusItems(statusItems), m_watcher(watcher)
    {
    }
    void setModel(AppModel* model) override { m_widgets.setModel(model); }
    void refresh() override { m_widgets.refresh(); }
    void refreshWidgets() override { m_widgets.refresh(); }
    void updatePresenting() override { m_statusItems.updatePresenting(); }
    void clearAutoPresentation() override { m_watcher.clearAutoOn(); }

private:
    WidgetsController& m_widgets;
    StatusItemController& m_statusItems;
    PresentationWatcher& m_watcher;
};

// The widget exchange as the launch and quit sequences reach it.
class WidgetBridgeLauncher : public WidgetBridgeService {
public:
    explicit WidgetBridgeLauncher(WidgetBridge& bridge) : m_bridge(bridge) {}
    void start() override { m_bridge.start(); }
    bool observing() const override { return m_bridge.observing(); }
    void cancelPendingPublish() override { m_bridge.cancelPendingPublish(); }
    void publish() override { m_bridge.publish(); }

private:
    WidgetBridge& m_bridge;
};

// The app's own question before it reads the user's calendar files; the answer is kept in the settings.
IcsCalendarStore::Consent calendarConsent(const QString& folder)
{
    const QString key = QStringLiteral("calendarAccess");
    return IcsCalendarStore::Consent{
        [key]() -> std::optional<bool> {
            const Prefs& prefs = AppModel::shared().prefs();
            return prefs.isStored(key) ? std::optional<bool>(prefs.boolValue(key)) : std::nullopt;
        },
        [key](bool granted) { AppModel::shared().prefs().setValue(key, granted); },
        [folder](std::function<void(bool)> answer) {
            auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Show meetings in your day plans?"),
                QStringLiteral("Dorvane reads the calendar files (.ics) in %1 so meetings show in your plan. "
                               "It only reads them, and everything stays on this computer.")
                    .arg(folder));
            box->setTextFormat(Qt::PlainText);
            box->addButton(QStringLiteral("Don’t Allow"), QMessageBox::RejectRole);
            QPushButton* allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
            box->setDefaultButton(allow);
            box->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(box, &QMessageBox::finished, box,
                [box, allow, answer] { answer(box->clickedButton() == allow); });
            box->open();
        }};
}

// The launch sequence's handle on the presentation watcher.
class PresentationWatcherLauncher : public PresentationWatcherService {
public:
    explicit PresentationWatcherLauncher(PresentationWatcher& watcher) : m_watcher(watcher) {}
    void start(AppModel& model) override { m_watcher.start(model); }

private:
    PresentationWatcher& m_watcher;
};

const QByteArray kReopen = QByteArrayLiteral("reopen");
const QByteArray& kURL = AppLink::urlPrefix;

} // namespace

namespace DorvaneApp {

QList<QByteArray> forwardMessages(const LaunchOptions& options)
{
    QList<QByteArray> messages;
    for (const QString& url : options.urls)
        messages << kURL + url.toUtf8();
    if (messages.isEmpty() && !options.autostart && !options.busActivated)
        messages << kReopen;
    return messages;
}

namespace {

// The launch's links as its lines name them; a link of thousands of characters is cut, so the
// line stays readable.
QString shownLinks(const LaunchOptions& options)
{
    constexpr qsizetype longest = 200;
    QString link = options.urls.size() == 1 ? options.urls.constFirst() : QStringLiteral("these links");
    if (link.size() > longest)
        link = link.left(longest) + QChar(0x2026);
    return link;
}

} // namespace

QString refusal(const LaunchOptions& options)
{
    return QStringLiteral("dorvane: Dorvane is running but cannot open %1").arg(shownLinks(options));
}

QString notTaken(const LaunchOptions& options)
{
    if (options.urls.isEmpty())
        return QStringLiteral("dorvane: Dorvane is running but did not answer");
    return QStringLiteral("dorvane: Dorvane is running but did not take %1; it was not opened").arg(shownLinks(options));
}

int run(int argc, char** argv)
{
    preferX11();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Intents from the command line only talk to the app over the bus; they need no display.
    if (arguments.value(1) == IntentCommand::flag) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        QTextStream in(stdin);
        return IntentCommand::run(arguments.mid(1), QDBusConnection::sessionBus(), out, err, isatty(0) ? &in : nullptr);
    }
    if (arguments.value(1) == SearchCommand::flag) {
        QCoreApplication core(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return SearchCommand::run(arguments.mid(1), NoteSearchIndex::pathIn(dataFolder()), out, err);
    }
    const LaunchOptions options = LaunchOptions::parse(arguments);

    // A UI test's copy never talks to the user's running app.
    const QString socket =
        SingleInstance::socketPath(options.uiTesting ? QStringLiteral("dorvane-uitest") : QStringLiteral("dorvane"));
    std::unique_ptr<QLockFile> claim;
    if (!socket.isEmpty()) {
        claim = std::make_unique<QLockFile>(socket + QStringLiteral(".lock"));
        claim->tryLock(5000);
    }
    switch (SingleInstance::forward(socket, forwardMessages(options))) {
    case SingleInstance::Forwarded::delivered:
        return 0;
    case SingleInstance::Forwarded::refused:
        std::fprintf(stderr, "%s\n", qUtf8Printable(refusal(options)));
        return 2;
    case SingleInstance::Forwarded::notDelivered:
        std::fprintf(stderr, "%s\n", qUtf8Printable(notTaken(options)));
        return 3;
    case SingleInstance::Forwarded::noInstance:
        break;
    }

    // Ready by the time the desk's first sticky lays out its text; the application object is made meanwhile.
    const std::jthread fontConfiguration = FontConfiguration::loadInBackground();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("dorvane"));
    QApplication::setApplicationName(QStringLiteral("dorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvane"));
    QApplication::setWindowIcon(AppIcon::icon());
    QApplication::setQuitOnLastWindowClosed(AppDelegate::shouldTerminateAfterLastWindowClosed());
    // Thin overlay scrollers everywhere; the rest stays the platform's style.
    QApplication::setStyle(new OverlayScrollStyle(QStyleFactory::create(QApplication::style()->name())));
    // Windows that go away after the quit still store their state (the canvas its camera): the
    // settings are written once more when the last of them is gone, as no event loop does it then.
    struct SettingsAtExit {
        ~SettingsAtExit() { AppDelegate::writeSettings(AppModel::shared().prefs()); }
    } settingsAtExit;
    // Notes are this user's alone, also where an older start or the umask left them open to others.
    if (!isTesting())
        PrivateFiles::tightenUserData(dataFolder(), Prefs::userFilePath());

    SingleInstance instance(socket);
    // A link the app cannot route is turned down at once, so the launch that sent it can say so.
    instance.setCheck([](const QByteArray& message) {
        if (message == kReopen)
            return true;
        return message.startsWith(kURL) && AppDelegate::acceptedURL(QString::fromUtf8(message.mid(kURL.size())));
    });
    QString error;
    if (!socket.isEmpty() && !instance.listen(&error))
        qCWarning(logApp, "single instance: %s", qUtf8Printable(error));
    claim.reset();

    DesktopColorScheme colorScheme;
    QtAppPlatform platform(&colorScheme);
    QtScreens screens;
    XcbHotKeys hotKeys;
    LogindSleepWatcher sleep;
    LinuxClockWatcher clockWatcher;
    // The chime reads the "chime" setting of the model made below at every call.
    AppModel* chimeSettings = nullptr;
    SynthChime chime(SynthChime::Services{
        [&chimeSettings] { return !chimeSettings || chimeSettings->prefs().boolValue(QStringLiteral("chime")); },
        [] { return makeAudioSinkOutput(); }, [] { QApplication::beep(); }});
    DBusSystemNotifier systemNotifier;
    // A test run never starts the desktop's notification server.
    systemNotifier.setStartsServer(!isTesting());
    AlertCenter alertCenter(AlertCenter::Services{&systemNotifier, &chime, &clockWatcher});
    AlertCentreLauncher alerts(alertCenter);
    LaunchServices services;
    services.app = &platform;
    services.screens = &screens;
    services.hotKeys = &hotKeys;
    services.sleep = &sleep;
    services.alerts = &alerts;
    XcbWindowSystem windowSystem;
    FloatingPanel::setWindowSystem(&windowSystem);
    // Questions and confirmations open over floating stickies, with the keyboard.
    AboveDesk::keepModalWindows(app);
    GlassSurface::setBlurredBehind(windowSystem.blursBehind());
    PadPanelFactory padWindows;
    PadWindowFactory::setShared(&padWindows);
    services.makeDesk = [&screens](AppModel& model) -> std::unique_ptr<DeskService> {
        return std::make_unique<DeskController>(model, screens);
    };

    // The quick-capture panel; the launch builds its window, the hot key and links show it.
    CapturePanel capture(AppModel::shared());
    capture.setEventTime([&hotKeys] { return hotKeys.currentEventTime(); });
    services.capture = &capture;
    ModelPlanOperations planOperations(AppModel::shared());
    capture.setPlanCapture(&planOperations);
    services.routines = &planOperations;
    PlanOperations::setShared(&planOperations);

    // Calendar events for day plans, from the user's calendar files; fixed ones in a UI test run.
    const QString calendarFolder = IcsCalendarStore::defaultFolder();
    IcsCalendarStore calendars(calendarConsent(calendarFolder), calendarFolder);
    calendars.setOwnAddresses(CalendarFeed::ownAddresses(AppModel::shared().prefs()));
    CalendarFeed calendarFeed(CalendarFeed::Services{&calendars,
        [] { return AppModel::shared().prefs().boolValue(QStringLiteral("planCalendar")); }, {},
        [] { return AppModel::shared().calendar(); }, [](const QString& text) { AppModel::shared().showToast(text); },
        options.uiTesting});
    CalendarFeed::setShared(&calendarFeed);
    // Meeting stickies ask the calendars themselves; their links open in the user's browser.
    DesktopUrlOpener urlOpener;
    AppModel::shared().planOps().setCalendarStore(&calendars);
    AppModel::shared().planOps().setUrlOpener(&urlOpener);
    TextLinks::setOpener(&urlOpener);
    // The day may change while the computer sleeps or when the clock or zone is set.
    QObject::connect(&clockWatcher, &ClockWatcher::clockChanged, &calendarFeed, &CalendarFeed::checkDay);
    QObject::connect(&clockWatcher, &ClockWatcher::timeZoneChanged, &calendarFeed, &CalendarFeed::checkDay);
    QObject::connect(&sleep, &SleepWatcher::woke, &calendarFeed, &CalendarFeed::checkDay);
    // The calendar follows the computer's zone (a trip, a change in the desktop's settings); a change
    // made while asleep is looked for on waking.
    SystemZoneSource zoneSource;
    AppModel::shared().followZone(zoneSource);
    QObject::connect(&zoneSource, &ZoneSource::zoneChanged, &calendarFeed, &CalendarFeed::checkDay);
    QObject::connect(&sleep, &SleepWatcher::woke, &zoneSource, &ZoneSource::recheck);

    // The widget program beside this one adds desktop widgets through its gallery; a failed start
    // is said, as other failed commands are.
    const QString widgetProgram = WidgetsCompanion::find(QCoreApplication::applicationFilePath());
    const auto openWidgetGallery = [widgetProgram] {
        QString failure;
        if (!WidgetsCompanion::openGallery(widgetProgram, &failure)) {
            qCWarning(logApp, "widgets: %s", qUtf8Printable(failure));
            AppModel::shared().showToast(failure);
        }
    };

    // The command palette; what it runs above the model goes through the launch services.
    AppDelegate* shell = nullptr;
    CommandPalette::Services paletteServices;
    paletteServices.hotKeys = &hotKeys;
    paletteServices.addDesktopWidget = openWidgetGallery;
    paletteServices.openDayPlan = [&services] {
        if (services.routines)
            services.routines->openDayPlan(AppModel::shared().calendar().dateOf(Clock::now()));
    };
    paletteServices.showCanvas = [&services] {
        if (services.notesWindow) {
            services.notesWindow->setCanvasFilter();
            services.notesWindow->show();
        }
    };
    paletteServices.showAllNotes = [&services] {
        if (services.notesWindow)
            services.notesWindow->setAllNotesFilter();
    };
    paletteServices.makeMeetingSticky = [&services] {
        if (services.routines)
            services.routines->makeMeetingSticky();
    };
    paletteServices.eveningSweep = [&services] {
        if (services.routines)
            services.routines->eveningSweep(false);
    };
    paletteServices.applySet = [&services](const QUuid& id) {
        if (!services.routines)
            return;
        for (DesktopSet* set : AppModel::shared().sets()) {
            if (set->uuid() == id) {
                services.routines->applySet(*set, false);
                return;
            }
        }
    };
    paletteServices.showHelp = [&shell] {
        if (shell)
            shell->helpWindow().show();
    };
    paletteServices.showAbout = [&shell] {
        if (shell)
            shell->showAboutPanel();
    };
    CommandPalette palette(AppModel::shared(), paletteServices);
    PaletteLauncher paletteLauncher(palette, capture);
    services.palette = &paletteLauncher;

    // The tray items and their popover; the commands of other parts are looked up when they run.
    StatusCommands trayCommands;
    trayCommands.showNotesWindow = [&services] {
        if (services.notesWindow)
            services.notesWindow->show();
    };
    trayCommands.quit = [&platform] { platform.terminate(); };
    trayCommands.addDesktopWidget = openWidgetGallery;
    trayCommands.showAbout = [&shell] {
        if (shell)
            shell->showAboutPanel();
    };
    trayCommands.saveCurrentSet = [&services] {
        if (services.routines)
            services.routines->saveCurrentSet();
    };
    trayCommands.eveningSweep = [&services] {
        if (services.routines)
            services.routines->eveningSweep(false);
    };
    trayCommands.openDayPlan = [&services](const QDate& day) {
        if (services.routines)
            services.routines->openDayPlan(day);
    };
    trayCommands.applySet = [&services](DesktopSet& set) {
        if (services.routines)
            services.routines->applySet(set, false);
    };
    trayCommands.toggleTodayItem = [](TodayItem& item) { AppModel::shared().todayOps().toggleTodayItem(item); };
    trayCommands.hotKeyText = [&hotKeys](const QString& name) { return hotKeys.displayText(name); };
    AppModel::shared().deskOps().setHotKeyText([&hotKeys](const QString& name) { return hotKeys.displayText(name); });
    // The tray's symbolic icon lives in the user's icon theme, written before the tray asks for it:
    // as the first tray item is made (the launch makes them once the desk is shown), so a first
    // start's file write does not hold up the desk.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    auto makeTrayItem = [&userData, iconInstalled = isTesting()](const QString& name) mutable {
        if (!std::exchange(iconInstalled, true)) {
            QString failure;
            if (!DesktopEntry::installIcon(userData, StatusItemController::symbolicIconSvg(), &failure,
                                           StatusItemController::symbolicIconName))
                qCWarning(logApp, "tray icon: %s", qUtf8Printable(failure));
            for (const QString& symbol : StatusItemController::nextSymbols()) {
                const QByteArray svg = StatusItemController::symbolSvg(symbol);
                if (!svg.isEmpty()
                    && !DesktopEntry::installIcon(userData, svg, &failure, StatusItemController::symbolicIconNameOf(symbol)))
                    qCWarning(logApp, "tray icon: %s", qUtf8Printable(failure));
            }
        }
        return DesktopStatusItems::make(name);
    };
    StatusItemController statusItems(StatusItemController::Services{makeTrayItem, trayCommands,
        [] { return HotKeys::monotonicNow(); }, [] { return Compositing::active(); },
        isTesting() ? QString() : DesktopEntry::iconThemeFolder(userData)});
    services.statusItems = &statusItems;

    // Call apps in front hide the desk; applications are known by their desktop entries.
    DesktopAppCatalogue appCatalogue(&windowSystem);
    PresentationWatcher presentationWatcher(windowSystem, appCatalogue);
    PresentationWatcherLauncher presentationLauncher(presentationWatcher);
    services.presentation = &presentationLauncher;

    // The first start's checklist and the shortcuts card; the app's actions tick the checklist.
    OnboardingController onboarding(AppModel::shared(), OnboardingController::Services{&screens, &hotKeys, [&shell] {
        if (shell)
            shell->helpWindow().show();
    }, {}});
    services.onboarding = &onboarding;
    AppModel::shared().setOnboarding(&onboarding.checklist());

    // The notes window, made at its first showing; menus, tray, palette, links and the model open it.
    // The page's "Lock Note" asks the window's commands, which the window sets up just below.
    NotesWindowWiring notesWindow(AppModel::shared(), notesWindowServices(platform, hotKeys, [&services](Note& note) {
        if (services.notesWindow)
            services.notesWindow->toggleLock(note);
    }));
    services.notesWindow = &notesWindow;
    notesWindow.setMakeRoom([&onboarding] { return onboarding.moveCardBesideChecklist(); });
    notesWindow.setOpenedAtItsPlace([&onboarding] { onboarding.moveCardOffWorkingWindows(); });

    // The settings window, made at its first opening; its panes reach the other parts through these.
    XdgAutostart loginItem(XdgAutostart::defaultFolder(), QCoreApplication::applicationFilePath());
    // While a widget is placed, the widget program starts at login with the app.
    loginItem.followWithWidgets(widgetProgram, [] { return WidgetsCompanion::widgetsPlaced(WidgetsCompanion::placementsPath()); });
    SettingsWindow::Services settingsServices;
    settingsServices.model = &AppModel::shared();
    settingsServices.hotKeys = &hotKeys;
    settingsServices.settings = &AppModel::shared().prefs().settings();
    settingsServices.general.loginItem = &loginItem;
    settingsServices.appCatalogue = &appCatalogue;
    settingsServices.general.setShowInDock = [&platform](bool show) {
        platform.setActivationPolicy(show ? AppPlatform::ActivationPolicy::regular : AppPlatform::ActivationPolicy::accessory);
    };
    settingsServices.general.applyAppearance = [&platform] { platform.applyAppearance(); };
    settingsServices.general.notesWindowVisible = [&notesWindow] { return notesWindow.controller().visible(); };
    settingsServices.general.tickAlerts = [&alertCenter] { alertCenter.tick(Clock::now()); };
    settingsServices.general.refreshWidgets = [&services] {
        if (services.widgets)
            services.widgets->refresh();
    };
    settingsServices.general.showShortcutsCard = [&services] {
        if (services.onboarding)
            services.onboarding->showShortcutsCard();
    };
    settingsServices.general.hideShortcutsCard = [&onboarding] { onboarding.hideShortcutsCard(); };
    settingsServices.general.restoreSampleNotes = [&screens] {
        AppModel::shared().sampleOps().restoreSampleNotes(screens);
    };
    settingsServices.alerts.playChime = [&chime](int count) {
        chime.playChime(count);
        return chime.sounded();
    };
    settingsServices.alerts.authorizationState = [&alertCenter](std::function<void(std::optional<bool>)> done) {
        alertCenter.authorizationState(std::move(done));
    };
    if (!DesktopSettings::notificationsCommand().isEmpty())
        settingsServices.alerts.openNotificationSettings = [] { DesktopSettings::openNotifications(); };
    settingsServices.alerts.invalidateCalendar = [&calendarFeed] { calendarFeed.invalidate(); };
    settingsServices.alerts.setCalendarAddresses = [&calendars](const QStringList& own) { calendars.setOwnAddresses(own); };
    settingsServices.alerts.loginItem = &loginItem;
    SettingsWindowOpener settingsOpener(settingsServices, [&platform] { platform.activate(); });
    services.settings = &settingsOpener;

    // The desktop cards; the launch sequence hands them the model.
    WidgetsController::Services widgetServices;
    widgetServices.screens = &screens;
    widgetServices.showAllNotes = [&services] {
        if (services.notesWindow)
            services.notesWindow->setAllNotesFilter();
    };
    WidgetsController desktopWidgets(widgetServices);
    WidgetsLauncher widgetsLauncher(desktopWidgets, statusItems, presentationWatcher);
    services.widgets = &widgetsLauncher;
    DeskHooks::shared().keepWidgetsOnScreen = [&desktopWidgets] { desktopWidgets.keepOnScreen(); };

    // The notes' search index, rebuilt at launch and after structural changes.
    NoteSearchIndex searchIndex(NoteSearchIndex::pathIn(AppModel::shared().dataFolder()));
    searchIndex.setNotes([] { return AppModel::shared().notes(); });
    AppModel::shared().setSearchIndex(&searchIndex);
    SearchIndexLauncher searchLauncher(searchIndex);
    services.searchIndex = &searchLauncher;

    // The desktop widget program's snapshot and ticks; a test run leaves the widgets alone.
    DBusWidgetNotice widgetAction(WidgetShared::actionPosted);
    DBusWidgetNotice widgetReload(WidgetShared::reloadTimelines);
    WidgetBridge widgetBridge(WidgetBridge::Services{&AppModel::shared(), &widgetAction, &widgetReload, {}, {}, {}, isTesting()});
    AppModel::shared().setWidgetPublisher(&widgetBridge);
    for (auto signal : {&ClockWatcher::clockChanged, &ClockWatcher::timeZoneChanged})
        QObject::connect(&clockWatcher, signal, &widgetBridge, &WidgetBridge::dayMayHaveChanged);
    QObject::connect(&zoneSource, &ZoneSource::zoneChanged, &widgetBridge, &WidgetBridge::dayMayHaveChanged);
    QObject::connect(&sleep, &SleepWatcher::woke, &widgetBridge, &WidgetBridge::dayMayHaveChanged);
    WidgetBridgeLauncher widgetBridgeLauncher(widgetBridge);
    services.widgetBridge = &widgetBridgeLauncher;

    AppDelegate delegate(options, services);
    shell = &delegate;
    AppModel& model = delegate.model();
    model.setCapturePanel(&capture);
    model.setStatusItems(&statusItems);
    model.setSettingsOpener(&settingsOpener);
    ToastPanelPresenter toasts(model, ToastPanel::shared());
    // Other programs' intents; a UI test's copy leaves the user's bus name alone.
    IntentsBus intents(IntentsBus::Services{&model, &capture, [] { return Clock::now(); }});
    // The desktop's search reads the notes' index; a result opens its note as a link would.
    const SearchReaders readers{searchIndex.path(), SearchReaders::throughLinks(model)};
    GnomeSearchProvider gnomeSearch(readers);
    KRunnerProvider krunner(readers);
    if (!options.uiTesting) {
        QString failure;
        if (!registerSearchProviders(QDBusConnection::sessionBus(), gnomeSearch, krunner, &failure))
            qCWarning(logApp, "search providers: %s", qUtf8Printable(failure));
        if (!intents.registerOn(QDBusConnection::sessionBus(), &failure))
            qCWarning(logApp, "intents: %s", qUtf8Printable(failure));
    }
    MessageBoxWarningAlerts warnings;
    SaveFileDialog savePanel;
    DialogFileChooser openPanels;
    ConfirmDeletePanelPresenter deletePrompts(Compositing::active());
    ThemeAppearance appearance(model.prefs(), &colorScheme);
    model.setAppearance(&appearance);
    chimeSettings = &model;
    NotificationPanel alertPanel(model, NotificationPanel::Services{&screens, &windowSystem, {}, {}, [] { return Compositing::active(); }});
    model.setNotificationPanel(&alertPanel);
    alerts.setPanel(&alertPanel);
    ModelReminderOperations reminderOperations(model);
    ReminderOperations::setShared(&reminderOperations);
    ReminderPicker reminderPicker(model);
    reminderOperations.setPicker(&reminderPicker);
    model.setToastPresenter(&toasts);
    model.setScreens(&screens);
    model.sampleOps().setWarningAlerts(&warnings);
    model.stickyOps().setSavePanel(&savePanel);
    model.noteOps().setFileChooser(&openPanels);
    model.confirmDeleteOps().setConfirmDeletePresenter(&deletePrompts);
    model.deskOps().setDeskChrome(&widgetsLauncher);
    model.deskOps().setKeepClearAreas(&WorkingWindow::keepClearAreas);
    model.deskOps().setCoverLastAreas(&WorkingWindow::coverLastAreas);
    // The note lock asks for the account's own password through PAM, in every run alike; opened
    // notes hide again when the computer sleeps or the screen locks.
    PamOwnerAuth ownerAuth(passwordDialogPrompt());
    DBusSessionWatch sessionWatch;
    NoteLock noteLock(model, ownerAuth);
    noteLock.watch(sessionWatch);
    model.noteOps().setNoteLock(&noteLock);
    notesWindow.setNoteLock(&noteLock);
    NoteLockService::setShared(&noteLock);


    // Sticky bodies by kind; a text's context menu ends with the sticky's actions.
    StickyBodies bodies(model, [&model](Sticky& sticky, QWidget* parent) {
        return stickyMenu(model, sticky, parent);
    });
    StickyBodyFactory::setShared(&bodies);
    // Day plans show as their timeline, not as the checklist they also are.
    PlanBodies planBodies(model);
    PlanBodyFactory::setShared(&planBodies);

    delegate.installTerminationHandlers();
    QObject::connect(&instance, &SingleInstance::messageReceived, &delegate, [&delegate, &statusItems](const QByteArray& message) {
        if (message == kReopen) {
            delegate.shouldHandleReopen();
            // Without a tray, starting the app again is the way to its menu.
            if (!statusItems.hosted())
                statusItems.showPopover();
        }
        else if (message.startsWith(kURL))
            delegate.receiveURLEvent(QString::fromUtf8(message.mid(kURL.size())));
    });
    delegate.willFinishLaunching();
    QTimer::singleShot(0, &delegate, [&delegate, &loginItem] {
        delegate.launch();
        // The desktop's entries and icons wait until the desk is on screen.
        afterFirstFrames(&delegate, [&loginItem] {
            if (isTesting())
                return;
            QString failure;
            // Widgets placed before the app kept their login entry get one now.
            if (!loginItem.keepWidgetsInStep(&failure))
                qCWarning(logApp, "login: %s", qUtf8Printable(failure));
            const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            if (!DesktopEntry::installIcon(data, AppIcon::svg(), &failure))
                qCWarning(logApp, "desktop entry icon: %s", qUtf8Printable(failure));
            if (!DesktopEntry::installIfMissing(data + QStringLiteral("/applications"),
                                                QCoreApplication::applicationFilePath(), &failure))
                qCWarning(logApp, "desktop entry: %s", qUtf8Printable(failure));
            // Openers without a desktop environment find the handler of "dorvane:" links here.
            if (!DesktopEntry::registerScheme(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), &failure))
                qCWarning(logApp, "link handler: %s", qUtf8Printable(failure));
            if (!DBusServiceFile::install(data, IntentsBus::serviceName, QCoreApplication::applicationFilePath(), &failure))
                qCWarning(logApp, "bus service file: %s", qUtf8Printable(failure));
        });
    });
    const int code = app.exec();
    // The quit sequence has saved; the store is closed only now, as nothing can change it any more.
    StoreLifetime::closeStore(model);

    model.deskOps().setKeepClearAreas({});
    model.deskOps().setCoverLastAreas({});
    model.setAppearance(nullptr);
    model.setSettingsOpener(nullptr);
    model.setCapturePanel(nullptr);
    model.setStatusItems(nullptr);
    model.setToastPresenter(nullptr);
    model.setScreens(nullptr);
    model.sampleOps().setWarningAlerts(nullptr);
    model.stickyOps().setSavePanel(nullptr);
    model.noteOps().setFileChooser(nullptr);
    model.confirmDeleteOps().setConfirmDeletePresenter(nullptr);
    model.deskOps().setDeskChrome(nullptr);
    model.setOnboarding(nullptr);
    model.noteOps().setNoteLock(nullptr);
    notesWindow.setNoteLock(nullptr);
    model.setSearchIndex(nullptr);
    model.setWidgetPublisher(nullptr);
    NoteLockService::setShared(nullptr);
    DeskHooks::shared().keepWidgetsOnScreen = nullptr;
    model.setNotificationPanel(nullptr);
    alerts.setPanel(nullptr);
    FloatingPanel::setWindowSystem(nullptr);
    ReminderOperations::setShared(nullptr);
    PlanOperations::setShared(nullptr);
    CalendarFeed::setShared(nullptr);
    capture.setPlanCapture(nullptr);
    StickyBodyFactory::setShared(nullptr);
    PlanBodyFactory::setShared(nullptr);
    PadWindowFactory::setShared(nullptr);
    TextLinks::setOpener(nullptr);
    return code;
}

} // namespace DorvaneApp
