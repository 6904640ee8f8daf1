// The real program on a private X server with a private session bus and the capture hot key
// recorded in its settings: the hot key, sent with XTest, shows the capture panel focused on the
// screen under the pointer; a typed line and Return make the sticky with its reminder, level,
// warning, timer and tag, whose window then appears; Shift+Return saves to the Drawer and
// Ctrl+Return makes a note. The time from the hot key to the focused, visible panel is measured and
// printed. The test runs itself again on a private X server (Xvfb) inside dbus-run-session; it skips where they
// or the window tools are missing.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"
#include "XTestClient.h"

#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kInside = "DORVANE_CAPTURE_END_TO_END_INSIDE";
const char* const kGrabTo = "DORVANE_CAPTURE_END_TO_END_GRAB";
// The panel shows and goes within this on a machine loaded past its cores (sanitized, first show).
constexpr int panelMs = 45000;

// Every window title the window manager lists.
QStringList windowTitles()
{
    return RealDesk::windows({QString()}).values();
}

// A second client on the test's display: sends the capture hot key and watches the focus.
class Display : public XTestClient {
public:
    // Ctrl+Alt+C; the modifiers stay down until releaseModifiers.
    void hotKey() { chord({XK_Control_L, XK_Alt_L}, XK_c, true); }
    void releaseModifiers() { release({XK_Control_L, XK_Alt_L}); }

    // The window with the keyboard focus is a viewable window titled like the capture panel.
    bool panelFocused()
    {
        const xcb_window_t window = focus();
        return window != XCB_WINDOW_NONE && viewable(window) && title(window).rfind("Quick Capture", 0) == 0;
    }

    // Where the focused window sits on the screen.
    QRect focusedGeometry()
    {
        const xcb_window_t window = focus();
        xcb_connection_t* c = connection();
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root(), 0, 0), nullptr);
        QRect rect;
        if (geometry && at)
            rect = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
        free(geometry);
        free(at);
        return rect;
    }
};

void runScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.config();
    QDir().mkpath(config + QStringLiteral("/dorvane"));
    // The capture hot key as the user recorded it.
    {
        QFile settings(config + QStringLiteral("/dorvane/dorvane.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nhotkeysUserChosenV2=true\n\n[hotKeys]\ncapture=Ctrl+Alt+C\n");
    }

    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();

    RealDesk::App app;
    const auto read = [&] { return app.read(); };
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    // The sample desk is up, and the notes window a user's launch opens, which would take the
    // keyboard from a panel shown before it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList titles = windowTitles();
            return std::count_if(titles.cbegin(), titles.cend(),
                                 [](const QString& t) { return t.startsWith(QStringLiteral("Sticky: ")); })
                       >= 2
                   && titles.contains(QStringLiteral("Dorvane"));
        },
        30000))
        << read().toStdString();

    Display display;
    ASSERT_TRUE(display.ok());
    RealDesk::xdotool({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("500")});

    // Hot key to visible, focused panel, a few times over; the second press of each pair hides it.
    QList<qint64> latencies;
    for (int round = 0; round < 8; ++round) {
        QElapsedTimer clock;
        display.hotKey();
        clock.start();
        const bool shown = QTest::qWaitFor([&] { return display.panelFocused(); }, panelMs);
        const qint64 took = clock.elapsed();
        display.releaseModifiers();
        ASSERT_TRUE(shown) << "round " << round << "\n" << read().toStdString();
        latencies << took;
        if (round == 0) {
            // Centred across the screen, its top 18 % down less the view's margin.
            const QRect at = display.focusedGeometry();
            EXPECT_EQ(at.x(), 640 - 356) << qUtf8Printable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y()));
            EXPECT_NEAR(at.y(), int(0.18 * 800) - 40, 2);
        }
        display.hotKey();
        display.releaseModifiers();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !display.panelFocused(); }, panelMs));
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("capture panel latency (hot key released to focused, visible panel): median %lld ms, worst %lld ms over %lld\n",
                static_cast<long long>(latencies.at(latencies.size() / 2)), static_cast<long long>(latencies.last()),
                static_cast<long long>(latencies.size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return read().contains(QStringLiteral("capture shown")); }, 30000));
    static const QRegularExpression shownLine(QStringLiteral("capture shown (\\d+) ms after its event"));
    for (auto it = shownLine.globalMatch(read()); it.hasNext();)
        std::printf("app: %s\n", qUtf8Printable(it.next().captured(0)));
    std::fflush(stdout);

    // A line and Return: the sticky on the desktop.
    const auto captureLine = [&](const QString& line, const QString& commitKey, const QString& grab = {}) {
        display.hotKey();
        display.releaseModifiers();
        if (!QTest::qWaitFor([&] { return display.panelFocused(); }, panelMs))
            return false;
        RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("4"), line});
        if (!grab.isEmpty()) {
            // A look at the panel as the window manager shows it, without a compositor.
            RealDesk::grabScreen(kGrabTo, QStringLiteral("CaptureEndToEndGrab.*"), grab);
        }
        RealDesk::xdotool({QStringLiteral("key"), commitKey});
        return QTest::qWaitFor([&] { return !display.panelFocused(); }, panelMs);
    };
    // "tomorrow" is the day after the capture's, which may fall either side of a midnight.
    const QDate capturedFrom = QDate::currentDate();
    ASSERT_TRUE(captureLine(QStringLiteral("call mom tomorrow 9am !! -15 ~25m #home"), QStringLiteral("Return"),
                            QStringLiteral("grabs/capture-end-to-end.png")))
        << read().toStdString();
    const auto hasTitle = [](const QString& start) {
        const QStringList titles = windowTitles();
        return std::any_of(titles.cbegin(), titles.cend(), [&](const QString& t) { return t.startsWith(start); });
    };
    // Window titles carry the app's name after the sticky's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasTitle(QStringLiteral("Sticky: call mom ")); }, 20000))
        << windowTitles().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(captureLine(QStringLiteral("read later about tides"), QStringLiteral("shift+Return")));
    ASSERT_TRUE(captureLine(QStringLiteral("Trip: socks, passport"), QStringLiteral("ctrl+Return")));
    // Nothing more reached the desk than the one sticky.
    EXPECT_FALSE(hasTitle(QStringLiteral("Sticky: read later")));
    EXPECT_FALSE(hasTitle(QStringLiteral("Sticky: Trip")));

    ASSERT_TRUE(app.quit());
    openbox.stop();

    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, home.store()},
                             modelList(), storeSchemaVersion, &error);
    ASSERT_TRUE(store) << error.toStdString();
    const QList<Sticky*> stickies = store->mainContext().fetch<Sticky>();
    const auto made = std::find_if(stickies.cbegin(), stickies.cend(),
                                   [](const Sticky* s) { return s->plainText() == QStringLiteral("call mom"); });
    ASSERT_NE(made, stickies.cend());
    const Sticky& sticky = **made;
    ASSERT_TRUE(sticky.due());
    EXPECT_EQ(sticky.due()->toLocalTime().time(), QTime(9, 0));
    const QDate dueOn = sticky.due()->toLocalTime().date();
    EXPECT_TRUE(dueOn == capturedFrom.addDays(1) || dueOn == QDate::currentDate().addDays(1))
        << qPrintable(dueOn.toString(Qt::ISODate));
    EXPECT_EQ(sticky.level(), AlertLevel::stays);
    EXPECT_EQ(sticky.early(), 15);
    EXPECT_EQ(sticky.tag(), QStringLiteral("home"));
    // The timer runs: the next alert is its end, 25 minutes after the capture.
    ASSERT_TRUE(sticky.timerEnd());
    const qint64 left = QDateTime::currentDateTime().secsTo(*sticky.timerEnd());
    EXPECT_GT(left, 20 * 60);
    EXPECT_LE(left, 25 * 60);

    const QList<Note*> notes = store->mainContext().fetch<Note>();
    const auto titled = [&](const QString& title) {
        return std::find_if(notes.cbegin(), notes.cend(), [&](const Note* n) { return n->title() == title; });
    };
    ASSERT_NE(titled(QStringLiteral("read later about tides")), notes.cend());
    EXPECT_EQ((*titled(QStringLiteral("read later about tides")))->space(), "Inbox");
    ASSERT_NE(titled(QStringLiteral("Trip")), notes.cend());
    EXPECT_EQ((*titled(QStringLiteral("Trip")))->blocks().size(), 3);
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(CaptureEndToEndGrab, screen)
{
    RealDesk::saveScreen(kGrabTo);
}

TEST(CaptureEndToEnd, theHotKeyOpensThePanelAndALineBecomesASticky)
{
    RealDesk::endToEnd(kInside, runScenario, QStringLiteral("CaptureEndToEnd.*"), 220000, {{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool")}, false, true});
}

} // namespace
