#include "Alerts/AlertCenter.h"

#include "Alerts/Chime.h"
#include "ClockWatcher.h"
#include "DayPlan.h"
#include "Log.h"
#include "Model/AppModel.h"
#include "Model/DeskOps.h"
#include "Model/NotificationPanelService.h"
#include "Model/PadOps.h"
#include "Model/PlanOps.h"
#include "Model/ReminderOps.h"
#include "Model/StatusItemService.h"
#include "SystemNotifier.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UuidKey.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

QString eventText(const AlertEvent& event)
{
    const char* name = "due";
    switch (event.kind) {
    case AlertEvent::Kind::early:
        name = "early";
        break;
    case AlertEvent::Kind::due:
        name = "due";
        break;
    case AlertEvent::Kind::reRing:
        name = "reRing";
        break;
    case AlertEvent::Kind::timerDone:
        name = "timerDone";
        break;
    }
    return QLatin1String(name) + u'(' + NotificationPanelService::uuidText(event.id) + u')';
}

} // namespace

AlertCenter::AlertCenter(const Services& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    // A coarse timer may wake a little before the second and fire everything a second late.
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    m_tickTimer.setSingleShot(true);
    connect(&m_tickTimer, &QTimer::timeout, this, &AlertCenter::loop);
    m_rescheduleTimer.setTimerType(Qt::PreciseTimer);
    m_rescheduleTimer.setSingleShot(true);
    m_rescheduleTimer.setInterval(rescheduleMilliseconds);
    connect(&m_rescheduleTimer, &QTimer::timeout, this, &AlertCenter::reschedule);
}

AlertCenter::~AlertCenter()
{
    if (m_model && m_model->alerts() == this)
        m_model->setAlerts(nullptr);
}

void AlertCenter::start(AppModel& model)
{
    m_model = &model;
    model.setAlerts(this);
    registerCategories();
    if (SystemNotifier* notifier = m_services.notifier) {
        connect(notifier, &SystemNotifier::responded, this, &AlertCenter::respond);
        // The service came back or went away: read the permission again and rebuild.
        connect(notifier, &SystemNotifier::authorizationChanged, this, [this] {
            refreshAuthorization([self = QPointer<AlertCenter>(this)] {
                if (self)
                    self->scheduleReschedule();
            });
        });
    }
    settle(Clock::now());

    refreshAuthorization([self = QPointer<AlertCenter>(this)] {
        if (self)
            self->scheduleReschedule();
    });

    if (ClockWatcher* clock = m_services.clock) {
        connect(clock, &ClockWatcher::clockChanged, this, [this] {
            tick(Clock::now());
            scheduleReschedule();
        });
        // The next-up text shows times of the zone.
        connect(clock, &ClockWatcher::timeZoneChanged, this, &AlertCenter::scheduleReschedule);
    }
    // A tick between changes reads only what the stickies hold, so any change of them, or of the
    // list, may bring the next thing to do closer.
    ModelContext& context = model.context();
    connect(&context, &ModelContext::objectChanged, this, [this](PersistentObject* object) {
        if (dynamic_cast<Sticky*>(object))
            wakeSoon();
    });
    connect(&context, &ModelContext::objectInserted, this, &AlertCenter::wakeSoon);
    connect(&context, &ModelContext::objectRemoved, this, &AlertCenter::wakeSoon);
    connect(&model, &AppModel::stickiesChanged, this, &AlertCenter::wakeSoon);
    m_started = true;
    // The first tick runs on the next turn of the event loop.
    m_tickTimer.start(0);
}

