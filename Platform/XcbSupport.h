#pragma once

// Internal to the xcb backends; the rest of the app never sees xcb.

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Xcb {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's own connection when the app runs on the xcb platform, otherwise null.
xcb_connection_t* qtConnection();

// The screen Qt connected to by default (from DISPLAY, ":0.1" is screen 1).
int defaultScreenNumber();
xcb_screen_t* screen(xcb_connection_t* connection, int number);

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

// A property's raw value; empty when the window or the property is missing or of another type.
QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
QList<quint32> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
// The same in two halves, so that many windows' properties cost one round trip: ask for all, then read.
xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
QList<quint32> property32(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t type);
QByteArray property(xcb_connection_t* connection, xcb_get_property_cookie_t cookie, xcb_atom_t type);

} // namespace Xcb
