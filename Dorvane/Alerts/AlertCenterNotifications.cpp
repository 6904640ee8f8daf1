/*
 * Hands reminders, timers and day-plan items to the system as notifications that wait for their
 * time, and carries out the buttons pressed on them. A rebuild drops what is pending, queues
 * requests for the stickies in `m_toAdd` and adds them one by one, with each completion callback
 * starting the next. When that queue runs dry, the plan items are read and queued with the room
 * left over. The number in `m_rebuild` ties a chain of callbacks to its rebuild, so a newer one
 * ends it. The ids a request carries in `userInfo` come back with the answer and decide whether it
 * goes to a plan item or to the sticky itself.
 */
#include "Alerts/AlertCenter.h"

#include "DayPlan.h"
#include "Model/AppModel.h"
#include "Model/NotificationPanelService.h"
#include "Model/PlanOps.h"
#include "Model/ReminderOps.h"
#include "Model/StickyOperations.h"
#include "Model/URLRouter.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"

#include <algorithm>

namespace {

using Request = SystemNotifier::Request;

const QString kReminder = QStringLiteral("REMINDER");
const QString kTimer = QStringLiteral("TIMER");
const QString kDot = QStringLiteral(" · ");

QString uuidText(const QUuid& id)
{
    return NotificationPanelService::uuidText(id);
}

// The trigger matches the fire time to the whole second.
qint64 wholeSeconds(const QDateTime& date)
{
    // Integer division drops the milliseconds: 5,900 ms becomes second 5, not 6.
    return date.toMSecsSinceEpoch() / 1000;
}

// A timer and an early warning return their own text; a due time and a re-ring share the tail
// below the switch, where a repeat rule adds its label.
QString fireSubtitle(const Sticky& sticky, AlertEvent::Kind kind)
{
    switch (kind) {
    case AlertEvent::Kind::timerDone:
        return QStringLiteral("Timer done · ") + Shorthand::duration(sticky.timerTotal().value_or(0));
    case AlertEvent::Kind::early:
        return QStringLiteral("Starts in %1 min").arg(sticky.early().value_or(5));
    case AlertEvent::Kind::due:
    case AlertEvent::Kind::reRing:
        break;
    }
    QString subtitle = sticky.meetURL() ? QStringLiteral("Starting now") : QStringLiteral("Now");
    if (const std::optional<Repeat> rule = sticky.repeatRule())
        subtitle += kDot + rule->label;
    return subtitle;
}

// Joining a list keeps the dots right when the item has no length: "Now · Day plan", with no empty
// part between.
QString planSubtitle(const CheckItem& item)
{
    QStringList parts{QStringLiteral("Now")};
    if (item.minutes)
        parts << DayPlan::duration(*item.minutes);
    parts << QStringLiteral("Day plan");
    return parts.join(kDot);
}

} // namespace

// The button identifiers are the strings `handleResponse` compares against, and the category names
// are those the requests carry. Change one side and the button falls through to revealing the
// sticky.
QList<SystemNotifier::Category> AlertCenter::notificationCategories()
{
    using Action = SystemNotifier::Action;
    return {
        {kReminder,
            {Action{QStringLiteral("SNOOZE_10"), QStringLiteral("Snooze 10 min")},
                Action{QStringLiteral("SNOOZE_60"), QStringLiteral("Snooze 1 hour")},
                Action{QStringLiteral("DONE"), QStringLiteral("Done")}},
            QStringLiteral("Snooze it or mark it done in Dorvane.")},
        {kTimer,
            {Action{QStringLiteral("PLUS_1"), QStringLiteral("+1 min")},
                Action{QStringLiteral("PLUS_5"), QStringLiteral("+5 min")},
                Action{QStringLiteral("STOP"), QStringLiteral("Stop"), true}},
            QStringLiteral("Add minutes or stop it in Dorvane.")},
    };
}

void AlertCenter::registerCategories()
{
    if (SystemNotifier* notifier = m_services.notifier)
        notifier->setCategories(notificationCategories());
}

