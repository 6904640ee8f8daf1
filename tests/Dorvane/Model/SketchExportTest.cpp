/*
 * Renders sketches to PNG through the model's sticky operations, decodes the bytes again and
 * checks size and single pixels, then follows the export through file name, save panel, written
 * file and toast. The harness supplies the window frame, the panel's answer and the list of shown
 * toasts, so a test sets those first and then calls the operation. A last test checks
 * InkRenderer's colour, width and path rules without a model.
 */
#include "FakeIndexServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Model/InkRenderer.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/Sticky.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SketchExportTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    IndexHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;

    // Inserts a draw sticky with four strokes that differ in what they store: a plain pen, one
    // without a width, a wide highlighter and a single point. Coordinates are in points, so a
    // pixel in the image lies at twice these values.
    Sticky* sketch(PaperColor color, const QString& title = {})
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::draw, color));
        sticky->setListTitle(title);
        Stroke pen{0x2E2050, {{20, 30}, {80, 150}, {140, 40}, {200, 160}, {280, 60}}, 4.5, std::nullopt};
        Stroke fine{0xD0342C, {{30, 180}, {270, 180}}, std::nullopt, std::nullopt};
        Stroke marker{0x1E90FF, {{40, 100}, {150, 110}, {260, 100}}, 18.0, true};
        Stroke dot{0x000000, {{5, 5}}, 10.0, std::nullopt}; // one point draws nothing
        sticky->setStrokes({pen, fine, marker, dot});
        model.reload();
        return sticky;
    }
    static QImage decode(const QByteArray& png)
    {
        QImage image;
        image.loadFromData(png, "PNG");
        return image;
    }
};

TEST_F(SketchExportTest, rendersAtTwiceTheWindowSizeOnThePaperTint)
{
    // Only the size counts for the image: 300 by 200 points become 600 by 400 pixels.
    harness.desk.frame = QRectF(40, 50, 300, 200);
    Sticky* lemon = sketch(PaperColor::lemon, QStringLiteral("Floor: plan/east"));
    const QByteArray png = model.stickyOps().sketchPNG(*lemon);
    const QImage image = decode(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(600, 400));
    saveGrab(QPixmap::fromImage(image), QStringLiteral("sketch-export-lemon"));

    // A pixel by the bottom left corner, away from every stroke, shows the bare paper.
    EXPECT_EQ(image.pixelColor(1, 398).rgb(), QColor(0xFF, 0xEB, 0x94).rgb());
    // The single-point stroke left the corner bare; the pen passes through (80, 150) in points.
    EXPECT_EQ(image.pixelColor(10, 10).rgb(), QColor(0xFF, 0xEB, 0x94).rgb());
    // Pixel (60, 360) is point (30, 180), where the stroke without a width begins; it has its
    // stored colour unmixed.
    EXPECT_EQ(image.pixelColor(60, 360).rgb(), QColor(0xD0, 0x34, 0x2C).rgb());
    // The highlighter tints the paper rather than covering it.
    const QColor marked = image.pixelColor(300, 210);
    // Pixel (300, 210) is point (150, 105). The marker's middle point is (150, 110) and it is 18
    // wide, so the pixel lies inside its band.
    EXPECT_NE(marked.rgb(), QColor(0x1E, 0x90, 0xFF).rgb());
    EXPECT_NE(marked.rgb(), QColor(0xFF, 0xEB, 0x94).rgb());
    // The paper's red is 0xFF and the marker's 0x1E, so a mix of the two must fall below 0xFF.
    EXPECT_LT(marked.red(), 0xFF);

    // Graphite stays dark whatever the appearance.
    Sticky* graphite = sketch(PaperColor::graphite);
    const QImage dark = decode(model.stickyOps().sketchPNG(*graphite));
    EXPECT_EQ(dark.pixelColor(1, 1).rgb(), QColor(0x3B, 0x3B, 0x40).rgb());
}

TEST_F(SketchExportTest, withoutDesktopWindowsTheSketchIsTheDefaultSize)
{
    // With no desk there is no window to measure, and the size falls back to 236 by 160 points,
    // doubled in the image.
    model.setDesk(nullptr);
    EXPECT_EQ(decode(model.stickyOps().sketchPNG(*sketch(PaperColor::mint))).size(), QSize(472, 320));
}

