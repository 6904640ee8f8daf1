// The canvas in a real window on a private X server with openbox, driven with the real pointer
// from outside (xdotool): a note's link handle dragged onto another note writes the link and the
// curve appears; Ctrl+Z takes both back. Skips when Xvfb, openbox or xdotool is missing.

#include "CanvasHarness.h"
#include "RealDesk.h"

#include "Canvas/CanvasPane.h"
#include "Store/UndoManager.h"

#include <QAction>
#include <QProcess>
#include <QStyleHints>

namespace {

const char* const kCanvasRerunMarker = "DORVANE_CANVAS_UNDER_XVFB";
constexpr int kCanvasWaitMs = 60000;

class CanvasWindowsTest : public CanvasRow {
protected:
    std::unique_ptr<QWidget> host;
    CanvasPane* pane = nullptr;

    void SetUp() override
    {
        if (!RealDesk::skipReason().isEmpty())
            GTEST_SKIP() << RealDesk::skipReason().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        addRow(QStringLiteral("Alpha"), QStringLiteral("Plan"), QStringLiteral("Gamma"));
        harness.settle();
        host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("Canvas under test"));
        host->resize(1000, 500);
        pane = static_cast<CanvasPane*>(makeCanvasView(model, host.get()));
        pane->setGeometry(host->rect());
        // The main menu's Undo, as the app has it.
        auto* undo = new QAction(host.get());
        undo->setShortcut(QKeySequence::Undo);
        QObject::connect(undo, &QAction::triggered, &model, &AppModel::undo);
        host->addAction(undo);
        // The app refreshes the desk (and with it the note index) once an undo has finished.
        QObject::connect(model.undoManager(), &UndoManager::didUndo, &model, &AppModel::deskChanged, Qt::QueuedConnection);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get(), kCanvasWaitMs));
        ASSERT_TRUE(RealDesk::activate(QString::number(host->winId())));
    }

    CanvasView& canvas() const { return pane->view(); }
    QRectF frameOf(const Note* note) const
    {
        for (const CanvasCard& card : canvas().cards()) {
            if (card.id == note->uuid()) {
                const QRectF frame = canvas().state().cardFrame(card);
                const CanvasCamera& camera = canvas().state().camera();
                return {camera.toScreen(frame.topLeft()), camera.toScreen(frame.bottomRight())};
            }
        }
        return {};
    }
    QPoint onScreen(QPointF at) const { return canvas().mapToGlobal(at.toPoint()); }

    // Runs xdotool with these steps and waits for it to finish.
    void pointer(const QStringList& steps)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), steps);
        ASSERT_TRUE(xdotool.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kCanvasWaitMs));
        ASSERT_EQ(xdotool.exitCode(), 0);
    }
    static QStringList moveTo(QPoint at)
    {
        return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
            QStringLiteral("0.05")};
    }
};

TEST_F(CanvasWindowsTest, aHandleDraggedOntoAnotherNoteLinksThemAndCtrlZTakesItBack)
{
    // The handle shows once the pointer is over the note.
    pointer(moveTo(onScreen(frameOf(a).center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas().state().hover() == a->uuid(); }, kCanvasWaitMs))
        << "the pointer never hovered the note";
    const QPointF handle(frameOf(a).right() - 10, frameOf(a).center().y());
    const QPointF target = frameOf(b).center();

    QStringList steps = moveTo(onScreen(handle));
    steps << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1")
          << QStringLiteral("sleep") << QStringLiteral("0.2");
    for (int step = 1; step <= 12; ++step)
        steps << moveTo(onScreen(handle + (target - handle) * step / 12));
    steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    pointer(steps);

    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.texts(*a) == QStringList{"[[Plan]]"}; }, kCanvasWaitMs))
        << "no link was written: " << harness.texts(*a).join(u'|').toStdString();
    EXPECT_EQ(model.undoManager()->undoActionName(), "Link Notes");
    EXPECT_EQ(a->canvasX(), 100) << "the handle's drag moved the card";
    EXPECT_FALSE(canvas().state().linking());
    EXPECT_EQ(canvas().links(), (QList<CardLink>{{a->uuid(), b->uuid()}}));
    // The dashed curve between the two cards, halfway, in the tertiary ink rather than the surface.
    const auto curvePixel = [&] {
        const QImage frame = canvas().grab().toImage();
        // The curve passes halfway between the centres (the source grew by its new line).
        const QPointF mid = (frameOf(a).center() + frameOf(b).center()) / 2;
        QColor darkest = Qt::white;
        // A dash or a gap falls on any one point; across eight points some are drawn.
        for (int dx = -4; dx < 4; ++dx) {
            const QColor c = frame.pixelColor(((mid + QPointF(dx, 0)) * frame.devicePixelRatio()).toPoint());
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
        return darkest;
    };
    const QColor surface = Theme::surface().resolve(Theme::appearanceOf(&canvas()));
    EXPECT_LT(curvePixel().lightness(), surface.lightness() - 20);
    saveGrab(host->grab(), QStringLiteral("canvas-xvfb-linked"));

    RealDesk::key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas().links().isEmpty(); }, kCanvasWaitMs)) << "Ctrl+Z left the link";
    EXPECT_FALSE(harness.texts(*a).join(QString()).contains(QStringLiteral("[[")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return curvePixel().lightness() >= surface.lightness() - 20; }, kCanvasWaitMs))
        << "the curve is still drawn";
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, kCanvasRerunMarker, {"openbox", "xdotool", "wmctrl"},
        QStringLiteral("the real-window canvas test"));
}
