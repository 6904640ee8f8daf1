#pragma once

#include "AlertLevel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// What happened, for an alert card.
enum class NotificationKind : int {
    due = 0,   // a reminder is due, or an alarm rings again
    early = 1, // the heads-up before a reminder
    timer = 2, // a timer ran out
    plan = 3,  // a day-plan item starts
};

// One alert card: what it shows and the sticky (and plan item) it acts on. One card per key.
struct NotificationPanelCard {
    // A secondary button: its title and the action it performs.
    struct Action {
        QString title;
        QString id;
        bool operator==(const Action&) const = default;
    };

    QString key;
    QUuid stickyID;
    NotificationKind kind = NotificationKind::due;
    AlertLevel level = AlertLevel::banner;
    QString title;
    QString subtitle;
    bool hasJoin = false;
    std::optional<QUuid> itemID;
    std::optional<int> minutes;

    bool operator==(const NotificationPanelCard&) const = default;

    // The kind badge beside the title.
    QString badge() const;
    // The only card drawn in its own colours.
    bool isAlarmDue() const { return kind == NotificationKind::due && level == AlertLevel::alarm; }
    // The primary button, run by Return: "OK", "Stop" or "Done".
    QString primaryTitle() const;
    // The secondary buttons in display order, also the targets of the digit keys; neither the
    // Join button nor the primary button is among them.
    QList<Action> actions() const;
};

// The alert panel's observable state. Each setter notifies only when the value changes.
class NotificationPanelState : public QObject {
    Q_OBJECT
public:
    using Card = NotificationPanelCard;
    using QObject::QObject;

    // Newest first.
    const QList<Card>& cards() const { return m_cards; }
    void setCards(const QList<Card>& cards);
    // The panel has the keyboard and the focused card shows key hints.
    bool keyboard() const { return m_keyboard; }
    void setKeyboard(bool on);
    const std::optional<QString>& focusKey() const { return m_focusKey; }
    void setFocusKey(const std::optional<QString>& key);
    // The first card with the focus key, else the top card, else none.
    const Card* focused() const;

Q_SIGNALS:
    void cardsChanged();
    void keyboardChanged();
    void focusKeyChanged();

private:
    QList<Card> m_cards;
    bool m_keyboard = false;
    std::optional<QString> m_focusKey;
};
