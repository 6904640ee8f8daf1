#pragma once

// Whether top-level windows can be translucent: on X11 when a compositing manager owns the
// screen's _NET_WM_CM_Sn selection; always on Wayland and when rendering offscreen.
namespace Compositing {

bool active();
// The compositor may draw a shadow of every window's whole rectangle and cannot be asked not to
// for one window (xcompmgr, with -c or -C): a window with a clear margin would show a dark box.
bool shadowsEveryWindow();
// Whether a window may keep a clear margin around what it shows (a shadow painted into it): a
// compositor runs and does not shadow the whole window. Otherwise a floating surface is made as
// large as what it shows and cut to its outline.
bool clearMargins();

} // namespace Compositing
