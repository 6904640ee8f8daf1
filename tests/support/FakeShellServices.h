/*
 * Replaces what the shell talks to with fakes that write a short text per call, such as
 * `desk.saveFrames`, into a CallLog they hold by reference. ShellFakes owns the log and the fakes;
 * services() hands them to the launch code, and wireRouter() puts five of them on an AppModel.
 * Both routes end in the same log, so calls from the shell and from the model appear in the order
 * they happened. The hot keys, screens and sleep watcher are given no log and have to be checked
 * through their own members. ShellFakes must outlive whatever still holds the pointers it gave
 * out.
 */
#pragma once

#include "FakeHotKeys.h"
#include "FakeModelServices.h"
#include "FakeScreens.h"

#include "Capture.h"
#include "Model/AppModel.h"
#include "Model/CapturePanelService.h"
#include "Model/CapturedStickyService.h"
#include "Model/NoteOps.h"
#include "Model/NotesWindowService.h"
#include "Model/SettingsOpenerService.h"
#include "Model/StatusItemService.h"
#include "Model/URLRouter.h"
#include "Shell/AppPlatform.h"
#include "Shell/LaunchServices.h"
#include "FakeSleepWatcher.h"
#include "Store/DesktopSet.h"

#include <QCoreApplication>
#include <QStringList>

// Recording stand-ins for the parts the shell brings up and calls. Every call lands, in order, in
// one shared list, so a test can compare the order of a whole sequence.
struct CallLog {
    QStringList entries;
    void add(const QString& entry) { entries << entry; }
    // The entries that start with one of the prefixes, in order.
    QStringList only(const QStringList& prefixes) const
    {
        // The outer loop runs over the entries, so the result keeps call order whatever the order
        // of the prefixes. With entries `app.menu`, `desk.refit`, `app.hide` and prefixes `desk.`,
        // `app.`, all three come back in that same order.
        QStringList picked;
        for (const QString& entry : entries) {
            for (const QString& prefix : prefixes) {
                if (entry.startsWith(prefix)) {
                    picked << entry;
                    // Stops at the first match, so an entry that fits two prefixes, as
                    // `app.policy:1` fits both `app.` and `app.policy`, is listed once.
                    break;
                }
            }
        }
        return picked;
    }
};

class RecordingAppPlatform : public AppPlatform {
public:
    explicit RecordingAppPlatform(CallLog& log) : log(log) {}
    // A reference, not a copy: entries go straight into the caller's log, which must live at least
    // as long as this object. The other fakes that take a CallLog work the same way.
    CallLog& log;
    ActivationPolicy policy = ActivationPolicy::regular;
    // Returned by runCriticalAlert() as it stands, without a check against the number of buttons,
    // so the test has to choose an index that fits the alert.
    int alertAnswer = 0;
    // Quits the running event loop, as the real application object does.
    bool quitForReal = false;
    QStringList alertTexts;

    ActivationPolicy activationPolicy() const override { return policy; }
    void setActivationPolicy(ActivationPolicy value) override
    {
        // Stored as well as logged, so that code which reads activationPolicy() after a change
        // sees the new value.
        policy = value;
        log.add(QStringLiteral("app.policy:%1").arg(int(value)));
    }
    void applyAppearance() override { log.add(QStringLiteral("app.appearance")); }
    void installMainMenu(MainMenu&) override { log.add(QStringLiteral("app.menu")); }
    void activate() override { log.add(QStringLiteral("app.activate")); }
    void hide() override { log.add(QStringLiteral("app.hide")); }
    void terminate() override
    {
        log.add(QStringLiteral("app.terminate"));
        // With `quitForReal` false the call is only logged and returns, so the test carries on in
        // the same event loop; the entry is written first in both cases.
        if (quitForReal)
            QCoreApplication::quit();
    }
    void openURL(const QUrl& url) override { log.add(QStringLiteral("app.open:") + url.toString()); }
    int runCriticalAlert(const QString& message, const QString& informative, const QStringList& buttons) override
    {
        // Replaced on each call, so it describes the latest alert alone: the message at 0, the
        // informative text at 1 and the buttons from 2 on.
        alertTexts = QStringList{message, informative} + buttons;
        log.add(QStringLiteral("app.alert"));
        return alertAnswer;
    }
};

