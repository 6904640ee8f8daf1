// Real windows on a private X server with an EWMH window manager (Xvfb + openbox), started by
// this program itself so that it never touches the user's desktop. Skips when they are missing.

#include "PrivateDisplay.h"
#include "XcbHotKeys.h"
#include "XcbWindowSystem.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QTest>

#include <X11/keysym.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Upper bound for one wait. The waits end as soon as their condition holds, so a large value costs
// time only when a test fails.
constexpr int timeoutMs = 60000;

using PrivateDisplay::spawn;
using PrivateDisplay::stop;

// The private display: Xvfb picks a free display number itself (-displayfd), then openbox runs on it.
struct Display {
    PrivateDisplay::Server server;
    pid_t manager = 0;
    // Empty while the display is usable. A failed start fills it, and both the fixture and main
    // decide by it.
    QString skipReason;

    bool start()
    {
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || openbox.isEmpty()) {
            skipReason = "Xvfb and openbox are needed for real-window tests";
            return false;
        }
        if (server.start().isEmpty())
            return fail("Xvfb did not start");
        // Set before anything connects: the xcb_connect calls with a null name, and Qt later on,
        // take the display from this variable.
        setenv("DISPLAY", server.name.toLocal8Bit().constData(), 1);

        manager = PrivateDisplay::spawn(openbox, {"--sm-disable"});
        if (!waitForManager())
            return fail("openbox did not start");
        return true;
    }

    // Returns false so that start can pass the result straight on. The server is left running
    // here; main calls shutDown after a failed start too, and that stops it.
    bool fail(const char* why)
    {
        skipReason = why;
        PrivateDisplay::stop(manager);
        return false;
    }

    // Ready once it takes in a window: a window mapped while it still starts up can be lost.
    static bool waitForManager()
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const char name[] = "WM_STATE";
        // The second argument of 0 creates the atom when nobody has named it yet, so this works
        // before the manager has started up.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
        bool ready = false;
        QElapsedTimer clock;
        clock.start();
        // Each round maps a fresh window and watches it for up to a second. A window lost during
        // the manager's startup would never be taken in, so polling a single one for the whole
        // time could fail with a healthy manager.
        while (atom && !ready && clock.elapsed() < PrivateDisplay::startBound) {
            const xcb_window_t window = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            xcb_map_window(c, window);
            xcb_flush(c);
            QElapsedTimer attempt;
            attempt.start();
            while (!ready && attempt.elapsed() < 1000) {
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, window, atom->atom, atom->atom, 0, 2), nullptr);
                // A window without the property still yields a reply, but one of length 0; only
                // the manager's own WM_STATE makes it longer.
                ready = reply && xcb_get_property_value_length(reply) > 0;
                free(reply);
                if (!ready)
                    usleep(10000);
            }
            // The trial window goes away whether or not it was noticed, so it does not stay in the
            // stack that the tests inspect.
            xcb_destroy_window(c, window);
            xcb_flush(c);
        }
        free(atom);
        xcb_disconnect(c);
        return ready;
    }

    // The manager is a client of the server and so is stopped first.
    void shutDown()
    {
        PrivateDisplay::stop(manager);
        server.stop();
    }
};

// Global because main starts it before the tests run and the fixture reads its skip reason.
Display display;

