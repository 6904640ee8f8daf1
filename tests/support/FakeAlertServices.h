/*
 * Notes each chime and each notification call in a list instead of playing or showing anything, so
 * a test can compare what was asked for and in which order. Cards posted, plan items and removals
 * share one list, which keeps their order relative to each other.
 */
#pragma once

#include "Alerts/Chime.h"
#include "CheckItem.h"
#include "Model/NotificationPanelService.h"
#include "Store/Sticky.h"

#include <QList>
#include <QStringList>

// Recording stand-ins for what the alert centre fires into.

class RecordingChime : public Chime {
public:
    QList<int> played;
    void playChime(int count) override { played << count; }
};

class RecordingNotificationPanel : public NotificationPanelService {
public:
    // "due:<UUID>", "early:<UUID>", "timer:<UUID>", "plan:<UUID>:<ITEM>" and "remove:<key>", in order.
    QStringList calls;

    void post(Sticky& sticky, CardKind kind) override
    {
        // Any kind other than due and early is noted as "timer:".
        const char* name = kind == CardKind::due ? "due:" : kind == CardKind::early ? "early:" : "timer:";
        calls << QLatin1String(name) + uuidText(sticky.uuid());
    }
    void postPlan(Sticky& sticky, const CheckItem& item) override
    {
        calls << QStringLiteral("plan:") + uuidText(sticky.uuid()) + u':' + uuidText(item.id);
    }
    void remove(const QString& key) override { calls << QStringLiteral("remove:") + key; }
};
