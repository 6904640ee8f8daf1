#include "Alerts/AlertCenter.h"

#include "Model/AppModel.h"

// The mirror of reminders into system notifications builds on these two; until it does, the
// categories are not registered and a rebuild only announces that it ran.

void AlertCenter::registerCategories() {}

void AlertCenter::reschedule()
{
    if (!m_model)
        return;
    Q_EMIT rescheduled();
}
