// Stickies handled with a real pointer on a real X server with an EWMH window manager: dragging
// one onto another and onto a pad, peeling, the context menu, and drops from another program.
// The program runs on a private X server of its own (never the user's desktop) with
// openbox and moves the pointer with xdotool. Skips when those tools are missing.

#include "Bodies/RichTextEditor.h"
#include "Bodies/StickyBodies.h"
#include "Desk/DeskController.h"
#include "Model/NoteOps.h"
#include "RealDeskTest.h"
#include "UI/FloatingPanel.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "UI/StickyMenus.h"
#include "Desk/StickyPanel.h"
#include "Model/AppModel.h"
#include "Model/StickyOps.h"
#include "Pads/PadPanel.h"
#include "QtScreens.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "TestTime.h"
#include "UI/DragBar.h"
#include "UI/DragPayloads.h"
#include "UI/RowTextField.h"
#include "UI/StickyView.h"
#include "WidgetTestApp.h"
#include "XcbWindowSystem.h"

#include <QBackingStore>
#include <QDebug>
#include <QDrag>
#include <QFile>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace {

using RealDesk::run;
using RealDesk::output;

// An upper limit for polling, not a delay: QTest::qWaitFor returns as soon as its condition holds,
// so a passing test does not pay for the long limit on a slow machine.
constexpr int waitMs = 60000;
const char* const rerunMarker = "DORVANE_STICKY_WINDOWS_UNDER_XVFB";
// Set in the environment of the inner run of the scaled-screens test, which checks it to tell
// whether it should do the dragging or start further runs.
const char* const scaledMarker = "DORVANE_STICKY_WINDOWS_SCALED";
// As the first of exactly two arguments, this turns the program into the foreign drag source
// instead of a test run; see main.
const char* const dragSourceArgument = "--drag-source";

// Path of the running executable, filled in by main before the tests start, so that the drop test
// can start the same program a second time as another process.
QString g_program;

// The pointer, as the user would move it: through the X server, which counts the screen's pixels.
void pointerTo(const QPoint& point)
{
    // Qt's points are scaled to screen pixels here and nowhere else on this path, so callers pass
    // Qt coordinates. At a ratio of 1.5 the point (417, 139) becomes (625.5, 208.5) and is rounded
    // to (626, 209).
    const QPoint native = (QPointF(point) * QGuiApplication::primaryScreen()->devicePixelRatio()).toPoint();
    run("xdotool", {"mousemove", "--sync", QString::number(native.x()), QString::number(native.y())});
    // Runs this process's event loop so that the motion is handled before the next step is sent.
    QTest::qWait(30);
}

// Moves in steps so each stop is a motion event of its own.
void dragTo(const QPoint& from, const QPoint& to, int steps = 12)
{
    // Counting from 1 leaves out the start, where the pointer already is. Multiplying before
    // dividing makes the last step land exactly on the end: from (720, 163) to (217, 229) in 12
    // steps, the first stop is (678, 169) and the twelfth is (217, 229).
    for (int i = 1; i <= steps; ++i)
        pointerTo(from + (to - from) * i / steps);
}

// The action is an xdotool command name. After "mousedown" the button stays held across later
// calls until a "mouseup", which lets a test look at the desk in the middle of a drag; "click"
// does both at once.
void button(const char* action, int which = 1)
{
    run("xdotool", {QString::fromLatin1(action), QString::number(which)});
    QTest::qWait(30);
}

// A drop target that takes note references only, as the notes window's folders do.
class NoteDropTarget : public QWidget {
public:
    NoteDropTarget()
    {
        // Without this Qt delivers no drag or drop events to the widget.
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
    }
    // Stays empty until a drop arrives whose payload can be read as a note reference.
    std::optional<QUuid> received;
    // Counts drops that arrived but could not be read, which tells a refusal apart from a drag
    // that missed the window.
    int refused = 0;
    // What the last refused drop carried, kept for the failure message.
    QStringList lastFormats;
    QByteArray lastData;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Looks at the offered type, not at the content, so a malformed payload under the right
        // type still gets as far as dropEvent and is counted there.
        if (event->mimeData()->hasFormat(DragPayloads::mimeType(DragPayloadKind::noteRef)))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        // The content is decoded only here; an empty result means that the type matched but the
        // data did not hold a readable reference.
        if (const std::optional<QUuid> id = DragPayloads::read(event->mimeData(), DragPayloadKind::noteRef)) {
            received = id;
            event->acceptProposedAction();
        } else {
            ++refused;
            lastFormats = event->mimeData()->formats();
            lastData = event->mimeData()->data(DragPayloads::mimeType(DragPayloadKind::noteRef));
            event->ignore();
        }
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xDD, 0xEE, 0xFF)); }
};

