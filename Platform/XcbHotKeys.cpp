/*
 * Turns key combinations into passive grabs on the X11 root window and reports their presses and
 * releases through keyEvent(). grab() translates the Qt key to a keysym, finds the key codes that
 * make it and asks the server for them in each lock-key variant. nativeEventFilter() then picks
 * the resulting events out of Qt's stream and matches them against the stored grabs. Those grabs,
 * the held keys and the modifier masks live in Private and must agree with what the server holds,
 * so a keyboard change releases, rereads and regrabs in that order.
 */
#include "XcbHotKeys.h"

#include "XcbSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

Q_LOGGING_CATEGORY(logHotKeys, "com.brenvik.dorvane.app")

namespace {

// One shortcut as the server holds it. `modifiers` leaves out the lock bits, which release() adds
// back and the event match strips.
struct Grab {
    QKeyCombination keys;
    QList<xcb_keycode_t> codes;
    uint16_t modifiers = 0;
};

// The keypad's own symbols: Ctrl+Num+1 is the keypad's 1 (or End, with Num Lock off), never the 1 above
// the letters. Either symbol finds the same key code.
xcb_keysym_t keypadKeysymFor(Qt::Key key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xcb_keysym_t(XK_KP_0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Plus: return XK_KP_Add;
    case Qt::Key_Minus: return XK_KP_Subtract;
    case Qt::Key_Asterisk: return XK_KP_Multiply;
    case Qt::Key_Slash: return XK_KP_Divide;
    case Qt::Key_Period: return XK_KP_Decimal;
    case Qt::Key_Comma: return XK_KP_Separator;
    case Qt::Key_Equal: return XK_KP_Equal;
    case Qt::Key_Enter:
    case Qt::Key_Return: return XK_KP_Enter;
    case Qt::Key_Home: return XK_KP_Home;
    case Qt::Key_End: return XK_KP_End;
    case Qt::Key_Left: return XK_KP_Left;
    case Qt::Key_Up: return XK_KP_Up;
    case Qt::Key_Right: return XK_KP_Right;
    case Qt::Key_Down: return XK_KP_Down;
    case Qt::Key_PageUp: return XK_KP_Prior;
    case Qt::Key_PageDown: return XK_KP_Next;
    case Qt::Key_Insert: return XK_KP_Insert;
    case Qt::Key_Delete: return XK_KP_Delete;
    case Qt::Key_Clear: return XK_KP_Begin;
    default: return XCB_NO_SYMBOL;
    }
}

xcb_keysym_t keysymFor(QKeyCombination keys)
{
    // The keypad is checked first, since its digits would otherwise fall into the Latin-1 range
    // and name the keys above the letters.
    const Qt::Key key = keys.key();
    if (keys.keyboardModifiers() & Qt::KeypadModifier)
        return keypadKeysymFor(key);
    // Qt numbers letters by their capitals, but the unshifted keysym is wanted: Key_C (0x43) gives
    // 0x43 - 0x41 + 0x61 = 0x63, XK_c. This must precede the Latin-1 range, which would pass the
    // capital through.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t(key - Qt::Key_A + XK_a);
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return xcb_keysym_t(key); // Latin-1 keys share their codes with their keysyms
    // Both sides number the function keys without gaps, so Key_F5, four past Key_F1, gives XK_F5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return xcb_keysym_t(XK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Backtab: return XK_ISO_Left_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Pause: return XK_Pause;
    case Qt::Key_Print: return XK_Print;
    case Qt::Key_SysReq: return XK_Sys_Req;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_Menu: return XK_Menu;
    case Qt::Key_Help: return XK_Help;
    default: return XCB_NO_SYMBOL;
    }
}

} // namespace

struct XcbHotKeys::Private {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t meta = XCB_MOD_MASK_4;
    uint16_t numLock = XCB_MOD_MASK_2;
    QList<Grab> grabs;
    // Key codes now held, each with the shortcut it was pressed for. It tells auto-repeat from a
    // first press and lets a release find its shortcut.
    QHash<xcb_keycode_t, QKeyCombination> down;

    ~Private()
    {
        // Only the symbol table is freed here; the connection belongs to Qt.
        if (symbols)
            xcb_key_symbols_free(symbols);
    }

