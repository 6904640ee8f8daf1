/*
 * Compares the geometry computed for a pad of sheets, whether stacked, spread or collapsed, with a
 * table of worked cases. Each row gives the sheet sizes and the two state flags, the geometry
 * helper builds the expected value, and PrintTo spells both values out when they differ.
 */
#include "PadLayout.h"

#include <gtest/gtest.h>

// Readable failures (found by argument lookup, so outside the anonymous namespace).
void PrintTo(const PadGeometry& g, std::ostream* os)
{
    *os << "tab " << g.tabWidth << ", frame " << (g.frame ? "set" : "none") << ", bounds " << g.bounds.width() << "x"
        << g.bounds.height() << ", sheets";
    for (const SheetFrame& s : g.sheets)
        *os << " (" << s.rect.x() << "," << s.rect.y() << "," << s.rect.width() << "," << s.rect.height() << " d"
            << s.depth << ")";
}

namespace {

struct PadCase {
    const char* name;
    QList<QSizeF> sizes;
    bool spread;
    bool collapsed;
    PadGeometry expected;
};

// A frame is expected only when the pad is spread, and it then equals the bounds; the stacked,
// collapsed and empty cases have none.
PadGeometry geometry(QList<SheetFrame> sheets, double tabWidth, QRectF bounds, bool spread = false)
{
    return {sheets, tabWidth, spread ? std::optional<QRectF>(bounds) : std::nullopt, bounds};
}

class PadLayoutCases : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadLayoutCases, matchesTable)
{
    const PadCase& c = GetParam();
    EXPECT_EQ(PadLayout::layout(c.sizes, c.spread, c.collapsed), c.expected);
}

// Each stacked sheet moves 3 right and 5 down from (0, 34), but only for three steps, which ends
// at (9, 49). Later sheets share this place while their depth goes on counting.
const QRectF deep(9, 49, 100, 100);

// Stacked sheets all take the greatest width and height, and the bounds reach 4 past the last one:
// 3 + 240 + 4 = 247. Spread sheets keep their own sizes in up to three columns as wide as the
// widest sheet, 12 apart: 10, 10 + 120 + 12 = 142, then 274. The tab takes the first sheet's width
// when spread and the greatest width otherwise, or 200 without sheets.
INSTANTIATE_TEST_SUITE_P(
    Cases, PadLayoutCases,
    ::testing::Values(
        PadCase{"stackedTwoTakeTheGreatestSize", {{200, 150}, {240, 100}}, false, false,
                geometry({{QRectF(0, 34, 240, 150), 0}, {QRectF(3, 39, 240, 150), 1}}, 240, QRectF(0, 0, 247, 193))},
        PadCase{"stackedSixShareTheDeepestStep",
                QList<QSizeF>(6, QSizeF(100, 100)),
                false,
                false,
                geometry({{QRectF(0, 34, 100, 100), 0},
                          {QRectF(3, 39, 100, 100), 1},
                          {QRectF(6, 44, 100, 100), 2},
                          {deep, 3},
                          {deep, 4},
                          {deep, 5}},
                         100, QRectF(0, 0, 113, 153))},
        PadCase{"stackedOne", {{100, 100}}, false, false,
                geometry({{QRectF(0, 34, 100, 100), 0}}, 100, QRectF(0, 0, 104, 138))},
        PadCase{"spreadFourWrapsToASecondRow",
                {{100, 80}, {120, 60}, {100, 100}, {90, 50}},
                true,
                false,
                geometry({{QRectF(10, 42, 100, 80), 0},
                          {QRectF(142, 42, 120, 60), 0},
                          {QRectF(274, 42, 100, 100), 0},
                          {QRectF(10, 154, 90, 50), 0}},
                         100, QRectF(0, 0, 404, 214), true)},
        PadCase{"spreadTwoUsesTwoColumns", {{90, 70}, {100, 50}}, true, false,
                geometry({{QRectF(10, 42, 90, 70), 0}, {QRectF(122, 42, 100, 50), 0}}, 90, QRectF(0, 0, 232, 122),
                         true)},
        PadCase{"collapsedWinsOverSpread", {{100, 80}, {120, 60}}, true, true, geometry({}, 120, QRectF(0, 0, 120, 40))},
        PadCase{"collapsedStacked", {{100, 80}}, false, true, geometry({}, 100, QRectF(0, 0, 100, 40))},
        PadCase{"noSizes", {}, false, false, geometry({}, 200, QRectF())},
        PadCase{"noSizesSpreadCollapsed", {}, true, true, geometry({}, 200, QRectF())}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
