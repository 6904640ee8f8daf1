/*
 * Helpers over Qt's own xcb connection: getting at it, choosing the screen, interning atoms and
 * reading window properties. Property reads send a request and then wait for its reply;
 * askProperty() splits off the first half, so a caller can send several requests before collecting
 * any answer. Failed reads and properties of another type come back as empty values.
 */
#include "XcbSupport.h"

#include <QGuiApplication>

#include <cstring>

namespace Xcb {

xcb_connection_t* qtConnection()
{
    // The platform name is checked because other Qt platforms have no xcb connection to give.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

int defaultScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // The dot is sought only after the last colon, so dots in a host name do not count:
    // "my.host:0.1" gives screen 1, while ":0" has no dot and gives 0.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int number = display.mid(dot + 1).toInt(&ok);
    return ok && number >= 0 ? number : 0;
}

xcb_screen_t* screen(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == number)
            return it.data;
    }
    // A display whose screens were not what DISPLAY said: fall back to the first.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create the atom if it does not exist yet.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The length counts 32-bit units, so at most 16 KiB is read and a longer value is cut there.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->type != type)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<quint32> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    return property32(connection, askProperty(connection, window, property, type), type);
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Only queues the request; the cookie goes to property() or property32(), which wait for the
    // reply.
    return xcb_get_property(connection, 0, window, property, type, 0, 4096);
}

QList<quint32> property32(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    // Other formats hold 8-bit or 16-bit items, which must not be read as 32-bit values.
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so 12 bytes make three values.
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

QByteArray property(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t type)
{
    // Unlike property32(), takes any item format and returns the raw bytes.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type != type)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace Xcb