class StickyWindowsTest : public RealDeskTest {
protected:
    void TearDown() override
    {
        // A test that stops early on a failed assertion can leave its context menu open, so that
        // is closed before the desk is taken down.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        RealDeskTest::TearDown();
        // Only a test that started a compositor has one to stop. Ending it here keeps it from
        // running on into the next test and from being killed by QProcess's destructor.
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(5000);
        }
    }

    // Waits until the window manager shows every window of the desk.
    ::testing::AssertionResult waitForDesk()
    {
        // Asks wmctrl again on each poll and looks for each panel's window id in the form wmctrl
        // prints: eight hexadecimal digits padded with zeros, so id 12582919 is sought as
        // 0x00c00007. A desk with no panels passes at once.
        const bool ok = QTest::qWaitFor([&] {
            const QString listed = output("wmctrl", {"-l"});
            for (StickyPanel* panel : desk->stickyPanels()) {
                if (!listed.contains(QStringLiteral("0x%1").arg(panel->winId(), 8, 16, QLatin1Char('0'))))
                    return false;
            }
            for (FloatingPanel* panel : desk->padPanels()) {
                if (!listed.contains(QStringLiteral("0x%1").arg(panel->winId(), 8, 16, QLatin1Char('0'))))
                    return false;
            }
            return true;
        }, waitMs);
        // A window can be listed before it has finished drawing, so the desk gets a little more
        // time to settle.
        QTest::qWait(200);
        return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "desk windows not shown";
    }
    // Presses the bar of a sticky's window and drags it until its paper's bar is at `to`.
    void dragBar(StickyPanel* panel, const QPoint& to)
    {
        // Measured from the paper and not from the window, so the point stays on the bar when the
        // window has a margin around its paper.
        const QPoint from = panel->contentFrame().topLeft() + QPoint(120, 13);
        pointerTo(from);
        // The button is still down when this method returns. The caller can check the drop hint
        // and must then send "mouseup" to drop.
        button("mousedown");
        dragTo(from, to);
    }

    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    // Started by the one test that needs a compositor and stopped in TearDown.
    QProcess compositor;
};

// Compares two windows of the same sticky: the desk's own, made while nothing composites, and a
// second one built by hand after a compositor has started. The first has to keep its cut shape
// throughout.
TEST_F(StickyWindowsTest, aStickysWindowIsOpaqueAndThePapersSizeUnlessAStartedCompositorDrawsItsMargin)
{
    ASSERT_FALSE(windowSystem.compositing());
    Sticky* sticky = addSticky(QRect(300, 300, 236, 160), PaperColor::lemon, QStringLiteral("Plain"));
    desk->syncPanels(false);
    ASSERT_TRUE(waitForDesk());
    StickyPanel* plain = desk->stickyPanels().value(sticky->uuid());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isOpaque());
    EXPECT_FALSE(plain->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(plain->isMasked());
    EXPECT_EQ(plain->geometry(), QRect(300, 300, 236, 160)) << "no margin around the paper";
    EXPECT_EQ(plain->contentFrame(), plain->geometry());
    // The paper reaches the window's edges; its rounded corners are cut away (Xvfb's bare root is black).
    // Read again until the window has drawn and been cut, which a loaded machine may take a while for.
    const QList<QPoint> insides{QPoint(418, 380), QPoint(302, 380), QPoint(533, 380), QPoint(418, 302), QPoint(418, 457)};
    // The paper covers x 300 to 535 and y 300 to 459, so the four outer sample points lie two
    // pixels inside its edges (302 and 533, 302 and 457) and the fifth is near its middle.
    QImage shot;
    // The dark corner and the bright paper must appear in the same grab. The last grab is kept
    // outside the loop, so the checks below and the saved picture show what was seen even when the
    // wait runs out.
    const bool drawn = QTest::qWaitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shot.pixelColor(QPoint(300, 300)).lightness() < 40
            && std::all_of(insides.begin(), insides.end(), [&](const QPoint& p) { return shot.pixelColor(p).lightness() > 150; });
    }, waitMs);
    saveGrab(QPixmap::fromImage(shot), QStringLiteral("sticky-opaque-under-xvfb"));
    EXPECT_TRUE(drawn);
    for (const QPoint& inside : insides)
        EXPECT_GT(shot.pixelColor(inside).lightness(), 150) << inside.x() << "," << inside.y();
    EXPECT_LT(shot.pixelColor(QPoint(300, 300)).lightness(), 40) << "a cut corner";

    // Made once a compositor runs, a window has its clear margin; the opaque one stays cut.
    if (!RealDesk::startClearCompositor(compositor))
        GTEST_SKIP() << "picom is not installed";
    // The compositor is a process of its own and takes a moment to register with the X server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowSystem.compositing(); }, waitMs));
    FloatingPanel::refreshCompositing();
    // Built directly and not through the desk, which already has a window for this sticky. Its
    // paper starts at x 700, clear of the first one, so that both can be sampled in one grab: 700
    // + 118 = 818 and 300 + 118 = 418.
    StickyPanel composited(*model, *sticky, QRect(700, 300, 236, 160));
    EXPECT_FALSE(composited.isOpaque());
    EXPECT_TRUE(composited.testAttribute(Qt::WA_TranslucentBackground));
    // The window is larger than the rectangle asked for: windowFrame adds the margin that the
    // opaque window above does without.
    EXPECT_EQ(composited.geometry(), FloatingPanel::windowFrame(QRect(700, 300, 236, 160)));
    composited.orderFrontRegardless();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&composited, waitMs));
    EXPECT_FALSE(composited.isMasked());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage both = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return both.pixelColor(QPoint(818, 380)).lightness() > 150 && both.pixelColor(QPoint(418, 380)).lightness() > 150;
    }, waitMs)) << "both papers drawn";
    saveGrab(QGuiApplication::primaryScreen()->grabWindow(0), QStringLiteral("sticky-composited-under-xvfb"));
    EXPECT_TRUE(plain->isMasked());
    EXPECT_EQ(plain->geometry(), QRect(300, 300, 236, 160));
}