TEST_F(SketchExportTest, suggestedNamesAreSafeFileNames)
{
    // Each of these is one QChar but two bytes in UTF-8, so the 120 that are kept take 240 bytes.
    const QString e130(130, QChar(0xE9));
    // Each emoji is a surrogate pair, two QChars and four bytes in UTF-8. Sixty of them fill the
    // same 240 bytes, hence first(2 * 60) below, which also never splits a pair.
    QString emoji;
    for (int i = 0; i < 130; ++i)
        emoji += QStringLiteral("\U0001F3A8");
    // Separators and line breaks turn into hyphens and leading dots go. An empty title and one of
    // spaces only have different fallbacks.
    const struct {
        QString title;
        QString name;
    } cases[] = {
        {QStringLiteral("Floor: plan/east"), QStringLiteral("Floor- plan-east.png")},
        {QString(), QStringLiteral("Sketch.png")},
        {QStringLiteral("..hidden\\x"), QStringLiteral("hidden-x.png")},
        {QStringLiteral("   "), QStringLiteral("Untitled.png")},
        {QStringLiteral("a\nb"), QStringLiteral("a-b.png")},
        {e130, QString(120, QChar(0xE9)) + QStringLiteral(".png")},
        // 120 characters of four bytes each would not fit a file name.
        {emoji, emoji.first(2 * 60) + QStringLiteral(".png")},
    };
    for (const auto& c : cases) {
        Sticky* s = sketch(PaperColor::lemon, c.title);
        EXPECT_EQ(model.stickyOps().sketchFileName(*s), c.name) << qPrintable(c.title);
    }
}

TEST_F(SketchExportTest, savesWhereTheUserChoseAndSaysSo)
{
    harness.desk.frame = QRectF(0, 0, 300, 200);
    Sticky* s = sketch(PaperColor::sky, QStringLiteral("Floor: plan/east"));

    // No answer means the dialog was cancelled: a name was suggested, but nothing is reported.
    harness.savePanel.answer = std::nullopt;
    model.stickyOps().exportSketchPNG(*s);
    EXPECT_EQ(harness.savePanel.suggested, QStringList{"Floor- plan-east.png"});
    EXPECT_TRUE(harness.toasts.shown.isEmpty());

    const QString path = folder.filePath(QStringLiteral("plan.png"));
    harness.savePanel.answer = path;
    model.stickyOps().exportSketchPNG(*s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(decode(file.readAll()).size(), QSize(600, 400));
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.last().text, "Exported plan.png");
    EXPECT_FALSE(harness.toasts.shown.last().hasButton());

    // The parent folder does not exist, so the write fails. The toast must carry a reason after
    // its prefix, and the export must not create the folder.
    harness.savePanel.answer = folder.filePath(QStringLiteral("missing/plan.png"));
    model.stickyOps().exportSketchPNG(*s);
    EXPECT_TRUE(harness.toasts.shown.last().text.startsWith(QStringLiteral("Couldn't save: ")));
    EXPECT_GT(harness.toasts.shown.last().text.size(), QStringLiteral("Couldn't save: ").size());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing"))));
}

TEST_F(SketchExportTest, aSketchThatCannotBeRenderedOpensNoDialog)
{
    // A frame without width gives no image, and this is found out before the save panel is asked.
    harness.desk.frame = QRectF(0, 0, 0, 160);
    model.stickyOps().exportSketchPNG(*sketch(PaperColor::lemon));
    EXPECT_TRUE(harness.savePanel.suggested.isEmpty());
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.last().text, "Couldn't render the sketch");
}

TEST(InkRenderer, strokeStyleFollowsTheStoredFields)
{
    const Stroke pen{0x123456, {{0, 0}, {1, 1}}, std::nullopt, std::nullopt};
    EXPECT_EQ(InkRenderer::strokeColor(pen), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(InkRenderer::strokeWidth(pen), 2.4);
    const Stroke marker{0x123456, {{0, 0}, {1, 1}}, 12.0, true};
    // QColor keeps alpha as an integer, so 0.35 does not come back exactly.
    EXPECT_NEAR(InkRenderer::strokeColor(marker).alphaF(), 0.35, 0.01);
    EXPECT_EQ(InkRenderer::strokeWidth(marker), 12.0);
    EXPECT_TRUE(InkRenderer::strokePath({{1, 1}}).isEmpty());
    // Whatever the curve does between, it has to start at the first point and end at the last.
    const QPainterPath path = InkRenderer::strokePath({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(path.elementAt(0), QPointF(0, 0));
    EXPECT_EQ(path.currentPosition(), QPointF(10, 10));
}

} // namespace
