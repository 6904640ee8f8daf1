// The desk's windows on a real X server with an EWMH window manager. The program runs on a private
// X server of its own (never the user's desktop) with openbox, and inspects the
// windows from outside with wmctrl and xprop. Skips when those tools are missing.

#include "Desk/DeskController.h"
#include "Desk/StickyPanel.h"
#include "Model/AppModel.h"
#include "Model/DeskOps.h"
#include "Model/SampleOps.h"
#include "Model/StickyOps.h"
#include "Pads/PadPanel.h"
#include "QtScreens.h"
#include "RealDeskTest.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "TestTime.h"
#include "UI/FloatingPanel.h"
#include "WidgetTestApp.h"
#include "XcbWindowSystem.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

using RealDesk::output;

// An upper bound, not a delay: qWaitFor returns as soon as its condition holds, so only a failing
// wait takes the full minute.
constexpr int waitMs = 60000;
const char* const rerunMarker = "DORVANE_DESK_UNDER_XVFB";

// The window manager, started on the private display once the application is connected to it.

// One window as the window manager lists it.
struct Listed {
    // A value of -1 means every workspace. The default 0 is also what a failure message shows for
    // a window that was not listed.
    int desktop = 0;
    QRect frame;
    QString title;
};

// Reads the window manager's own list through wmctrl, keyed by window id. A line such as
// "0x01c00007 -1 264 264 308 232 host Fresh" gives id 0x1c00007, desktop -1, the frame 264,264 at
// 308x232 and the title "Fresh". Each call starts wmctrl anew, so callers can poll it for changes.
QHash<WId, Listed> listedWindows()
{
    QHash<WId, Listed> windows;
    const QStringList lines = output("wmctrl", {"-l", "-G"}).split('\n', Qt::SkipEmptyParts);
    // The host column is matched but not captured, which makes the title group 7; it may be empty.
    // The position may be negative, for a window partly off the screen. Static, so that polling
    // does not build the pattern each time.
    static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+\S+\s?(.*)$)"));
    for (const QString& text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        windows.insert(WId(match.captured(1).toULongLong(nullptr, 16)),
            Listed{match.captured(2).toInt(),
                QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(5).toInt(),
                    match.captured(6).toInt()),
                match.captured(7)});
    }
    return windows;
}

// Asks xprop for the window's EWMH states. A set property is printed as a name, an equals sign and
// a comma-separated list; without an equals sign there is nothing to read and the list is empty. A
// check that a state is absent therefore also passes when nothing could be read.
QStringList states(WId window)
{
    const QString text = output("xprop", {"-id", QString::number(window), "_NET_WM_STATE"});
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {};
    QStringList result;
    for (const QString& part : text.mid(equals + 1).split(',', Qt::SkipEmptyParts))
        result << part.trimmed();
    return result;
}

class DeskWindowsTest : public RealDeskTest {
protected:
    // The window frame the desk means a content rectangle (stored coordinates) to have.
    QRect expectedFrame(const FloatingPanel& panel, const QRectF& stored) const
    {
        // The margin is asked of the panel itself, since the window is larger than its paper by
        // that much on each side.
        return FloatingPanel::windowFrame(desk->toQt(stored), panel.clearMargin());
    }

    // Waits until the window manager lists exactly these windows of ours, each at its frame on every workspace.
    ::testing::AssertionResult waitForWindows(const QHash<WId, QRect>& expected)
    {
        // Kept outside the condition so that the last listing is still there to report when the
        // wait runs out.
        QHash<WId, Listed> listed;
        const bool ok = QTest::qWaitFor(
            [&] {
                listed = listedWindows();
                for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                    const auto found = listed.constFind(it.key());
                    // Position and size must match to the pixel. The window manager acts in its
                    // own time, so a mismatch only means another try until the wait ends.
                    if (found == listed.cend() || found->frame != it.value() || found->desktop != -1)
                        return false;
                }
                return true;
            },
            waitMs);
        if (ok)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // A window that was not listed gives a default entry, reported as desktop 0 at 0,0
            // with size 0x0. The message covers every expected window, including those that were
            // right.
            const Listed seen = listed.value(it.key());
            failure << "\n  window " << it.key() << " wanted " << it.value().x() << "," << it.value().y() << " "
                    << it.value().width() << "x" << it.value().height() << " got desktop " << seen.desktop << " "
                    << seen.frame.x() << "," << seen.frame.y() << " " << seen.frame.width() << "x"
                    << seen.frame.height() << " \"" << seen.title.toStdString() << "\"";
        }
        return failure;
    }

    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
};

