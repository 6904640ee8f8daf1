/*
 * Loads the stored objects into in-memory lists and carries changes from there to the screen, the
 * undo stack and the disk. reload() fetches the lists and signals those that differ; deskChanged()
 * follows it with the search, panel, alert and save requests a structural change needs. Undoable
 * writes go through withUndoGroup() or undoStep(), bookkeeping through withoutUndo() or
 * quietChange(); where they process the context's pending changes decides which step a
 * registration lands in. Toasts share one on-screen slot, with one waiting toast and one waiting
 * notice released by toastHidden().
 */
#include "Model/AppModel.h"

#include "Log.h"
#include "Model/CanvasOps.h"
#include "Model/CaptureOps.h"
#include "Model/ConfirmDeleteOps.h"
#include "Model/DatabaseOps.h"
#include "Model/DeskOps.h"
#include "Model/EditorOps.h"
#include "Model/HintBox.h"
#include "Model/NoteOps.h"
#include "Model/PadOps.h"
#include "Model/PlanOps.h"
#include "Model/ReminderOps.h"
#include "Model/RoutineOps.h"
#include "Model/SampleOps.h"
#include "Model/StickyOps.h"
#include "Model/StoreLifetime.h"
#include "Model/TodayOps.h"
#include "Model/URLRouter.h"
#include "Store/Clock.h"
#include "Store/Database.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Persistence.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/Store.h"
#include "Store/TodayItem.h"
#include "Store/UndoManager.h"
#include "UuidKey.h"
#include "ZoneSource.h"

#include <QPointer>

#include <algorithm>


namespace {

AppModel* g_shared = nullptr;

Calendar systemCalendar()
{
    // The remainder turns Qt's Sunday, 7, into 7 % 7 + 1 = 1, and Monday, 1, into 2.
    const QLocale locale = QLocale::system();
    // Qt counts Monday 1 ... Sunday 7; the calendar counts Sunday 1 ... Saturday 7.
    const int firstWeekday = int(locale.firstDayOfWeek()) % 7 + 1;
    return Calendar(QTimeZone::systemTimeZone(), locale, firstWeekday);
}

// A linear search that returns the first match; an absent identifier gives null, so callers can
// pass an optional straight through.
template<class T>
T* findByUuid(const QList<T*>& list, const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    for (T* object : list) {
        if (object->uuid() == *id)
            return object;
    }
    return nullptr;
}

// Assigns a fetched list and announces it only when it changed; an index, when given, is brought in
// line before anyone hears of it.
template<class T>
void assignList(QList<T*>& list, QList<T*> fetched, AppModel* model, void (AppModel::*changed)(),
    UuidHash<T*>* index = nullptr)
{
    // The lists hold pointers, so this compares which objects are present and in what order. An
    // object edited in place leaves the list equal and no signal goes out; bumpDeskRevision()
    // covers that case.
    if (fetched == list)
        return;
    list = std::move(fetched);
    if (index) {
        index->clear();
        index->reserve(list.size());
        // The first of any two with one identifier, as a search of the list finds.
        for (T* object : std::as_const(list)) {
            if (!index->contains(object->uuid()))
                index->insert(object->uuid(), object);
        }
    }
    Q_EMIT(model->*changed)();
}

} // namespace