    // Which modifier bits Alt, Super (Qt's Meta) and Num Lock sit on in the current keyboard map.
    void readModifierMap()
    {
        Xcb::Reply<xcb_get_modifier_mapping_reply_t> map(
            xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        // Without a reply the masks keep their earlier values, at first the defaults above.
        if (!map)
            return;
        uint16_t foundAlt = 0, foundMeta = 0, foundNumLock = 0;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
        const int perModifier = map->keycodes_per_modifier;
        // The reply is a flat table of eight rows in bit order: Shift, Lock, Control, Mod1 to
        // Mod5. With four codes per modifier, entry 13 lies in row 3, so an Alt found there sets 1
        // << 3, which is XCB_MOD_MASK_1.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                // A zero code is an unused slot. Several columns are searched because the symbol
                // may sit on a shifted level of its key.
                for (int column = 0; code && column < 4; ++column) {
                    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, column);
                    if (sym == XK_Alt_L || sym == XK_Alt_R)
                        foundAlt |= 1 << modifier;
                    else if (sym == XK_Super_L || sym == XK_Super_R)
                        foundMeta |= 1 << modifier;
                    else if (sym == XK_Num_Lock)
                        foundNumLock |= 1 << modifier;
                }
            }
        }
        // A zero mask would drop the modifier from shortcuts: Alt+A would then grab plain A.
        alt = foundAlt ? foundAlt : uint16_t(XCB_MOD_MASK_1);
        meta = foundMeta ? foundMeta : uint16_t(XCB_MOD_MASK_4);
        numLock = foundNumLock ? foundNumLock : uint16_t(XCB_MOD_MASK_2);
    }

    uint16_t modifierMask(Qt::KeyboardModifiers modifiers) const
    {
        uint16_t mask = 0;
        if (modifiers & Qt::ShiftModifier)
            mask |= XCB_MOD_MASK_SHIFT;
        if (modifiers & Qt::ControlModifier)
            mask |= XCB_MOD_MASK_CONTROL;
        if (modifiers & Qt::AltModifier)
            mask |= alt;
        if (modifiers & Qt::MetaModifier)
            mask |= meta;
        return mask;
    }

    // Caps Lock and Num Lock must not stop a shortcut: grab each combination of them too.
    QList<uint16_t> lockVariants() const
    {
        // With Ctrl (4) and Num Lock on Mod2 (16), the grabs are made with the masks 4, 6, 20 and
        // 22.
        return {0, XCB_MOD_MASK_LOCK, numLock, uint16_t(XCB_MOD_MASK_LOCK | numLock)};
    }

    void release(const Grab& grab)
    {
        // The masks are rebuilt from the present numLock, so this must run before
        // readModifierMap() changes it; otherwise the ungrabs would name other masks and leave old
        // grabs in place.
        for (xcb_keycode_t code : grab.codes) {
            for (uint16_t lock : lockVariants())
                xcb_ungrab_key(c, code, root, grab.modifiers | lock);
        }
        xcb_flush(c);
    }
};

XcbHotKeys::XcbHotKeys(QObject* parent) : HotKeys(parent), d(std::make_unique<Private>())
{
    // Leaving early keeps `c` null, which the other methods test before using the connection, and
    // installs no event filter.
    d->c = Xcb::qtConnection();
    if (!d->c) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            qCInfo(logHotKeys, "Global hot keys are not available on the \"%s\" display platform; running without them.",
                   qUtf8Printable(QGuiApplication::platformName()));
        }
        return;
    }
    d->root = Xcb::screen(d->c, Xcb::defaultScreenNumber())->root;
    d->symbols = xcb_key_symbols_alloc(d->c);
    // Looks symbols up in the table, so it has to follow the allocation.
    d->readModifierMap();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbHotKeys::~XcbHotKeys()
{
    if (!d->c)
        return;
    for (const Grab& grab : std::as_const(d->grabs))
        d->release(grab);
    // The application object may already be gone when this one is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XcbHotKeys::available() const
{
    return d->c != nullptr;
}

// All or nothing: a shortcut is stored only if the server granted it for every key code and lock
// variant.
bool XcbHotKeys::grab(QKeyCombination keys)
{
    if (!d->c)
        return false;
    const xcb_keysym_t sym = keysymFor(keys);
    if (sym == XCB_NO_SYMBOL)
        return false;
    Grab grab{keys, {}, d->modifierMask(keys.keyboardModifiers())};
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(d->symbols, sym)) {
        // A symbol can sit on several keys, or be listed twice for one. The code list ends with
        // XCB_NO_SYMBOL and is the caller's to free.
        for (xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code) {
            if (!grab.codes.contains(*code))
                grab.codes.append(*code);
        }
        free(codes);
    }
    if (grab.codes.isEmpty())
        return false; // no key on this keyboard makes that symbol

    // Reported to the root even while one of our own windows has the focus (owner_events 0).
    QList<xcb_void_cookie_t> cookies;
    // All requests go out before the first check, so the loop does not wait for the server once
    // per grab.
    for (xcb_keycode_t code : grab.codes) {
        for (uint16_t lock : d->lockVariants())
            cookies.append(xcb_grab_key_checked(d->c, 0, d->root, grab.modifiers | lock, code, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC));
    }
    bool taken = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        // No early exit on a refusal: each cookie is checked, so no error is left to turn up later
        // in Qt's event stream.
        if (xcb_generic_error_t* error = xcb_request_check(d->c, cookie)) {
            taken = true; // another program holds it
            free(error);
        }
    }
    if (taken) {
        // Gives back the variants that were granted; ungrabbing one that another program holds has
        // no effect.
        d->release(grab);
        return false;
    }
    d->grabs.append(grab);
    return true;
}

