#pragma once

#include "Model/CapturePanelService.h"
#include "Model/ModelServices.h"
#include "Model/SettingsOpenerService.h"
#include "Model/StatusItemService.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>

class AppModel;
class AppPlatform;
class DesktopSet;
class HotKeys;
class Note;
class Screens;
class SleepWatcher;

// The parts of the app the launch and quit sequences, the main menu and the hot keys bring up or
// call, each behind a small interface. A part that is not there is skipped.

// Reminders: the per-second tick, notification rebuilding and the in-app alert cards.
class AlertCentreService {
public:
    virtual ~AlertCentreService() = default;
    virtual void start(AppModel& model) = 0;
    virtual void tick(const QDateTime& now) = 0;
    virtual void scheduleReschedule() = 0;
    // Puts the alert cards into keyboard mode; with none, says so in a toast.
    virtual void focusAlerts() = 0;
};

// The desktop Today and Resurfaced panels.
class DesktopWidgetsService {
public:
    virtual ~DesktopWidgetsService() = default;
    virtual void setModel(AppModel* model) = 0;
    virtual void refresh() = 0;
};

// The app's side of the widget exchange.
class WidgetBridgeService {
public:
    virtual ~WidgetBridgeService() = default;
    virtual void start() = 0;
    virtual bool observing() const = 0;
    virtual void cancelPendingPublish() = 0;
    virtual void publish() = 0;
};

// What the shell asks of the notes window, its shared state, the folders and the note lock,
// beyond what the model asks of it.
class NotesWindowCommands {
public:
    virtual ~NotesWindowCommands() = default;
    // Makes the window on first use, puts the app in the task bar and brings the window to the front.
    virtual void show() = 0;
    // The list's filter becomes the canvas (all notes); set only when it is not that already.
    virtual void setCanvasFilter() = 0;
    virtual void setAllNotesFilter() = 0;
    virtual void setShowHistory(bool show) = 0;
    virtual void reconcileFolders(const QList<Note*>& notes) = 0;
    // A folder "New Folder" at the top level, being renamed in the shown window.
    virtual void newFolder() = 0;
    // Unlocks a locked note after the owner proves who they are; locks an unlocked one.
    virtual void toggleLock(Note& note) = 0;
};

class PresentationWatcherService {
public:
    virtual ~PresentationWatcherService() = default;
    virtual void start(AppModel& model) = 0;
};

// The desktop search index of notes.
class NoteSearchIndexService {
public:
    virtual ~NoteSearchIndexService() = default;
    virtual void reindex(const QList<Note*>& notes) = 0;
};

// The phrases by which the desktop's intent service knows the app's actions.
class ShortcutPhrasesService {
public:
    virtual ~ShortcutPhrasesService() = default;
    virtual void updateAppShortcutParameters() = 0;
};

// The first-run checklist sticky and the shortcuts card.
class OnboardingLauncher {
public:
    virtual ~OnboardingLauncher() = default;
    virtual void start() = 0;
    virtual void showShortcutsCard() = 0;
};

// The command palette and the clipboard-to-sticky command.
class CommandPaletteService {
public:
    virtual ~CommandPaletteService() = default;
    virtual void show() = 0;
    virtual bool isVisible() const = 0;
    virtual void hide() = 0;
    virtual void pasteStickyFromClipboard() = 0;
};

// Planning and routines: periodic upkeep, plan items, desktop sets, the evening sweep, day plans.
class RoutinesService {
public:
    virtual ~RoutinesService() = default;
    virtual void runMaintenance(const QDateTime& now) = 0;
    virtual void settlePlanItems() = 0;
    virtual void applySet(DesktopSet& set, bool automatic) = 0;
    virtual void saveCurrentSet() = 0;
    virtual void eveningSweep(bool automatic) = 0;
    virtual void openDayPlan(const QDate& day) = 0;
    // A sticky for the next calendar event; the work runs on and reports in its own toasts.
    virtual void makeMeetingSticky() {}
};

struct LaunchServices {
    AppPlatform* app = nullptr; // required
    // Makes the desk controller, which keeps one window per sticky and pad.
    std::function<std::unique_ptr<DeskService>(AppModel&)> makeDesk;
    AlertCentreService* alerts = nullptr;
    StatusItemService* statusItems = nullptr;
    DesktopWidgetsService* widgets = nullptr;
    CapturePanelService* capture = nullptr;
    HotKeys* hotKeys = nullptr;
    WidgetBridgeService* widgetBridge = nullptr;
    SettingsOpenerService* settings = nullptr;
    NotesWindowCommands* notesWindow = nullptr;
    PresentationWatcherService* presentation = nullptr;
    NoteSearchIndexService* searchIndex = nullptr;
    RoutinesService* routines = nullptr;
    ShortcutPhrasesService* shortcutPhrases = nullptr;
    OnboardingLauncher* onboarding = nullptr;
    CommandPaletteService* palette = nullptr;
    Screens* screens = nullptr;
    SleepWatcher* sleep = nullptr;
};