// The desk that ShellFakes::services() has made at launch. The three calls overridden here go to
// the shared log, which lets a test check, for example, that frames were saved before
// `app.terminate`.
class LoggingDesk : public RecordingDesk {
public:
    explicit LoggingDesk(CallLog& log) : log(log) {}
    CallLog& log;
    // The flag is written as a number, so an animated sync reads `desk.sync:1` and a plain one
    // `desk.sync:0`. The other boolean arguments in these logs take the same form.
    void syncPanels(bool animated) override { log.add(QStringLiteral("desk.sync:%1").arg(animated)); }
    void saveFrames() override { log.add(QStringLiteral("desk.saveFrames")); }
    void refitToScreens() override { log.add(QStringLiteral("desk.refit")); }
};

class RecordingAlertCentre : public AlertCentreService {
public:
    explicit RecordingAlertCentre(CallLog& log) : log(log) {}
    CallLog& log;
    void start(AppModel&) override { log.add(QStringLiteral("alerts.start")); }
    void tick(const QDateTime&) override { log.add(QStringLiteral("alerts.tick")); }
    void scheduleReschedule() override { log.add(QStringLiteral("alerts.reschedule")); }
    void focusAlerts() override { log.add(QStringLiteral("alerts.focus")); }
};

class RecordingStatusItems : public StatusItemService {
public:
    explicit RecordingStatusItems(CallLog& log) : log(log) {}
    CallLog& log;
    void install(AppModel&) override { log.add(QStringLiteral("status.install")); }
    void showPopover() override { log.add(QStringLiteral("status.popover")); }
    // Kept apart from the log: it arrives every second.
    QList<AlertEngine::NextUp> nexts;
    void updateNext(const AlertEngine::NextUp& next) override { nexts << next; }
};

class RecordingDesktopWidgets : public DesktopWidgetsService {
public:
    explicit RecordingDesktopWidgets(CallLog& log) : log(log) {}
    CallLog& log;
    // Logs only whether there is a model: `widgets.model:1` when one is set, `widgets.model:0`
    // when it is taken away with null.
    void setModel(AppModel* model) override { log.add(QStringLiteral("widgets.model:%1").arg(model != nullptr)); }
    void refresh() override { log.add(QStringLiteral("widgets.refresh")); }
};

class RecordingCapturePanel : public CapturePanelService {
public:
    explicit RecordingCapturePanel(CallLog& log) : log(log) {}
    CallLog& log;
    void install() override { log.add(QStringLiteral("capture.install")); }
    void show(const std::optional<QString>& prefill) override
    {
        // `-` marks a call without a prefill. An empty prefill leaves nothing after the colon, so
        // the two can be told apart.
        log.add(QStringLiteral("capture.show:") + prefill.value_or(QStringLiteral("-")));
    }
    void toggle() override { log.add(QStringLiteral("capture.toggle")); }
};

class RecordingWidgetBridge : public WidgetBridgeService {
public:
    explicit RecordingWidgetBridge(CallLog& log) : log(log) {}
    CallLog& log;
    // Set by the test alone; start() logs but does not touch it, so observing() answers true even
    // before the bridge is started.
    bool isObserving = true;
    void start() override { log.add(QStringLiteral("bridge.start")); }
    bool observing() const override { return isObserving; }
    void cancelPendingPublish() override { log.add(QStringLiteral("bridge.cancel")); }
    void publish() override { log.add(QStringLiteral("bridge.publish")); }
};

class RecordingSettingsOpener : public SettingsOpenerService {
public:
    explicit RecordingSettingsOpener(CallLog& log) : log(log) {}
    CallLog& log;
    void open(std::optional<SettingsOpener::Tab> tab) override
    {
        // The tab is dereferenced only when there is one; `-` stands for opening the settings
        // without naming a tab.
        log.add(QStringLiteral("settings.open:") + (tab ? SettingsOpener::rawValue(*tab) : QStringLiteral("-")));
    }
};

