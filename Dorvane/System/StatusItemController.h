#pragma once

#include "StatusItem.h"

#include "Model/StatusItemService.h"
#include "UI/KeyPanel.h"

#include <QDate>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class DesktopSet;
class MenuBarPopover;
class TodayItem;

// How often the popover was shown: the popover's view puts the caret into its field at each change.
class PopoverState : public QObject {
    Q_OBJECT
public:
    static PopoverState& shared();
    int focus() const { return m_focus; }
    // Announces only a new value.
    void setFocus(int focus);

Q_SIGNALS:
    void focusChanged();

private:
    int m_focus = 0;
};

// What the popover and the tray menu call beyond the model: the commands of other parts of the
// app. Each may be unset; the row or entry then does nothing after closing the popover.
struct StatusCommands {
    std::function<void()> showNotesWindow;
    std::function<void()> quit;
    std::function<void()> saveCurrentSet;
    std::function<void()> eveningSweep;
    std::function<void(const QDate&)> openDayPlan;
    std::function<void(DesktopSet&)> applySet;
    std::function<void(TodayItem&)> toggleTodayItem;
    // A global hot key's shown keys ("Ctrl+Alt+P"); empty when the name has no shortcut.
    std::function<QString(const QString& name)> hotKeyText;
    std::function<void()> showAbout;
    // Opens the widget program's gallery.
    std::function<void()> addDesktopWidget;
};

// The app's three tray items: the main item (a click opens the popover, a right click the menu),
// the next-up item (the reminder ringing, the timer running or the next reminder; a click brings
// that sticky into view) and the presenting badge (a click leaves presentation mode). It also owns
// the popover's panel, made at its first showing and kept. Main thread only.
class StatusItemController : public QObject, public StatusItemService {
    Q_OBJECT
public:
    struct Services {
        StatusItemFactory makeItem;
        StatusCommands commands;
        // Milliseconds on a monotonic clock; the popover's click guard reads it.
        std::function<qint64()> monotonicNow;
        // Whether the popover's margins can be clear (a compositor runs); otherwise the window is cut to its card.
        std::function<bool()> translucent;
        // Where the desktop finds the symbolic icon (`symbolicIconName`); empty to leave it unnamed.
        QString iconThemePath;
    };

    static inline const QString mainName = QStringLiteral("DorvaneMain");
    static inline const QString nextName = QStringLiteral("DorvaneNext");
    static inline const QString presentingName = QStringLiteral("DorvanePresenting");
    // The main item's icon in the desktop's icon theme: the panel draws it in its own colour.
    static inline const QString symbolicIconName = QStringLiteral("dorvane-tray-symbolic");
    // A click on the main item this soon after the popover closed on an outside click leaves it
    // closed: that click was the one that closed it.
    static constexpr qint64 reopenGuardMs = 300;
    // The popover's width and its distance from the screen's sides.
    static constexpr int popoverWidth = 360;
    static constexpr int screenInset = 4;
    // The icons are drawn at this many pixels per point.
    static constexpr int iconScale = 4;

    explicit StatusItemController(Services services, QObject* parent = nullptr);
    ~StatusItemController() override;

    // StatusItemService
    void install(AppModel& model) override;
    // Under the main item's corner of the screen: there is no click to anchor it at.
    void showPopover() override { showPopover(std::nullopt); }
    void updateNext(const AlertEngine::NextUp& next) override;

    // At the point of a click on the tray, else at the top-right corner of the primary screen.
    void showPopover(const std::optional<QPoint>& at);
    void hidePopover();
    // The main item's click.
    void togglePopover(const QPoint& at);
    void updatePresenting();
    void revealNext();
    void stopPresenting();
    // Builds the tray menu anew and pops it up at the point.
    void showMenu(const QPoint& at);
    // The tray menu as the current state makes it; the caller owns it.
    QMenu* makeMenu();

    // Whether the desktop shows the main item anywhere.
    bool hosted() const;
    StatusItem* mainItem() const { return m_main.get(); }
    StatusItem* nextItem() const { return m_next.get(); }
    StatusItem* presentingItem() const { return m_presenting.get(); }
    const std::optional<QUuid>& nextTarget() const { return m_nextTarget; }
    KeyPanel* popover() const { return m_popover; }
    MenuBarPopover* popoverView() const { return m_view; }
    bool popoverVisible() const;
    QMenu* lastMenu() const { return m_menu; }

    // A screen as the popover places itself on it, in Qt's global coordinates.
    struct ScreenArea {
        QRect frame;
        QRect visibleFrame;
        bool operator==(const ScreenArea&) const = default;
    };
    // The popover's frame: centred under the click (or 40 from the right of the primary screen's
    // visible frame without one), kept 4 inside the visible frame at the sides, hanging 2 below the
    // top of the visible frame or the click, or standing 2 above the click when the click lies in
    // the screen's lower half (a panel at the bottom). None without a screen.
    static std::optional<QRect> popoverFrame(const std::optional<QPoint>& click, const QList<ScreenArea>& screens,
                                             int primary, const QSize& size);
    static QList<ScreenArea> currentScreens(int* primary);

    // Images, drawn at `iconScale` pixels per point.
    static QImage menuIcon();
    // `menuIcon` as a symbolic SVG for the icon theme (one grey, which the panel recolours).
    static QByteArray symbolicIconSvg();
    // The next-up item's symbols that are not ringing ("timer", "bell") have symbolic icons of
    // their own in the icon theme, drawn by the panel in its text colour as the main item's is.
    static QStringList nextSymbols();
    static QString symbolicIconNameOf(const QString& symbol);
    // A symbol's glyph as a symbolic SVG of 16 × 16; empty without the icon font.
    static QByteArray symbolSvg(const QString& symbol);
    static QImage symbolImage(const QString& symbol, const QColor& color);
    static QImage presentingBadge();
    // The badge's width in points: the text "Presenting" as measured in its font, and 33 around it.
    static int badgeWidth();

private:
    KeyPanel& makePopover();
    void fit(const QSize& size);

    Services m_services;
    QPointer<AppModel> m_model;
    std::unique_ptr<StatusItem> m_main;
    std::unique_ptr<StatusItem> m_next;
    std::unique_ptr<StatusItem> m_presenting;
    QPointer<KeyPanel> m_popover;
    MenuBarPopover* m_view = nullptr;
    QPointer<QMenu> m_menu;
    std::optional<QUuid> m_nextTarget;
    std::optional<AlertEngine::NextUp> m_lastUp;
    std::optional<bool> m_lastMenuBarText;
    std::optional<bool> m_lastRinging;
    QString m_lastSymbol;
    QString m_lastLabel;
    std::optional<qint64> m_closedByOutsideClickAt;
    bool m_opensUpward = false;
    bool m_toldNoTray = false;
};
