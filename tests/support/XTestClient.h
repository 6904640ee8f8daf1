#pragma once

// A second client on the test's X display: sends keys through XTest and reads windows the way
// another program would. Plain C++ so the benchmarks that drive the real app can use it too.

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

class XTestClient {
public:
    XTestClient()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_symbols = xcb_key_symbols_alloc(m_c);
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~XTestClient()
    {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool ok() const { return m_symbols != nullptr; }
    xcb_connection_t* connection() const { return m_c; }
    const xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen ? m_screen->root : xcb_window_t(XCB_WINDOW_NONE); }

    // The first key code of a key symbol, or XCB_NO_SYMBOL.
    xcb_keycode_t keyCode(xcb_keysym_t sym) const
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t code = codes ? codes[0] : xcb_keycode_t(XCB_NO_SYMBOL);
        std::free(codes);
        return code;
    }

    // Unflushed, so a chord goes out as one.
    void key(xcb_keysym_t sym, bool down)
    {
        const xcb_keycode_t code = keyCode(sym);
        if (code == XCB_NO_SYMBOL)
            return;
        xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0,
                            0, 0);
    }

    // The modifiers held, the key pressed and let go; the modifiers stay down when `keepHeld` so a
    // caller can time what happens on the key's release alone. Returns once the server has it all.
    void chord(std::initializer_list<xcb_keysym_t> modifiers, xcb_keysym_t sym, bool keepHeld = false)
    {
        for (xcb_keysym_t modifier : modifiers)
            key(modifier, true);
        key(sym, true);
        key(sym, false);
        if (!keepHeld)
            release(modifiers);
        sync();
    }
    void release(std::initializer_list<xcb_keysym_t> modifiers)
    {
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            key(*it, false);
        xcb_flush(m_c);
    }

    // A round trip: everything sent before it has reached the server.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::string title(xcb_window_t window)
    {
        xcb_get_property_reply_t* name =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, m_name, m_utf8, 0, 64), nullptr);
        std::string text;
        if (name)
            text.assign(static_cast<const char*>(xcb_get_property_value(name)), xcb_get_property_value_length(name));
        std::free(name);
        return text;
    }

    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    // The window with the keyboard focus, or XCB_WINDOW_NONE when no window has it.
    xcb_window_t focus()
    {
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        if (window == root() || window == XCB_INPUT_FOCUS_POINTER_ROOT)
            window = XCB_WINDOW_NONE;
        return window;
    }

private:
    xcb_connection_t* m_c = nullptr;
    const xcb_screen_t* m_screen = nullptr;
    xcb_key_symbols_t* m_symbols = nullptr;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
};
