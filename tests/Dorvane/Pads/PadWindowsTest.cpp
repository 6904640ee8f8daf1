// Pads on a real X server with an EWMH window manager, with and without a compositor. The program
// runs on a private X server of its own (never the user's desktop) with openbox,
// moves the real pointer with xdotool and reads the screen back. Skips when those tools are missing.

#include "Desk/DeskController.h"
#include "Desk/StickyPanel.h"
#include "Model/AppModel.h"
#include "Model/DeskOps.h"
#include "Model/PadOps.h"
#include "Model/StickyOps.h"
#include "Pads/PadCurl.h"
#include "Pads/PadPanel.h"
#include "Pads/PadTab.h"
#include "Pads/PadView.h"
#include "QtScreens.h"
#include "RealDeskTest.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "TestTime.h"
#include "UI/DragBar.h"
#include "UI/FloatingPanel.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "WidgetTestApp.h"
#include "XcbWindowSystem.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStyleHints>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

using RealDesk::run;

constexpr int waitMs = 60000;
const char* const rerunMarker = "DORVANE_PADS_UNDER_XVFB";
const QColor backdrop(255, 255, 255);

class PadWindowsTest : public RealDeskTest {
protected:
    void SetUp() override
    {
        RealDeskTest::SetUp();
        if (!setUpDone())
            return;
        // An ordinary white window behind the floating desk: whatever the pads do not cover shows white.
        behind.setWindowTitle(QStringLiteral("Backdrop"));
        QPalette palette;
        palette.setColor(QPalette::Window, backdrop);
        behind.setPalette(palette);
        behind.setAutoFillBackground(true);
        behind.setGeometry(QGuiApplication::primaryScreen()->geometry());
        const QPoint corner = behind.geometry().bottomRight() - QPoint(20, 20);
        bool white = false;
        // The first window a fresh window manager maps is now and then never drawn: map it again.
        for (int attempt = 0; attempt < 5 && !white; ++attempt) {
            behind.hide();
            behind.show();
            white = QTest::qWaitFor(
                [&] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(corner) == backdrop; }, 6000);
        }
        if (!white)
            saveGrab(QGuiApplication::primaryScreen()->grabWindow(0), QStringLiteral("pads-xvfb-backdrop"));
        ASSERT_TRUE(white) << "the backdrop never showed";
    }
    void TearDown() override
    {
        RealDeskTest::TearDown();
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(5000);
        }
    }

    Sticky* addSticky(const QRect& at, PaperColor color)
    {
        auto* sticky = model->context().insert(std::make_unique<Sticky>(StickyKind::text, color));
        sticky->setFloat(true);
        sticky->setSize(at.size());
        sticky->setPlainText(QStringLiteral("Loose"));
        model->reload();
        model->deskOps().recordFrame(sticky->uuid(), std::nullopt, desk->toStored(at));
        return sticky;
    }
    Pad* addPad(const QString& name, QPoint at, PaperColor color)
    {
        auto* pad = model->context().insert(std::make_unique<Pad>(name));
        pad->setFloat(true);
        for (int i = 0; i < 3; ++i) {
            auto* sheet = model->context().insert(std::make_unique<Sticky>(StickyKind::text, color));
            sheet->setSize(QSizeF(236, 160));
            sheet->setPlainText(QStringLiteral("%1 %2").arg(name).arg(i + 1));
            sheet->setPadUUID(pad->uuid());
            sheet->setPadOrder(i);
        }
        model->reload();
        const QSizeF size = desk->padLayout(*pad).bounds.size();
        model->deskOps().recordFrame(pad->uuid(), std::nullopt, desk->toStored(QRect(at, size.toSize())));
        return pad;
    }
    PadPanel* window(const Pad* pad) const { return qobject_cast<PadPanel*>(desk->padPanels().value(pad->uuid())); }

    ::testing::AssertionResult showsOnScreen(FloatingPanel* panel)
    {
        if (!QTest::qWaitForWindowExposed(panel, waitMs))
            return ::testing::AssertionFailure() << "not exposed";
        // Mapped and drawn: give the server a moment by waiting on what it shows.
        const QPoint probe = panel->contentFrame().center();
        if (!QTest::qWaitFor([&] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(probe) != backdrop; }, waitMs))
            return ::testing::AssertionFailure() << "never drawn";
        return ::testing::AssertionSuccess();
    }

    // Presses at `from`, drags through a few steps to `to` and lets go, with the real pointer.
    void dragPointer(QPoint from, QPoint to)
    {
        const auto move = [](QPoint p) { return run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())}); };
        // Apart from the last press, so no two presses make a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        ASSERT_TRUE(move(from));
        QTest::qWait(50);
        ASSERT_TRUE(run("xdotool", {"mousedown", "1"}));
        QTest::qWait(50);
        for (int step = 1; step <= 8; ++step) {
            ASSERT_TRUE(move(from + (to - from) * step / 8));
            QTest::qWait(30);
        }
        ASSERT_TRUE(run("xdotool", {"mouseup", "1"}));
    }
    // The corner curl of a stacked pad's top sheet, on screen.
    static QPoint curlOf(PadPanel* panel)
    {
        const QRect top = panel->contentFrame().adjusted(0, 34, 0, 0);
        return QPoint(top.left() + 236 - 9, top.top() + 160 - 9);
    }

    // No black anywhere in the ring around a pad: what is not paper shows the white backdrop. The
    // window's cut can follow a change of state a moment later on a loaded machine: the screen is
    // read again until it holds, within the bound.
    void expectNoBlackAround(PadPanel* panel, const char* state)
    {
        QImage screen;
        int black = 0;
        QColor gapColour = backdrop;
        // The band between the tab and the top sheet is not paper either.
        const bool checkGap = !state || QByteArray(state) == "stacked";
        const auto holds = [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QRect window = panel->geometry();
            black = 0;
            for (int x = window.left(); x <= window.right(); x += 2) {
                for (int y = window.top(); y <= window.bottom(); y += 2) {
                    const QColor pixel = screen.pixelColor(x, y);
                    if (pixel.lightness() < 40 && !QRectF(panel->contentFrame()).contains(QPointF(x, y)))
                        ++black;
                }
            }
            if (checkGap)
                gapColour = screen.pixelColor(panel->contentFrame().topLeft() + QPoint(100, 31));
            return black == 0 && gapColour == backdrop;
        };
        const bool settled = QTest::qWaitFor(holds, waitMs);
        saveGrab(QPixmap::fromImage(screen), QStringLiteral("pads-xvfb-%1-%2").arg(compositing ? "composited" : "plain", state));
        EXPECT_TRUE(settled) << state;
        EXPECT_EQ(black, 0) << state << ": dark pixels in the pad window's margin";
        EXPECT_EQ(gapColour, backdrop) << state;
    }

    void runScenario()
    {
        Pad* errands = addPad(QStringLiteral("Errands"), QPoint(100, 100), PaperColor::mint);
        Sticky* lone = addSticky(QRect(700, 120, 236, 160), PaperColor::peach);
        Pad* work = addPad(QStringLiteral("Work"), QPoint(700, 420), PaperColor::sky);
        desk->syncPanels(false);
        PadPanel* source = window(errands);
        PadPanel* other = window(work);
        StickyPanel* target = desk->stickyPanels().value(lone->uuid());
        ASSERT_TRUE(source && other && target);
        for (FloatingPanel* panel : {static_cast<FloatingPanel*>(source), static_cast<FloatingPanel*>(other),
                 static_cast<FloatingPanel*>(target)})
            ASSERT_TRUE(showsOnScreen(panel));
        EXPECT_EQ(source->isMasked(), !compositing);

        expectNoBlackAround(source, "stacked");
        model->padOps().setPadCollapsed(*errands, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->contentFrame().height() == 40; }, waitMs));
        QTest::qWait(600);
        expectNoBlackAround(source, "collapsed");
        model->padOps().setPadSpread(*errands, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->contentFrame().width() > 700; }, waitMs));
        QTest::qWait(600);
        expectNoBlackAround(source, "spread");
        model->padOps().setPadSpread(*errands, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->contentFrame().width() < 300; }, waitMs));
        QTest::qWait(600);

        // A short drag by the corner puts the sheet back with a pulse.
        QList<Sticky*> sheets = model->sheets(*errands);
        const int pulses = source->ui().pulse();
        dragPointer(curlOf(source), curlOf(source) + QPoint(30, 10));
        EXPECT_TRUE(QTest::qWaitFor([&] { return source->ui().pulse() == pulses + 1; }, waitMs));
        EXPECT_EQ(model->sheets(*errands), sheets);

        // Onto the loose sticky: a new pad in its place.
        dragPointer(curlOf(source), target->contentFrame().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->sticky(sheets.at(0)->uuid())->padUUID() != errands->uuid(); }, waitMs));
        Pad* made = model->pad(model->sticky(sheets.at(0)->uuid())->padUUID());
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name(), "Untitled pad");
        EXPECT_EQ(model->sheets(*made).size(), 2);
        QTest::qWait(300);

        // Onto the other pad: its new top sheet.
        desk->syncPanels(false);
        source = window(errands);
        other = window(work);
        ASSERT_TRUE(source && other);
        dragPointer(curlOf(source), other->contentFrame().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->sheets(*work).first() == model->sticky(sheets.at(1)->uuid()); }, waitMs));

        // Anywhere else: a sticky of its own where it was let go.
        source = window(errands);
        ASSERT_TRUE(source);
        dragPointer(curlOf(source), QPoint(400, 600));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model->sticky(sheets.at(2)->uuid())->padUUID(); }, waitMs));
        EXPECT_TRUE(desk->stickyPanels().contains(sheets.at(2)->uuid()));
        EXPECT_FALSE(model->pad(errands->uuid())) << "its last sheet gone, the pad went with it";
    }

    QWidget behind;
    QProcess compositor;
    bool compositing = false;
};

