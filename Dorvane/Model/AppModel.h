#pragma once

#include "Calendar.h"
#include "Model/ModelServices.h"
#include "Model/ToastMessage.h"
#include "Screens.h"
#include "Store/DeviceState.h"
#include "Store/Sticky.h"
#include "UuidKey.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Database;
class DatabaseOps;
class DeskOps;
class ConfirmDeleteOps;
class EditorOps;
class URLRouter;
class PlanOps;
class TodayOps;
class PadOps;
class RoutineOps;
class ReminderOps;
class SampleOps;
class CaptureOps;
class CanvasOps;
class NoteOps;
class StickyOps;
class ZoneSource;
class NotificationPanelService;
class OnboardingService;
class DesktopSet;
class HintBox;
class Prefs;
class ModelContext;
class Note;
class Pad;
class Sticky;
class Store;
class TodayItem;
class UndoManager;

// The one object through which windows, menus, commands and routines read and change
// stored content. It owns the store, keeps the desk state, caches every stored list in
// fetch order and gives every operation the same machinery: lookups, the refresh after
// structural changes, the debounced save, undo groups and toasts. Main thread only.
class AppModel : public QObject {
    Q_OBJECT
public:
    struct Config {
        bool inMemory = false;
        // Where "device.json" lives; the store's data folder when empty.
        QString dataFolder;
        // The on-disk store's folder; the data folder when empty.
        QString storeFolder;
        // The user's calendar; the system's when absent.
        std::optional<Calendar> calendar;
        // A settings file of its own (test runs); the user's settings when empty.
        QString prefsFile;
    };

    explicit AppModel(const Config& config, QObject* parent = nullptr);
    ~AppModel() override;

    // The process's model, created on first use with the on-disk store.
    static AppModel& shared();
    // Tests install their own model as the shared one (null removes it).
    static void setShared(AppModel* model);

    Store& container() { return *m_container; }
    ModelContext& context();
    UndoManager* undoManager() const;
    const QString& dataFolder() const { return m_dataFolder; }
    const Calendar& calendar() const { return m_calendar; }
    Prefs& prefs() const { return *m_prefs; }
    void setCalendar(const Calendar& calendar) { m_calendar = calendar; }
    // Moves the calendar to another zone, keeping its locale and first weekday; stored instants
    // stay as they are, what is pending is rescheduled.
    void setTimeZone(const QTimeZone& zone);
    // Follows the computer's zone while the app runs.
    void followZone(ZoneSource& source);

    // Desk state: every write announces a change.
    const DeviceState& device() const { return m_device; }
    void setDevice(const DeviceState& device);
    void updateDevice(const std::function<void(DeviceState&)>& change);

    const QList<Sticky*>& stickies() const { return m_stickies; }
    const QList<Pad*>& pads() const { return m_pads; }
    const QList<Note*>& notes() const { return m_notes; }
    const QList<Database*>& databases() const { return m_databases; }
    const QList<DesktopSet*>& sets() const { return m_sets; }
    const QList<TodayItem*>& today() const { return m_today; }

    Sticky* sticky(const std::optional<QUuid>& id) const;
    Note* note(const std::optional<QUuid>& id) const;
    Pad* pad(const std::optional<QUuid>& id) const;
    Database* database(const std::optional<QUuid>& id) const;

    const std::optional<ToastMessage>& toast() const { return m_toast; }
    qint64 deskRevision() const { return m_deskRevision; }
    const UuidSet& shaking() const { return m_shaking; }
    void setShaking(const UuidSet& shaking);
    const std::optional<QUuid>& selectedNote() const { return m_selectedNote; }
    void setSelectedNote(const std::optional<QUuid>& id);
    const QDateTime& now() const { return m_now; }
    void setNow(const QDateTime& now);