// The test's own view of the display: a second client that inspects windows and types.
class Probe {
public:
    Probe() : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_c);
    }
    ~Probe()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }

    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    // Asks the server on each call and waits for the answer. A failed request gives XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, strlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    // Reads a property made of 32-bit items, up to 1024 of them. The length comes in bytes, so 8
    // bytes make 2 values. A missing property, another type or another format gives an empty list,
    // which callers treat as "not set".
    QList<quint32> property(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, atom(name), type, 0, 1024), nullptr);
        QList<quint32> values;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return values;
    }

    // The property holds a list of atoms, one for each state in force, so several states can be
    // present at once and their order does not matter.
    bool hasState(WId window, const char* state) const
    {
        return property(xcb_window_t(window), "_NET_WM_STATE", XCB_ATOM_ATOM).contains(atom(state));
    }

    // Taken in by the window manager and shown (ICCCM NormalState).
    bool managed(WId window) const
    {
        // The property's type is an atom of the same name as the property itself. A window not yet
        // taken in has no such property and counts as unmanaged.
        const QList<quint32> state = property(xcb_window_t(window), "WM_STATE", atom("WM_STATE"));
        return !state.isEmpty() && state.first() == 1;
    }

    // Reads what the manager publishes on the root window; 0 stands for no active window.
    xcb_window_t active() const
    {
        const QList<quint32> active = property(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.isEmpty() ? 0 : active.first();
    }

    // The manager lists its windows from bottom to top, so a larger index is higher up. A window
    // not in the list gives -1, which compares as lower than any listed one, so both windows
    // should be managed before their indexes are compared.
    qsizetype stackIndex(WId window) const
    {
        return property(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW).indexOf(quint32(window));
    }

    // Gives the rectangles relative to the window's own corner, for either the visible outline or
    // the area that takes input. A window without a shape reports its full area as one rectangle.
    QList<QRect> shape(WId window, xcb_shape_kind_t kind) const
    {
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
            m_c, xcb_shape_get_rectangles(m_c, xcb_window_t(window), kind), nullptr);
        QList<QRect> rects;
        if (reply) {
            const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
                rects.append(QRect(r[i].x, r[i].y, r[i].width, r[i].height));
        }
        free(reply);
        return rects;
    }

    // A window manager may put a client window inside a frame of its own; the parent is then that
    // frame, not the root.
    xcb_window_t parent(WId window) const
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, xcb_window_t(window)), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        free(tree);
        return parent;
    }

    // The state of a mapped window belongs to the manager, so a client asks for a change instead
    // of writing the property. The message goes to the root window with the substructure masks,
    // which is how the manager gets to see it. The first item is 1 to add and 0 to remove, and the
    // last one set marks the sender as a normal application.
    void requestState(WId window, bool add, const char* state)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = atom("_NET_WM_STATE");
        event.data.data32[0] = add ? 1 : 0;
        event.data.data32[1] = atom(state);
        event.data.data32[3] = 1;
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
    }

    // Moves the real pointer and presses the first button through the XTEST extension. The server
    // itself then picks the window under the pointer, input shapes included, which is what the
    // margin test depends on. Detail 0 in the motion makes the coordinates absolute.
    void click(const QPoint& global)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(global.x()),
                            int16_t(global.y()), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    // Presses or releases one physical key. Modifiers are not added for the caller, who has to
    // press them first and let them go afterwards.
    void key(xcb_keysym_t sym, bool down)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        ASSERT_TRUE(codes && codes[0] != XCB_NO_SYMBOL);
        xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        xcb_flush(m_c);
        free(codes);
    }

    // Grabs a key as another program would; false when someone else holds it.
    bool grabKey(xcb_keysym_t sym, uint16_t modifiers)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        // The checked form waits for the server's verdict: a key and modifier pair already grabbed
        // by another client comes back as an error. A grab that succeeds is not undone here and
        // lasts until the probe's connection closes.
        xcb_generic_error_t* error = xcb_request_check(
            m_c, xcb_grab_key_checked(m_c, 0, m_root, modifiers, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(codes);
        free(error);
        return !error;
    }

    // A window of another application.
    xcb_window_t createForeignWindow(const QRect& geometry)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_root, int16_t(geometry.x()), int16_t(geometry.y()),
                          uint16_t(geometry.width()), uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        // WM_CLASS is two strings, instance then class, each closed by a zero byte. sizeof counts
        // the last zero as well, giving 20 bytes. It is set before mapping so that it is in place
        // when the manager first looks at the window.
        const char wmClass[] = "foreigner\0Foreigner";
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                            wmClass);
        xcb_map_window(m_c, window);
        xcb_flush(m_c);
        return window;
    }

    void destroyWindow(xcb_window_t window)
    {
        xcb_destroy_window(m_c, window);
        xcb_flush(m_c);
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    xcb_key_symbols_t* m_symbols;
};

// A plain coloured window that counts the presses it gets, so a test with two overlapping windows
// can tell which one a click reached.
class TestWindow : public QRasterWindow {
public:
    explicit TestWindow(const QRect& geometry, Qt::WindowFlags flags = Qt::Window, QColor colour = Qt::white)
        : m_colour(colour)
    {
        setFlags(flags);
        setGeometry(geometry);
    }
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_colour); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }

private:
    QColor m_colour;
};

// Asks for no decorations, so the manager's frame matches the window and offsets from its position
// land where the tests expect them.
const Qt::WindowFlags frameless = Qt::Window | Qt::FramelessWindowHint;

