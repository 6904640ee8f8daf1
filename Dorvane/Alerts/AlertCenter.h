#pragma once

#include "AlertEngine.h"
#include "Model/ModelServices.h"
#include "SystemNotifier.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class AppModel;
class Chime;
class ClockWatcher;
class Sticky;

// The app's one clock for reminders, timers and timed day-plan items. On whole seconds it runs
// the alert engine over every watched sticky, writes back what changed and fires what came due: a
// log line, a card, the chime and, for alarms and finished timers, a shake. It ticks only on the
// seconds that matter: the first whole second at or after anything fires or the next-up text
// changes, every second while a timer counts down, at least on every whole minute, and on the
// next whole second after a sticky or a setting changed. It holds the notification permission,
// clears a sticky's delivered notifications and reveals stickies. Main thread only; it keeps no
// per-sticky state between ticks.
class AlertCenter : public QObject, public AlertService {
    Q_OBJECT
public:
    // What the centre works with besides the model; each may be null and is then skipped.
    struct Services {
        SystemNotifier* notifier = nullptr;
        Chime* chime = nullptr;
        ClockWatcher* clock = nullptr;
    };

    explicit AlertCenter(const Services& services, QObject* parent = nullptr);
    ~AlertCenter() override;

    // Binds the model, settles the stored state silently, reads the permission, watches the clock
    // and starts the tick loop. Once, at launch, after the desk windows exist.
    void start(AppModel& model);
    // One pass of the clock at `now`.
    void tick(const QDateTime& now);

    // AlertService
    void scheduleReschedule() override;
    void revealSticky(const QUuid& stickyID) override;
    void clearDelivered(const QString& thread) override;
    void ensureAuthorization() override;

    // Reads the permission into `authorized` without asking the user, then runs `then`.
    void refreshAuthorization(std::function<void()> then = {});
    // For the alert settings: none while undecided, false when denied, true otherwise.
    void authorizationState(std::function<void(std::optional<bool>)> done);

    // Whether system notifications may be scheduled; none until first known.
    std::optional<bool> authorized() const { return m_authorized; }
    const AlertEngine::NextUp& nextUp() const { return m_nextUp; }
    bool running() const { return m_started; }
    // Milliseconds until the loop's next tick; -1 when none waits.
    int nextTickIn() const { return m_tickTimer.remainingTime(); }

    // Rebuilds the pending system notifications; runs 0.3 s after the last request.
    void reschedule();
    // The notification categories and their buttons, registered once at start.
    void registerCategories();
    static QList<SystemNotifier::Category> notificationCategories();
    // Carries out the user's answer to a system notification: `sticky` and `item` are the
    // notification's "sticky" and "item" values, `action` the button's identifier.
    void handleResponse(const std::optional<QString>& sticky, const std::optional<QString>& item,
        const QString& action);
    // The most system notifications that wait for their time after a rebuild.
    static constexpr int maxNotificationRequests = 60;

    // Milliseconds from `after` to just past the next whole second, never less than 50: the
    // millisecond clock reads at most one short, so waking after the full count never lands
    // before the second.
    static int tickDelay(const QDateTime& after);
    // Milliseconds from `after` to the tick that serves `wake`: the first whole second at or after
    // it (as a tick every second would have reached it), never sooner than `tickDelay`, at most
    // to the next whole minute.
    static int wakeDelay(const QDateTime& after, const QDateTime& wake);
    // The first moment after `now` at which a tick has something to do for these states (as the
    // engine left them at `now`): an early warning, a due time, a re-ring, a timer's end or its next
    // second, or a change of the next-up text; none when nothing lies ahead.
    static std::optional<QDateTime> nextWake(const QList<AlertState>& states, const QDateTime& now);
    // Has a due time, a running timer or a rung timer: only these go through the engine.
    static bool isWatched(const Sticky& sticky);
    // How long a shaken sticky stays in the model's shaking set.
    static constexpr int shakeMilliseconds = 1100;
    static constexpr int rescheduleMilliseconds = 300;

Q_SIGNALS:
    // A notification rebuild has finished adding, or stopped early (no service, no permission).
    void rescheduled();

private:
    void loop();
    // Waits for the tick that `wake` needs (at the latest the next whole minute).
    void arm(const std::optional<QDateTime>& wake);
    // Something the tick reads changed: ticks on the next whole second unless it will sooner.
    void wakeSoon();
    void fire(const AlertEvent& event);
    void firePlanItems(const QDateTime& now);
    QList<AlertState> planNextUpStates(const QDateTime& now) const;
    void shake(const QUuid& stickyID);
    void settle(const QDateTime& now);
    void addNextRequest(quint64 rebuild);
    QList<SystemNotifier::Request> planRequests(int budget) const;
    void respond(const QString& action, const QVariantMap& userInfo);

    Services m_services;
    QPointer<AppModel> m_model;
    QTimer m_tickTimer;
    QTimer m_rescheduleTimer;
    bool m_started = false;
    std::optional<bool> m_authorized;
    AlertEngine::NextUp m_nextUp;
    // The running rebuild's number and what it has still to add.
    quint64 m_rebuild = 0;
    QList<SystemNotifier::Request> m_toAdd;
    std::optional<int> m_planBudget;
};