void AlertCenter::settle(const QDateTime& now)
{
    AppModel& model = *m_model;
    const QList<Sticky*> stickies = model.stickies();
    QList<AlertState> states;
    states.reserve(stickies.size());
    for (const Sticky* sticky : stickies)
        states << model.reminderOps().alertState(*sticky);
    // Reminders that fell due over a minute ago become fired without ringing.
    AlertEngine::settleAtLaunch(states, now);
    // Every state goes back, changed or not, to the sticky it was built from.
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (!stickies.at(i)->isDeleted())
            model.reminderOps().applyAlertState(states.at(i), *stickies.at(i));
    }

    for (Sticky* plan : model.planOps().planStickies()) {
        const QList<CheckItem> stored = plan->items();
        QList<CheckItem> settled = stored;
        DayPlan::settleAtLaunch(settled, now);
        if (settled == stored)
            continue;
        model.context().processPendingChanges();
        model.withoutUndo([&] { plan->setItems(settled); });
    }
}

int AlertCenter::tickDelay(const QDateTime& after)
{
    const qint64 ms = after.toMSecsSinceEpoch();
    const qint64 intoSecond = ((ms % 1000) + 1000) % 1000;
    const int left = int(1000 - intoSecond);
    // Never two ticks less than 50 ms apart.
    return left <= 50 ? 50 : left;
}

int AlertCenter::wakeDelay(const QDateTime& after, const QDateTime& wake)
{
    const int soonest = tickDelay(after);
    const qint64 from = after.toMSecsSinceEpoch();
    const qint64 latest = 60'000 - ((from % 60'000) + 60'000) % 60'000;
    qint64 at = wake.toMSecsSinceEpoch();
    const qint64 intoSecond = ((at % 1000) + 1000) % 1000;
    if (intoSecond)
        at += 1000 - intoSecond;
    return int(std::clamp<qint64>(at - from, soonest, std::max<qint64>(soonest, latest)));
}

std::optional<QDateTime> AlertCenter::nextWake(const QList<AlertState>& states, const QDateTime& now)
{
    if (!now.isValid())
        return std::nullopt;
    const qint64 at = now.toMSecsSinceEpoch();
    std::optional<qint64> next;
    const auto consider = [&](qint64 moment) {
        if (moment > at && (!next || moment < *next))
            next = moment;
    };
    constexpr qint64 minute = 60'000;
    constexpr qint64 hour = 60 * minute;
    // Next-up looks this far ahead (AlertEngine::nextUp).
    constexpr qint64 window = 12 * hour;
    using Stage = AlertState::Stage;
    for (const AlertState& state : states) {
        if (state.timerEnd && state.timerEnd->isValid()) {
            // The tray counts it down by the second: the next whole second (its end is one of them).
            consider(at + 1);
        }
        if (!state.due || !state.due->isValid())
            continue;
        const qint64 due = state.due->toMSecsSinceEpoch();
        if (state.stage == Stage::fired) {
            if (state.level == AlertLevel::alarm && state.lastRing && state.lastRing->isValid())
                consider(state.lastRing->toMSecsSinceEpoch() + qint64(AlertEngine::reRingInterval) * 1000 + 1);
            continue;
        }
        if (state.stage == Stage::pending && state.early)
            consider(due - qint64(*state.early) * minute);
        consider(due);
        // The next-up text: it takes the reminder in 12 hours ahead, shows its time, then its
        // minutes ahead in the last hour, rounded up.
        const qint64 ahead = due - at;
        if (ahead >= window)
            consider(due - window + 1);
        else if (ahead >= hour)
            consider(due - hour + 1);
        else if (ahead > 0)
            consider(due - (ahead - 1) / minute * minute);
    }
    if (!next)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*next, Qt::UTC);
}

bool AlertCenter::isWatched(const Sticky& sticky)
{
    return sticky.value(Sticky::Attr::due).isValid() || sticky.value(Sticky::Attr::timerEnd).isValid()
        || sticky.timerRang();
}

void AlertCenter::loop()
{
    tick(Clock::now());
    // A gone model only skips the tick: the loop keeps running, once a minute.
    if (!m_tickTimer.isActive())
        arm(std::nullopt);
}