// A window at rest gives up its drawing buffer; uncovered afterwards, it draws itself whole again.
TEST_F(StickyWindowsTest, anIdleStickyLetsItsBufferGoAndDrawsTheSameWhenUncovered)
{
    ASSERT_FALSE(windowSystem.compositing());
    const QRect frame(300, 300, 236, 160);
    Sticky* below = addSticky(frame, PaperColor::lemon, QStringLiteral("Underneath\nsecond line"));
    desk->syncPanels(false);
    ASSERT_TRUE(waitForDesk());
    StickyPanel* panel = desk->stickyPanels().value(below->uuid());
    ASSERT_TRUE(panel);
    // The buffer counts as let go when its size no longer matches the window's. This looks at the
    // lower sticky alone, also after the second one has been added.
    const auto released = [&] { return panel->backingStore()->size() != panel->size(); };
    // Grabs this part of the whole screen, not of one window, so it shows whichever sticky is on
    // top there.
    const auto shot = [&] { return QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage(); };
    ASSERT_TRUE(QTest::qWaitFor(released, waitMs)) << "the buffer of a window at rest is let go";
    const QImage drawn = shot();

    // Another sticky over it, then moved away: the uncovered window draws itself again.
    Sticky* above = addSticky(frame, PaperColor::sky, QStringLiteral("On top"));
    desk->syncPanels(false);
    ASSERT_TRUE(waitForDesk());
    StickyPanel* cover = desk->stickyPanels().value(above->uuid());
    ASSERT_TRUE(cover);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot() != drawn; }, waitMs)) << "covered";
    // The lower window must be without its buffer at the moment it is uncovered, or the redraw
    // below would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor(released, waitMs));
    // The covering paper now starts at x 700, well past the lower one's right edge at 535, so the
    // lower sticky is uncovered completely.
    cover->setContentFrame(frame.translated(400, 0), false);
    QImage uncovered;
    // Compares pixel for pixel with the picture taken before the cover came, and keeps the last
    // grab for the saved file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (uncovered = shot()) == drawn; }, waitMs));
    saveGrab(QPixmap::fromImage(uncovered), QStringLiteral("sticky-uncovered-under-xvfb"));
    // Has to be read soon after the redraw, because a window left at rest gives its buffer up
    // again.
    EXPECT_FALSE(released()) << "drawn into a new buffer";
}

