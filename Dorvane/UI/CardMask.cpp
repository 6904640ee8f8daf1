/*
 * Fits a window's shape to a rounded card: a mask cuts it when it isn't translucent, otherwise the
 * mask goes and the same outline becomes the blur region.
 */
#include "UI/CardMask.h"

#include "UI/FloatingPanel.h"
#include "UI/Theme.h"
#include "WindowSystem.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace CardMask {

void apply(QWidget* view, const QRect& card, double radius, bool translucent)
{
    QWidget* target = view->window();
    if (target == view)
        return;
    // The outline must be in window coordinates: a card at (10, 10) in a view placed at (5, 20)
    // lands at (15, 30).
    const QRect placed = card.translated(view->mapTo(target, QPoint()));
    const QRegion outline(Theme::continuousRoundedRect(QRectF(placed), radius).toFillPolygon().toPolygon());
    if (translucent) {
        if (!target->mask().isEmpty())
            target->clearMask();
        // The compositor blurs what lies behind the glass, where it can.
        if (WindowSystem* windows = FloatingPanel::windowSystem(); windows && target->windowHandle())
            windows->setBlurRegion(target->windowHandle(), outline);
        return;
    }
    target->setMask(outline);
}

} // namespace CardMask