TEST_F(DeskWindowsTest, eachStickyAndPadGetsOneWindowAtItsPlaceAndLevel)
{
    model->sampleOps().seedSamples(screens);
    model->reload();
    QList<Sticky*> loose = model->looseStickies();
    ASSERT_GE(loose.size(), 2);
    Sticky* pinned = loose.first();
    // Not floating means kept below ordinary windows, which the stacking checks further down rely
    // on.
    pinned->setFloat(false);
    // One that was never placed takes the first cascade spot.
    Sticky* fresh = model->context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::peach));
    fresh->setPlainText(QStringLiteral("Fresh"));
    fresh->setFloat(true);
    model->reload();
    // Fetched again so that the list includes the fresh sticky; its size is compared with the
    // number of panels.
    loose = model->looseStickies();

    desk->syncPanels(false);

    QHash<WId, QRect> expected;
    for (Sticky* sticky : std::as_const(loose)) {
        StickyPanel* panel = desk->stickyPanels().value(sticky->uuid());
        ASSERT_TRUE(panel) << model->displayTitle(*sticky).toStdString();
        expected.insert(panel->winId(), expectedFrame(*panel, desk->stickyFrame(*sticky)));
    }
    int padsWithSheets = 0;
    for (Pad* pad : model->pads()) {
        // A pad without sheets gets no window, so it is neither expected nor counted.
        if (model->sheets(*pad).isEmpty())
            continue;
        ++padsWithSheets;
        FloatingPanel* panel = desk->padPanels().value(pad->uuid());
        ASSERT_TRUE(panel) << pad->name().toStdString();
        expected.insert(panel->winId(), expectedFrame(*panel, desk->padFrame(*pad)));
    }
    EXPECT_EQ(desk->stickyPanels().size(), loose.size());
    EXPECT_EQ(desk->padPanels().size(), padsWithSheets);
    EXPECT_TRUE(waitForWindows(expected));

    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    // Compares the paper, not the window, so the transparent margin does not enter into the offset
    // of 380,90 from the usable area's corner.
    EXPECT_EQ(desk->stickyPanels().value(fresh->uuid())->contentFrame().topLeft(),
        visible.topLeft() + QPoint(380, 90)) << "the first cascade spot";

    // An ordinary window in front of the desk: floating stickies stay above it, the pinned one below.
    QWidget normal;
    normal.setWindowTitle(QStringLiteral("Ordinary window"));
    normal.setGeometry(40, 40, 1000, 600);
    normal.show();
    normal.activateWindow();
    const WId normalID = normal.winId();
    StickyPanel* pinnedWindow = desk->stickyPanels().value(pinned->uuid());
    StickyPanel* floatingWindow = desk->stickyPanels().value(fresh->uuid());
    const WId pinnedID = pinnedWindow->winId();
    const WId floatingID = floatingWindow->winId();
    // Both windows must be present before their positions are compared: indexOf gives -1 for a
    // missing one, which would otherwise pass as lying below everything.
    const auto below = [&](WId lower, WId upper) {
        const QList<WId> order = RealDesk::stackingOrder();
        return order.contains(lower) && order.contains(upper) && order.indexOf(lower) < order.indexOf(upper);
    };
    // Restacking happens in the window manager, so the order is polled for. Once it holds, the
    // states below are read just once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return below(pinnedID, normalID) && below(normalID, floatingID); }, waitMs));

    const QStringList floatingState = states(floatingID);
    // On every workspace shows as desktop -1 above; openbox keeps no sticky state for it.
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
             "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(floatingState.contains(QLatin1String(state))) << state;
    EXPECT_TRUE(states(pinnedID).contains(QStringLiteral("_NET_WM_STATE_BELOW")));

    // Window 0 stands for the whole screen. The picture is saved for a person to look at; no check
    // depends on it.
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    saveGrab(shot, QStringLiteral("desk-under-xvfb"));

    // Floating the pinned sticky switches its live window: same window, now above the ordinary one.
    model->stickyOps().toggleFloat(*pinned);
    // The same panel and the same native id show that the window was not replaced.
    // QWidget::setWindowFlags hides a visible widget, so a level change made that way would take
    // the window off the screen for a while.
    EXPECT_EQ(desk->stickyPanels().value(pinned->uuid()), pinnedWindow);
    EXPECT_EQ(pinnedWindow->winId(), pinnedID);
    // Waits for the state and the order together, as one can change before the other.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return states(pinnedID).contains(QStringLiteral("_NET_WM_STATE_ABOVE")) && below(normalID, pinnedID); },
        waitMs));
    EXPECT_FALSE(states(pinnedID).contains(QStringLiteral("_NET_WM_STATE_BELOW")));
    EXPECT_TRUE(listedWindows().contains(pinnedID)) << "never unmapped";
}

TEST_F(DeskWindowsTest, hidingTheDeskTakesItsWindowsAwayAndBringsThemBack)
{
    for (int i = 0; i < 3; ++i)
        model->context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::mint));
    model->reload();
    desk->syncPanels(false);
    // The ids are noted now because hiding empties the desk's panel list, and they are still
    // needed to see the windows go.
    QList<WId> shown;
    for (StickyPanel* panel : desk->stickyPanels())
        shown << panel->winId();
    ASSERT_EQ(shown.size(), 3);
    // The windows must have appeared before the desk is hidden; otherwise the later wait for their
    // absence could succeed before they were ever listed.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QHash<WId, Listed> listed = listedWindows();
        return std::all_of(shown.cbegin(), shown.cend(), [&](WId id) { return listed.contains(id); });
    }, waitMs));

    model->deskOps().toggleHidden();
    // The desk drops its panels within the call, without a syncPanels here, while the window
    // manager's list catches up later and is polled.
    EXPECT_TRUE(desk->stickyPanels().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QHash<WId, Listed> listed = listedWindows();
        return std::none_of(shown.cbegin(), shown.cend(), [&](WId id) { return listed.contains(id); });
    }, waitMs));

    model->deskOps().toggleHidden();
    // The count matters for the wait below, since all_of is true for an empty list.
    EXPECT_EQ(desk->stickyPanels().size(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QHash<WId, Listed> listed = listedWindows();
        // Uses the ids of the present panels and not the noted ones, so the windows may come back
        // under new ids.
        return std::all_of(desk->stickyPanels().cbegin(), desk->stickyPanels().cend(),
            [&](StickyPanel* panel) { return listed.contains(panel->winId()); });
    }, waitMs));
}

} // namespace

int main(int argc, char** argv)
{
    // Names the programs the tests depend on: openbox manages the windows, wmctrl serves
    // listedWindows and xprop serves states. The result becomes the exit status.
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xprop"}, QStringLiteral("the real-window desk test"));
}