void AlertCenter::reschedule()
{
    // A rebuild still adding stops at its next request: this one replaces everything.
    const quint64 rebuild = ++m_rebuild;
    m_toAdd.clear();
    m_planBudget.reset();
    if (!m_model)
        return;
    AppModel& model = *m_model;
    SystemNotifier* notifier = m_services.notifier;
    if (!notifier) {
        Q_EMIT rescheduled();
        return;
    }

    QList<AlertState> states;
    states.reserve(model.stickies().size());
    for (const Sticky* sticky : model.stickies()) {
        if (!sticky->isDeleted())
            states << model.reminderOps().alertState(*sticky);
    }
    const QList<AlertEngine::UpcomingFire> fires =
        AlertEngine::upcomingFires(states, Clock::now(), model.calendar(), maxNotificationRequests);

    // Cleared before the permission check, so a rebuild without permission leaves no old request
    // waiting.
    notifier->removeAllPending();
    // An optional that is still empty also differs from true, so an undecided permission stops
    // here just like a refused one.
    if (m_authorized != true) {
        Q_EMIT rescheduled();
        return;
    }

    const bool sound = model.prefs().boolValue(QStringLiteral("chime"));
    for (const AlertEngine::UpcomingFire& fire : fires) {
        const Sticky* sticky = model.sticky(fire.id);
        if (!sticky || sticky->isDeleted())
            continue;
        Request request;
        // The second is part of the identifier because one sticky may have several fires ahead,
        // which need separate requests.
        request.identifier = uuidText(sticky->uuid()) + u':' + QString::number(wholeSeconds(fire.date));
        request.title = model.displayTitle(*sticky);
        request.subtitle = fireSubtitle(*sticky, fire.kind.kind);
        request.thread = uuidText(sticky->uuid());
        request.category = fire.kind.kind == AlertEvent::Kind::timerDone ? kTimer : kReminder;
        request.sound = sound;
        request.userInfo = {{QStringLiteral("sticky"), request.thread}};
        request.at = QDateTime::fromSecsSinceEpoch(wholeSeconds(fire.date), Qt::UTC);
        m_toAdd << request;
    }
    // Day-plan items fill what the fires leave.
    m_planBudget = int(std::max<qsizetype>(0, maxNotificationRequests - fires.size()));
    // With 45 fires the budget is 15; with 60 it is 0 and no plan item is added. A fire skipped
    // above for a missing sticky still counts. The budget has to be set before this call, which
    // reads it at once when the queue is empty.
    addNextRequest(rebuild);
}

void AlertCenter::addNextRequest(quint64 rebuild)
{
    // A callback from an older rebuild ends here without emitting `rescheduled`; the newer chain
    // does that when it finishes.
    if (rebuild != m_rebuild || !m_model)
        return;
    SystemNotifier* notifier = m_services.notifier;
    // The budget doubles as a flag that the plans are still to be read. Resetting it first makes
    // this happen once per rebuild; otherwise an emptied queue would be filled with the same items
    // again.
    if (m_toAdd.isEmpty() && m_planBudget) {
        const int budget = *m_planBudget;
        m_planBudget.reset();
        m_toAdd = planRequests(budget);
    }
    if (m_toAdd.isEmpty() || !notifier) {
        Q_EMIT rescheduled();
        return;
    }
    // Taken off the queue before the call, so the callback finds only what is left.
    const Request request = m_toAdd.takeFirst();
    // Each addition is awaited before the next; a failed one is passed over.
    notifier->add(request, [self = QPointer<AlertCenter>(this), rebuild](bool) {
        // The service may answer after this object is gone; the guarded pointer is then null and
        // the chain ends.
        if (self)
            self->addNextRequest(rebuild);
    });
}