    // Services of the layers above; each may be null.
    DeskService* desk() const { return m_desk; }
    void setDesk(DeskService* desk) { m_desk = desk; }
    EditorDocument* activeEditor() const { return m_activeEditor; }
    void setActiveEditor(EditorDocument* editor) { m_activeEditor = editor; }
    // The note editor's operations on the model side.
    EditorOps& editorOps();
    // The feature operations, made with the model and living as long as it.
    ReminderOps& reminderOps() { return *m_reminderOps; }
    const ReminderOps& reminderOps() const { return *m_reminderOps; }
    DatabaseOps& databaseOps() { return *m_databaseOps; }
    DeskOps& deskOps() { return *m_deskOps; }
    const DeskOps& deskOps() const { return *m_deskOps; }
    RoutineOps& routineOps() { return *m_routineOps; }
    PadOps& padOps() { return *m_padOps; }
    ConfirmDeleteOps& confirmDeleteOps() { return *m_confirmDeleteOps; }
    TodayOps& todayOps() { return *m_todayOps; }
    const TodayOps& todayOps() const { return *m_todayOps; }
    PlanOps& planOps() { return *m_planOps; }
    const PlanOps& planOps() const { return *m_planOps; }
    URLRouter& urlRouter() { return *m_urlRouter; }
    SampleOps& sampleOps() { return *m_sampleOps; }
    CaptureOps& captureOps() { return *m_captureOps; }
    const CaptureOps& captureOps() const { return *m_captureOps; }
    CanvasOps& canvasOps() { return *m_canvasOps; }
    const CanvasOps& canvasOps() const { return *m_canvasOps; }
    NoteOps& noteOps() { return *m_noteOps; }
    const NoteOps& noteOps() const { return *m_noteOps; }
    StickyOps& stickyOps() { return *m_stickyOps; }
    const StickyOps& stickyOps() const { return *m_stickyOps; }

    void setAlerts(AlertService* alerts) { m_alerts = alerts; }
    AlertService* alerts() const { return m_alerts; }
    void setSearchIndex(SearchIndexService* index) { m_searchIndex = index; }
    void setWidgetPublisher(WidgetPublisher* publisher) { m_widgetPublisher = publisher; }
    WidgetPublisher* widgetPublisher() const { return m_widgetPublisher; }
    void setToastPresenter(ToastPresenter* presenter) { m_toastPresenter = presenter; }
    void setAppearance(AppearanceService* appearance) { m_appearance = appearance; }
    void setNotificationPanel(NotificationPanelService* panel) { m_notificationPanel = panel; }
    NotificationPanelService* notificationPanel() const { return m_notificationPanel; }

    void reload();
    // The refresh after stickies, pads, notes, databases or sets were added, removed or regrouped.
    void deskChanged();
    // After a note's content or title changed in place: what shows the notes draws again.
    void bumpDeskRevision();
    // Rebuilds the search index at once, so what must leave it (a locked note's text) leaves now.
    void reindexSearchNow();
    // A save a short while after the last request; every request also asks for a widget publish.
    void scheduleSave();
    bool savePending() const { return m_saveTimer.isActive(); }
    void setSaveDelay(int milliseconds) { m_saveTimer.setInterval(milliseconds); }
    void saveNow();

    void undo();
    void redo();
    // Every user-visible change of stored content runs inside one named undo step.
    void withUndoGroup(const QString& actionName, const std::function<void()>& change);
    // Runs bookkeeping writes that are never undoable.
    void withoutUndo(const std::function<void()>& change);
    // Writes with undo registration off, between two passes of processing pending changes.
    void quietChange(const std::function<void()>& change);
    // Runs one named undo step that stays a step of its own, and returns its serial for
    // `undoStepAction`; 0 when it registered nothing or sits inside an outer step.
    quint64 undoStep(const QString& actionName, const std::function<void()>& change);
    // A toast's "Undo": undoes that step only while it is the newest one, else does nothing.
    std::function<void()> undoStepAction(quint64 serial);

    void showToast(const QString& text, const std::optional<QString>& actionTitle = std::nullopt,
        std::function<void()> action = {});
    // A notice that never takes a toast's button away: while a toast with a button is on screen it
    // waits until that toast has left; a later notice replaces a waiting one.
    void showNotice(const QString& text);
    // A toast that takes no other toast's time: shown at once when none is on screen, otherwise
    // once the one on screen has left (a toast replacing that one is waited for too).
    void showToastAfterCurrent(const QString& text, const std::optional<QString>& actionTitle = std::nullopt,
                               std::function<void()> action = {});
    // The presenter's word that the toast with this id has left the screen.
    void toastHidden(const QUuid& id);

    HintBox* hintBox(const QUuid& stickyID);
    // The sticky's hint box when one was made; never makes one.
    HintBox* existingHintBox(const QUuid& stickyID) const { return m_hintBoxes.value(stickyID); }

