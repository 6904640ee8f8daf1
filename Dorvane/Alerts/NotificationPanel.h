#pragma once

#include "Alerts/NotificationPanelState.h"
#include "Model/NotificationPanelService.h"
#include "Screens.h"
#include "WindowSystem.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class NotificationStack;
class Sticky;
struct CheckItem;

// The alert panel's window: borderless, above other windows, on every workspace. It never takes
// the keyboard by being shown or clicked; only `makeKey` gives it the keyboard.
class AlertPanel : public QWidget {
    Q_OBJECT
public:
    // Keys typed while the panel has the keyboard, as lower-case text; true when handled.
    std::function<bool(const QString&)> onKey = [](const QString&) { return false; };
    // The panel lost the keyboard, whatever the reason.
    std::function<void()> onResign = [] {};
    // Escape, after the panel gave up the keyboard: the keyboard goes back where it came from.
    std::function<void()> onCancel;

    // `translucent`: a compositor shows what lies behind the margins; otherwise the window is cut
    // to its cards.
    explicit AlertPanel(bool translucent);

    bool isTranslucent() const { return m_translucent; }
    void orderFrontRegardless();
    void makeKeyAndOrderFront();
    void orderOut();
    // Escape: out and at once in again, without the keyboard.
    void cancelOperation();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTakesFocus(bool takes);

    bool m_translucent;
};

// The in-app alert panel at the top right of the main screen: one card per key, newest on top,
// with quick actions that act on the sticky through the model; the "alerts" hot key drives it from
// the keyboard. Main thread only.
class NotificationPanel : public QObject, public NotificationPanelService {
    Q_OBJECT
public:
    using State = NotificationPanelState;
    using Card = NotificationPanelCard;
    using Kind = NotificationKind;
    using Action = NotificationPanelCard::Action;
    // Runs `task` once, `ms` milliseconds from now, on the main thread.
    using Schedule = std::function<void(int ms, std::function<void()> task)>;

    static constexpr int bannerMilliseconds = 7000;
    static constexpr int hideMilliseconds = 300;
    static constexpr int panelWidth = 382;
    static constexpr int minimumHeight = 10;

    struct Services {
        // Placement; Qt's screens when absent.
        Screens* screens = nullptr;
        // The window manager helper that hands the keyboard back; Qt alone when absent.
        WindowSystem* windows = nullptr;
        // One-shot timers; Qt's when empty.
        Schedule schedule;
        // The system beep; Qt's when empty.
        std::function<void()> beep;
        // Whether a compositor draws translucent margins; asked when the window is made.
        std::function<bool()> translucent;
    };

    NotificationPanel(AppModel& model, Services services, QObject* parent = nullptr);
    ~NotificationPanel() override;

    const State& state() const { return m_state; }
    // The window, made on first use and kept.
    AlertPanel* panel();
    AlertPanel* existingPanel() const { return m_panel; }
    NotificationStack* stack() const { return m_stack; }
    bool isShown() const;

    // NotificationPanelService
    void post(Sticky& sticky, CardKind kind) override;
    void postPlan(Sticky& sticky, const CheckItem& item) override;
    void remove(const QString& key) override;

    // Keyboard mode on the top card, or a toast that there is nothing to focus.
    void focusAlerts();
    // Runs a card's action on the model, then removes the card.
    void perform(const Card& card, const QString& actionID);
    bool handleKey(const QString& key);
    // Sizes and places the panel for the stack's height.
    void fit(int height);

    static QList<Action> actions(const Card& card) { return card.actions(); }
    // The card for a sticky's due, early or timer alert at `now`.
    static Card makeCard(const AppModel& model, const Sticky& sticky, Kind kind, const QDateTime& now);
    static Card makePlanCard(const AppModel& model, const Sticky& sticky, const CheckItem& item, const QDateTime& now);
    // The minutes of an early card: to the due time, rounded half away from zero, at least 1.
    static int earlyMinutes(const std::optional<QDateTime>& due, const QDateTime& now);
    // What the keyboard mode says about the focused card.
    static QString focusAnnouncement(const Card& card);
    // The visible frame (Qt coordinates) of the main screen, else the first; none without screens.
    static std::optional<QRect> visibleFrame(const QList<Screens::Screen>& screens,
                                             const std::optional<Screens::Screen>& mainScreen,
                                             const QRectF& primaryGeometry);
    // The panel's frame for a height, pinned to the visible frame's top-right corner.
    static QRect frameFor(const QRect& visible, int height);
    // The same column kept clear of the notification server's banners (Qt coordinates): its top
    // goes below the lowest banner it would meet, its height shrinks to the room left; back at the
    // corner when less than `minimumRoom` (or the whole height, if smaller) is left there.
    static QRect frameClearOf(const QRect& visible, int height, const QList<QRect>& banners);
    static constexpr int minimumRoom = 120;
    static constexpr int bannerGap = 8;

Q_SIGNALS:
    // Every announcement, whether a screen reader runs or not.
    void announced(const QString& text);

private:
    void insert(const Card& card, const QStringList& replacing);
    void armExpiry(const QString& key);
    void placeAtCorner();
    void announce(const QString& text);
    void leaveKeyboard(bool giveBack);
    void hideWhenEmpty(bool atOnce);
    std::optional<QRect> currentVisibleFrame() const;
    // Where the notification server's banners are now.
    QList<QRect> banners() const;
    void later(int ms, std::function<void()> task);

    AppModel& m_model;
    Services m_services;
    State m_state;
    AlertPanel* m_panel = nullptr;
    NotificationStack* m_stack = nullptr;
    int m_height = 0;
    // The window that had the keyboard before keyboard mode.
    std::optional<WindowSystem::WindowInfo> m_previous;
    QPointer<QWidget> m_previousWidget;
};
