#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

// Placement of loose desk windows, in screen-area coordinates: origin at the area's top
// left, y down. Callers convert to window coordinates.
namespace TidyLayout {

struct Unit {
    QString id;
    // The unit's current top; used only to order the units.
    double y = 0;
    double height = 0;

    bool operator==(const Unit&) const = default;
};

// Columns of units along the right edge, topmost unit first, filling leftwards. A unit
// too tall for an empty column still takes its top; columns may run past the left edge.
QHash<QString, QPointF> arrange(const QList<Unit>& units, QSizeF area, double columnWidth, double top,
                                double bottomMargin);

// The offset of the n-th new window from the visible area's top-left corner; repeats
// every five windows.
QPointF cascade(int n);

} // namespace TidyLayout