void AlertCenter::arm(const std::optional<QDateTime>& wake)
{
    if (!m_started)
        return;
    const QDateTime now = Clock::now();
    m_tickTimer.start(wakeDelay(now, wake.value_or(now.addDays(1))));
}

void AlertCenter::wakeSoon()
{
    if (!m_started)
        return;
    const int soon = tickDelay(Clock::now());
    if (!m_tickTimer.isActive() || m_tickTimer.remainingTime() > soon)
        m_tickTimer.start(soon);
}

void AlertCenter::tick(const QDateTime& now)
{
    if (!m_model)
        return;
    AppModel& model = *m_model;
    model.setNow(now);

    QList<Sticky*> watched;
    QList<AlertState> states;
    // Room for every sticky and a few plan items: growing a list of states copies all of them.
    const qsizetype room = model.stickies().size() + 16;
    watched.reserve(room);
    states.reserve(room);
    for (Sticky* sticky : model.stickies()) {
        // A sticky undo took away may linger in the list until the next refresh.
        if (isWatched(*sticky) && !sticky->isDeleted()) {
            watched << sticky;
            states << ReminderOps::tickState(*sticky);
        }
    }
    // Snapshot of what the engine may change, compared without copying the whole list.
    struct Progress {
        AlertState::Stage stage;
        std::optional<QDateTime> lastRing;
        std::optional<QDateTime> timerEnd;
        std::optional<double> timerLeft;
        bool timerRang;
        bool operator==(const Progress&) const = default;
    };
    auto progressOf = [](const AlertState& s) {
        return Progress{s.stage, s.lastRing, s.timerEnd, s.timerLeft, s.timerRang};
    };
    QList<Progress> before;
    before.reserve(states.size());
    for (const AlertState& state : std::as_const(states))
        before << progressOf(state);

    const QList<AlertEvent> events = AlertEngine::tick(states, now);

    for (qsizetype i = 0; i < states.size(); ++i) {
        if (progressOf(states.at(i)) != before.at(i))
            model.reminderOps().applyAlertState(states.at(i), *watched.at(i));
    }
    for (const AlertEvent& event : events)
        fire(event);
    if (!events.isEmpty())
        model.scheduleSave();

    firePlanItems(now);

    // Next-up reads only states with a due time or a running timer: the watched ones, as just
    // written back, and each plan's next timed item. Titles only shape the winner's label, so
    // only the winner's are looked up, and the pick is made again with them.
    if (!m_model)
        return;
    const qsizetype stickyStates = states.size();
    states << planNextUpStates(now);
    const Calendar& calendar = model.calendar();
    m_nextUp = AlertEngine::nextUp(states, now, calendar, calendar.locale());
    if (m_nextUp.kind != AlertEngine::NextUp::Kind::none) {
        for (qsizetype i = 0; i < stickyStates; ++i) {
            if (states.at(i).id == m_nextUp.id)
                states[i].title = model.displayTitle(*watched.at(i));
        }
        m_nextUp = AlertEngine::nextUp(states, now, calendar, calendar.locale());
    }
    if (StatusItemService* items = model.statusItems())
        items->updateNext(m_nextUp);

    // Plan items ring at their start; the states above hold only each plan's next one.
    std::optional<QDateTime> wake = nextWake(states, now);
    for (const Sticky* plan : model.planOps().planStickies()) {
        for (const CheckItem& item : plan->items()) {
            if (item.rang != true && !item.done && item.at && *item.at > now && (!wake || *item.at < *wake))
                wake = item.at;
        }
    }
    // Whatever the tick wrote has woken it for the next second; this is the one it needs.
    arm(wake);
}