TEST_F(StickyWindowsTest, droppingAStickyOnAnotherMakesAPadAndOnAPadAddsToIt)
{
    Sticky* below = addSticky(QRect(100, 150, 236, 160), PaperColor::lemon, QStringLiteral("Below"));
    Sticky* dragged = addSticky(QRect(600, 150, 236, 160), PaperColor::sky, QStringLiteral("Dragged"));
    Sticky* third = addSticky(QRect(600, 450, 236, 160), PaperColor::mint, QStringLiteral("Third"));
    desk->syncPanels(false);
    ASSERT_TRUE(waitForDesk());
    StickyPanel* target = desk->stickyPanels().value(below->uuid());

    // The drag stops over the target with the button still held, so the hint and the lifted state
    // can be checked before the drop.
    dragBar(desk->stickyPanels().value(dragged->uuid()), target->contentFrame().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return target->ui().dropLabel() == QStringLiteral("Drop to make a pad"); }, waitMs));
    EXPECT_TRUE(desk->stickyPanels().value(dragged->uuid())->ui().lifted());
    // The ring runs around the target's paper in the accent colour, once the window has drawn it.
    const QPoint ringAt = target->container()->contentArea().topLeft() + QPoint(target->contentFrame().width() / 2, 0);
    // The sample point ringAt is in the target window's own coordinates, halfway along the paper's
    // top edge, which suits a grab of that one window.
    QImage shot;
    const bool blue = QTest::qWaitFor([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(target->winId()).toImage();
        // Searches from four pixels above the edge to one below, so the exact place and width of
        // the ring do not matter. A row outside the image gives an invalid colour with a blue of
        // 0, which cannot match.
        for (int y = -4; y <= 1; ++y) {
            const QColor c = shot.pixelColor(ringAt + QPoint(0, y));
            if (c.blue() > 200 && c.red() < 120)
                return true;
        }
        return false;
    }, waitMs);
    saveGrab(QPixmap::fromImage(shot), QStringLiteral("sticky-drop-hint-under-xvfb"));
    EXPECT_TRUE(blue) << "a blue ring at the paper's top edge";
    button("mouseup");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->pads().size() == 1; }, waitMs));
    Pad* pad = model->pads().first();
    EXPECT_EQ(pad->name(), "Untitled pad");
    // The order matters: the dropped sticky comes first, ahead of the one it was dropped on. The
    // third sticky is checked the same way below.
    EXPECT_EQ(model->sheets(*pad), (QList<Sticky*>{dragged, below}));

    // The pad is in the model before its window has to exist, so the window is waited for before
    // it is looked up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk->padPanels().contains(pad->uuid()); }, waitMs));
    FloatingPanel* padWindow = desk->padPanels().value(pad->uuid());
    // Waits again because the pad's new window must be on screen before anything can be dropped on
    // it.
    ASSERT_TRUE(waitForDesk());
    dragBar(desk->stickyPanels().value(third->uuid()), padWindow->contentFrame().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return padWindow->ui().dropLabel() == QStringLiteral("Add to pad"); }, waitMs));
    button("mouseup");
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->sheets(*pad).size() == 3; }, waitMs));
    EXPECT_EQ(model->sheets(*pad).first(), third);
}

// Scaled screens: the program runs again with Qt scaling its windows.
TEST_F(StickyWindowsTest, droppingAStickyOnAnotherMakesAPadOnScaledScreens)
{
    // The test plays two parts. Without the marker it starts itself again once per scale; with the
    // marker it is that inner run and does the drag.
    if (qEnvironmentVariableIsSet(scaledMarker)) {
        // Makes sure that the scale reached this process; at a ratio of 1 the drag would pass
        // without testing anything.
        ASSERT_GT(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
        // Far enough from the origin that a point scaled twice misses the target.
        Sticky* below = addSticky(QRect(300, 60, 236, 160), PaperColor::lemon, QStringLiteral("Below"));
        Sticky* dragged = addSticky(QRect(20, 230, 236, 160), PaperColor::sky, QStringLiteral("Dragged"));
        desk->syncPanels(false);
        ASSERT_TRUE(waitForDesk());
        StickyPanel* target = desk->stickyPanels().value(below->uuid());
        // The target's centre is (417, 139), which at scale 2 is screen pixel (834, 278). Scaled a
        // second time it would be (1668, 556), far outside a paper that ends at x 535 in Qt's
        // coordinates.
        dragBar(desk->stickyPanels().value(dragged->uuid()), target->contentFrame().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return target->ui().dropLabel() == QStringLiteral("Drop to make a pad"); }, waitMs));
        button("mouseup");
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->pads().size() == 1; }, waitMs));
        EXPECT_EQ(model->sheets(*model->pads().first()), (QList<Sticky*>{dragged, below}));
        // Keeps the inner run from going on to start further runs of itself.
        return;
    }
    // Each scale on a private display of its own, with its own window manager.
    for (const char* scale : {"2", "1.5"}) {
        // The child inherits this variable and Qt reads it at startup, so it must be set before
        // the run starts. This process is already running and keeps its own scale.
        qputenv("QT_SCALE_FACTOR", scale);
        // The test's name is repeated here as text and must follow if the test is renamed. The
        // inner run gets four times the usual limit, 240 seconds, as it has several waits of its
        // own.
        EXPECT_TRUE(RealDesk::runInside(scaledMarker,
            QStringLiteral("StickyWindowsTest.droppingAStickyOnAnotherMakesAPadOnScaledScreens"), 4 * waitMs, {}))
            << "at scale " << scale;
        // Removed again so that programs started later by this process do not inherit the scale.
        qunsetenv("QT_SCALE_FACTOR");
    }
}

