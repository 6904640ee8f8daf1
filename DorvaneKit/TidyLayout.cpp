/*
 * Computes window positions without moving anything: arrange packs units into columns and cascade
 * staggers new windows.
 */
#include "TidyLayout.h"

#include <algorithm>

namespace TidyLayout {

namespace {
constexpr double rightMargin = 10;
constexpr double spacing = 12;
} // namespace

QHash<QString, QPointF> arrange(const QList<Unit>& units, QSizeF area, double columnWidth, double top,
                                double bottomMargin)
{
    QList<Unit> ordered = units;
    // Stable, so units with the same y keep their incoming order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Unit& a, const Unit& b) { return a.y < b.y; });

    double x = area.width() - rightMargin - columnWidth;
    const double limit = area.height() - bottomMargin;
    double cursor = top;
    QHash<QString, QPointF> positions;
    for (const Unit& unit : ordered) {
        // The first test keeps a unit taller than the area from leaving an empty column behind.
        if (cursor > top && cursor + unit.height > limit) {
            x -= columnWidth;
            cursor = top;
        }
        positions.insert(unit.id, QPointF(x, cursor));
        cursor += unit.height + spacing;
    }
    return positions;
}

QPointF cascade(int n)
{
    // C++'s remainder keeps the sign of n, so negative counts step back up-left.
    const int r = n % 5;
    // n = 7 gives r = 2 and (448, 150); n = -1 gives (346, 60).
    return {380.0 + 34.0 * r, 90.0 + 30.0 * r};
}

} // namespace TidyLayout
