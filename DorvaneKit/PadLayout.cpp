/*
 * Turns the sheet sizes of a pad into rectangles, a tab width and overall bounds. layout() settles
 * an empty pad and a collapsed one itself, then hands the largest width and height to the grid or
 * the stack. Both helpers need at least one sheet, which layout() ensures by testing for none
 * first.
 */
#include "PadLayout.h"

#include <algorithm>

namespace PadLayout {

namespace {

constexpr double emptyTabWidth = 200;
// A spread pad's margins around its grid of sheets.
constexpr double spreadLeft = 10;
constexpr double spreadTop = 8;
constexpr double spreadSides = 20;
// Row tops leave out spreadTop, so 8 of these 18 make up for it and 10 remain below the last row.
constexpr double spreadBottom = 18;
// Room for the shadow of the deepest sheet of a stacked pad.
constexpr double stackMargin = 4;

// Columns are as wide as the widest sheet, while a row is only as tall as its own tallest. Five
// sheets of 100 by 80 start at x 10, 122 and 234, the second row at y 134, in bounds of 344 by
// 224.
PadGeometry spreadLayout(const QList<QSizeF>& sizes, double widest)
{
    const qsizetype columns = std::min<qsizetype>(sizes.size(), PadMetrics::spreadColumns);
    const double pitch = widest + PadMetrics::gap;
    double rowTop = PadMetrics::tabHeight;
    double rowHeight = 0;
    PadGeometry geometry;
    for (qsizetype j = 0; j < sizes.size(); ++j) {
        if (j > 0 && j % columns == 0) {
            rowTop += rowHeight + PadMetrics::gap;
            rowHeight = 0;
        }
        const QPointF origin(spreadLeft + double(j % columns) * pitch, rowTop + spreadTop);
        geometry.sheets.append({QRectF(origin, sizes.at(j)), 0});
        rowHeight = std::max(rowHeight, sizes.at(j).height());
    }
    const double width = widest * double(columns) + PadMetrics::gap * double(columns - 1) + spreadSides;
    const double height = rowTop + rowHeight + spreadBottom;
    geometry.bounds = QRectF(0, 0, width, height);
    geometry.frame = geometry.bounds;
    geometry.tabWidth = sizes.first().width();
    return geometry;
}

// Sheets all get the widest and tallest measures, whatever their own size. The offset stops
// growing at maxStackDepth but depth does not: of six sheets of 200 by 150 the last three share
// one place, and the bounds are 213 by 203.
PadGeometry stackedLayout(const QList<QSizeF>& sizes, double widest, double tallest)
{
    PadGeometry geometry;
    for (qsizetype k = 0; k < sizes.size(); ++k) {
        const double step = double(std::min<qsizetype>(k, PadMetrics::maxStackDepth));
        const QPointF origin(PadMetrics::stackOffset.x() * step,
                             PadMetrics::tabHeight + PadMetrics::stackOffset.y() * step);
        geometry.sheets.append({QRectF(origin, QSizeF(widest, tallest)), int(k)});
    }
    const double deepest = double(std::min<qsizetype>(sizes.size() - 1, PadMetrics::maxStackDepth));
    geometry.tabWidth = widest;
    geometry.bounds = QRectF(0, 0, widest + PadMetrics::stackOffset.x() * deepest + stackMargin,
                             tallest + PadMetrics::tabHeight + PadMetrics::stackOffset.y() * deepest + stackMargin);
    return geometry;
}

} // namespace

PadGeometry layout(const QList<QSizeF>& sizes, bool spread, bool collapsed)
{
    if (sizes.isEmpty()) {
        PadGeometry empty;
        empty.tabWidth = emptyTabWidth;
        return empty;
    }
    const auto byWidth = [](QSizeF a, QSizeF b) { return a.width() < b.width(); };
    const auto byHeight = [](QSizeF a, QSizeF b) { return a.height() < b.height(); };
    const double widest = std::max_element(sizes.begin(), sizes.end(), byWidth)->width();
    const double tallest = std::max_element(sizes.begin(), sizes.end(), byHeight)->height();

    if (collapsed) {
        PadGeometry geometry;
        geometry.tabWidth = widest;
        geometry.bounds = QRectF(0, 0, widest, PadMetrics::collapsedHeight);
        return geometry;
    }
    if (spread)
        return spreadLayout(sizes, widest);
    return stackedLayout(sizes, widest, tallest);
}

} // namespace PadLayout
