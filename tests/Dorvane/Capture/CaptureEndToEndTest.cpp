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

#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kInside = "DORVANE_CAPTURE_END_TO_END_INSIDE";
const char* const kGrabTo = "DORVANE_CAPTURE_END_TO_END_GRAB";

// Every window title the window manager lists.
QStringList windowTitles()
{
    return RealDesk::windows({QString()}).values();
}

// A second client on the test's display: sends keys with XTest and watches the focus.
class Display {
public:
    Display()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_c);
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~Display()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }
    bool ok() const { return m_symbols != nullptr; }

    void key(xcb_keysym_t sym, bool down)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        if (!codes)
            return;
        xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME, XCB_WINDOW_NONE,
                            0, 0, 0);
        free(codes);
    }

    // Ctrl+Alt+C, let go in the reverse order; flushed when the C goes up.
    void hotKey()
    {
        key(XK_Control_L, true);
        key(XK_Alt_L, true);
        key(XK_c, true);
        key(XK_c, false);
        xcb_flush(m_c);
        xcb_aux_sync();
    }
    void releaseModifiers()
    {
        key(XK_Alt_L, false);
        key(XK_Control_L, false);
        xcb_flush(m_c);
    }

    // The window with the keyboard focus is a viewable window titled like the capture panel.
    bool panelFocused()
    {
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        if (!focus)
            return false;
        const xcb_window_t window = focus->focus;
        free(focus);
        if (window == XCB_WINDOW_NONE || window == m_root || window == XCB_INPUT_FOCUS_POINTER_ROOT)
            return false;
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable)
            return false;
        xcb_get_property_reply_t* name =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, m_name, m_utf8, 0, 64), nullptr);
        const QString title = name ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)),
                                                       xcb_get_property_value_length(name))
                                   : QString();
        free(name);
        return title.startsWith(QStringLiteral("Quick Capture"));
    }

    // Where the focused window sits on the screen.
    QRect focusedGeometry()
    {
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        if (!focus)
            return {};
        const xcb_window_t window = focus->focus;
        free(focus);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
        QRect rect;
        if (geometry && at)
            rect = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
        free(geometry);
        free(at);
        return rect;
    }

private:
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_key_symbols_t* m_symbols = nullptr;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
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
        const bool shown = QTest::qWaitFor([&] { return display.panelFocused(); }, 10000);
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return !display.panelFocused(); }, 10000));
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
        if (!QTest::qWaitFor([&] { return display.panelFocused(); }, 10000))
            return false;
        RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("4"), line});
        if (!grab.isEmpty()) {
            // A look at the panel as the window manager shows it, without a compositor.
            RealDesk::grabScreen(kGrabTo, QStringLiteral("CaptureEndToEndGrab.*"), grab);
        }
        RealDesk::xdotool({QStringLiteral("key"), commitKey});
        return QTest::qWaitFor([&] { return !display.panelFocused(); }, 10000);
    };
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

    ASSERT_TRUE(app.quit(15000));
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
    EXPECT_EQ(sticky.due()->toLocalTime().date(), QDate::currentDate().addDays(1));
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
