#include "Shell/WorkingWindow.h"

#include "QtScreens.h"
#include "Screens.h"

#include "Editor/NotePageHeader.h"
#include "Model/FreePlace.h"
#include "UI/FloatingPanel.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>

namespace WorkingWindow {

QList<QRectF> keepClearAreas()
{
    QWidget* window = QApplication::activeWindow();
    if (!window || !window->isVisible() || qobject_cast<FloatingPanel*>(window) || window->windowType() == Qt::Popup)
        return {};
    const QRect frame = window->frameGeometry();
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
    return {toStoredCoordinates(band, QtScreens::primaryGeometry())};
}

void fitBesideDesk(QWidget& window, QSize smallest, const QStringList& keepVisible, const std::function<bool()>& makeRoom)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    // Before it is mapped the window has no frame yet: room for a title bar is kept above it.
    constexpr int titleBar = 32;
    constexpr double gap = 8;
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
    const QRect placed = window.geometry();
    QList<QSizeF> sizes;
    for (double scale = 1; scale > 0.3; scale -= 0.05) {
        const QSizeF size(std::max<double>(smallest.width(), placed.width() * scale),
                          std::max<double>(smallest.height(), placed.height() * scale) + titleBar);
        sizes << size;
        if (size.width() <= smallest.width() && size.height() <= smallest.height() + titleBar)
            break;
    }
    const auto wantedAt = [&placed](const QSizeF& size) {
        QRectF wanted(QPointF(), size);
        wanted.moveCenter(QRectF(placed).adjusted(0, -titleBar, 0, 0).center());
        return wanted;
    };
    const auto placeOff = [&](const QList<QRectF>& taken) {
        // Where the smallest size finds no room, no larger one does: a full desk is not searched
        // once for every size.
        if (!nearestFreePlace(wantedAt(sizes.last()), area, taken, gap))
            return false;
        for (const QSizeF& size : std::as_const(sizes)) {
            if (const std::optional<QRectF> free = nearestFreePlace(wantedAt(size), area, taken, gap)) {
                window.setGeometry(free->adjusted(0, titleBar, 0, 0).toRect());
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
