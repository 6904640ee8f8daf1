/*
 * Stands in for the reminder and plan operations that code reaches through the shared instances,
 * and notes each call as a short text in `calls`. Constructing it installs it for both interfaces
 * and destroying it clears both, so a test only has to keep one in scope. Apart from starting a
 * timer, the calls leave the sticky unchanged.
 */
#pragma once

#include "Model/StickyOperations.h"
#include "Store/Clock.h"
#include "Store/Sticky.h"

#include <QStringList>

// Records what the menus ask of the alert centre and the planning subsystem, and does the little
// the menus read back (a started timer's total). Registers itself for its lifetime.
class FakeStickyOperations : public ReminderOperations, public PlanOperations {
public:
    FakeStickyOperations()
    {
        ReminderOperations::setShared(this);
        PlanOperations::setShared(this);
    }
    ~FakeStickyOperations() override
    {
        // Clears the shared instance without looking at who is registered, so two of these must
        // not overlap: the end of one would also unregister the other.
        ReminderOperations::setShared(nullptr);
        PlanOperations::setShared(nullptr);
    }

    struct Reminder {
        QUuid sticky;
        QDateTime due;
        std::optional<AlertLevel> level;
        // Compares all three fields, so a reminder with no level differs from one with a level
        // given. It also lets a test compare whole lists.
        bool operator==(const Reminder&) const = default;
    };
    QList<Reminder> reminders;
    QStringList calls;

    void setReminder(Sticky& sticky, const QDateTime& due, std::optional<AlertLevel> level) override
    {
        reminders << Reminder{sticky.uuid(), due, level};
        calls << QStringLiteral("setReminder");
    }
    void setAlertLevel(Sticky&, AlertLevel level) override { calls << QStringLiteral("level:%1").arg(int(level)); }
    void removeReminder(Sticky&) override { calls << QStringLiteral("removeReminder"); }
    void startTimer(Sticky& sticky, qint64 minutes) override
    {
        // Both values are in seconds: 25 minutes give a total of 1500 and an end 1500 seconds
        // after Clock::now().
        sticky.setTimerTotal(double(minutes * 60));
        sticky.setTimerEnd(Clock::now().addSecs(minutes * 60));
        calls << QStringLiteral("startTimer:%1").arg(minutes);
    }
    void removeTimer(Sticky&) override { calls << QStringLiteral("removeTimer"); }
    void showReminderPicker(Sticky&) override { calls << QStringLiteral("picker"); }
    void ensureAuthorization() override { calls << QStringLiteral("authorization"); }
    void openMeetingLink(Sticky&) override { calls << QStringLiteral("meeting"); }
    void moveUnfinishedToTomorrow(Sticky&) override { calls << QStringLiteral("tomorrow"); }
    void movePlanItemLater(Sticky&, const QUuid& item, int minutes) override
    {
        // QUuid writes lower-case digits, so an expected text must be upper-cased too, without
        // braces.
        calls << QStringLiteral("later:%1:%2").arg(item.toString(QUuid::WithoutBraces).toUpper()).arg(minutes);
    }
    void markPlanItemDone(Sticky&, const QUuid& item) override
    {
        calls << QStringLiteral("done:") + item.toString(QUuid::WithoutBraces).toUpper();
    }
};
