/*
 * Holds the parts of WindowSystem that do not depend on a backend: fitting a window to its paper
 * shape, the hit test over a stacking list, and the record of active windows. Backends report
 * through noteActivated(), noteNoActiveWindow() and keepOnly(); the first two announce the window
 * change, then let noteActiveApplication() decide whether the application changed too.
 */
#include "WindowSystem.h"

#include <QWindow>

namespace {
constexpr qsizetype historyLimit = 32;
}

bool WindowSystem::setPaperShape(QWindow* window, const QRegion& paper, const QRegion& clickable)
{
    if (!window)
        return false;
    const bool cut = !compositing();
    // An empty region clears the mask, so a cut made while no compositor ran is undone on the next
    // call.
    window->setMask(cut ? paper : QRegion());
    setInputRegion(window, clickable);
    return cut;
}

std::optional<WId> WindowSystem::topmostAt(const QList<StackedWindow>& bottomToTop, const QPoint& point, WId below)
{
    qsizetype start = bottomToTop.size() - 1;
    if (below != 0) {
        for (qsizetype i = 0; i < bottomToTop.size(); ++i) {
            if (bottomToTop.at(i).id == below) {
                // Starts just under `below`. If that is the bottom window, start becomes -1 and
                // nothing is found; an unlisted `below` leaves the search starting at the top.
                start = i - 1;
                break;
            }
        }
    }
    for (qsizetype i = start; i >= 0; --i) {
        const StackedWindow& window = bottomToTop.at(i);
        if (!window.frame.contains(point))
            continue;
        if (!window.clickable || window.clickable->contains(point))
            return window.id;
    }
    return std::nullopt;
}

void WindowSystem::noteActivated(const WindowInfo& window)
{
    // Removing the old entry first keeps each window in the history once, with its latest details.
    m_history.removeIf([&](const WindowInfo& known) { return known.id == window.id; });
    m_history.prepend(window);
    if (m_history.size() > historyLimit)
        m_history.resize(historyLimit);
    Q_EMIT activeWindowChanged();
    noteActiveApplication(window);
}

void WindowSystem::noteNoActiveWindow()
{
    Q_EMIT activeWindowChanged();
    noteActiveApplication(std::nullopt);
}

void WindowSystem::noteActiveApplication(const std::optional<WindowInfo>& window)
{
    const auto sameApplication = [](const WindowInfo& a, const WindowInfo& b) {
        return a.application == b.application && a.instance == b.instance && a.ownWindow == b.ownWindow;
    };
    const bool same = window && m_activeApplication ? sameApplication(*window, *m_activeApplication)
                                                    : !window && !m_activeApplication;
    // Stored even within the same application, so the window id stays current, and before the
    // signal, so its slots read the new value.
    m_activeApplication = window;
    if (!same)
        Q_EMIT activeApplicationChanged();
}

void WindowSystem::keepOnly(const QList<WId>& existing)
{
    m_history.removeIf([&](const WindowInfo& known) { return !existing.contains(known.id); });
}