AppModel::AppModel(const Config& config, QObject* parent)
    : QObject(parent)
    , m_dataFolder(config.dataFolder.isEmpty() ? ::dataFolder() : config.dataFolder)
    , m_calendar(config.calendar.value_or(systemCalendar()))
{
    m_prefs = config.prefsFile.isEmpty() ? std::make_unique<Prefs>() : std::make_unique<Prefs>(config.prefsFile);
    m_device = DeviceState::load(m_dataFolder);
    m_now = Clock::now();
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(250);
    connect(&m_saveTimer, &QTimer::timeout, this, &AppModel::saveNow);
    // The operations receive the model while m_container is still null, so their constructors must
    // not call context() or undoManager(). The order also matters among them: those taken by
    // reference, such as DeskOps and NoteOps for PadOps, have to exist first.
    m_reminderOps = std::make_unique<ReminderOps>(*this);
    m_databaseOps = std::make_unique<DatabaseOps>(*this);
    m_deskOps = std::make_unique<DeskOps>(*this);
    m_routineOps = std::make_unique<RoutineOps>(*this);
    m_sampleOps = std::make_unique<SampleOps>(*this);
    m_noteOps = std::make_unique<NoteOps>(*this);
    m_padOps = std::make_unique<PadOps>(*this, *m_deskOps, *m_noteOps);
    m_canvasOps = std::make_unique<CanvasOps>(*this, *m_noteOps);
    m_stickyOps = std::make_unique<StickyOps>(*this, *m_deskOps, *m_padOps);
    m_confirmDeleteOps = std::make_unique<ConfirmDeleteOps>(*this);
    m_todayOps = std::make_unique<TodayOps>(*this, *m_stickyOps);
    m_planOps = std::make_unique<PlanOps>(*this, *m_stickyOps, *m_reminderOps);
    m_captureOps = std::make_unique<CaptureOps>(*this, *m_stickyOps, *m_noteOps);
    m_urlRouter = std::make_unique<URLRouter>(*this, *m_stickyOps, *m_noteOps, *m_captureOps);

    if (config.inMemory || !config.storeFolder.isEmpty())
        m_container = makeContainer(config.inMemory, config.storeFolder);
    else
        m_container = makeContainer(false);
    // Fills the lists before the clean-up calls below, which are given a model that can already
    // answer lookups.
    reload();
    // A note locked (by the lock, an undo or a redo) leaves the search index before anything can
    // store the lock, so no search finds it from then on, not even after a crash.
    connect(&context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int attribute) {
        if (attribute != Note::Attr::locked || !m_searchIndex)
            return;
        if (const auto* note = dynamic_cast<const Note*>(object); note && note->locked())
            m_searchIndex->withhold(note->uuid());
    });
    // A run that ended without quitting cleanly leaves the history of deleted notes behind.
    noteOps().purgeOrphanedVersions();
    // Nothing can be undone yet, so a window that is gone now never comes back.
    StoreLifetime::pruneDeviceState(*this);
}


// Made on first use, unlike the other operations, which the constructor makes.
EditorOps& AppModel::editorOps()
{
    if (!m_editorOps)
        m_editorOps = std::make_unique<EditorOps>();
    return *m_editorOps;
}

AppModel::~AppModel()
{
    // Another model may have been installed since, and destroying this one must not remove it.
    if (g_shared == this)
        g_shared = nullptr;
}

AppModel& AppModel::shared()
{
    if (!g_shared)
        g_shared = new AppModel(Config{});
    return *g_shared;
}

// Only the pointer is stored: the model installed before is not deleted. After null, the next
// shared() creates a model with the on-disk store.
void AppModel::setShared(AppModel* model)
{
    g_shared = model;
}

ModelContext& AppModel::context()
{
    return m_container->mainContext();
}

UndoManager* AppModel::undoManager() const
{
    return m_container->mainContext().undoManager();
}

void AppModel::setDevice(const DeviceState& device)
{
    m_device = device;
    Q_EMIT deviceChanged();
}

// The signal goes out even when the change leaves the state equal. No save is scheduled here; the
// new state reaches the disk with the next saveNow().
void AppModel::updateDevice(const std::function<void(DeviceState&)>& change)
{
    change(m_device);
    Q_EMIT deviceChanged();
}

Sticky* AppModel::sticky(const std::optional<QUuid>& id) const
{
    if (!id)
        return nullptr;
    // The index is rebuilt only when the list changes, so a hit is checked against the object's
    // current identifier, and a miss or mismatch falls back to searching the list.
    if (Sticky* found = m_stickyIndex.value(*id); found && found->uuid() == *id)
        return found;
    return findByUuid(m_stickies, id);
}

// Searches the cached list, which leaves archived notes out, so an archived note gives null here.
Note* AppModel::note(const std::optional<QUuid>& id) const
{
    return findByUuid(m_notes, id);
}

Pad* AppModel::pad(const std::optional<QUuid>& id) const
{
    return findByUuid(m_pads, id);
}

Database* AppModel::database(const std::optional<QUuid>& id) const
{
    return findByUuid(m_databases, id);
}

void AppModel::setShaking(const UuidSet& shaking)
{
    if (shaking == m_shaking)
        return;
    m_shaking = shaking;
    Q_EMIT shakingChanged();
}

