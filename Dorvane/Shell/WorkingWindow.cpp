#include "Shell/WorkingWindow.h"

#include "QtScreens.h"
#include "Screens.h"
#include "WindowSystem.h"

#include "Desk/StickyPanel.h"
#include "Editor/NotePageHeader.h"
#include "Model/FreePlace.h"
#include "UI/DeskWindows.h"
#include "UI/FloatingPanel.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>

namespace WorkingWindow {

namespace {

// Before it is mapped a window has no frame yet: room is kept for a title bar above it and a
// border below it.
const QMargins frameGuess(0, 26, 0, 6);

// A window being given its first place is not yet where the user works.
QPointer<QWidget> beingPlaced;

// The app's ordinary windows on screen: the windows the user works in, framed by the window
// manager. Frameless ones (the capture panel, the toast) come and go over the desk.
QList<QWidget*> workingWindows()
{
    QList<QWidget*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && !window->isMinimized() && !qobject_cast<FloatingPanel*>(window)
            && (type == Qt::Window || type == Qt::Dialog) && !window->windowFlags().testFlag(Qt::FramelessWindowHint)
            && window != beingPlaced)
            found << window;
    }
    return found;
}

} // namespace

QRect frameOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    return frame != window.geometry() ? frame : window.geometry().marginsAdded(frameGuess);
}

QList<QRectF> keepClearAreas()
{
    QList<QRectF> bands;
    for (QWidget* window : workingWindows()) {
        const QRect frame = frameOf(*window);
        // The frame's top is the title bar; below it the menu bar, then the page's header.
        int bottom = window->geometry().top();
        if (const auto* menu = window->findChild<QMenuBar*>(); menu && menu->isVisible())
            bottom = std::max(bottom, menu->mapToGlobal(QPoint(0, menu->height())).y());
        const QList<NotePageHeader*> headers = window->findChildren<NotePageHeader*>();
        for (const NotePageHeader* header : headers) {
            if (header->isVisible())
                bottom = std::max(bottom, header->mapToGlobal(QPoint(0, header->height())).y());
        }
        const QRectF band(frame.left(), frame.top(), frame.width(), bottom - frame.top());
        bands << toStoredCoordinates(band, QtScreens::primaryGeometry());
    }
    return bands;
}

QList<QRectF> coverLastAreas()
{
    QList<QRectF> areas;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A desk card: a desktop-level panel showing neither a sticky nor a pad.
        const auto* panel = qobject_cast<FloatingPanel*>(window);
        if (panel && panel->isVisible() && panel->level() == FloatingPanel::desktopLevel
            && !qobject_cast<const StickyPanel*>(panel) && !qobject_cast<const PadWindow*>(panel))
            areas << toStoredCoordinates(QRectF(panel->contentFrame()), QtScreens::primaryGeometry());
    }
    for (QWidget* window : workingWindows())
        areas << toStoredCoordinates(QRectF(frameOf(*window)), QtScreens::primaryGeometry());
    // The desktop widgets of the widget program (its windows carry its application name as class).
    if (const WindowSystem* windows = FloatingPanel::windowSystem()) {
        for (const QRect& widget : windows->deskWindowFrames(QStringLiteral("dorvane-widgets")))
            areas << toStoredCoordinates(QRectF(widget), QtScreens::primaryGeometry());
    }
    return areas;
}

void fitBesideDesk(QWidget& window, QSize smallest, const QStringList& keepVisible, const std::function<bool()>& makeRoom)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    constexpr double gap = 8;
    beingPlaced = &window;
    const auto placed = qScopeGuard([] { beingPlaced = nullptr; });
    const QRectF area = screen->availableGeometry();
    // The desk's shown windows, or only those `keepVisible` names.
    const auto deskWindows = [&](bool onlyKept) {
        QList<QRectF> taken;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<FloatingPanel*>(other);
            if (!panel || !panel->isVisible())
                continue;
            const QString title = panel->windowTitle();
            if (!onlyKept
                || std::any_of(keepVisible.cbegin(), keepVisible.cend(), [&](const QString& start) { return title.startsWith(start); }))
                taken << QRectF(panel->contentFrame());
        }
        return taken;
    };
    const QRect first = window.geometry();
    const QSize frameSize(frameGuess.left() + frameGuess.right(), frameGuess.top() + frameGuess.bottom());
    QList<QSizeF> sizes;
    for (double scale = 1; scale > 0.3; scale -= 0.05) {
        const QSizeF size(std::max<double>(smallest.width(), first.width() * scale) + frameSize.width(),
                          std::max<double>(smallest.height(), first.height() * scale) + frameSize.height());
        sizes << size;
        if (size.width() <= smallest.width() + frameSize.width() && size.height() <= smallest.height() + frameSize.height())
            break;
    }
    const auto wantedAt = [&first](const QSizeF& size) {
        QRectF wanted(QPointF(), size);
        wanted.moveCenter(QRectF(first.marginsAdded(frameGuess)).center());
        return wanted;
    };
    const auto placeOff = [&](const QList<QRectF>& taken) {
        // Where the smallest size finds no room, no larger one does: a full desk is not searched
        // once for every size.
        if (!nearestFreePlace(wantedAt(sizes.last()), area, taken, gap))
            return false;
        for (const QSizeF& size : std::as_const(sizes)) {
            if (const std::optional<QRectF> free = nearestFreePlace(wantedAt(size), area, taken, gap)) {
                window.setGeometry(free->toRect().marginsRemoved(frameGuess));
                return true;
            }
        }
        return false;
    };
    if (deskWindows(false).isEmpty() || placeOff(deskWindows(false)))
        return;
    if (makeRoom && makeRoom() && placeOff(deskWindows(false)))
        return;
    // Floating windows lie above it and stay in sight; what it must not hide is `keepVisible`.
    if (const QList<QRectF> kept = deskWindows(true); !kept.isEmpty())
        placeOff(kept);
}

} // namespace WorkingWindow
