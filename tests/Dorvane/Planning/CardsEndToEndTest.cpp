// The real program on a private X server: its Today and Resurfaced cards come up on the desktop
// level, a real drag moves the Today card, and after a quit and a new launch the card is back at
// its corner. The test runs itself again on a private X server (Xvfb) inside dbus-run-session; it skips where they
// or the window tools are missing.
#include "QtTestApp.h"
#include "RealDesk.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* const kInside = "DORVANE_CARDS_END_TO_END_INSIDE";

QString windowState(const QString& title)
{
    const qulonglong id = RealDesk::windowNamed(QLatin1Char('^') + title);
    return id ? RealDesk::output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_STATE")})
              : QString();
}

void runScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    const QString today = QStringLiteral("Today widget");
    const QString resurfaced = QStringLiteral("Resurfaced widget");

    // Started as at login: a user's launch opens the notes window, which would lie over the cards.
    const QStringList atLogin{QStringLiteral("--autostart")};
    RealDesk::App first;
    ASSERT_TRUE(first.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment, atLogin));
    ASSERT_TRUE(first.waitForLaunch()) << first.text();
    QRect start;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(start = RealDesk::listedFrame(today)).isEmpty() && !RealDesk::listedFrame(resurfaced).isEmpty(); }, 20000))
        << first.text();
    // The window manager writes a window's state a moment after it lists it.
    for (const QString& card : {today, resurfaced})
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowState(card).contains(QStringLiteral("_NET_WM_STATE_BELOW")); }, 30000))
            << card.toStdString();

    // A drag by the card's heading area, 36 points in from the window's edges.
    const QPoint from = start.topLeft() + QPoint(36 + 130, 36 + 10);
    const QPoint by(90, 120);
    RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    RealDesk::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = from + by * step / 6;
        RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    RealDesk::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QRect moved;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (moved = RealDesk::listedFrame(today)).topLeft() == start.topLeft() + by; }, 20000))
        << moved.x() << "," << moved.y();
    ASSERT_TRUE(first.quit());

    RealDesk::App second;
    ASSERT_TRUE(second.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment, atLogin));
    ASSERT_TRUE(second.waitForLaunch()) << second.text();
    QRect again;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (again = RealDesk::listedFrame(today)).topLeft() == moved.topLeft(); }, 20000))
        << again.x() << "," << again.y() << " wanted " << moved.x() << "," << moved.y();
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowState(today).contains(QStringLiteral("_NET_WM_STATE_BELOW")); }, 30000));
    ASSERT_TRUE(second.quit());
}

TEST(CardsEndToEnd, theCardsSitOnTheDesktopAndKeepTheirCornerAcrossARestart)
{
    RealDesk::endToEnd(kInside, runScenario, QStringLiteral("CardsEndToEnd.*"), 200000,
                       RealDesk::Outer{{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool"),
                                        QStringLiteral("xprop")}});
}

} // namespace
