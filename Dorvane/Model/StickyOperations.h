#pragma once

#include "AlertLevel.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

class Sticky;

// The reminder and timer operations of the alert centre, as the sticky's menus call them. The
// alert centre registers its implementation at launch; with none registered the menus' entries do
// nothing. Main thread only.
class ReminderOperations {
public:
    virtual ~ReminderOperations() = default;
    // One undo step "Set Reminder"; no level keeps the sticky's level (banner when it has none).
    virtual void setReminder(Sticky& sticky, const QDateTime& due, std::optional<AlertLevel> level) = 0;
    // One undo step "Alert Level", with its toast.
    virtual void setAlertLevel(Sticky& sticky, AlertLevel level) = 0;
    virtual void removeReminder(Sticky& sticky) = 0;
    virtual void startTimer(Sticky& sticky, qint64 minutes) = 0;
    virtual void removeTimer(Sticky& sticky) = 0;
    // The reminder picker panel beside the sticky's window.
    virtual void showReminderPicker(Sticky& sticky) = 0;
    // Asks for notification permission while the user has not decided.
    virtual void ensureAuthorization() = 0;

    static ReminderOperations* shared();
    static void setShared(ReminderOperations* operations);
};

// The day-plan and meeting operations of the planning subsystem, as the sticky's menus call them.
class PlanOperations {
public:
    virtual ~PlanOperations() = default;
    virtual void openMeetingLink(Sticky& sticky) = 0;
    virtual void moveUnfinishedToTomorrow(Sticky& sticky) = 0;
    // A plan item's alert card: start its timer, move it later, tick it. Nothing until plans answer.
    virtual void startPlanItemTimer(Sticky&, const QUuid& /*item*/) {}
    virtual void movePlanItemLater(Sticky&, const QUuid& /*item*/, int /*minutes*/) {}
    virtual void markPlanItemDone(Sticky&, const QUuid& /*item*/) {}

    static PlanOperations* shared();
    static void setShared(PlanOperations* operations);
};