TEST_F(StickyWindowsTest, aPeelPlaysAndTheStickyLeavesWithItsToast)
{
    Sticky* done = addSticky(QRect(300, 200, 236, 160), PaperColor::peach, QStringLiteral("Call the bank"));
    desk->syncPanels(false);
    ASSERT_TRUE(waitForDesk());
    StickyPanel* panel = desk->stickyPanels().value(done->uuid());
    const QRect frame = panel->geometry();
    // Copied now because the sticky itself is gone by the time the model is asked about it.
    const QUuid id = done->uuid();

    std::unique_ptr<QMenu> menu(stickyMenu(*model, *done));
    QAction* peel = nullptr;
    // The command is found by its visible text, so a changed label fails the check below.
    for (QAction* action : menu->actions()) {
        if (action->text() == "Peel Off (complete)")
            peel = action;
    }
    ASSERT_TRUE(peel);
    // The window goes once the peel ends; what it showed is recorded as it happens.
    bool peeled = false;
    // Connected before the trigger so that the change cannot be missed. Using the panel's own
    // object as the context ends the connection together with the window.
    QObject::connect(&panel->ui(), &PanelUI::peelingChanged, &panel->ui(), [&] { peeled = true; });
    peel->trigger();
    // Read without waiting, so the window has to widen as part of the trigger itself: (300, 200)
    // at 236 by 160 becomes (140, 40) at 556 by 480.
    EXPECT_EQ(panel->geometry(), frame.adjusted(-160, -160, 160, 160)) << "room to peel into";
    EXPECT_TRUE(QTest::qWaitFor([&] { return peeled; }, waitMs));
    saveGrab(QGuiApplication::primaryScreen()->grabWindow(0), QStringLiteral("sticky-peel-under-xvfb"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->sticky(id); }, waitMs));
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, QStringLiteral("Peeled off “Call the bank”"));
    EXPECT_FALSE(desk->stickyPanels().contains(id));
}

// The pixels of the window that show neither paper nor what lies behind it: a grey frame.
int greyPixels(const QWidget& window)
{
    const QRect area = window.geometry();
    // Taken from the whole screen so that parts cut out of the window show what lies behind it,
    // here the black root.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    int grey = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int high = std::max({c.red(), c.green(), c.blue()});
            const int low = std::min({c.red(), c.green(), c.blue()});
            // Grey means that the three channels differ by less than 10 and the pixel is not dark.
            // (200, 200, 200) counts; the black root has equal channels too but fails on
            // lightness.
            if (high - low < 10 && c.lightness() > 60)
                ++grey;
        }
    }
    return grey;
}