void AlertCenter::fire(const AlertEvent& event)
{
    if (!m_model)
        return;
    qCInfo(logApp, "alert %s", qUtf8Printable(eventText(event)));
    Sticky* sticky = m_model->sticky(event.id);
    if (!sticky || sticky->isDeleted())
        return;
    NotificationPanelService* panel = m_model->notificationPanel();
    Chime* chime = m_services.chime;
    const bool alarm = sticky->level() == AlertLevel::alarm;
    using Kind = NotificationPanelService::CardKind;
    switch (event.kind) {
    case AlertEvent::Kind::early:
        if (panel)
            panel->post(*sticky, Kind::early);
        break;
    case AlertEvent::Kind::due:
    case AlertEvent::Kind::reRing:
        if (panel)
            panel->post(*sticky, Kind::due);
        if (chime)
            chime->playChime(alarm ? 3 : 1);
        if (alarm)
            shake(sticky->uuid());
        break;
    case AlertEvent::Kind::timerDone:
        if (panel)
            panel->post(*sticky, Kind::timer);
        if (chime)
            chime->playChime(2);
        shake(sticky->uuid());
        break;
    }
}

void AlertCenter::firePlanItems(const QDateTime& now)
{
    if (!m_model)
        return;
    AppModel& model = *m_model;
    for (Sticky* plan : model.planOps().planStickies()) {
        QList<CheckItem> items = plan->items();
        if (items.isEmpty())
            continue;
        const QList<QUuid> rung = DayPlan::due(items, now);
        if (rung.isEmpty())
            continue;
        model.context().processPendingChanges();
        model.withoutUndo([&] { plan->setItems(items); });
        model.scheduleSave();

        // One card, one chime and one shake per plan: for the latest item, the first on a tie.
        const CheckItem* latest = nullptr;
        for (const CheckItem& item : std::as_const(items)) {
            if (!rung.contains(item.id))
                continue;
            if (!latest || (item.at && (!latest->at || *item.at > *latest->at)))
                latest = &item;
        }
        if (!latest)
            continue;
        qCInfo(logApp, "alert plan %s", qUtf8Printable(NotificationPanelService::uuidText(latest->id)));
        if (NotificationPanelService* panel = model.notificationPanel())
            panel->postPlan(*plan, *latest);
        if (m_services.chime)
            m_services.chime->playChime(1);
        shake(plan->uuid());
    }
}

QList<AlertState> AlertCenter::planNextUpStates(const QDateTime& now) const
{
    QList<AlertState> states;
    if (!m_model)
        return states;
    for (const Sticky* plan : m_model->planOps().planStickies()) {
        const QList<CheckItem> items = plan->items();
        const std::optional<int> next = DayPlan::summary(items, now).next;
        if (!next || *next < 0 || *next >= items.size() || !items.at(*next).at)
            continue;
        AlertState state(plan->uuid(), items.at(*next).text);
        state.due = items.at(*next).at;
        states << state;
    }
    return states;
}

void AlertCenter::shake(const QUuid& stickyID)
{
    if (!m_model)
        return;
    UuidSet shaking = m_model->shaking();
    shaking.insert(stickyID);
    m_model->setShaking(shaking);
    QTimer::singleShot(shakeMilliseconds, this, [this, stickyID] {
        if (!m_model)
            return;
        UuidSet still = m_model->shaking();
        still.remove(stickyID);
        m_model->setShaking(still);
    });
}

void AlertCenter::scheduleReschedule()
{
    // A burst of changes costs one rebuild, after the last of them.
    m_rescheduleTimer.start();
    // What changed may come due sooner than the tick waits for, or show another next-up text.
    wakeSoon();
}

void AlertCenter::refreshAuthorization(std::function<void()> then)
{
    SystemNotifier* notifier = m_services.notifier;
    if (!notifier) {
        // Nothing to ask counts as never decided.
        m_authorized = false;
        if (then)
            then();
        return;
    }
    notifier->authorizationStatus(
        [self = QPointer<AlertCenter>(this), then = std::move(then)](SystemNotifier::Authorization status) {
            if (!self)
                return;
            self->m_authorized = status == SystemNotifier::Authorization::authorized
                || status == SystemNotifier::Authorization::provisional;
            if (then)
                then();
        });
}

