// The real program on a private X server whose only tray is tint2's dark panel (no
// StatusNotifierItem watcher on the private bus): the app falls back to the X11 tray, and every
// item it embeds there shows pixels that stand out from the panel. The test runs itself again
// on a private X server (Xvfb) inside dbus-run-session; it skips where they, tint2 or the window tools are missing.
#include "QtTestApp.h"
#include "RealDesk.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kPanelInside = "DORVANE_TRAY_PANEL_INSIDE";
const char* const kPanelGrabTo = "DORVANE_TRAY_PANEL_GRAB";

// Whether a tray has taken the screen's system-tray selection.
bool trayRunning()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(connection)) {
        const char name[] = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return owned;
}

// The app's viewable windows of tray-icon size, where they are on the screen.
QList<QRect> trayItems()
{
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*(0x[0-9a-f]+) .*\("dorvane" "[^"]*"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))"),
        QRegularExpression::MultilineOption);
    QList<QRect> items;
    const QString tree = RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    for (auto it = line.globalMatch(tree); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRect frame(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (frame.width() <= 64 && frame.height() <= 64 && RealDesk::viewable(m.captured(1)))
            items << frame;
    }
    return items;
}

// The share of an item's pixels bright enough to read on a dark panel.
double brightShare(const QImage& screen, const QRect& frame)
{
    const QImage item = screen.copy(frame);
    int bright = 0;
    for (int y = 0; y < item.height(); ++y) {
        for (int x = 0; x < item.width(); ++x)
            bright += qGray(item.pixel(x, y)) > 150;
    }
    return item.isNull() ? 0 : double(bright) / (item.width() * item.height());
}

void runPanelScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    // tint2 as it comes: its own dark panel, with the X11 tray.
    QProcess tint2;
    tint2.setProcessEnvironment(home.environment);
    tint2.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tint2.start(QStringLiteral("tint2"), {});
    ASSERT_TRUE(tint2.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(trayRunning, 20000)) << "tint2 took no tray";

    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    QList<QRect> items;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(items = trayItems()).isEmpty(); }, 20000)) << app.text();

    // Each embedded item has drawn something that reads on the panel.
    const QString path = QDir::current().filePath(QStringLiteral("grabs/tray-panel.png"));
    QList<double> shares;
    const bool readable = QTest::qWaitFor(
        [&] {
            items = trayItems();
            if (!RealDesk::grabScreen(kPanelGrabTo, QStringLiteral("TrayPanelGrab.*"), QStringLiteral("grabs/tray-panel.png")))
                return false;
            const QImage screen(path);
            shares.clear();
            for (const QRect& frame : items)
                shares << brightShare(screen, frame);
            return !shares.isEmpty() && std::all_of(shares.cbegin(), shares.cend(), [](double share) { return share > 0.2; });
        },
        20000);
    EXPECT_TRUE(readable) << "bright shares " << QStringList([&] {
        QStringList list;
        for (double share : shares)
            list << QString::number(share, 'f', 2);
        return list;
    }()).join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(app.read().contains(QStringLiteral("No Icon set"))) << app.text();

    ASSERT_TRUE(app.quit());
    tint2.terminate();
    tint2.waitForFinished(5000);
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(TrayPanelGrab, screen)
{
    RealDesk::saveScreen(kPanelGrabTo);
}

TEST(TrayPanel, itemsInTint2sX11TrayReadOnItsDarkPanel)
{
    RealDesk::endToEnd(kPanelInside, runPanelScenario, QStringLiteral("TrayPanel.*"), 150000,
                       {{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xwininfo"),
                         QStringLiteral("tint2")},
                        false,
                        false});
}

} // namespace
