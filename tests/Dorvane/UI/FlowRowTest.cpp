// Chips set like words in a paragraph: the measuring and the placing agree, equality fits, a child
// wider than the row sits alone at its full width, rows are top-aligned.

#include "UI/FlowRow.h"

#include "WidgetTestApp.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every measure returns its captured size whatever width it is offered, so the outcome depends
// only on the numbers in the table.
QList<FlowRow::Measure> fixed(const QList<QSizeF>& sizes)
{
    QList<FlowRow::Measure> out;
    for (const QSizeF& size : sizes)
        out << [size](qreal) { return size; };
    return out;
}

struct FlowCase {
    const char* name;
    // No value means no width is proposed; the open cases expect 400 to be used instead.
    std::optional<qreal> width;
    QList<QSizeF> children;
    QSizeF fits;
    QList<QRectF> frames; // placed in (0, 0, width, fits.height)
};

class FlowRowCases : public ::testing::TestWithParam<FlowCase> {};

// The measured size becomes the bounds for placing, so if the two steps broke the rows differently
// the frames would not match.
TEST_P(FlowRowCases, measuresAndPlaces)
{
    const FlowCase& c = GetParam();
    const QSizeF size = FlowRow::sizeThatFits(c.width, fixed(c.children), 6);
    EXPECT_EQ(size, c.fits);
    const QList<QRectF> frames = FlowRow::placeSubviews(QRectF(QPointF(0, 0), size), fixed(c.children), 6);
    EXPECT_EQ(frames, c.frames);
}

// Three chips of 50 with two gaps of 6 need 162, so at 162 they share a row. At 161 the third
// drops to y = 20 + 6 = 26 and the height grows to 46. A child of 300 in a row of 200 keeps its
// width, yet the reported width stays 200.
INSTANTIATE_TEST_SUITE_P(
    Table, FlowRowCases,
    ::testing::Values(
        FlowCase{"empty", 250.0, {}, {250, 0}, {}},
        FlowCase{"emptyOpen", std::nullopt, {}, {400, 0}, {}},
        FlowCase{"equalityFits", 162.0, {{50, 20}, {50, 20}, {50, 20}}, {162, 20},
                 {{0, 0, 50, 20}, {56, 0, 50, 20}, {112, 0, 50, 20}}},
        FlowCase{"onePointShort", 161.0, {{50, 20}, {50, 20}, {50, 20}}, {161, 46},
                 {{0, 0, 50, 20}, {56, 0, 50, 20}, {0, 26, 50, 20}}},
        FlowCase{"wideChildAlone", 200.0, {{300, 20}, {40, 20}}, {200, 46}, {{0, 0, 300, 20}, {0, 26, 40, 20}}},
        FlowCase{"tallestSetsTheRow", 200.0, {{40, 20}, {40, 30}, {150, 10}}, {200, 46},
                 {{0, 0, 40, 20}, {46, 0, 40, 30}, {0, 36, 150, 10}}},
        FlowCase{"openWidthIs400", std::nullopt, {{200, 10}, {194, 10}, {10, 10}}, {400, 26},
                 {{0, 0, 200, 10}, {206, 0, 194, 10}, {0, 16, 10, 10}}}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// A chip that likes a size and can shorten to a smaller one.
class Chip : public QWidget {
public:
    Chip(QSize ideal, QSize least) : m_ideal(ideal), m_least(least) {}
    QSize sizeHint() const override { return m_ideal; }
    QSize minimumSizeHint() const override { return m_least; }

private:
    QSize m_ideal;
    QSize m_least;
};

// The margins leave 220 - 10 - 10 = 200 for chips. The tag goes from 500 to 200, as its minimum of
// 30 allows, while the tool row stays at 260 and overflows.
TEST(FlowRowLayout, shortensAChipToTheRowButNeverBelowItsMinimum)
{
    QWidget host;
    auto* flow = new FlowRow(6, &host);
    flow->setContentsMargins(10, 0, 10, 9);
    auto* tag = new Chip({500, 18}, {30, 18});  // a long tag, which elides
    auto* tools = new Chip({260, 24}, {260, 24}); // a tool row, which cannot shrink
    auto* small = new Chip({40, 18}, {40, 18});
    flow->addWidget(tag);
    flow->addWidget(tools);
    flow->addWidget(small);
    const int height = flow->heightForWidth(220);
    EXPECT_EQ(height, 18 + 6 + 24 + 6 + 18 + 9);
    flow->setGeometry(QRect(0, 0, 220, height));
    EXPECT_EQ(tag->geometry(), QRect(10, 0, 200, 18)) << "one line, shortened to the row's inner width";
    EXPECT_EQ(tools->geometry(), QRect(10, 24, 260, 24)) << "alone on its row, at its full width";
    // The third row starts at 24 + 24 + 6 = 54.
    EXPECT_EQ(small->geometry(), QRect(10, 54, 40, 18));

    // Hiding the last chip removes its 18 and also the gap of 6 before it, so the height falls
    // from 81 to 57.
    small->hide();
    EXPECT_EQ(flow->heightForWidth(220), 18 + 6 + 24 + 9) << "hidden chips take no room";
}

} // namespace