// Gives each test its own probe connection and window system on the one shared display. Whatever a
// test starts or changes on the display itself must be undone by that test, or the next one
// inherits it.
class X11Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.skipReason.isEmpty())
            GTEST_SKIP() << display.skipReason.toStdString();
        ASSERT_TRUE(system.available());
    }

    // Shown, taken in by the window manager and drawn.
    void showAndWait(QWindow& window)
    {
        window.show();
        // Waits for both sides: the manager must own the window before states or stacking mean
        // anything, and Qt must have been told that it is visible. The wait also runs the event
        // loop, which Qt needs for that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.managed(window.winId()) && window.isExposed(); }, timeoutMs))
            << "window not mapped";
    }

    void activateAndWait(WId window)
    {
        ASSERT_TRUE(system.activate(window));
        // Activation is a request to the manager, so success of the call is not the end of it; the
        // property on the root window shows when it has happened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.active() == window; }, timeoutMs)) << "not activated";
    }

    // Returns once the window manager has handled every request Qt sent so far: Qt's requests
    // reach the server first (a round trip), then a marker from the probe queues behind them.
    void waitUntilManagerHandled(WId someWindow)
    {
        xcb_connection_t* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        // The focus itself is not of interest. The server handles one connection's requests in
        // order, so this answer proves that the earlier ones have arrived.
        free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
        // The marker is flipped to the opposite of its present value, so there is a change to wait
        // for even when the same window is used twice. Skipping the pager has no bearing on the
        // stacking order.
        const bool marked = probe.hasState(someWindow, "_NET_WM_STATE_SKIP_PAGER");
        probe.requestState(someWindow, !marked, "_NET_WM_STATE_SKIP_PAGER");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return probe.hasState(someWindow, "_NET_WM_STATE_SKIP_PAGER") != marked; }, timeoutMs));
    }

    Probe probe;
    XcbWindowSystem system;
};

