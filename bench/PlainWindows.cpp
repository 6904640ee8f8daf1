// The window manager's own share of a launch, for bench/desk-launch.sh -p: `count` plain,
// undecorated windows of a sticky's size at the places the stickies get, made and mapped at once
// by a program that waits for no reply. Then it sits until it is killed.
// Usage: PlainWindows <count> <screen width> <screen height>

#include "DeskGrid.h"
#include "Store/Sticky.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: PlainWindows <count> <screen width> <screen height>\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const double screenWidth = std::atof(argv[2]), screenHeight = std::atof(argv[3]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "PlainWindows: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t motifHints = atom(connection, "_MOTIF_WM_HINTS");
    const double width = Sticky().width(), height = Sticky().height();
    for (int i = 0; i < count; ++i) {
        const QRectF frame = deskGridFrame(i, width, height, screenWidth, screenHeight);
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t values[] = {0xfff6b3, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(frame.x()),
                          int16_t(screenHeight - frame.y() - height), uint16_t(width), uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char title[] = "plain";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
        // Placed by the program (no placement search), and no decorations, as a sticky.
        uint32_t sizeHints[18] = {1 | 2 | 4 | 8};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        const uint32_t noDecorations[5] = {2, 0, 0, 0, 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motifHints, motifHints, 32, 5, noDecorations);
        xcb_map_window(connection, window);
    }
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection))
        std::free(event);
    xcb_disconnect(connection);
    return 0;
}