    // A sticky in the cached list that undo has not taken away.
    Sticky* liveSticky(const QUuid& id) const;
    // The pad's live sheets by ascending `padOrder`, ties in list order; the first is the top sheet.
    QList<Sticky*> sheets(const Pad& pad) const;
    QList<Sticky*> looseStickies() const;
    // The title menus, toasts, alerts and accessibility labels give a sticky.
    QString displayTitle(const Sticky& sticky) const;
    // After a sheet left: deletes the emptied pad, else renumbers its sheets 0, 1, 2, ...
    // Runs inside the caller's undo step.
    void settlePad(Pad& pad);
    void toggleAppearance();

    // The screens new stickies are placed on; without them a new sticky gets no stored frame
    // and the desk gives it its first spot.
    void setScreens(Screens* screens) { m_screens = screens; }
    Screens* screens() const { return m_screens; }
    void setOnboarding(OnboardingService* onboarding) { m_onboarding = onboarding; }
    OnboardingService* onboarding() const { return m_onboarding; }
    // Read back by the feature folders.
    void setCapturePanel(class CapturePanelService* panel) { m_capturePanel = panel; }
    class CapturePanelService* capturePanel() const { return m_capturePanel; }
    void setSettingsOpener(class SettingsOpenerService* opener) { m_settingsOpener = opener; }
    class SettingsOpenerService* settingsOpener() const { return m_settingsOpener; }
    void setStatusItems(class StatusItemService* items) { m_statusItems = items; }
    class StatusItemService* statusItems() const { return m_statusItems; }

Q_SIGNALS:
    void deviceChanged();
    void stickiesChanged();
    void padsChanged();
    void notesChanged();
    void databasesChanged();
    void setsChanged();
    void todayChanged();
    void toastChanged();
    void deskRevisionChanged();
    void shakingChanged();
    void selectedNoteChanged();
    void nowChanged();
    // The calendar's zone changed: what shows days or times should draw again.
    void calendarChanged();
    // One save ran (for tests and the quit sequence).
    void saved();

private:
    void registerUndoMarker();

    Screens* m_screens = nullptr;
    OnboardingService* m_onboarding = nullptr;
    class CapturePanelService* m_capturePanel = nullptr;
    class SettingsOpenerService* m_settingsOpener = nullptr;
    class StatusItemService* m_statusItems = nullptr;
    std::unique_ptr<Store> m_container;
    std::unique_ptr<EditorOps> m_editorOps;
    std::unique_ptr<ReminderOps> m_reminderOps;
    std::unique_ptr<DatabaseOps> m_databaseOps;
    std::unique_ptr<DeskOps> m_deskOps;
    std::unique_ptr<RoutineOps> m_routineOps;
    std::unique_ptr<PadOps> m_padOps;
    std::unique_ptr<StickyOps> m_stickyOps;
    std::unique_ptr<ConfirmDeleteOps> m_confirmDeleteOps;
    std::unique_ptr<TodayOps> m_todayOps;
    std::unique_ptr<PlanOps> m_planOps;
    std::unique_ptr<URLRouter> m_urlRouter;
    std::unique_ptr<SampleOps> m_sampleOps;
    std::unique_ptr<CaptureOps> m_captureOps;
    std::unique_ptr<CanvasOps> m_canvasOps;
    std::unique_ptr<NoteOps> m_noteOps;
    std::unique_ptr<Prefs> m_prefs;
    QString m_dataFolder;
    Calendar m_calendar;
    DeviceState m_device;
    QList<Sticky*> m_stickies;
    // The stickies by identifier: every view looks its sticky up, many times, on a desk of hundreds.
    UuidHash<Sticky*> m_stickyIndex;
    QList<Pad*> m_pads;
    QList<Note*> m_notes;
    QList<Database*> m_databases;
    QList<DesktopSet*> m_sets;
    QList<TodayItem*> m_today;
    std::optional<ToastMessage> m_toast;
    bool m_toastOnScreen = false;
    std::optional<QString> m_waitingNotice;
    std::optional<ToastMessage> m_nextToast; // waits for the toast on screen to leave
    qint64 m_deskRevision = 0;
    UuidSet m_shaking;
    UuidHash<HintBox*> m_hintBoxes;
    std::optional<QUuid> m_selectedNote;
    QDateTime m_now;
    DeskService* m_desk = nullptr;
    EditorDocument* m_activeEditor = nullptr;
    AlertService* m_alerts = nullptr;
    SearchIndexService* m_searchIndex = nullptr;
    WidgetPublisher* m_widgetPublisher = nullptr;
    ToastPresenter* m_toastPresenter = nullptr;
    AppearanceService* m_appearance = nullptr;
    NotificationPanelService* m_notificationPanel = nullptr;
    QTimer m_saveTimer;
};