void AlertCenter::ensureAuthorization()
{
    // Runs after the operation that asked for it has returned.
    QTimer::singleShot(0, this, [this] {
        SystemNotifier* notifier = m_services.notifier;
        if (!notifier)
            return;
        notifier->authorizationStatus([self = QPointer<AlertCenter>(this)](SystemNotifier::Authorization status) {
            if (!self)
                return;
            switch (status) {
            case SystemNotifier::Authorization::denied:
                self->m_authorized = false;
                return;
            case SystemNotifier::Authorization::authorized:
            case SystemNotifier::Authorization::provisional:
            case SystemNotifier::Authorization::ephemeral:
                self->m_authorized = true;
                return;
            case SystemNotifier::Authorization::notDetermined:
                break;
            }
            SystemNotifier* asked = self->m_services.notifier;
            if (!asked)
                return;
            asked->requestAuthorization([self](bool granted) {
                if (!self)
                    return;
                self->m_authorized = granted;
                // Said once: the service answers "denied" from now on. Never over an Undo.
                if (!granted && self->m_model)
                    self->m_model->showNotice(
                        QStringLiteral("Notifications are off — reminders still show while Dorvane is running"));
                self->scheduleReschedule();
            });
        });
    });
}

void AlertCenter::authorizationState(std::function<void(std::optional<bool>)> done)
{
    SystemNotifier* notifier = m_services.notifier;
    if (!notifier) {
        done(std::nullopt);
        return;
    }
    notifier->authorizationStatus([done = std::move(done)](SystemNotifier::Authorization status) {
        switch (status) {
        case SystemNotifier::Authorization::notDetermined:
            done(std::nullopt);
            return;
        case SystemNotifier::Authorization::denied:
            done(false);
            return;
        default:
            done(true);
            return;
        }
    });
}

void AlertCenter::clearDelivered(const QString& thread)
{
    // Started before the change it belongs to, finished after it; nobody waits for it.
    QTimer::singleShot(0, this, [this, thread] {
        SystemNotifier* notifier = m_services.notifier;
        if (!notifier)
            return;
        notifier->deliveredNotifications([self = QPointer<AlertCenter>(this), thread](QList<SystemNotifier::Delivered> all) {
            if (!self || !self->m_services.notifier)
                return;
            QStringList identifiers;
            for (const SystemNotifier::Delivered& delivered : std::as_const(all)) {
                if (delivered.thread == thread)
                    identifiers << delivered.identifier;
            }
            if (!identifiers.isEmpty())
                self->m_services.notifier->removeDelivered(identifiers);
        });
    });
}

void AlertCenter::revealSticky(const QUuid& stickyID)
{
    if (!m_model)
        return;
    AppModel& model = *m_model;
    Sticky* sticky = model.sticky(stickyID);
    if (!sticky || sticky->isDeleted())
        return;
    if (model.device().hidden)
        model.deskOps().toggleHidden();
    if (model.device().presentation)
        model.deskOps().setPresentation(false, false);
    if (Pad* pad = model.pad(sticky->padUUID())) {
        if (pad->hidden())
            model.padOps().setPadHidden(*pad, false);
        if (pad->collapsed())
            model.padOps().setPadCollapsed(*pad, false);
        // A pad outside the active desktop set would stay out of sight: it joins the set.
        if (!model.deskOps().isShownOnDesk(pad->uuid())) {
            model.deskOps().addToActiveSet(pad->uuid());
            if (DeskService* desk = model.desk())
                desk->syncPanels(false);
        }
    } else if (!model.deskOps().isShownOnDesk(stickyID)) {
        model.deskOps().addToActiveSet(stickyID);
        if (DeskService* desk = model.desk())
            desk->syncPanels(false);
    }
    if (DeskService* desk = model.desk())
        desk->bringToFront(stickyID);
}