TEST_F(X11Windows, aFloatingDeskWindowStaysAboveANormalWindowOnEveryWorkspace)
{
    TestWindow normal(QRect(100, 100, 400, 300));
    TestWindow sticky(QRect(200, 150, 200, 150), frameless, Qt::yellow);
    // Both settings are made before the first show, so the window has to come up with them already
    // in force.
    system.setDeskWindow(&sticky);
    system.setLevel(&sticky, WindowSystem::Level::Floating);
    showAndWait(normal);
    showAndWait(sticky);

    activateAndWait(normal.winId());
    // Activating the normal window would normally bring it to the front, so the sticky staying
    // higher shows the level at work.
    EXPECT_GT(probe.stackIndex(sticky.winId()), probe.stackIndex(normal.winId()));
    EXPECT_TRUE(probe.hasState(sticky.winId(), "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(probe.hasState(sticky.winId(), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(probe.hasState(sticky.winId(), "_NET_WM_STATE_SKIP_PAGER"));
    // The desktop number with all bits set means every workspace in the EWMH convention.
    EXPECT_EQ(probe.property(sticky.winId(), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{0xFFFFFFFF});
    EXPECT_FALSE(probe.hasState(normal.winId(), "_NET_WM_STATE_ABOVE"));

    // Under the sticky lies the normal window, under that the bare desktop.
    const QPoint overBoth(300, 220);
    // The sticky is asked for at x 200 to 399 and y 150 to 299, inside the normal window's area,
    // so (300, 220) hits both. The later point (900, 700) lies outside both.
    EXPECT_EQ(system.windowBelow(overBoth, 0), sticky.winId());
    EXPECT_EQ(system.windowBelow(overBoth, sticky.winId()), normal.winId());
    EXPECT_EQ(system.windowBelow(overBoth, normal.winId()), std::nullopt);
    EXPECT_EQ(system.windowBelow(QPoint(900, 700), 0), std::nullopt);
}

TEST_F(X11Windows, theLevelSwitchesOnTheLiveWindowAndSurvivesHiding)
{
    TestWindow normal(QRect(100, 100, 400, 300));
    // Qt's own hint would make Qt re-create the window on its next show; the level replaces it.
    TestWindow sticky(QRect(200, 150, 200, 150), frameless | Qt::WindowStaysOnTopHint, Qt::yellow);
    system.setDeskWindow(&sticky);
    system.setLevel(&sticky, WindowSystem::Level::Floating);
    EXPECT_FALSE(sticky.flags() & Qt::WindowStaysOnTopHint);
    showAndWait(normal);
    showAndWait(sticky);
    const WId id = sticky.winId();

    system.setLevel(&sticky, WindowSystem::Level::Desktop);
    // The old state has to be gone as well as the new one present; a window with both would have
    // no clear level.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return probe.hasState(id, "_NET_WM_STATE_BELOW") && !probe.hasState(id, "_NET_WM_STATE_ABOVE");
    }, timeoutMs));
    // The same id shows that the level changed on the live window, without Qt making a new one.
    EXPECT_EQ(sticky.winId(), id);
    EXPECT_TRUE(probe.managed(id));
    // Even when activated it stays under the normal window.
    activateAndWait(id);
    EXPECT_LT(probe.stackIndex(id), probe.stackIndex(normal.winId()));

    system.setLevel(&sticky, WindowSystem::Level::Floating);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return probe.hasState(id, "_NET_WM_STATE_ABOVE") && !probe.hasState(id, "_NET_WM_STATE_BELOW");
    }, timeoutMs));
    activateAndWait(normal.winId());
    EXPECT_GT(probe.stackIndex(id), probe.stackIndex(normal.winId()));

    // Qt re-sends its own above/below hints whenever its flags change; the level holds.
    sticky.setFlag(Qt::WindowDoesNotAcceptFocus, true);
    // ABOVE was already set before the flag changed, so checking at once could pass on the old
    // state. The marker is put on the normal window to leave the sticky's own hints alone.
    waitUntilManagerHandled(normal.winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.hasState(id, "_NET_WM_STATE_ABOVE"); }, timeoutMs));
    activateAndWait(normal.winId());
    EXPECT_GT(probe.stackIndex(id), probe.stackIndex(normal.winId()));

    // The window manager forgets a hidden window's hints; they come back when it is shown.
    sticky.hide();
    // Without this wait the next showAndWait could see the state from before hiding and return too
    // early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !probe.managed(id); }, timeoutMs));
    showAndWait(sticky);
    EXPECT_EQ(sticky.winId(), id);
    EXPECT_TRUE(probe.hasState(id, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(probe.hasState(id, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(probe.property(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{0xFFFFFFFF});
}

TEST_F(X11Windows, aPanelMadeToStayOnTopKeepsItsLevelOnEveryWorkspace)
{
    // As a toast or an alert panel: Qt's hint, the native window made, then put on every workspace.
    TestWindow normal(QRect(100, 100, 400, 300));
    TestWindow panel(QRect(200, 150, 200, 150), frameless | Qt::WindowStaysOnTopHint, Qt::yellow);
    // The native window exists before the desk call here, unlike in the tests above. No level is
    // set either, so ABOVE has to come from Qt's hint and outlast that call.
    panel.create();
    system.setDeskWindow(&panel);
    showAndWait(normal);
    showAndWait(panel);

    const WId id = panel.winId();
    activateAndWait(normal.winId());
    // The window manager takes the state in its own time on a loaded machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.hasState(id, "_NET_WM_STATE_ABOVE"); }, timeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.stackIndex(id) > probe.stackIndex(normal.winId()); }, timeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return probe.property(id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL) == QList<quint32>{0xFFFFFFFF};
    }, timeoutMs));
}

TEST_F(X11Windows, clicksInTheMarginReachTheWindowBehind)
{
    TestWindow behind(QRect(100, 100, 500, 400), frameless);
    TestWindow sticky(QRect(200, 150, 272, 192), frameless, Qt::yellow);
    system.setLevel(&sticky, WindowSystem::Level::Floating);
    // The margin is 36 on each side: 36 + 200 + 36 gives the width of 272 and 36 + 120 + 36 the
    // height of 192.
    const QRect paper(36, 36, 200, 120);
    system.setInputRegion(&sticky, QRegion(paper));
    showAndWait(behind);
    showAndWait(sticky);
    EXPECT_EQ(probe.shape(sticky.winId(), XCB_SHAPE_SK_INPUT), QList<QRect>{paper});
    // The manager's frame around the window takes the shape a moment later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return probe.shape(probe.parent(sticky.winId()), XCB_SHAPE_SK_INPUT) == QList<QRect>{paper}; },
        timeoutMs));

    // With the sticky at (200, 150) this is (210, 160): inside its rectangle but outside the
    // paper, and over the window behind. The point on the paper is (335, 245).
    const QPoint margin = sticky.position() + QPoint(10, 10);
    const QPoint onPaper = sticky.position() + paper.center();
    probe.click(margin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return behind.presses == 1; }, timeoutMs));
    EXPECT_EQ(sticky.presses, 0);
    EXPECT_EQ(system.windowBelow(margin, 0), behind.winId());

    probe.click(onPaper);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sticky.presses == 1; }, timeoutMs));
    EXPECT_EQ(system.windowBelow(onPaper, 0), sticky.winId());

    // Without a region the whole window takes clicks again.
    system.setInputRegion(&sticky, std::nullopt);
    // The same margin point as before now raises the sticky's count to 2, while the window behind
    // stays at 1.
    probe.click(margin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sticky.presses == 2; }, timeoutMs));
    EXPECT_EQ(behind.presses, 1);
}

