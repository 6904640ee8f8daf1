// The ink tool row: wide and compact rows, what each control does to the tool and the ink, the
// menus, and grabs of both rows in light and dark.

#include "UI/InkToolbar.h"
#include "UI/PopupPlacement.h"
#include "WidgetTestApp.h"

#include <QAccessible>
#include <QAction>
#include <QLayout>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class InkToolbarTest : public ::testing::Test {
protected:
    ~InkToolbarTest() override { QApplication::setPalette(QPalette()); }

    std::unique_ptr<InkToolbar> makeToolbar(bool canClear = true, bool removable = false)
    {
        InkToolbar::Host host;
        host.tool = [this] { return tool; };
        host.setTool = [this](const InkTool& changed) { tool = changed; };
        host.setInk = [this](quint32 ink) { inks << ink; };
        host.tint = Theme::DynamicColor(QColor(0x2E2050), QColor(0x2E2050));
        host.canClear = canClear;
        host.clear = [this] { ++clears; };
        if (removable)
            host.remove = [this] { ++removes; };
        auto toolbar = std::make_unique<InkToolbar>(std::move(host));
        toolbar->setInk(0x2E2050);
        return toolbar;
    }
    static QList<QAction*> choices(QMenu* menu)
    {
        QList<QAction*> items;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items << action;
        }
        return items;
    }
    static QString titles(QMenu* menu)
    {
        QStringList names;
        for (QAction* action : menu->actions())
            names << (action->isSeparator() ? QStringLiteral("[") + action->text() + QStringLiteral("]") : action->text());
        return names.join(QLatin1Char('|'));
    }

    InkTool tool;
    QList<quint32> inks;
    int clears = 0;
    int removes = 0;
};

TEST_F(InkToolbarTest, aNarrowHostGetsTheCompactRow)
{
    auto toolbar = makeToolbar();
    toolbar->resize(toolbar->wideWidth(), 23);
    toolbar->show();
    EXPECT_TRUE(toolbar->isWide());
    EXPECT_TRUE(toolbar->swatchButtons()[0]->isVisible());
    EXPECT_TRUE(toolbar->swatchButtons()[0]->selected()) << "ink 0x2E2050 with the pen rings the Ink swatch";
    EXPECT_FALSE(toolbar->palette()->showsDot());
    EXPECT_FALSE(toolbar->palette()->selected());

    toolbar->resize(toolbar->wideWidth() - 1, 23);
    EXPECT_FALSE(toolbar->isWide());
    EXPECT_FALSE(toolbar->swatchButtons()[0]->isVisible());
    EXPECT_TRUE(toolbar->palette()->showsDot());
    EXPECT_TRUE(toolbar->palette()->selected());
}

TEST_F(InkToolbarTest, pickingAColourLeavesTheEraserButKeepsTheHighlighter)
{
    auto toolbar = makeToolbar();
    toolbar->resize(toolbar->wideWidth(), 23);
    toolbar->eraserButton()->click();
    EXPECT_EQ(tool.mode, InkTool::Mode::eraser);
    for (InkButton* swatch : toolbar->swatchButtons())
        EXPECT_FALSE(swatch->selected()) << "no swatch is ringed while erasing";

    toolbar->swatchButtons()[1]->click();
    EXPECT_EQ(inks, QList<quint32>{0xFF3B30});
    EXPECT_EQ(tool.mode, InkTool::Mode::pen);
    EXPECT_TRUE(toolbar->swatchButtons()[1]->selected());

    toolbar->highlighterButton()->click();
    toolbar->swatchButtons()[2]->click();
    EXPECT_EQ(tool.mode, InkTool::Mode::highlighter);
    toolbar->highlighterButton()->click();
    EXPECT_EQ(tool.mode, InkTool::Mode::pen) << "the highlighter pressed again returns to the pen";
    toolbar->highlighterButton()->click();
    toolbar->eraserButton()->click();
    EXPECT_EQ(tool.mode, InkTool::Mode::eraser) << "the eraser replaces the highlighter";
    toolbar->eraserButton()->click();
    EXPECT_EQ(tool.mode, InkTool::Mode::pen);
}

