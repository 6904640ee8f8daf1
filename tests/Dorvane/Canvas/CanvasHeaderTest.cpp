#include "FakeIndexServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Canvas/CanvasHeader.h"
#include "Model/AppModel.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "UI/ThemedLabel.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class CanvasHeaderTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    IndexHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
};

TEST_F(CanvasHeaderTest, countsTheSelectionAndBringsHiddenCardsBack)
{
    Note* one = harness.addNote(QStringLiteral("One"));
    Note* two = harness.addNote(QStringLiteral("Two"));
    harness.settle();
    CanvasHeader header(model);
    header.resize(600, CanvasHeader::barHeight);
    header.show();

    EXPECT_FALSE(header.selectedLabel()->isVisible());
    header.setSelectedCount(1);
    EXPECT_TRUE(header.selectedLabel()->isVisible());
    EXPECT_EQ(header.selectedLabel()->text(), "1 selected");
    header.setSelectedCount(0);
    EXPECT_FALSE(header.selectedLabel()->isVisible());

    EXPECT_FALSE(header.showAllButton()->isVisible());
    model.hideFromCanvas({one->uuid(), two->uuid()});
    EXPECT_TRUE(header.showAllButton()->isVisible());
    EXPECT_EQ(header.showAllButton()->text(), QString::fromUtf8("2 hidden \u00B7 Show All"));

    header.showAllButton()->click();
    EXPECT_FALSE(one->canvasHidden());
    EXPECT_FALSE(two->canvasHidden());
    EXPECT_EQ(model.undoManager()->undoActionName(), "Show All on Canvas");
    EXPECT_FALSE(header.showAllButton()->isVisible());
}

TEST(CanvasZoomBarTest, buttonsAndCtrlKeysAskForTheirCommand)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* bar = new CanvasZoomBar(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QSignalSpy asked(bar, &CanvasZoomBar::triggered);

    bar->setZoom(0.8);
    EXPECT_EQ(bar->button(ZoomCommand::actualSize)->text(), "80%");
    EXPECT_EQ(bar->button(ZoomCommand::actualSize)->accessibleName(), "Zoom 80 percent, actual size");
    EXPECT_EQ(bar->button(ZoomCommand::zoomOut)->toolTip(), QString::fromUtf8("Zoom Out (Ctrl+\u2212)"));

    const ZoomCommand all[] = {ZoomCommand::zoomOut, ZoomCommand::actualSize, ZoomCommand::zoomIn, ZoomCommand::zoomToFit};
    for (ZoomCommand command : all)
        bar->button(command)->click();
    for (Qt::Key key : {Qt::Key_Minus, Qt::Key_0, Qt::Key_Equal, Qt::Key_1})
        QTest::keyClick(field, key, Qt::ControlModifier);
    // Without Ctrl, or with Shift too, the keys are typing.
    QTest::keyClick(field, Qt::Key_1);
    QTest::keyClick(field, Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);

    QList<ZoomCommand> seen;
    for (const QList<QVariant>& signal : asked)
        seen << signal.first().value<ZoomCommand>();
    EXPECT_EQ(seen, (QList<ZoomCommand>{ZoomCommand::zoomOut, ZoomCommand::actualSize, ZoomCommand::zoomIn,
                        ZoomCommand::zoomToFit, ZoomCommand::zoomOut, ZoomCommand::actualSize, ZoomCommand::zoomIn,
                        ZoomCommand::zoomToFit}));
}

// The header above a strip of canvas with the zoom bar in its corner, light and dark.
TEST_F(CanvasHeaderTest, grabsOfTheHeaderAndZoomBar)
{
    Note* hidden = harness.addNote(QStringLiteral("Hidden"));
    model.hideFromCanvas({hidden->uuid(), harness.addNote(QStringLiteral("Also"))->uuid()});
    for (const bool dark : {false, true}) {
        QWidget window;
        window.setPalette(Theme::palette(dark));
        window.setAutoFillBackground(true);
        window.resize(560, 160);
        auto* header = new CanvasHeader(model, &window);
        header->setGeometry(0, 0, 560, CanvasHeader::barHeight);
        header->setSelectedCount(3);
        auto* bar = new CanvasZoomBar(&window);
        bar->setZoom(1.5625);
        bar->adjustSize();
        bar->move(window.width() - bar->width() - CanvasZoomBar::cornerInset,
            window.height() - bar->height() - CanvasZoomBar::cornerInset);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->button(ZoomCommand::actualSize)->text(), "156%");
        EXPECT_GE(bar->button(ZoomCommand::actualSize)->width(), 40);
        EXPECT_EQ(bar->height(), 26);
        saveGrab(window.grab(), dark ? QStringLiteral("canvas-header-dark") : QStringLiteral("canvas-header-light"));
    }
}

} // namespace
