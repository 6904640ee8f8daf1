/*
 * Keeps one pointer per interface, null until something is registered. The pointers own nothing,
 * so a registered object must be replaced or cleared here before it is destroyed.
 */
#include "Model/StickyOperations.h"

namespace {
ReminderOperations* g_reminders = nullptr;
PlanOperations* g_plans = nullptr;
} // namespace

ReminderOperations* ReminderOperations::shared()
{
    return g_reminders;
}

void ReminderOperations::setShared(ReminderOperations* operations)
{
    g_reminders = operations;
}

PlanOperations* PlanOperations::shared()
{
    return g_plans;
}

void PlanOperations::setShared(PlanOperations* operations)
{
    g_plans = operations;
}