TEST_F(InkToolbarTest, theColourGridPicksNamedInks)
{
    auto toolbar = makeToolbar();
    toolbar->resize(toolbar->wideWidth(), 23);
    toolbar->show();
    InkPalette* palette = toolbar->palette();
    EXPECT_EQ(palette->toolTip(), QStringLiteral("Colours"));
    palette->click();
    ASSERT_TRUE(palette->isOpen());
    const QList<InkButton*> grid = palette->grid()->findChildren<InkButton*>();
    ASSERT_EQ(grid.size(), 12);
    // A rounded card, not a square window.
    const QImage card = palette->grid()->grab().toImage();
    saveGrab(QPixmap::fromImage(card), QStringLiteral("ink-colour-grid"));
    EXPECT_EQ(qAlpha(card.pixel(1, 1)), 0) << "the corner is cut round";
    EXPECT_EQ(qAlpha(card.pixel(card.width() / 2, 4)), 255);
    EXPECT_EQ(grid[8]->toolTip(), QStringLiteral("Teal"));
    EXPECT_EQ(grid[8]->accessibleName(), QStringLiteral("Teal ink"));
    EXPECT_TRUE(grid[0]->selected());
    grid[8]->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !palette->isOpen(); }, 1000)) << "the palette closes";
    toolbar->setInk(inks.last());
    EXPECT_EQ(inks.last(), 0x30B0C7u);
    EXPECT_TRUE(palette->isCustom());
    EXPECT_TRUE(palette->selected()) << "a grid colour shows as a ringed dot in the wide row";
    EXPECT_EQ(palette->accessibleValue(), QStringLiteral("Teal"));
    for (InkButton* swatch : toolbar->swatchButtons())
        EXPECT_FALSE(swatch->selected());
}

TEST_F(InkToolbarTest, theColourGridStaysOnTheScreenNearItsEdges)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint& at : {area.topLeft(), area.bottomRight() - QPoint(60, 30)}) {
        auto toolbar = makeToolbar();
        toolbar->resize(toolbar->wideWidth(), 23);
        toolbar->move(at);
        toolbar->show();
        toolbar->palette()->click();
        ASSERT_TRUE(toolbar->palette()->isOpen());
        const QWidget* grid = toolbar->palette()->grid();
        EXPECT_TRUE(area.contains(grid->frameGeometry())) << "opened at " << at.x() << "," << at.y();
        toolbar->palette()->grid()->close();
    }
    const struct {
        QRect wanted;
        QRect placed;
    } rows[] = {
        {QRect(-60, 50, 100, 80), QRect(0, 50, 100, 80)},
        {QRect(750, 560, 100, 80), QRect(700, 520, 100, 80)},
        {QRect(10, 10, 100, 80), QRect(10, 10, 100, 80)},
        {QRect(-20, -20, 900, 80), QRect(0, 0, 900, 80)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PopupPlacement::inside(row.wanted, QRect(0, 0, 800, 600)), row.placed) << row.wanted.x();
}