// An uncut margin would show as a grey frame around the paper, so both motions are watched by
// counting grey pixels in one grab after another.
TEST_F(StickyWindowsTest, withoutACompositorTheCutFollowsThePaperAsItEntersAndPeels)
{
    ASSERT_FALSE(windowSystem.compositing());
    Sticky* sticky = addSticky(QRect(300, 200, 236, 160), PaperColor::peach, QStringLiteral("Call the bank"));
    desk->syncPanels(false);
    ASSERT_TRUE(waitForDesk());
    StickyPanel* panel = desk->stickyPanels().value(sticky->uuid());
    ASSERT_TRUE(panel->isMasked());
    const QUuid id = sticky->uuid();

    // Grabs taken all through each motion; one shows a frame when many of its pixels are grey.
    QList<int> entering;
    desk->animateEntrance(id);
    ASSERT_TRUE(panel->ui().entering());
    // The condition does the sampling: each poll takes a grab first and then asks whether the
    // motion is over, so at least one grab is always taken.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        entering << greyPixels(*panel);
        return !panel->ui().entering();
    }, waitMs));
    const auto framed = [](const QList<int>& grabs) {
        // A few grey pixels can come from the text and soft edges, so a grab counts as framed only
        // above 1000, out of 37760 in a window of 236 by 160.
        return std::count_if(grabs.cbegin(), grabs.cend(), [](int grey) { return grey > 1000; });
    };
    EXPECT_EQ(framed(entering), 0) << "entering, grey pixels per grab: " << QDebug::toString(entering).toStdString();

    QList<int> peeling;
    bool done = false;
    desk->peelOff(id, [&] { done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Checked before the panel is touched, since the window may be gone once the peel has
        // ended.
        if (done)
            return true;
        peeling << greyPixels(*panel);
        // Saves a single picture, from the second grab, when the widened window has had time to
        // reach the screen.
        if (peeling.size() == 2)
            saveGrab(QGuiApplication::primaryScreen()->grabWindow(0), QStringLiteral("sticky-peel-cut-under-xvfb"));
        return false;
    }, waitMs));
    // The first frame of the widened window may still be on its way to the screen.
    EXPECT_LE(framed(peeling), 1) << "peeling, grey pixels per grab: " << QDebug::toString(peeling).toStdString();
}

TEST_F(StickyWindowsTest, theContextMenuOffersTheStickysCommands)
{
    Sticky* sticky = addSticky(QRect(300, 200, 236, 160), PaperColor::lilac, QStringLiteral("Menu"));
    desk->syncPanels(false);
    ASSERT_TRUE(waitForDesk());
    StickyPanel* panel = desk->stickyPanels().value(sticky->uuid());
    pointerTo(panel->contentFrame().center());
    button("click", 3);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The cast gives null when there is no popup or when it is not a menu, and the poll then
        // goes on.
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    }, waitMs));
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"New Sticky", "New Checklist", "New Sketch", "New Pad", "-", "Remind Me…",
                          "Duplicate", "Convert to Note", "-", "Tidy Up Stickies", "Hide All Stickies", "-",
                          "Peel Off (complete)", "Delete"}));
    run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, waitMs));
}