void AppModel::setSelectedNote(const std::optional<QUuid>& id)
{
    if (id == m_selectedNote)
        return;
    m_selectedNote = id;
    Q_EMIT selectedNoteChanged();
}

void AppModel::setNow(const QDateTime& now)
{
    if (now == m_now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
}

// Each list is announced as soon as it is assigned, before the later ones are fetched. A slot on
// stickiesChanged therefore still sees the previous pads, notes, databases, sets and today items.
void AppModel::reload()
{
    ModelContext& ctx = context();
    assignList(m_stickies,
        ctx.fetch<Sticky>([](const Sticky& s) { return !s.archived(); },
            [](const Sticky& a, const Sticky& b) { return a.created() < b.created(); }),
        this, &AppModel::stickiesChanged, &m_stickyIndex);
    assignList(m_pads, ctx.fetch<Pad>({}, [](const Pad& a, const Pad& b) { return a.created() < b.created(); }), this,
        &AppModel::padsChanged);
    // Sorted by last update, newest first, so editing a note can change the order and count as a
    // changed list on the next reload.
    assignList(m_notes,
        ctx.fetch<Note>([](const Note& n) { return !n.archived(); },
            [](const Note& a, const Note& b) { return a.updated() > b.updated(); }),
        this, &AppModel::notesChanged);
    assignList(m_databases, ctx.fetch<Database>(), this, &AppModel::databasesChanged);
    assignList(m_sets,
        ctx.fetch<DesktopSet>({}, [](const DesktopSet& a, const DesktopSet& b) { return a.order() < b.order(); }), this,
        &AppModel::setsChanged);
    assignList(m_today,
        ctx.fetch<TodayItem>({}, [](const TodayItem& a, const TodayItem& b) { return a.order() < b.order(); }), this,
        &AppModel::todayChanged);
}

void AppModel::reindexSearchNow()
{
    if (m_searchIndex)
        m_searchIndex->reindexNow();
}

void AppModel::deskChanged()
{
    // Comes first so that the index, the panels and the alerts work from the fresh lists.
    reload();
    if (m_searchIndex)
        m_searchIndex->scheduleReindex();
    // Bumped even when reload() found every list equal, so that changes inside the objects are
    // drawn too.
    bumpDeskRevision();
    if (m_desk)
        m_desk->syncPanels(false);
    if (m_alerts)
        m_alerts->scheduleReschedule();
    scheduleSave();
}

void AppModel::bumpDeskRevision()
{
    ++m_deskRevision;
    Q_EMIT deskRevisionChanged();
}

void AppModel::scheduleSave()
{
    if (m_widgetPublisher)
        m_widgetPublisher->schedulePublish();
    // With the 250 ms delay, requests at 0 and 200 ms give one save at 450 ms; a steady stream of
    // requests keeps putting it off.
    m_saveTimer.start(); // restarts a pending one
}

void AppModel::saveNow()
{
    // A direct call also covers the pending request, so the timer does not fire a second save
    // afterwards.
    m_saveTimer.stop();
    ModelContext& ctx = context();
    if (ctx.hasChanges()) {
        QString error;
        if (!ctx.save(&error))
            qCWarning(logApp, "save failed: %s", qUtf8Printable(error));
    }
    // Written whether or not the store had changes or its save succeeded. The signal below
    // likewise says that a save ran, not that it worked.
    m_device.save(m_dataFolder);
    Q_EMIT saved();
}

void AppModel::undo()
{
    // Flushed before the step so that edits the editor still holds are handed over first, and
    // reloaded after it because the step may have changed the content being shown.
    if (m_activeEditor)
        m_activeEditor->flush();
    if (UndoManager* manager = undoManager())
        manager->undo();
    if (m_activeEditor)
        m_activeEditor->reload();
}

void AppModel::redo()
{
    if (m_activeEditor)
        m_activeEditor->flush();
    if (UndoManager* manager = undoManager())
        manager->redo();
    if (m_activeEditor)
        m_activeEditor->reload();
}

void AppModel::registerUndoMarker()
{
    UndoManager* manager = undoManager();
    if (!manager)
        return;
    // The marker puts itself back on the other stack, so the inverse step carries one too.
    manager->registerUndo([this] {
        registerUndoMarker();
        context().processPendingChanges();
    });
}

void AppModel::withUndoGroup(const QString& actionName, const std::function<void()>& change)
{
    UndoManager* manager = undoManager();
    if (manager)
        manager->beginUndoGrouping();
    // Gives the group an entry even when the change registers nothing, so a group is empty only
    // while registration is off.
    registerUndoMarker();
    change();
    // Must run before the group closes, so that what the context registers for this change belongs
    // to this step.
    context().processPendingChanges();
    if (manager) {
        // Named before it closes: a group left empty (registration off) is dropped, and its
        // name must not land on the step before it.
        manager->setActionName(actionName);
        manager->endUndoGrouping();
    }
}

void AppModel::withoutUndo(const std::function<void()>& change)
{
    UndoManager* manager = undoManager();
    if (manager)
        manager->disableUndoRegistration();
    change();
    // Runs while registration is still off; after it is enabled again, these changes would become
    // undoable. Changes pending from before the call are swept up here as well, which is why
    // quietChange() processes those first.
    context().processPendingChanges();
    if (manager)
        manager->enableUndoRegistration();
}

void AppModel::showToast(const QString& text, const std::optional<QString>& actionTitle, std::function<void()> action)
{
    m_toast = ToastMessage::make(text, actionTitle, std::move(action));
    // Without a presenter nobody would report the toast gone, so it does not count as on screen
    // and nothing queues behind it.
    m_toastOnScreen = m_toastPresenter != nullptr;
    Q_EMIT toastChanged();
    if (m_toastPresenter)
        m_toastPresenter->show(*m_toast);
}

void AppModel::setTimeZone(const QTimeZone& zone)
{
    if (!zone.isValid() || zone.id() == m_calendar.timeZone().id())
        return;
    m_calendar = Calendar(zone, m_calendar.locale(), m_calendar.firstWeekday());
    Q_EMIT calendarChanged();
    if (m_alerts)
        m_alerts->scheduleReschedule();
}

void AppModel::followZone(ZoneSource& source)
{
    connect(&source, &ZoneSource::zoneChanged, this, [this, &source] { setTimeZone(source.zone()); });
    // Takes over the current zone at once, since the signal only tells of later changes.
    setTimeZone(source.zone());
}

void AppModel::showNotice(const QString& text)
{
    if (m_toastOnScreen && m_toast && m_toast->hasButton()) {
        m_waitingNotice = text;
        return;
    }
    showToast(text);
}

void AppModel::showToastAfterCurrent(const QString& text, const std::optional<QString>& actionTitle,
                                     std::function<void()> action)
{
    if (m_toastOnScreen) {
        // There is one waiting place: a later call replaces the waiting toast together with its
        // action.
        m_nextToast = ToastMessage::make(text, actionTitle, std::move(action));
        return;
    }
    showToast(text, actionTitle, std::move(action));
}

void AppModel::toastHidden(const QUuid& id)
{
    // Ignores a late report about a toast that has been replaced. If B took A's place, the word
    // that A has gone must not mark B as hidden or release what waits for it.
    if (!m_toast || m_toast->id != id)
        return;
    m_toastOnScreen = false;
    // A waiting notice follows the waiting toast, which it may not take the place of.
    if (std::optional<ToastMessage> next = std::exchange(m_nextToast, std::nullopt)) {
        showToast(next->text, next->actionTitle, std::move(next->action));
        return;
    }
    // Reached only when no toast was waiting. With both waiting, the toast is shown first and the
    // notice stays until that toast is reported hidden.
    if (const std::optional<QString> notice = std::exchange(m_waitingNotice, std::nullopt))
        showToast(*notice);
}

HintBox* AppModel::hintBox(const QUuid& stickyID)
{
    // A reference to the hash's own slot, which is created as null for a new sticky, so the
    // assignment below also stores the box. The model is its parent and deletes it at the latest
    // with itself.
    HintBox*& box = m_hintBoxes[stickyID];
    if (!box)
        box = new HintBox(this);
    return box;
}

quint64 AppModel::undoStep(const QString& actionName, const std::function<void()>& change)
{
    UndoManager* manager = undoManager();
    if (manager && !manager->isUndoRegistrationEnabled()) {
        // An empty group would pass its name on to the step before it.
        change();
        context().processPendingChanges();
        return 0;
    }
    // Registrations made earlier in this event stay a step of their own.
    context().processPendingChanges();
    const quint64 before = manager ? manager->undoSerial() : 0;
    withUndoGroup(actionName, change);
    // Inside an outer group the step is not closed yet, so there is no serial of its own to hand
    // out.
    if (!manager || manager->groupingLevel() > 0)
        return 0;
    // A serial of 7 before and 8 after returns 8; 7 both times means nothing was registered and
    // returns 0.
    const quint64 after = manager->undoSerial();
    return after != before ? after : 0;
}

std::function<void()> AppModel::undoStepAction(quint64 serial)
{
    // The toast may outlive the model, so the action holds a guarded pointer and does nothing once
    // the model is gone.
    return [model = QPointer<AppModel>(this), serial] {
        if (!model || serial == 0)
            return;
        UndoManager* manager = model->undoManager();
        if (!manager)
            return;
        EditorDocument* editor = model->activeEditor();
        if (editor)
            editor->flush();
        // Together with the flush above, this settles outstanding edits before the serials are
        // compared. If they form a newer step, the serial no longer matches and that step is left
        // alone.
        model->context().processPendingChanges();
        if (manager->undoSerial() == serial)
            manager->undo();
        if (editor)
            editor->reload();
    };
}

// The list is refreshed only by reload(), so it can still hold a sticky that has been deleted
// since.
Sticky* AppModel::liveSticky(const QUuid& id) const
{
    Sticky* found = sticky(id);
    return found && !found->isDeleted() ? found : nullptr;
}

QList<Sticky*> AppModel::sheets(const Pad& pad) const
{
    const QUuid padID = pad.uuid();
    QList<Sticky*> result;
    for (Sticky* sticky : m_stickies) {
        if (!sticky->isDeleted() && sticky->padUUID() == padID)
            result.append(sticky);
    }
    std::stable_sort(result.begin(), result.end(),
        [](const Sticky* a, const Sticky* b) { return a->padOrder() < b->padOrder(); });
    return result;
}

QList<Sticky*> AppModel::looseStickies() const
{
    QList<Sticky*> result;
    for (Sticky* sticky : m_stickies) {
        if (!sticky->isDeleted() && !sticky->padUUID())
            result.append(sticky);
    }
    return result;
}

QString AppModel::displayTitle(const Sticky& sticky) const
{
    if (sticky.kind() == StickyKind::linked) {
        // A note that is archived or gone is not in the cached list, and the sticky then gets the
        // general title.
        const Note* linked = note(sticky.noteUUID());
        return linked ? linked->title() : QStringLiteral("Linked note");
    }
    const QString title = sticky.displayTitle();
    return title.isEmpty() ? QStringLiteral("Sticky") : title;
}

void AppModel::settlePad(Pad& pad)
{
    // Counts the live stickies in the cached list, so the departing sheet must already be deleted
    // or moved off the pad, and a sheet added since the last reload() is not seen. Remaining
    // orders 0, 2, 5 become 0, 1, 2.
    const QList<Sticky*> remaining = sheets(pad);
    if (remaining.isEmpty()) {
        context().remove(&pad);
        return;
    }
    for (qsizetype i = 0; i < remaining.size(); ++i)
        remaining[i]->setPadOrder(i);
}

void AppModel::quietChange(const std::function<void()>& change)
{
    // Settles earlier changes while registration is still as the caller had it, so they keep their
    // undo.
    context().processPendingChanges();
    withoutUndo(change);
}

void AppModel::toggleAppearance()
{
    const QString key = QStringLiteral("appearance");
    const QString stored = prefs().stringValue(key);
    QString next;
    if (stored == QLatin1String("light"))
        next = QStringLiteral("dark");
    else if (stored == QLatin1String("dark"))
        next = QStringLiteral("light");
    else
        next = m_appearance && m_appearance->looksDark() ? QStringLiteral("light") : QStringLiteral("dark");
    // Stored before applyAppearance() runs, so the new value is already in place by then.
    prefs().setValue(key, next);
    if (m_appearance)
        m_appearance->applyAppearance();
    showToast(QStringLiteral("Appearance: ") + next.left(1).toUpper() + next.mid(1));
}
