#pragma once

#include <QString>
#include <QUuid>

class Sticky;
struct CheckItem;

// The in-app alert panel: one card per key, posted by the alert centre and removed by whoever
// handles the same alert elsewhere.
class NotificationPanelService {
public:
    enum class CardKind {
        due,
        early,
        timer,
    };

    virtual ~NotificationPanelService() = default;
    virtual void post(Sticky& sticky, CardKind kind) = 0;
    // Replaces every plan card of the same sticky.
    virtual void postPlan(Sticky& sticky, const CheckItem& item) = 0;
    // Removes the card with that key, if any.
    virtual void remove(const QString& key) = 0;

    // Card keys: a sticky's reminder (due and early warning), its timer, one of its plan items.
    static QString reminderKey(const QUuid& sticky) { return uuidText(sticky) + QStringLiteral(":r"); }
    static QString timerKey(const QUuid& sticky) { return uuidText(sticky) + QStringLiteral(":t"); }
    static QString planKey(const QUuid& sticky, const QUuid& item)
    {
        return uuidText(sticky) + QStringLiteral(":p:") + uuidText(item);
    }
    // Upper case, hyphenated, no braces: also the sticky's notification thread.
    static QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
};
