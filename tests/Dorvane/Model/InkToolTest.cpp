// The ink tool's sizes, swatch names and the in-memory tool store.

#include "Model/InkTool.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    InkTool::Size size;
    double pen;
    double highlighter;
    double eraser;
    const char* name;
    double dot;
};

class InkToolSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(InkToolSizes, widthsRadiiAndNames)
{
    const SizeCase& c = GetParam();
    InkTool tool;
    tool.size = c.size;
    // A new tool starts in pen mode, so this first check reads the pen row without setting the
    // mode.
    EXPECT_DOUBLE_EQ(tool.strokeWidth(), c.pen);
    tool.mode = InkTool::Mode::eraser;
    EXPECT_DOUBLE_EQ(tool.strokeWidth(), c.pen) << "the eraser uses the pen row";
    tool.mode = InkTool::Mode::highlighter;
    EXPECT_DOUBLE_EQ(tool.strokeWidth(), c.highlighter);
    // Read while the tool is still a highlighter: the radius follows the size and not the mode.
    EXPECT_DOUBLE_EQ(tool.eraserRadius(), c.eraser);
    EXPECT_EQ(InkTool::sizeName(c.size), QString::fromUtf8(c.name));
    EXPECT_DOUBLE_EQ(InkTool::sizeDot(c.size), c.dot);
}

// The last number of each row is the dot drawn for a size, which is not the stroke width: 4, 6 and
// 9 against 1.6, 2.4 and 4.5 for the pen.
INSTANTIATE_TEST_SUITE_P(All, InkToolSizes, ::testing::Values(
    SizeCase{InkTool::Size::fine, 1.6, 8, 5, "Fine", 4},
    SizeCase{InkTool::Size::medium, 2.4, 12, 9, "Medium", 6},
    SizeCase{InkTool::Size::bold, 4.5, 18, 16, "Bold", 9}));

TEST(InkTool, defaultsAndRawValues)
{
    const InkTool tool;
    EXPECT_EQ(tool.mode, InkTool::Mode::pen);
    EXPECT_EQ(tool.size, InkTool::Size::medium);
    EXPECT_TRUE(tool.eraseWhole);
    EXPECT_EQ(tool.ink, 0x2E2050u);
    EXPECT_EQ(InkTool::modeRaw(InkTool::Mode::highlighter), QStringLiteral("highlighter"));
    EXPECT_EQ(InkTool::modeFromRaw(QStringLiteral("eraser")), InkTool::Mode::eraser);
    // Raw mode names are matched with their case, so the capital P gives no mode.
    EXPECT_FALSE(InkTool::modeFromRaw(QStringLiteral("Pen")));
    EXPECT_EQ(InkTool::sizeFromRaw(2), InkTool::Size::bold);
    // 3 is one past bold's 2 and gives an empty optional, not the nearest size.
    EXPECT_FALSE(InkTool::sizeFromRaw(3));
}

TEST(InkTool, colourNamesComeFromTheTwelveSwatches)
{
    EXPECT_EQ(InkTool::swatches().size(), 4);
    EXPECT_EQ(InkTool::moreSwatches().size(), 8);
    EXPECT_EQ(InkTool::colourName(0x8E8E93), QStringLiteral("Grey"));
    EXPECT_EQ(InkTool::colourName(0x2E2050), QStringLiteral("Ink"));
    // Black has the value 0, so a zero colour must be looked up like the others and not be taken
    // for a missing one.
    EXPECT_EQ(InkTool::colourName(0x000000), QStringLiteral("Black"));
    EXPECT_EQ(InkTool::colourName(0x30B0C7), QStringLiteral("Teal"));
    EXPECT_EQ(InkTool::colourName(0x123456), QStringLiteral("Custom"));
}

TEST(InkToolStore, keepsOneToolPerIdAndAlwaysAnnounces)
{
    // The store is shared by the whole process and outlives this test, so fresh random ids keep it
    // from meeting tools that were set elsewhere.
    InkToolStore& store = InkToolStore::shared();
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    // An id that was not set before reads as the default tool.
    EXPECT_EQ(store.tool(first), InkTool{});

    InkTool bold;
    bold.size = InkTool::Size::bold;
    bold.eraseWhole = false;
    store.setTool(bold, first);
    // The spy starts after the first setTool(), so the count of 2 below is made up of setMode()
    // and the last setTool().
    QSignalSpy changed(&store, &InkToolStore::toolChanged);
    store.setMode(InkTool::Mode::eraser, first);
    const InkTool after = store.tool(first);
    EXPECT_EQ(after.mode, InkTool::Mode::eraser);
    EXPECT_EQ(after.size, InkTool::Size::bold) << "a mode change keeps the size";
    EXPECT_FALSE(after.eraseWhole);
    EXPECT_EQ(store.tool(second), InkTool{}) << "another sketch keeps its own tool";

    store.setTool(after, first);
    EXPECT_EQ(changed.count(), 2) << "setting the same tool still announces it";
}

} // namespace