TEST_F(PadWindowsTest, withoutACompositorPadsAreCutToTheirPaperAndSheetsTearOff)
{
    ASSERT_FALSE(windowSystem.compositing());
    compositing = false;
    runScenario();
}

TEST_F(PadWindowsTest, withACompositorPadsHaveClearMarginsAndSheetsTearOff)
{
    if (!RealDesk::startClearCompositor(compositor))
        GTEST_SKIP() << "picom is not installed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowSystem.compositing(); }, waitMs));
    compositing = true;
    runScenario();
}

// Whether `widget` has room for the whole of `text` beside `besides` pixels of margins.
bool showsWhole(const QWidget& widget, const QString& text, int besides)
{
    return QFontMetricsF(widget.font()).horizontalAdvance(text) + besides <= widget.width();
}

// A new pad is named in place: its field shows the whole placeholder and takes the typing; the
// tab then shows the whole name, the count of its one sheet, and the window is titled after it.
TEST_F(PadWindowsTest, aNewPadIsNamedInPlaceAndItsTabShowsTheWholeName)
{
    model->stickyOps().createNewPad();
    ASSERT_EQ(model->pads().size(), 1);
    const Pad* made = model->pads().first();
    PadPanel* panel = window(made);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, waitMs));
    PadTab* tab = panel->view()->tab();
    QLineEdit* field = tab->nameField();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus() && panel->isActiveWindow(); }, waitMs));
    // Its text margins and the line's own 2 on each side.
    const int fieldMargins = field->textMargins().left() + field->textMargins().right() + 4;
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsWhole(*field, field->placeholderText(), fieldMargins); }, waitMs))
        << field->width();
    saveGrab(tab->grab(), QStringLiteral("pads-xvfb-new-pad-field"));

    run("xdotool", {"type", "--delay", "30", "Errands"});
    RealDesk::key(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->ui().renaming(); }, waitMs));
    EXPECT_EQ(made->name(), "Errands");
    const QWidget* bar = tab->nameBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && showsWhole(*bar, tab->shownName(), 0); }, waitMs))
        << bar->width();
    EXPECT_EQ(tab->countPill()->text(), "1");
    EXPECT_EQ(tab->accessibleName(), "Pad Errands, 1 sheet");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return RealDesk::output("xprop", {"-id", RealDesk::hex(panel->winId()), "_NET_WM_NAME"}).contains("\"Pad: Errands");
    }, waitMs));
    saveGrab(tab->grab(), QStringLiteral("pads-xvfb-new-pad-named"));
}

// A right click anywhere on the name tab, its name and its bare background included (both move
// the window), opens the pad's menu.
TEST_F(PadWindowsTest, aRightClickOnTheNameTabOpensThePadsMenu)
{
    Pad* errands = addPad(QStringLiteral("Errands"), QPoint(100, 100), PaperColor::mint);
    desk->syncPanels(false);
    PadPanel* panel = window(errands);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, waitMs));
    PadTab* tab = panel->view()->tab();
    const QWidget* name = tab->nameBar();
    const struct {
        const char* part;
        QPoint at;
    } places[] = {
        {"name", name->geometry().center()},
        // Before the swatch, which lets clicks through to the background.
        {"background", QPoint(5, PadTab::height / 2)},
    };
    for (const auto& place : places) {
        const QPoint at = tab->mapToGlobal(place.at);
        // Apart from the last click, so no two make a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        RealDesk::pointAt(at, {"click", "3"});
        EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, waitMs))
            << place.part;
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, waitMs));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xdotool"}, QStringLiteral("the real-window pad test"));
}
