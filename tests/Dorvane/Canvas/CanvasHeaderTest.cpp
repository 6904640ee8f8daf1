#include "Identifier.h"
#include "FakeIndexServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Canvas/CanvasCardFace.h"
#include "Canvas/CanvasHeader.h"
#include "Canvas/CanvasLinks.h"
#include "Model/AppModel.h"
#include "Model/CanvasOps.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "UI/ThemedLabel.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A stretch of canvas as the view will draw it: surface, grid, links and cards.
class SceneCanvas : public QWidget {
public:
    struct Placed {
        CardFace face;
        CardMarks marks;
        QPointF at;
    };
    QList<Placed> cards;
    QList<std::pair<int, int>> links;
    CanvasCamera camera{0.8, QPointF(16, 12)};

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme::Appearance look = Theme::appearanceOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface().resolve(look));
        CanvasCardFace::paintGrid(painter, size(), camera, look);
        QList<std::pair<QUuid, QRectF>> frames;
        QList<QUuid> ids;
        for (const Placed& card : cards) {
            ids << newIdentifier();
            frames.append({ids.last(), QRectF(card.at, QSizeF(CanvasCardFace::width, CanvasCardFace::height(card.face)))});
        }
        QList<CardLink> pairs;
        for (const auto& [from, to] : links)
            pairs.append({ids[from], ids[to]});
        CanvasLinks::paint(painter, pairs, CanvasLinks::centres(frames, camera), std::nullopt, look);
        for (const Placed& card : cards)
            CanvasCardFace::paint(painter, card.face, card.marks, camera.toScreen(card.at), camera.zoom, look);
    }
};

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
    model.canvasOps().hideFromCanvas({one->uuid(), two->uuid()});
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

// The header above the canvas with cards, links, a selection and the zoom bar, light and dark.
// A font whose figures differ in width, where the machine has one.
std::optional<QFont> proportionalFigures()
{
    for (const QString& family : QFontDatabase::families()) {
        QFont font(family);
        font.setPixelSize(12);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(u'1') != metrics.horizontalAdvance(u'8'))
            return font;
    }
    return std::nullopt;
}

TEST(CanvasZoomBarTest, thePercentageKeepsItsWidthAsItsDigitsChange)
{
    const std::optional<QFont> font = proportionalFigures();
    if (!font)
        GTEST_SKIP() << "no font with proportional figures here";
    CanvasZoomBar bar;
    QAbstractButton* percent = bar.button(ZoomCommand::actualSize);
    percent->setFont(*font);
    bar.setZoom(1.11);
    ASSERT_EQ(percent->text(), "111%");
    const QSize narrow = percent->sizeHint();
    const QImage ones = percent->grab().toImage();
    bar.setZoom(1.88);
    ASSERT_EQ(percent->text(), "188%");
    EXPECT_EQ(percent->sizeHint(), narrow);
    // The "%" stands in the same place: the rightmost ink is in the same column.
    const auto rightmostInk = [](const QImage& image) {
        const QRgb background = image.pixel(0, 0);
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != background)
                    right = std::max(right, x);
            }
        }
        return right;
    };
    EXPECT_EQ(rightmostInk(percent->grab().toImage()), rightmostInk(ones));
}

TEST_F(CanvasHeaderTest, grabsOfTheCanvasWithItsHeaderAndZoomBar)
{
    Note* hidden = harness.addNote(QStringLiteral("Hidden"));
    model.canvasOps().hideFromCanvas({hidden->uuid(), harness.addNote(QStringLiteral("Also"))->uuid()});
    for (const bool dark : {false, true}) {
        QWidget window;
        window.setPalette(Theme::palette(dark));
        window.resize(720, 440);
        auto* header = new CanvasHeader(model, &window);
        header->setGeometry(0, 0, 720, CanvasHeader::barHeight);
        header->setSelectedCount(2);
        auto* scene = new SceneCanvas(&window);
        scene->setGeometry(0, CanvasHeader::barHeight, 720, 440 - CanvasHeader::barHeight);
        scene->cards = {
            {{true, QStringLiteral("Lisbon trip"), QStringLiteral("Flights on Friday · [[Packing]] · Hotel"), {}},
                {true, false, true}, {20, 20}},
            {{true, QStringLiteral("Packing"), QStringLiteral("Passport · Charger · Sandals"), {}}, {true, false, false},
                {320, 20}},
            {{true, QStringLiteral("Budget"), QStringLiteral("Locked"), {}}, {false, true, false}, {620, 60}},
            {{false, QStringLiteral("Book the ferry"), QStringLiteral("Before Thursday"), PaperColor::lemon}, {}, {20, 220}},
            {{false, QStringLiteral("Packing"), QStringLiteral("Passport · Charger"), PaperColor::sky}, {}, {320, 230}},
            {{false, QStringLiteral("Call Ana"), QString(), PaperColor::graphite}, {}, {620, 260}},
        };
        scene->links = {{0, 1}, {4, 1}, {0, 2}};
        auto* bar = new CanvasZoomBar(scene);
        bar->setZoom(scene->camera.zoom);
        bar->adjustSize();
        bar->move(scene->width() - bar->width() - CanvasZoomBar::cornerInset,
            scene->height() - bar->height() - CanvasZoomBar::cornerInset);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->button(ZoomCommand::actualSize)->text(), "80%");
        EXPECT_GE(bar->button(ZoomCommand::actualSize)->width(), 40);
        EXPECT_EQ(bar->height(), 26);
        saveGrab(window.grab(), dark ? QStringLiteral("canvas-dark") : QStringLiteral("canvas-light"));
    }
}

} // namespace
