/*
 * Finds out whether a compositor runs, and on X11 which one, over the xcb connection Qt already
 * holds. The two X11 checks share one lookup of the selection owner, and clearMargins() joins
 * their answers. Nothing is cached: on X11 each call waits for the server again, so the answer
 * follows a compositor that starts or quits.
 */
#include "Compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Compositing {

namespace {

xcb_connection_t* qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The window that holds the compositing manager's selection; none when no compositor runs.
xcb_window_t x11Compositor(xcb_connection_t* connection)
{
    // DISPLAY names the default screen: ":0.1" gives screen 1 and so _NET_WM_CM_S1. An unset or
    // unreadable value falls back to screen 0.
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        char* host = nullptr;
        int number = 0;
        if (xcb_parse_display(display, &host, &number, &screen) == 0)
            screen = 0;
        std::free(host);
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return XCB_NONE;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    // A failed request gives a null reply and counts as no compositor. The id is copied out before
    // the replies, which belong to the caller, are freed.
    const xcb_window_t window = owner ? owner->owner : xcb_window_t(XCB_NONE);
    std::free(owner);
    std::free(atom);
    return window;
}

bool x11CompositorRunning()
{
    xcb_connection_t* connection = qtConnection();
    return connection && x11Compositor(connection) != XCB_NONE;
}

} // namespace

bool active()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return x11CompositorRunning();
    return platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("offscreen");
}

bool shadowsEveryWindow()
{
    xcb_connection_t* connection = qtConnection();
    const xcb_window_t compositor = connection ? x11Compositor(connection) : xcb_window_t(XCB_NONE);
    if (compositor == XCB_NONE)
        return false;
    // xcompmgr names its selection window after itself and reads no per-window shadow switch.
    xcb_get_property_reply_t* name = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, compositor, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
    // The property's bytes carry no terminating zero, so the reported length bounds them. The 64
    // asked for above counts four-byte units, at most 256 bytes.
    const bool xcompmgr = name
        && QByteArray(static_cast<const char*>(xcb_get_property_value(name)), xcb_get_property_value_length(name))
               == QByteArrayLiteral("xcompmgr");
    std::free(name);
    return xcompmgr;
}

bool clearMargins()
{
    return active() && !shadowsEveryWindow();
}

} // namespace Compositing
