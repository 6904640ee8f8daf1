/*
 * Turns an alert card's kind, level and minutes into its badge and buttons, and holds the card
 * list, keyboard flag and focus key that the panel observes. The setters compare first, store
 * second and emit last, so a slot that reads the state back sees the new value. The focus key is
 * stored without a check against the cards; it is matched to one when the focused card is asked
 * for.
 */
#include "Alerts/NotificationPanelState.h"

#include "DayPlan.h"

QString NotificationPanelCard::badge() const
{
    switch (kind) {
    case NotificationKind::due:
        // The level changes the badge of due cards alone; the other kinds ignore it.
        switch (level) {
        case AlertLevel::alarm:
            return QStringLiteral("Alarm");
        case AlertLevel::stays:
            return QStringLiteral("Stays");
        case AlertLevel::banner:
            return QStringLiteral("now");
        }
        // Reached when the level is none of the three above.
        return QStringLiteral("now");
    case NotificationKind::early:
        return QStringLiteral("Heads-up");
    case NotificationKind::timer:
        return QStringLiteral("Timer");
    case NotificationKind::plan:
        return QStringLiteral("Plan");
    }
    return {};
}

QString NotificationPanelCard::primaryTitle() const
{
    switch (kind) {
    case NotificationKind::early:
        return QStringLiteral("OK");
    case NotificationKind::timer:
        return QStringLiteral("Stop");
    case NotificationKind::due:
    case NotificationKind::plan:
        break;
    }
    return QStringLiteral("Done");
}

QList<NotificationPanelCard::Action> NotificationPanelCard::actions() const
{
    switch (kind) {
    case NotificationKind::due:
        return {{QStringLiteral("+10m"), QStringLiteral("10")},
                {QStringLiteral("+1h"), QStringLiteral("60")},
                {QStringLiteral("Evening"), QStringLiteral("eve")},
                {QStringLiteral("Tomorrow"), QStringLiteral("tom")}};
    case NotificationKind::early:
        return {};
    case NotificationKind::timer:
        return {{QStringLiteral("+1 min"), QStringLiteral("+1")},
                {QStringLiteral("+5 min"), QStringLiteral("+5")},
                {QStringLiteral("Restart"), QStringLiteral("restart")}};
    case NotificationKind::plan: {
        QList<Action> list;
        // The timer button comes first, so it shifts the digit targets: "+10m" is second with
        // minutes set and first without them.
        if (minutes)
            list << Action{QStringLiteral("Start ") + DayPlan::duration(*minutes) + QStringLiteral(" timer"),
                           QStringLiteral("timer")};
        list << Action{QStringLiteral("+10m"), QStringLiteral("10")} << Action{QStringLiteral("+30m"), QStringLiteral("30")};
        return list;
    }
    }
    return {};
}

void NotificationPanelState::setCards(const QList<Card>& cards)
{
    if (cards == m_cards)
        return;
    m_cards = cards;
    Q_EMIT cardsChanged();
}

void NotificationPanelState::setKeyboard(bool on)
{
    if (on == m_keyboard)
        return;
    m_keyboard = on;
    Q_EMIT keyboardChanged();
}

void NotificationPanelState::setFocusKey(const std::optional<QString>& key)
{
    if (key == m_focusKey)
        return;
    m_focusKey = key;
    Q_EMIT focusKeyChanged();
}

// The result points into m_cards, so it must not be kept across setCards().
const NotificationPanelCard* NotificationPanelState::focused() const
{
    // A key whose card has gone falls through to the newest card, so the key need not be cleared
    // when its card is removed.
    if (m_focusKey) {
        for (const Card& card : m_cards) {
            if (card.key == *m_focusKey)
                return &card;
        }
    }
    return m_cards.isEmpty() ? nullptr : &m_cards.first();
}