// The budget is spent in plan order, then item order, not by time: with 2 left and three coming
// items in the first plan, its first two are taken and later plans get none.
QList<SystemNotifier::Request> AlertCenter::planRequests(int budget) const
{
    QList<Request> requests;
    if (!m_model)
        return requests;
    AppModel& model = *m_model;
    const QDateTime now = Clock::now();
    const bool sound = model.prefs().boolValue(QStringLiteral("chime"));
    for (const Sticky* plan : model.planOps().planStickies()) {
        if (budget <= 0)
            break;
        if (plan->isDeleted())
            continue;
        const QString planText = uuidText(plan->uuid());
        for (const CheckItem& item : plan->items()) {
            if (budget <= 0)
                break;
            // An item due exactly now is left out too, since ringing it is the tick's work. An
            // unset `rang` counts as not rung.
            if (item.done || item.rang.value_or(false) || !item.at || *item.at <= now)
                continue;
            Request request;
            const QString itemText = uuidText(item.id);
            // The item's id keeps two items of one plan apart when they start in the same second.
            request.identifier = planText + u':' + itemText + u':' + QString::number(wholeSeconds(*item.at));
            request.title = item.text.isEmpty() ? QStringLiteral("Next in your plan") : item.text;
            request.subtitle = planSubtitle(item);
            request.thread = planText;
            request.category = kReminder;
            request.sound = sound;
            // The extra "item" value is what sends the answer to the plan branch of
            // `handleResponse`, as the category is the same as a reminder's.
            request.userInfo = {{QStringLiteral("sticky"), planText}, {QStringLiteral("item"), itemText}};
            request.at = QDateTime::fromSecsSinceEpoch(wholeSeconds(*item.at), Qt::UTC);
            requests << request;
            // Spent also when the addition fails.
            --budget;
        }
    }
    return requests;
}

void AlertCenter::respond(const QString& action, const QVariantMap& userInfo)
{
    // Only string values count; anything else reads as absent.
    auto text = [&](const QString& key) -> std::optional<QString> {
        // A missing key gives an invalid variant, whose type is not a string, so it also ends as
        // absent.
        const QVariant value = userInfo.value(key);
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    handleResponse(text(QStringLiteral("sticky")), text(QStringLiteral("item")), action);
}

void AlertCenter::handleResponse(const std::optional<QString>& stickyText, const std::optional<QString>& itemText,
    const QString& action)
{
    if (!m_model || !stickyText)
        return;
    AppModel& model = *m_model;
    const std::optional<QUuid> stickyID = URLRouter::parseUUID(*stickyText);
    if (!stickyID)
        return;
    Sticky* sticky = model.sticky(*stickyID);
    if (!sticky || sticky->isDeleted())
        return;
    // Without an item id that parses, the answer is treated as one for the sticky itself.
    if (const std::optional<QUuid> itemID = itemText ? URLRouter::parseUUID(*itemText) : std::nullopt) {
        PlanOperations* plans = PlanOperations::shared();
        if (action == QLatin1String("SNOOZE_10") || action == QLatin1String("SNOOZE_60")) {
            if (plans)
                plans->movePlanItemLater(*sticky, *itemID, action == QLatin1String("SNOOZE_10") ? 10 : 60);
        } else if (action == QLatin1String("DONE")) {
            if (plans)
                plans->markPlanItemDone(*sticky, *itemID);
        } else {
            // Any other action, a timer button included, just brings the plan into view.
            revealSticky(*stickyID);
        }
        // The item's card goes whatever the action was, even when no plan operations were there to
        // carry it out.
        if (NotificationPanelService* panel = model.notificationPanel())
            panel->remove(NotificationPanelService::planKey(*stickyID, *itemID));
        return;
    }

    if (action == QLatin1String("SNOOZE_10"))
        model.reminderOps().snoozeSticky(*sticky, AlertEngine::Snooze::minutes(10));
    else if (action == QLatin1String("SNOOZE_60"))
        model.reminderOps().snoozeSticky(*sticky, AlertEngine::Snooze::minutes(60));
    else if (action == QLatin1String("DONE"))
        model.reminderOps().completeReminder(*sticky);
    else if (action == QLatin1String("PLUS_1"))
        model.reminderOps().addTimerMinutes(*sticky, 1);
    else if (action == QLatin1String("PLUS_5"))
        model.reminderOps().addTimerMinutes(*sticky, 5);
    else if (action == QLatin1String("STOP"))
        model.reminderOps().removeTimer(*sticky);
    else
        revealSticky(*stickyID);
    // The answer does not say which card is showing, so both keys are removed. They are built from
    // the id, not from the sticky, which the action above may have changed.
    if (NotificationPanelService* panel = model.notificationPanel()) {
        panel->remove(NotificationPanelService::reminderKey(*stickyID));
        panel->remove(NotificationPanelService::timerKey(*stickyID));
    }
}
