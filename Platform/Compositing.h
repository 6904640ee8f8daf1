#pragma once

// Whether top-level windows can be translucent: on X11 when a compositing manager owns the
// screen's _NET_WM_CM_Sn selection; always on Wayland and when rendering offscreen.
namespace Compositing {

bool active();

} // namespace Compositing
