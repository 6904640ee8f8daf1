#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <QString>
#include <qwindowdefs.h>

#include <optional>

class QWindow;

// What the desk needs of the window manager beyond what Qt offers: window levels that switch on a
// live window, hints that keep desk windows on every workspace and out of task bars, click-through
// margins, compositing, the window under a point, and handing activation back to another window.
// Windows are passed as QWindow (a widget's windowHandle() once it has a native window).
class WindowSystem : public QObject {
    Q_OBJECT
public:
    enum class Level {
        Normal,
        Floating, // above every normal window
        Desktop,  // below every normal window, just above the desktop
    };

    struct WindowInfo {
        WId id = 0;
        QString application; // the class part of WM_CLASS; empty when the window names none
        bool ownWindow = false; // one of this process's windows
        QString instance = {}; // the instance part of WM_CLASS
        bool operator==(const WindowInfo&) const = default;
    };

    // One top-level window in global native pixels, as the hit test sees it.
    struct StackedWindow {
        WId id = 0;
        QRect frame; // with the window manager's decorations
        std::optional<QRegion> clickable; // the part of the frame that takes clicks; absent: all of it
        bool operator==(const StackedWindow&) const = default;
    };

    using QObject::QObject;

    // False where the display offers none of this (not X11); every operation is then a no-op.
    virtual bool available() const = 0;

    // On every workspace, not in task bars or pagers; kept each time the window is shown again.
    virtual void setDeskWindow(QWindow* window) = 0;
    // Takes effect on a shown window at once, without re-creating it, and survives hiding.
    virtual void setLevel(QWindow* window, Level level) = 0;
    // Clicks outside the region (window coordinates) reach the windows behind; absent restores
    // the whole window. Not scaled with the window: set it again after a resize.
    virtual void setInputRegion(QWindow* window, const std::optional<QRegion>& region) = 0;
    // Whether a compositing manager runs, so translucent margins show what lies behind them.
    virtual bool compositing() const = 0;
    // Whether the compositor may shadow every window's whole rectangle, with no way to ask it not to
    // for one window; a window's clear margin then shows as a dark box.
    virtual bool shadowsEveryWindow() const { return false; }
    // Whether the compositor blurs what lies behind the parts of a window that ask for it.
    virtual bool blursBehind() const { return false; }
    // Asks the compositor to blur what lies behind `region` (window coordinates); absent or empty
    // asks for none. Compositors without blur ignore it.
    virtual void setBlurRegion(QWindow* window, const std::optional<QRegion>& region)
    {
        Q_UNUSED(window);
        Q_UNUSED(region);
    }

    // The frontmost top-level window under the global point below `below` (0: from the top);
    // absent over the bare desktop. Other applications' windows count; click-through parts do not.
    virtual std::optional<WId> windowBelow(const QPoint& globalPoint, WId below) const = 0;

    virtual std::optional<WindowInfo> activeWindow() const = 0;
    // The active window as last reported, without asking the server; absent when no window is
    // active. activeApplicationChanged() follows it.
    std::optional<WindowInfo> activeApplicationWindow() const { return m_activeApplication; }
    // The ordinary windows of every application on the desk (the manager's client list without
    // docks, panels, desktops, menus and windows kept out of task bars), oldest first; empty off X11.
    virtual QList<WindowInfo> applicationWindows() const = 0;
    // Asks the window manager to activate a window, as a pager would; false when the window is gone.
    virtual bool activate(WId window) = 0;
    // Where the shown desk windows (kept out of task bars) of `application` (the class part of
    // WM_CLASS) are, in Qt's global coordinates; empty off X11.
    virtual QList<QRect> deskWindowFrames(const QString& application) const
    {
        Q_UNUSED(application);
        return {};
    }
    // Where the shown notification windows of other programs are (the notification server's
    // banners, which their window type names), in Qt's global coordinates; empty off X11.
    virtual QList<QRect> notificationFrames() const { return {}; }
    // From now on notificationsChanged() follows them: a top-level window of any program was shown,
    // hidden, moved or closed.
    virtual void watchNotifications() {}
    // The window manager's clients from the bottom to the top (client windows, not frames); empty
    // where it lists none. stackingChanged() follows it.
    virtual QList<WId> stackingOrder() const { return {}; }
    // Asks the window manager to put `window` directly below `sibling`, as a pager would; managers
    // keep each window in its layer.
    virtual void restackBelow(WId window, WId sibling)
    {
        Q_UNUSED(window);
        Q_UNUSED(sibling);
    }

    // Active windows, the current one first, each once, windows that were closed left out.
    QList<WindowInfo> activationHistory() const { return m_history; }

    // Fits the window to its paper: with a compositor only `clickable` takes clicks and the margin
    // stays translucent; without one the window is cut to `paper`, since a translucent margin would
    // render black. Returns true when it cut the window (the caller then drops its shadows).
    bool setPaperShape(QWindow* window, const QRegion& paper, const QRegion& clickable);

    // The hit test behind windowBelow, over windows listed from the bottom to the top.
    static std::optional<WId> topmostAt(const QList<StackedWindow>& bottomToTop, const QPoint& point, WId below);

Q_SIGNALS:
    void activeWindowChanged();
    // The active window now belongs to another application (another WM_CLASS, this app's own
    // windows, or no window at all), not merely another window of the same one.
    void activeApplicationChanged();
    // The window manager restacked its windows: a click raised one, or a program did.
    void stackingChanged();
    // Notification windows may have come, gone or moved (after watchNotifications()).
    void notificationsChanged();

protected:
    // Backends report each newly active window, the loss of an active window and the windows
    // that still exist.
    void noteActivated(const WindowInfo& window);
    void noteNoActiveWindow();
    void keepOnly(const QList<WId>& existing);

private:
    void noteActiveApplication(const std::optional<WindowInfo>& window);

    QList<WindowInfo> m_history;
    std::optional<WindowInfo> m_activeApplication;
};
