#include "UI/CardMask.h"

#include "UI/Theme.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace CardMask {

void apply(QWidget* view, const QRect& card, double radius, bool translucent)
{
    QWidget* target = view->window();
    if (target == view)
        return;
    if (translucent) {
        if (!target->mask().isEmpty())
            target->clearMask();
        return;
    }
    const QRect placed = card.translated(view->mapTo(target, QPoint()));
    target->setMask(QRegion(Theme::continuousRoundedRect(QRectF(placed), radius).toFillPolygon().toPolygon()));
}

} // namespace CardMask