TEST_F(InkToolbarTest, theEraserClicksAndHoldsForItsKind)
{
    auto toolbar = makeToolbar();
    toolbar->show();
    InkButton* eraser = toolbar->eraserButton();
    EXPECT_EQ(eraser->toolTip(), QStringLiteral("Eraser: whole strokes (click and hold for options)"));
    EXPECT_EQ(eraser->accessibleName(), QStringLiteral("Eraser, whole strokes"));
    EXPECT_EQ(eraser->accessibleValue(), QStringLiteral("Off"));
    EXPECT_EQ(eraser->extraActionName(), QStringLiteral("Erase part of a stroke instead"));

    QTest::mousePress(eraser, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return eraser->shownMenu() != nullptr; }, 2000));
    QTest::mouseRelease(eraser, Qt::LeftButton);
    ASSERT_TRUE(eraser->shownMenu());
    EXPECT_EQ(tool.mode, InkTool::Mode::pen) << "holding opens the menu without switching";
    EXPECT_EQ(titles(eraser->shownMenu()), QStringLiteral("[Eraser]|Erase Whole Strokes|Erase Part of a Stroke"));
    choices(eraser->shownMenu())[1]->trigger();
    eraser->shownMenu()->close();
    EXPECT_FALSE(tool.eraseWhole);
    EXPECT_EQ(tool.mode, InkTool::Mode::pen) << "choosing the kind leaves the pen on";
    EXPECT_EQ(eraser->toolTip(), QStringLiteral("Eraser: part of a stroke (click and hold for options)"));
    EXPECT_EQ(eraser->accessibleName(), QStringLiteral("Eraser, part of a stroke"));

    eraser->runExtraAction();
    EXPECT_TRUE(tool.eraseWhole);
    QTest::mouseClick(eraser, Qt::LeftButton);
    EXPECT_EQ(tool.mode, InkTool::Mode::eraser);
    EXPECT_EQ(eraser->accessibleValue(), QStringLiteral("On"));
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(eraser);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text(QAccessible::Value), QStringLiteral("On"));
    EXPECT_TRUE(reading->state().selected);
}

TEST_F(InkToolbarTest, theSizeMenuNamesTheSize)
{
    auto toolbar = makeToolbar();
    toolbar->show();
    InkButton* size = toolbar->sizeButton();
    EXPECT_EQ(size->toolTip(), QStringLiteral("Size: Medium"));
    EXPECT_EQ(size->accessibleName(), QStringLiteral("Size, Medium"));
    QTest::mousePress(size, Qt::LeftButton);
    ASSERT_TRUE(size->shownMenu());
    EXPECT_EQ(titles(size->shownMenu()), QStringLiteral("[Size]|Fine|Medium|Bold"));
    EXPECT_TRUE(choices(size->shownMenu())[1]->isChecked());
    choices(size->shownMenu())[2]->trigger();
    size->shownMenu()->close();
    QTest::mouseRelease(size, Qt::LeftButton);
    EXPECT_EQ(tool.size, InkTool::Size::bold);
    EXPECT_EQ(size->toolTip(), QStringLiteral("Size: Bold"));
}

TEST_F(InkToolbarTest, clearAndRemoveShowOnlyWhenTheHostAllows)
{
    auto sticky = makeToolbar(true, false);
    ASSERT_TRUE(sticky->clearButton());
    EXPECT_FALSE(sticky->removeButton());
    sticky->clearButton()->click();
    EXPECT_EQ(clears, 1);

    auto block = makeToolbar(false, true);
    EXPECT_FALSE(block->clearButton());
    ASSERT_TRUE(block->removeButton());
    EXPECT_EQ(block->removeButton()->toolTip(), QStringLiteral("Remove Drawing"));
    EXPECT_EQ(block->removeButton()->accessibleName(), QStringLiteral("Remove drawing"));
    block->removeButton()->click();
    EXPECT_EQ(removes, 1);
}

TEST_F(InkToolbarTest, grabsOfBothRowsInLightAndDark)
{
    for (bool dark : {false, true}) {
        QApplication::setPalette(Theme::palette(dark));
        for (bool wide : {true, false}) {
            auto toolbar = makeToolbar();
            toolbar->setInk(wide ? 0x2E2050 : 0x30B0C7);
            toolbar->resize(wide ? toolbar->wideWidth() : toolbar->compactWidth(), 23);
            toolbar->show();
            toolbar->layout()->activate();
            QImage image(toolbar->size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(dark ? QColor(0xCF, 0xC5, 0xE6) : QColor(0xE6, 0xDB, 0xFF));
            toolbar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            saveGrab(QPixmap::fromImage(image), QStringLiteral("ink-toolbar-%1-%2")
                .arg(wide ? QStringLiteral("wide") : QStringLiteral("compact"),
                     dark ? QStringLiteral("dark") : QStringLiteral("light")));
            EXPECT_EQ(toolbar->isWide(), wide);
        }
    }
}

} // namespace