void XcbHotKeys::ungrab(QKeyCombination keys)
{
    // Walks backwards so that removeAt() does not shift entries still to be visited.
    for (qsizetype i = d->grabs.size() - 1; i >= 0; --i) {
        if (d->grabs.at(i).keys == keys) {
            d->release(d->grabs.at(i));
            d->grabs.removeAt(i);
        }
    }
    // A shortcut dropped while its key is down gets no release report afterwards.
    d->down.removeIf([&](const auto& held) { return held.value() == keys; });
}

bool XcbHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off.
    const uint8_t type = event->response_type & 0x7F;

    if (type == XCB_MAPPING_NOTIFY) {
        auto* mapping = static_cast<xcb_mapping_notify_event_t*>(message);
        // The symbol table must be refreshed before keys are looked up again.
        xcb_refresh_keyboard_mapping(d->symbols, mapping);
        if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER) {
            // Keys may sit on other key codes now: grab everything again.
            for (const Grab& grab : std::as_const(d->grabs))
                d->release(grab);
            // Cleared so that regrabbed shortcuts do not join stale entries with old key codes.
            d->grabs.clear();
            d->down.clear();
            d->readModifierMap();
            regrabAll();
        }
        return false;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout, so this cast serves both.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->event != d->root)
        return false;

    if (type == XCB_KEY_RELEASE) {
        // Matched by key alone: the modifiers may have been let go first.
        const auto held = d->down.constFind(key->detail);
        if (held == d->down.cend())
            return false;
        // Copied out first, because erase() invalidates the iterator.
        const QKeyCombination keys = held.value();
        d->down.erase(held);
        // After the press, which waits its turn too.
        QMetaObject::invokeMethod(this, [this, keys] { keyEvent(keys, false); }, Qt::QueuedConnection);
        return true;
    }

    // The bits above 0xFF are mouse buttons. Ctrl with Num Lock on Mod2 arrives as 0x14, and
    // stripping the lock bits leaves 0x04, the mask stored for Ctrl.
    const uint16_t modifiers = key->state & 0xFF & ~(XCB_MOD_MASK_LOCK | d->numLock);
    for (const Grab& grab : std::as_const(d->grabs)) {
        if (grab.modifiers != modifiers || !grab.codes.contains(key->detail))
            continue;
        if (d->down.contains(key->detail))
            return true; // auto-repeat while held
        d->down.insert(key->detail, grab.keys);
        // Qt takes the key's time as the user's last input, and a window manager grants the
        // keyboard to a window shown for a key only when it asks with a time that recent, not
        // one older than the window the user worked in last. So Qt sees the press (it has no
        // window for the root and does nothing more), and the handlers run after it.
        const QKeyCombination keys = grab.keys;
        // With `this` as context, a call still queued is dropped if the object is destroyed first.
        QMetaObject::invokeMethod(this, [this, keys] { keyEvent(keys, true); }, Qt::QueuedConnection);
        return false;
    }
    return false;
}