// Both sides of the notes window: what the model asks and what the shell asks.
class RecordingNotesCommands : public NotesWindowCommands, public NotesWindowService {
public:
    explicit RecordingNotesCommands(CallLog& log) : log(log) {}
    CallLog& log;
    void show() override { log.add(QStringLiteral("notes.show")); }
    // Always without a filter, unlike RecordingNotesWindow, where the test can set a folder.
    std::optional<QString> folderFilter() const override { return std::nullopt; }
    void focusTitleFor(const QUuid&) override { log.add(QStringLiteral("notes.focusTitle")); }
    void setCanvasFilter() override { log.add(QStringLiteral("notes.canvas")); }
    void setAllNotesFilter() override { log.add(QStringLiteral("notes.all")); }
    void setShowHistory(bool show) override { log.add(QStringLiteral("notes.history:%1").arg(show)); }
    void reconcileFolders(const QList<Note*>&) override { log.add(QStringLiteral("notes.reconcile")); }
    void newFolder() override { log.add(QStringLiteral("notes.newFolder")); }
    void toggleLock(Note&) override { log.add(QStringLiteral("notes.lock")); }
};

class RecordingPresentationWatcher : public PresentationWatcherService {
public:
    explicit RecordingPresentationWatcher(CallLog& log) : log(log) {}
    CallLog& log;
    void start(AppModel&) override { log.add(QStringLiteral("presentation.start")); }
};

class RecordingNoteSearchIndex : public NoteSearchIndexService {
public:
    explicit RecordingNoteSearchIndex(CallLog& log) : log(log) {}
    CallLog& log;
    // Keeps the number of notes and not which ones: three notes give `index.reindex:3`, and an
    // empty list still logs `index.reindex:0`.
    void reindex(const QList<Note*>& notes) override { log.add(QStringLiteral("index.reindex:%1").arg(notes.size())); }
};

class RecordingRoutines : public RoutinesService {
public:
    explicit RecordingRoutines(CallLog& log) : log(log) {}
    CallLog& log;
    void runMaintenance(const QDateTime&) override { log.add(QStringLiteral("routines.maintenance")); }
    void settlePlanItems() override { log.add(QStringLiteral("routines.settle")); }
    void applySet(DesktopSet& set, bool automatic) override
    {
        // The set is identified by its order, followed by the flag: a set of order 2 applied
        // automatically gives `routines.applySet:2:1`. Sets that share an order cannot be told
        // apart here.
        log.add(QStringLiteral("routines.applySet:%1:%2").arg(set.order()).arg(automatic));
    }
    void saveCurrentSet() override { log.add(QStringLiteral("routines.saveSet")); }
    void eveningSweep(bool automatic) override { log.add(QStringLiteral("routines.sweep:%1").arg(automatic)); }
    // The ISO form, as in `routines.dayPlan:2024-03-09`, keeps the entry independent of the locale
    // the test runs in.
    void openDayPlan(const QDate& day) override { log.add(QStringLiteral("routines.dayPlan:") + day.toString(Qt::ISODate)); }
};

class RecordingShortcutPhrases : public ShortcutPhrasesService {
public:
    explicit RecordingShortcutPhrases(CallLog& log) : log(log) {}
    CallLog& log;
    void updateAppShortcutParameters() override { log.add(QStringLiteral("phrases.update")); }
};

class RecordingOnboardingLauncher : public OnboardingLauncher {
public:
    explicit RecordingOnboardingLauncher(CallLog& log) : log(log) {}
    CallLog& log;
    void start() override { log.add(QStringLiteral("onboarding.start")); }
    void showShortcutsCard() override { log.add(QStringLiteral("onboarding.card")); }
};

