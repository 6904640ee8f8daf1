#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

// Pad-local coordinates: origin at the top left, y down; the name tab is the band from
// y 0 to tabHeight, the sheets sit below it.
namespace PadMetrics {
inline constexpr double tabHeight = 34;
inline constexpr QPointF stackOffset{3, 5};
inline constexpr int maxStackDepth = 3;
inline constexpr int spreadColumns = 3;
inline constexpr double gap = 12;
inline constexpr double collapsedHeight = 40;
// Degrees, one per depth 0-3 of a stacked pad (depth 0, the top sheet, stays straight).
inline constexpr std::array<double, 4> underTilts{0, 0.9, -0.7, 0.9};
} // namespace PadMetrics

struct SheetFrame {
    QRectF rect;
    // 0 for the top sheet, counting down the stack; 0 for every sheet of a spread pad.
    int depth = 0;

    bool operator==(const SheetFrame&) const = default;
};

struct PadGeometry {
    // One per sheet in pad order (0 = top sheet); empty when collapsed.
    QList<SheetFrame> sheets;
    double tabWidth = 0;
    // Present only for a spread pad, and then equal to bounds.
    std::optional<QRectF> frame;
    QRectF bounds;

    bool operator==(const PadGeometry&) const = default;
};

namespace PadLayout {

// Sizes in pad order (index 0 = top sheet). Collapsed wins over spread.
PadGeometry layout(const QList<QSizeF>& sizes, bool spread, bool collapsed);

} // namespace PadLayout