// A right click on what each kind of sticky shows, with the real bodies: a menu opens, the program
// stays up, and Escape closes the menu.
TEST_F(StickyWindowsTest, aRightClickOnTheTextOfEveryBodyOpensAMenu)
{
    StickyBodies bodies(*model, [this](Sticky& sticky, QWidget* parent) {
        return stickyMenu(*model, sticky, parent);
    });
    // The shared factory points at a local object, so it must be cleared before this test returns;
    // that happens at the end, after the desk is gone.
    StickyBodyFactory::setShared(&bodies);
    Sticky* text = addSticky(QRect(60, 80, 236, 160), PaperColor::lemon, QStringLiteral("Tea"));
    Sticky* list = addSticky(QRect(340, 80, 236, 160), PaperColor::mint, QString(), StickyKind::list);
    // The checklist needs an item to have a row that can be clicked.
    list->setItems({CheckItem{QUuid::createUuid(), QStringLiteral("Call dentist")}});
    Sticky* sketch = addSticky(QRect(620, 80, 236, 160), PaperColor::sky, QString(), StickyKind::draw);
    Note* trip = model->noteOps().newNote(QStringLiteral("Trip"), std::nullopt,
        {BlockData::make(BlockKind::todo, QStringLiteral("Pack"), false, 0)}, false);
    model->stickyOps().pinNoteToDesktop(*trip);
    Sticky* linked = nullptr;
    // Pinning the note made a sticky for it; that sticky is recognised by the note's id.
    for (Sticky* sticky : model->stickies()) {
        if (sticky->noteUUID() == trip->uuid())
            linked = sticky;
    }
    ASSERT_TRUE(linked);
    // The frame is stored before the desk makes its windows, so the linked sticky opens at a known
    // place clear of the others.
    model->updateDevice([&](DeviceState& device) {
        device.frames.insert(linked->uuid(), StoredFrame::from(desk->toStored(QRect(60, 400, 248, 236)), std::nullopt));
    });
    Sticky* sheet = addSticky(QRect(0, 0, 236, 160), PaperColor::lilac, QStringLiteral("Milk"));
    Sticky* other = addSticky(QRect(0, 0, 236, 160), PaperColor::lemon, QStringLiteral("Eggs"));
    Pad* pad = model->context().insert(std::make_unique<Pad>(QStringLiteral("Errands")));
    pad->setFloat(true);
    sheet->setPadUUID(pad->uuid());
    sheet->setPadOrder(0);
    other->setPadUUID(pad->uuid());
    other->setPadOrder(1);
    // The pad was put straight into the context and the sheets' fields were set by hand, so the
    // model reads them again before the desk builds windows from it.
    model->reload();
    model->updateDevice([&](DeviceState& device) {
        device.frames.insert(pad->uuid(), StoredFrame::from(desk->toStored(QRect(500, 380, 260, 220)), std::nullopt));
    });
    desk->syncPanels(false);
    ASSERT_TRUE(waitForDesk());

    // Finds the window for an id, whether it belongs to a sticky or to a pad, and gives null when
    // there is neither.
    const auto inside = [&](const QUuid& id) -> QWidget* {
        if (StickyPanel* panel = desk->stickyPanels().value(id))
            return panel;
        return desk->padPanels().value(id);
    };
    struct Target {
        const char* what;
        QUuid window;
        // Picks the widget to click inside that window; null fails the test under the target's
        // name.
        std::function<QWidget*(QWidget*)> find;
    };
    const QList<Target> targets{
        {"text", text->uuid(), [](QWidget* w) -> QWidget* { return w->findChild<RichTextEditor*>(); }},
        {"checklist row", list->uuid(), [](QWidget* w) -> QWidget* { return w->findChild<RowTextField*>(); }},
        {"linked row", linked->uuid(), [](QWidget* w) -> QWidget* { return w->findChild<RowTextField*>(); }},
        {"sketch", sketch->uuid(), [](QWidget* w) -> QWidget* {
             // The cast holds because the sketch is on the desk by itself and not in a pad, so its
             // id leads to a StickyPanel.
             auto* panel = static_cast<StickyPanel*>(w);
             return panel->view()->paper()->body();
         }},
        {"pad sheet", pad->uuid(), [](QWidget* w) -> QWidget* { return w->findChild<RichTextEditor*>(); }},
        // The bar the sticky is moved by keeps mouse events to itself, but not the menu.
        {"top bar", text->uuid(), [](QWidget* w) -> QWidget* { return w->findChild<DragBarView*>(); }},
    };
    for (const Target& target : targets) {
        QWidget* window = inside(target.window);
        ASSERT_TRUE(window) << target.what;
        QWidget* body = target.find(window);
        ASSERT_TRUE(body) << target.what;
        // Clicks near the top left, where the text is, but not beyond the middle of a small
        // widget: a body of 236 by 120 is clicked at (24, 10), one of 30 by 16 at (15, 8).
        const QPoint at = body->mapToGlobal(body == window ? QPoint() : QPoint(qMin(24, body->width() / 2), qMin(10, body->height() / 2)));
        pointerTo(at);
        button("click", 3);
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }, waitMs)) << target.what;
        EXPECT_FALSE(menu->actions().isEmpty()) << target.what;
        run("xdotool", {"key", "Escape"});
        // The menu must be gone before the next target, or its leftover popup would be taken for
        // the new one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, waitMs)) << target.what;
    }
    // The clicks and the Escape keys must not have changed the text.
    EXPECT_EQ(text->plainText(), QStringLiteral("Tea"));
    // The desk's windows hold bodies made by the factory, so they go first, while the factory
    // still exists.
    desk.reset();
    StickyBodyFactory::setShared(nullptr);
}

// Starts a drag of the data under the note type when the pointer moves with the button down.
class DragSource : public QWidget {
public:
    // Sent exactly as it stands, without a check, so that a test can also offer malformed data.
    QByteArray data;
    // Called once the drag is over, whether or not it was taken; the empty default lets it go
    // unset.
    std::function<void()> done = [] {};

protected:
    void mousePressEvent(QMouseEvent*) override { m_pressed = true; }
    void mouseMoveEvent(QMouseEvent*) override
    {
        if (!m_pressed)
            return;
        // Cleared before the drag because exec runs an event loop of its own; one press starts one
        // drag.
        m_pressed = false;
        // Qt deletes the drag object when it is finished with it, and the drag owns its mime data,
        // so neither is deleted here.
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(DragPayloads::mimeType(DragPayloadKind::noteRef), data);
        drag->setMimeData(mime);
        // Does not return until the drop or the end of the drag.
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        done();
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xFF, 0xDD, 0xCC)); }

