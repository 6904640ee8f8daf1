#pragma once

#include "WindowSystem.h"

#include <QHash>
#include <QSet>
#include <QWindow>

// A window manager held in memory: records what the app asked of each window, hit-tests a
// stack the test sets, and lets the test change the active window.
class FakeWindowSystem : public WindowSystem {
public:
    using WindowSystem::WindowSystem;

    bool isAvailable = true;
    bool isCompositing = true;
    bool isShadowingEveryWindow = false;
    QHash<const QWindow*, Level> levels;
    QSet<const QWindow*> levelledWhileShown; // windows given a level while already shown
    QSet<const QWindow*> deskWindows;
    QHash<const QWindow*, std::optional<QRegion>> inputRegions;
    QList<StackedWindow> stack; // bottom first
    std::optional<WindowInfo> active;
    QList<WId> activations; // every window activate() was asked for
    QSet<WId> closed;        // windows activate() fails for
    QList<WindowInfo> clients; // the ordinary windows on the desk, oldest first
    QHash<QString, QList<QRect>> deskFrames; // by application

    bool available() const override { return isAvailable; }
    void setDeskWindow(QWindow* window) override { deskWindows.insert(window); }
    void setLevel(QWindow* window, Level level) override
    {
        levels.insert(window, level);
        if (window && window->isVisible())
            levelledWhileShown.insert(window);
    }
    void setInputRegion(QWindow* window, const std::optional<QRegion>& region) override
    {
        inputRegions.insert(window, region);
    }
    bool compositing() const override { return isCompositing; }
    bool shadowsEveryWindow() const override { return isShadowingEveryWindow; }
    std::optional<WId> windowBelow(const QPoint& point, WId below) const override
    {
        return topmostAt(stack, point, below);
    }
    std::optional<WindowInfo> activeWindow() const override { return active; }
    QList<WindowInfo> applicationWindows() const override { return clients; }
    QList<QRect> deskWindowFrames(const QString& application) const override { return deskFrames.value(application); }
    bool activate(WId window) override
    {
        activations.append(window);
        return !closed.contains(window);
    }

    // The user (or the app) activated a window.
    void setActive(const WindowInfo& window)
    {
        active = window;
        noteActivated(window);
    }
    // No window is active any more (the desktop was clicked, the last window closed).
    void clearActive()
    {
        active.reset();
        noteNoActiveWindow();
    }
    // Only these windows still exist.
    void setExisting(const QList<WId>& windows) { keepOnly(windows); }
};
