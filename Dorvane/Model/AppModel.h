#pragma once

#include "Calendar.h"
#include "Screens.h"
#include "Store/DeviceState.h"
#include "Model/ModelServices.h"
#include "Model/ToastMessage.h"
#include "Model/WarningAlertService.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Database;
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
    const QSet<QUuid>& shaking() const { return m_shaking; }
    void setShaking(const QSet<QUuid>& shaking);
    const std::optional<QUuid>& selectedNote() const { return m_selectedNote; }
    void setSelectedNote(const std::optional<QUuid>& id);
    const QDateTime& now() const { return m_now; }
    void setNow(const QDateTime& now);
    QSet<QUuid>& pendingVersionCleanup() { return m_pendingVersionCleanup; }
    QDateTime lastURLSticky() const { return m_lastURLSticky; }
    void setLastURLSticky(const QDateTime& at) { m_lastURLSticky = at; }

    // Services of the layers above; each may be null.
    DeskService* desk() const { return m_desk; }
    void setDesk(DeskService* desk) { m_desk = desk; }
    EditorDocument* activeEditor() const { return m_activeEditor; }
    void setActiveEditor(EditorDocument* editor) { m_activeEditor = editor; }
    void setAlerts(AlertService* alerts) { m_alerts = alerts; }
    AlertService* alerts() const { return m_alerts; }
    void setSearchIndex(SearchIndexService* index) { m_searchIndex = index; }
    void setWidgetPublisher(WidgetPublisher* publisher) { m_widgetPublisher = publisher; }
    void setToastPresenter(ToastPresenter* presenter) { m_toastPresenter = presenter; }

    void reload();
    // The refresh after stickies, pads, notes, databases or sets were added, removed or regrouped.
    void deskChanged();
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

    void showToast(const QString& text, const std::optional<QString>& actionTitle = std::nullopt,
        std::function<void()> action = {});

    HintBox* hintBox(const QUuid& stickyID);

    // ---- Stickies: creation, operations, desk visibility, sets, sheets, commands ----
    // (end of section)

    // ---- Notes, versions, Markdown files, pads, notes on the desktop, tidy ----
    // (end of section)

    // ---- Note index, canvas, database rows, delete confirmation, sketch export ----
    // (end of section)

    // ---- Sample content ----
    // A first run on this computer fills an empty store with the sample; later runs only
    // remember that the check was made. Offsets come from the main screen of `screens`.
    void seedIfNeeded(const Screens& screens);
    // Asks first; then replaces everything in the store and the desk state with the sample.
    // Cannot be undone.
    void restoreSampleNotes(const Screens& screens);
    // Builds the sample into the store and the desk state, outside the undo history. Without a
    // main screen only the databases and notes are made.
    void seedSamples(const Screens& screens);
    WarningAlertService* warningAlerts() const { return m_warningAlerts; }
    void setWarningAlerts(WarningAlertService* alerts) { m_warningAlerts = alerts; }
    // (end of section)

    // ---- URL router ----
    // (end of section)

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
    // One save ran (for tests and the quit sequence).
    void saved();

private:
    void registerUndoMarker();

    // ---- Stickies: creation, operations, desk visibility, sets, sheets, commands (private) ----
    // (end of section)

    // ---- Notes, versions, Markdown files, pads, notes on the desktop, tidy (private) ----
    // (end of section)

    // ---- Note index, canvas, database rows, delete confirmation, sketch export (private) ----
    // (end of section)

    // ---- Sample content (private) ----
    // Stores the sticky's frame with its top left (x, y) from the top left of the screen's
    // visible frame (y downward), and raises it.
    void placeSampleSticky(Sticky& sticky, const Screens::Screen& screen, double x, double y);
    // Stores a frame in stored coordinates on the screen and gives the window the next rank.
    void placeSample(const QUuid& id, const QRectF& frame, const Screens::Screen& screen);
    WarningAlertService* m_warningAlerts = nullptr;
    // (end of section)

    // ---- URL router (private) ----
    // (end of section)

    std::unique_ptr<Store> m_container;
    std::unique_ptr<Prefs> m_prefs;
    QString m_dataFolder;
    Calendar m_calendar;
    DeviceState m_device;
    QList<Sticky*> m_stickies;
    QList<Pad*> m_pads;
    QList<Note*> m_notes;
    QList<Database*> m_databases;
    QList<DesktopSet*> m_sets;
    QList<TodayItem*> m_today;
    std::optional<ToastMessage> m_toast;
    qint64 m_deskRevision = 0;
    QSet<QUuid> m_shaking;
    QHash<QUuid, HintBox*> m_hintBoxes;
    std::optional<QUuid> m_selectedNote;
    QDateTime m_now;
    QSet<QUuid> m_pendingVersionCleanup;
    QDateTime m_lastURLSticky;
    DeskService* m_desk = nullptr;
    EditorDocument* m_activeEditor = nullptr;
    AlertService* m_alerts = nullptr;
    SearchIndexService* m_searchIndex = nullptr;
    WidgetPublisher* m_widgetPublisher = nullptr;
    ToastPresenter* m_toastPresenter = nullptr;
    QTimer m_saveTimer;
};