TEST_F(X11Windows, withoutACompositorTheWindowIsCutToItsPaper)
{
    TestWindow sticky(QRect(200, 150, 272, 192), frameless, Qt::yellow);
    showAndWait(sticky);
    const QRegion paper(36, 36, 200, 120);
    // Relies on no compositor running on the private display, so a test that starts one has to
    // stop it again.
    ASSERT_FALSE(system.compositing());
    // The clickable area is two pixels larger than the paper on each side, (34, 34) with size 204
    // by 124, yet the visible outline must follow the paper exactly.
    EXPECT_TRUE(system.setPaperShape(&sticky, paper, paper.boundingRect().adjusted(-2, -2, 2, 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.shape(sticky.winId(), XCB_SHAPE_SK_BOUNDING) == QList<QRect>{paper.boundingRect()}; }, timeoutMs));
}

TEST_F(X11Windows, aCompositorKeepsTheMarginAndOnlyNarrowsClicks)
{
    const QString xcompmgr = QStandardPaths::findExecutable("xcompmgr");
    if (xcompmgr.isEmpty())
        GTEST_SKIP() << "xcompmgr is needed for the compositing case";
    TestWindow sticky(QRect(200, 150, 272, 192), frameless, Qt::yellow);
    showAndWait(sticky);
    pid_t compositor = spawn(xcompmgr, {});
    // The result is kept and asserted only after the compositor is stopped. A failed ASSERT leaves
    // the test at once and would let it run on into the tests that need none.
    const bool started = QTest::qWaitFor([&] { return system.compositing(); }, timeoutMs);
    const QRegion paper(36, 36, 200, 120);
    const QRect clickable = paper.boundingRect().adjusted(-2, -2, 2, 2);
    const bool cut = system.setPaperShape(&sticky, paper, clickable);
    stop(compositor);
    ASSERT_TRUE(started);
    EXPECT_FALSE(cut);
    // The outline is still the full window, margin included; only the input shape has been
    // narrowed.
    EXPECT_EQ(probe.shape(sticky.winId(), XCB_SHAPE_SK_BOUNDING), QList<QRect>{QRect(QPoint(), sticky.size())});
    EXPECT_EQ(probe.shape(sticky.winId(), XCB_SHAPE_SK_INPUT), QList<QRect>{clickable});
    // Waits until the stopped compositor is no longer seen, so the following test starts without
    // one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !system.compositing(); }, timeoutMs));
}

