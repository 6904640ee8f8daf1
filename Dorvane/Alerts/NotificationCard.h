#pragma once

#include "Alerts/NotificationPanelState.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>

class PillButton;

// One alert card: the app's icon, the title with the kind badge, the subtitle, and the buttons.
// Everything it does is handed to its callbacks. Texts are shown as plain text.
class NotificationCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 344;
    static constexpr qreal radius = 18;

    NotificationCard(const NotificationPanelCard& card, bool focused, bool opaque,
                     std::function<void(const QString& actionID)> perform, std::function<void()> reveal,
                     QWidget* parent = nullptr);

    const NotificationPanelCard& card() const { return m_card; }
    bool isFocused() const { return m_focused; }
    const QList<PillButton*>& buttons() const { return m_buttons; }
    QWidget* header() const { return m_header; }

    // A secondary button's label: with key hints, its 1-based position, two spaces and the title.
    static QString secondaryLabel(const QString& title, int position, bool focused);
    static QString primaryLabel(const NotificationPanelCard& card, bool focused);
    // The title as shown: "Sticky" when empty.
    static QString shownTitle(const NotificationPanelCard& card);
    static QString accessibleLabel(const NotificationPanelCard& card);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotificationPanelCard m_card;
    bool m_focused;
    bool m_opaque;
    QWidget* m_header = nullptr;
    QList<PillButton*> m_buttons;
};

// The column of cards that fills the alert panel, newest on top; it reports its height whenever
// that changes, and paints the cards' shadows where the window can show them.
class NotificationStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 382;
    static constexpr int spacing = 8;
    static constexpr int topMargin = 14;
    static constexpr int trailingMargin = 10;
    static constexpr int leadingMargin = 28;
    static constexpr int bottomMargin = 28;

    struct Actions {
        std::function<void(const NotificationPanelCard&, const QString&)> perform;
        std::function<void(const QUuid&)> reveal;
        std::function<void(int height)> fit;
    };

    // `opaque`: the window is cut to the cards, so they are drawn opaque and without shadows.
    NotificationStack(NotificationPanelState& state, Actions actions, bool opaque, QWidget* parent = nullptr);

    const QList<NotificationCard*>& cards() const { return m_cards; }
    int contentHeight() const { return m_height; }
    // The cards' outlines, for a window that is cut to them.
    QRegion cardRegion() const;
    // Cards fading out after they left, drawn until their animation ends.
    int leavingCount() const { return int(m_leaving.size()); }

Q_SIGNALS:
    // The cards were built again (after a change of the state).
    void rebuilt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Leaving {
        QPixmap picture;
        QRect frame;
        qreal progress = 0;
    };

    void rebuild();
    void animateIn(NotificationCard* card);
    void animateOut(NotificationCard* card);

    NotificationPanelState& m_state;
    Actions m_actions;
    bool m_opaque;
    QList<NotificationCard*> m_cards;
    QList<std::shared_ptr<Leaving>> m_leaving;
    int m_height = -1;
};