private:
    bool m_pressed = false;
};

// One xdotool run that presses at `from`, carries the pointer to `to` in steps and lets go; it runs
// on its own while a drag holds this process in its loop.
QStringList dragScript(const QPoint& from, const QPoint& to)
{
    // The points go to the X server as they are, without the scaling in pointerTo, so they have to
    // be screen pixels.
    QStringList script{"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
    // Twenty steps of 0.05 seconds carry the pointer across in about a second. From (150, 250) to
    // (849, 299) the first stop is (185, 252) and the last is the end point itself.
    for (int i = 1; i <= 20; ++i) {
        const QPoint at = from + (to - from) * i / 20;
        script << "sleep" << "0.05" << "mousemove" << QString::number(at.x()) << QString::number(at.y());
    }
    // The pause gives the target time to answer the last move before the button is released.
    script << "sleep" << "0.3" << "mouseup" << "1";
    return script;
}

TEST_F(StickyWindowsTest, aDropIsTakenOnlyWhenItCarriesOneOfOurReferences)
{
    NoteDropTarget target;
    target.setGeometry(700, 200, 300, 200);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, waitMs));
    // Lies inside both sources used below, which are placed at (100, 200) with a size of 200 by
    // 120, while the target starts at x 700.
    const QPoint from(150, 250);

    // Another program offers a drag under our type; whatever it carries is not taken.
    QProcess source;
    // The payload has the shape of a reference, but its id is not a UUID.
    source.start(g_program, {QString::fromLatin1(dragSourceArgument), QStringLiteral(R"({"id":"rm -rf /"})")});
    ASSERT_TRUE(source.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return output("wmctrl", {"-l"}).contains("Drag source"); }, waitMs));
    QTest::qWait(300);
    QProcess pointer;
    // Started without waiting for it to end, because this process has to keep handling the drop
    // events while the pointer moves.
    pointer.start("xdotool", dragScript(from, target.geometry().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.refused == 1; }, waitMs)) << "a foreign payload is refused";
    // The source quits by itself when its drag ends, refused or not.
    EXPECT_TRUE(source.waitForFinished(waitMs));
    pointer.waitForFinished(waitMs);
    EXPECT_FALSE(target.received);

    // The same target takes a reference dragged inside the app, and refuses a malformed one.
    const QUuid note = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    // Both payloads name the same note. The first is written out by hand and is expected to be
    // refused; the second comes from DragPayloads::encode and is expected to be read.
    for (const QByteArray& data : {QByteArray(R"({"id":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"})"), DragPayloads::encode(note)}) {
        DragSource inApp;
        inApp.setWindowTitle(QStringLiteral("In-app source"));
        inApp.setGeometry(100, 200, 200, 120);
        inApp.data = data;
        bool finished = false;
        inApp.done = [&] { finished = true; };
        inApp.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&inApp, waitMs));
        QTest::qWait(200);
        pointer.start("xdotool", dragScript(from, target.geometry().center()));
        // The flag is set after the drag's own loop has returned, so the source is not destroyed
        // while its drag is still running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, waitMs));
        // The same QProcess is used for the next round, and it cannot be started again while it is
        // still running.
        pointer.waitForFinished(waitMs);
    }
    // One refusal from the other program and one from the handwritten payload; a count of 1 would
    // mean that the handwritten one was taken.
    EXPECT_EQ(target.refused, 2) << target.lastFormats.join(',').toStdString() << " " << target.lastData.toStdString();
    EXPECT_EQ(target.received, note);
}

// The other program: a window that starts a drag of the given data under the note type when pressed.
int dragSource(int argc, char** argv, const QByteArray& payload)
{
    QApplication app(argc, argv);
    DragSource source;
    source.setWindowTitle(QStringLiteral("Drag source"));
    source.setGeometry(100, 200, 200, 120);
    source.data = payload;
    // Ends the process after its one drag, which is what the test waits for.
    source.done = [] { QCoreApplication::quit(); };
    source.show();
    // A limit for the case that no drag ever comes, so the helper does not stay behind.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the test run, or the helper would start the tests over again. The
    // argument count of 1 hides the two extra arguments from QApplication.
    if (argc == 3 && qstrcmp(argv[1], dragSourceArgument) == 0)
        return dragSource(1, argv, QByteArray(argv[2]));
    // On Linux this link leads to the running executable, however it was started and whatever the
    // working directory is.
    g_program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xdotool"}, QStringLiteral("the real-window sticky test"));
}