TEST_F(X11Windows, escapeCanHandActivationBackToAnotherApplication)
{
    TestWindow own(QRect(600, 100, 200, 150), frameless);
    const xcb_window_t foreign = probe.createForeignWindow(QRect(100, 100, 300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.managed(foreign); }, timeoutMs));
    showAndWait(own);
    activateAndWait(own.winId());

    activateAndWait(foreign);
    // The window system learns of activations from events, so its history can lag behind the
    // property that activateAndWait has just seen.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto history = system.activationHistory();
        return !history.isEmpty() && history.first().id == foreign;
    }, timeoutMs));
    const std::optional<WindowSystem::WindowInfo> active = system.activeWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(*active, system.activationHistory().first());
    // This is the second string of the window's WM_CLASS, not the lower-case instance name.
    EXPECT_EQ(active->application, QStringLiteral("Foreigner"));
    EXPECT_FALSE(active->ownWindow);

    activateAndWait(own.winId());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto history = system.activationHistory();
        // The history is now own window, then foreign one, which is the order the search below
        // depends on.
        return history.size() >= 2 && history.at(0).id == own.winId() && history.at(1).id == foreign;
    }, timeoutMs));
    EXPECT_TRUE(system.activationHistory().first().ownWindow);

    // Escape: the newest window of another application gets activation back.
    std::optional<WId> previous;
    // The list is newest first, so the first window that is not our own is the one used last. Here
    // the own window at the front is passed over.
    for (const WindowSystem::WindowInfo& window : system.activationHistory()) {
        if (!window.ownWindow) {
            previous = window.id;
            break;
        }
    }
    ASSERT_EQ(previous, foreign);
    activateAndWait(*previous);

    probe.destroyWindow(foreign);
    // A closed window has to leave the history, or a later hand-back could pick a window that no
    // longer exists.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const WindowSystem::WindowInfo& window : system.activationHistory()) {
            if (window.id == foreign)
                return false;
        }
        return true;
    }, timeoutMs));
    EXPECT_FALSE(system.activate(foreign));
}

TEST_F(X11Windows, aGrabbedHotKeyRunsItsHandlersAlsoWithNumLockAndOverOwnWindows)
{
    XcbHotKeys hotKeys;
    ASSERT_TRUE(hotKeys.available());
    int down = 0, up = 0;
    hotKeys.onKeyDown("newSticky", [&] { ++down; });
    hotKeys.onKeyUp("newSticky", [&] { ++up; });
    ASSERT_TRUE(hotKeys.setShortcut("newSticky", QKeySequence("Ctrl+Shift+N")));
    ASSERT_TRUE(hotKeys.isGrabbed("newSticky"));

    // One of our own windows has the keyboard: the hot key still reaches the handlers.
    TestWindow own(QRect(600, 100, 200, 150), frameless);
    showAndWait(own);
    activateAndWait(own.winId());

    // Types the shortcut once and checks both handlers. While N is held, only the key-down count
    // may have moved: in the first run down is 1 and up still 0. The modifiers are released at the
    // end so that they do not colour the next keys.
    auto type = [&](int expected) {
        probe.key(XK_Control_L, true);
        probe.key(XK_Shift_L, true);
        probe.key(XK_n, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return down == expected; }, timeoutMs));
        EXPECT_EQ(up, expected - 1);
        probe.key(XK_n, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return up == expected; }, timeoutMs));
        probe.key(XK_Shift_L, false);
        probe.key(XK_Control_L, false);
    };
    type(1);
    // Pressing and releasing turns the lock on for the second run. X matches a grab's modifiers
    // exactly, and Num Lock counts as one, so a grab for the plain combination alone would miss
    // this press. The same pair of calls afterwards turns it off again.
    probe.key(XK_Num_Lock, true);
    probe.key(XK_Num_Lock, false);
    type(2);
    probe.key(XK_Num_Lock, true);
    probe.key(XK_Num_Lock, false);

    // Another program's key cannot be had; our removed shortcut is free for others.
    ASSERT_TRUE(probe.grabKey(XK_k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    // Setting the shortcut succeeds even though the key is taken; whether it was really obtained
    // is told only by isGrabbed.
    EXPECT_TRUE(hotKeys.setShortcut("palette", QKeySequence("Ctrl+Alt+K")));
    EXPECT_FALSE(hotKeys.isGrabbed("palette"));
    // Failing here and succeeding after the removal shows that the grab was really held, and that
    // removing the shortcut gave it up.
    EXPECT_FALSE(probe.grabKey(XK_n, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    hotKeys.removeShortcut("newSticky");
    EXPECT_TRUE(probe.grabKey(XK_n, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Comes before the QGuiApplication because Qt picks its platform and display when that object
    // is built.
    if (display.start()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Keeps a Wayland session of the user's out of reach of the tests.
        qunsetenv("WAYLAND_DISPLAY");
    }
    // Declared outside the block so that it outlives the application object. Leaving the block
    // closes Qt's connection before the server is stopped, since an X client that loses its server
    // is ended by that.
    int result = 0;
    {
        // Off X11 nothing here runs; Qt still needs a platform to start.
        if (!display.skipReason.isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // Also runs after a failed start, where the server may still be up.
    display.shutDown();
    return result;
}