class RecordingPalette : public CommandPaletteService {
public:
    explicit RecordingPalette(CallLog& log) : log(log) {}
    CallLog& log;
    // Follows show() and hide(), so code that branches on isVisible() takes the path it would with
    // a palette on screen. A test can also set it directly to start with the palette open, without
    // a log entry.
    bool visible = false;
    void show() override
    {
        visible = true;
        log.add(QStringLiteral("palette.show"));
    }
    bool isVisible() const override { return visible; }
    void hide() override
    {
        visible = false;
        log.add(QStringLiteral("palette.hide"));
    }
    void pasteStickyFromClipboard() override { log.add(QStringLiteral("palette.paste")); }
};

class RecordingCapturedStickies : public CapturedStickyService {
public:
    explicit RecordingCapturedStickies(CallLog& log) : log(log) {}
    CallLog& log;
    // Holds the whole results, since the log entry carries only their text.
    QList<CaptureResult> results;
    void addCapturedSticky(const CaptureResult& result) override
    {
        results << result;
        log.add(QStringLiteral("captured:") + result.text);
    }
};

// Every service of the shell recorded into one log, wired into a LaunchServices; the desk made
// at launch logs into it too.
struct ShellFakes {
    // Has to stay the first member: members are built in this order and destroyed in reverse, so
    // the log is there before the fakes take a reference to it and goes after them.
    CallLog log;
    RecordingAppPlatform app{log};
    RecordingAlertCentre alerts{log};
    RecordingStatusItems statusItems{log};
    RecordingDesktopWidgets widgets{log};
    RecordingCapturePanel capture{log};
    FakeHotKeys hotKeys;
    RecordingWidgetBridge bridge{log};
    RecordingSettingsOpener settings{log};
    RecordingNotesCommands notesWindow{log};
    RecordingPresentationWatcher presentation{log};
    RecordingNoteSearchIndex searchIndex{log};
    RecordingRoutines routines{log};
    RecordingShortcutPhrases phrases{log};
    RecordingOnboardingLauncher onboarding{log};
    RecordingPalette palette{log};
    RecordingCapturedStickies captured{log};
    // One screen at the origin, which FakeScreens reports as the main one because its index
    // defaults to 0. The second rectangle is 25 points shorter than the first.
    FakeScreens screens{QList<Screens::Screen>{
        Screens::Screen{QStringLiteral("DISPLAY-1"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}}};
    FakeSleepWatcher sleep;

    // The result is a plain bundle of pointers into this object, so it can be asked for again and
    // each copy leads to the same fakes.
    LaunchServices services()
    {
        LaunchServices s;
        s.app = &app;
        // Runs later, when the launch code calls it, and uses `this` then. Each call makes a new
        // desk that belongs to the caller, but they all write to the one log.
        s.makeDesk = [this](AppModel&) { return std::make_unique<LoggingDesk>(log); };
        s.alerts = &alerts;
        s.statusItems = &statusItems;
        s.widgets = &widgets;
        s.capture = &capture;
        s.hotKeys = &hotKeys;
        s.widgetBridge = &bridge;
        s.settings = &settings;
        s.notesWindow = &notesWindow;
        s.presentation = &presentation;
        s.searchIndex = &searchIndex;
        s.routines = &routines;
        s.shortcutPhrases = &phrases;
        s.onboarding = &onboarding;
        s.palette = &palette;
        s.screens = &screens;
        s.sleep = &sleep;
        return s;
    }

    // The router's services and the notes window on the model.
    void wireRouter(AppModel& model)
    {
        // These are the same objects services() gives out, apart from `captured`, which reaches
        // the code only through the router below.
        model.noteOps().setNotesWindow(&notesWindow);
        model.setCapturePanel(&capture);
        model.setSettingsOpener(&settings);
        model.setStatusItems(&statusItems);
        model.urlRouter().setCapturedStickies(&captured);
    }
    // Undoes wireRouter() setter by setter, so a service added there needs its null here as well.
    // Call it before the fakes are destroyed if the model lives longer. It is static because it
    // needs nothing from the fakes.
    static void unwireRouter(AppModel& model)
    {
        model.noteOps().setNotesWindow(nullptr);
        model.setCapturePanel(nullptr);
        model.setSettingsOpener(nullptr);
        model.setStatusItems(nullptr);
        model.urlRouter().setCapturedStickies(nullptr);
    }
};
