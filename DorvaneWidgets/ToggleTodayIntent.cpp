/*
 * Turns a tick into a setToday action queued in the shared container, then posts the notice.
 */
#include "ToggleTodayIntent.h"

#include "ContainerJson.h"
#include "WidgetLog.h"
#include "WidgetNotice.h"
#include "WidgetShared.h"

ToggleTodayIntent ToggleTodayIntent::make(const QUuid& item, bool done)
{
    return {ContainerJson::uuidText(item), done};
}

bool ToggleTodayIntent::perform(const std::optional<QString>& container, const QDateTime& now, WidgetNotice* notice) const
{
    // The id is parsed back because item is a public string that need not come from make();
    // nothing is written or posted if that fails.
    const std::optional<QUuid> id = ContainerJson::readUuid(QJsonValue(item));
    if (!id)
        return false;
    const bool written = WidgetShared::enqueue(WidgetAction{WidgetAction::Kind::setToday, *id, done, now}, container);
    if (!written)
        qCWarning(logWidgets, "widgets: tick of %s not saved in %s", qUtf8Printable(item),
                  qUtf8Printable(container.value_or(QStringLiteral("(no container)"))));
    if (notice)
        notice->post();
    return written;
}
