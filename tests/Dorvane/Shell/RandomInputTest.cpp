// Seeded random input to the real program: each episode starts a private X server (Xvfb), openbox,
// a private session bus and `dorvane` in a fresh home, and drives the note page, the notes window,
// the canvas, stickies and pads, the palette, capture and the tray popover with weighted random
// keys, clicks, drags and wheel turns sent through XTest to that display only. Every action is
// recorded; an episode fails on a sanitizer report, a crash, an unclean quit, or a main thread that
// does not answer for 5 s (an intents call, which the app answers on its main thread). A failure
// prints the actions and the command that replays them.
//
// As a CTest entry it runs a fixed set of seeds, in the sanitized build only (elsewhere it skips).
// By hand (docs/random-input.md):
//   Dorvane_Shell_RandomInputTest --minutes=60 [--first-seed=N] [--actions=600] [--out=DIR]
//   Dorvane_Shell_RandomInputTest --seeds=3,17 [--actions=N]
//   Dorvane_Shell_RandomInputTest --replay=FILE
#include "PrivateDisplay.h"
#include "PrivateSessionBus.h"
#include "RealDesk.h"
#include "XTestClient.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <unistd.h>

namespace {

// The seeds every sanitized test run drives, and how many actions each gets.
const QList<quint64> fixedSeeds{102, 106, 108, 115};
// Also the default of Campaign::actions; --minutes raises it to 600 unless --actions is given.
constexpr int fixedActions = 220;

// A main thread that spends this much of its own CPU time without answering is a stall (CPU
// time, so a machine under load that starves the app is no stall); one that answers nothing for
// the longer bound, busy or not, a hang.
constexpr int stallMs = 5000;
// The default bound of probe(); launch() passes launchBound instead, since the first answer may
// have to wait for a slow start.
constexpr int hangMs = 60000;
// Startup of the sanitized app on a loaded machine.
constexpr int launchBound = 240000;

// These three constants address the D-Bus call that probe() makes after each action.
const QString busName = QStringLiteral("com.brenvik.dorvane");
const QString intentsPath = QStringLiteral("/com/brenvik/dorvane/Intents");
const QString intentsInterface = QStringLiteral("com.brenvik.dorvane.Intents");

// The file dialogs' titles: they are escaped at once, before any other input could type a path
// into them (the test may run as root).
const QStringList fileDialogTitles{QStringLiteral("Save As"), QStringLiteral("Open"), QStringLiteral("Find Directory"),
                                   QStringLiteral("Choose a folder"), QStringLiteral("Choose Markdown")};

// A generator whose sequence is the same everywhere.
class Rng {
public:
    // The C++ standard fixes the output of mt19937_64 for a seed but not that of its
    // distributions, so the helpers below reduce raw engine values themselves.
    explicit Rng(quint64 seed) : m_engine(seed) {}
    // The range is 0 to n-1. For n of 1 or less nothing is drawn from the engine, so whether a
    // call advances the sequence depends on n.
    int below(int n) { return n <= 1 ? 0 : int(m_engine() % quint64(n)); }
    // Both ends are included: between(1, 3) is 1 + below(3), so 1, 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }
    // below(100) gives 0 to 99, so 0 percent is never true and 100 percent is always true. Either
    // way one number is drawn.
    bool chance(int percent) { return below(100) < percent; }
    quint64 next() { return m_engine(); }
    // The list must not be empty. The result refers into the list, so the list has to outlive its
    // use.
    template <typename T> const T& pick(const QList<T>& list) { return list.at(below(int(list.size()))); }

private:
    std::mt19937_64 m_engine;
};

// ---------------------------------------------------------------------------------------------
// What the clipboard holds for a paste, made again from its line alone on a replay.

QString clipText(const QString& shape, int length, quint64 seed)
{
    // A generator of its own, seeded from the action line, makes the text independent of how many
    // numbers the Chooser has drawn. That lets a replay rebuild it without a Chooser.
    Rng rng(seed);
    // The mix covers plain words, a combining accent, characters outside the 16-bit range, a
    // joined emoji, a direction mark and markup. Adding, removing or reordering entries changes
    // the text that clip lines in already recorded action files stand for.
    static const QStringList words{QStringLiteral("tide"), QStringLiteral("milk"), QStringLiteral("éclair"),
        QStringLiteral("中文"), QStringLiteral("😀"), QStringLiteral("e\u0301"), QStringLiteral("call"),
        QStringLiteral("tomorrow"), QStringLiteral("9am"), QStringLiteral("#home"), QStringLiteral("[[Link]]"),
        QStringLiteral("https://example.invalid/x"), QStringLiteral("**bold**"), QStringLiteral("`code`"),
        QStringLiteral("👩‍👩‍👧"), QStringLiteral("\u200f")};
    // Used by the markdown shape alone, one pick at the start of each line.
    static const QStringList starts{QStringLiteral("# "), QStringLiteral("## "), QStringLiteral("- "),
        QStringLiteral("- [ ] "), QStringLiteral("1. "), QStringLiteral("> "), QStringLiteral("```"),
        QStringLiteral("---"), QStringLiteral("\t"), QString()};
    QString text;
    // The loop runs past the length by at most one round: the longest start, word and separator
    // together are 32 characters, so 64 spare ones avoid a second allocation.
    text.reserve(length + 64);
    bool lineStart = true;
    // Sizes count UTF-16 units, not visible characters. A length of 0 skips the loop and gives an
    // empty text.
    while (text.size() < length) {
        // This shape never gets a newline, so a large size becomes one huge paragraph.
        if (shape == QLatin1String("line")) {
            text += rng.pick(words) + u' ';
            continue;
        }
        if (lineStart && shape == QLatin1String("markdown"))
            text += rng.pick(starts);
        lineStart = false;
        text += rng.pick(words);
        // The odds of a line break after a word are 1 in 3 for "lines", 1 in 6 for "markdown" and
        // 1 in 40 for "words", so lines average 3, 6 and 40 words.
        const int end = shape == QLatin1String("lines") ? 3 : shape == QLatin1String("markdown") ? 6 : 40;
        if (rng.below(end) == 0) {
            text += u'\n';
            lineStart = true;
        } else {
            text += u' ';
        }
    }
    // The last word usually overshoots. For a length of 7, "tide " is too short, "tide milk " is
    // 10 long, and the cut leaves "tide mi".
    text.truncate(length);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The display as a second client: XTest input, the app's windows, and the clipboard.

struct AppWindow {
    // The client window itself, not the window manager's frame around it; Chooser::target()
    // compares it with the focused window.
    xcb_window_t id = 0;
    // In screen coordinates and clipped to the screen, so a point picked inside it can be sent to
    // XTest as it is.
    QRect rect;
    // Ends up only in the remark after an action line and has no effect on a replay.
    QString title;
    bool popup = false;  // override-redirect: a menu, a pop-up list, a tooltip
    bool dialog = false; // the window manager's dialog type
};

// The queries here are blocking round trips to the X server. Their replies belong to the caller
// and are released with free(), which accepts the null that a failed request returns, for example
// when a window vanished between two calls.
class Desk : public XTestClient {
public:
    Desk()
    {
        // Without a connection the members stay null or zero; setUp() tests ok() before it uses
        // the object.
        if (!ok())
            return;
        m_symbols = xcb_key_symbols_alloc(connection());
        // Atoms keep their values as long as the server runs, so one lookup per Desk is enough.
        m_pid = atom("_NET_WM_PID");
        m_clients = atom("_NET_CLIENT_LIST");
        m_type = atom("_NET_WM_WINDOW_TYPE");
        m_dialogType = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_text = atom("TEXT");
        m_plain = atom("text/plain;charset=utf-8");
        m_plainOnly = atom("text/plain");
        // The clipboard's owner: a window of our own, never mapped.
        m_owner = xcb_generate_id(connection());
        // X accepts an input-only window only with no border and a depth copied from its parent.
        // It needs no visible size, as it exists to own the selection and receive requests for it.
        xcb_create_window(connection(), XCB_COPY_FROM_PARENT, m_owner, root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Requests wait in xcb's buffer until a flush or a call that needs a reply.
        xcb_flush(connection());
    }
    ~Desk()
    {
        // Null when the constructor returned early.
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
    }

    // Key symbol and whether it needs Shift, for a character of the US layout.
    std::optional<std::pair<xcb_keysym_t, bool>> typeable(char32_t c)
    {
        // For printable ASCII the key symbol equals the character code, which is why c can be
        // passed on as a symbol. Other characters are refused, and perform() skips them.
        if (c < 0x20 || c > 0x7e)
            return std::nullopt;
        const xcb_keycode_t code = keyCode(c);
        if (code == XCB_NO_SYMBOL)
            return std::nullopt;
        // Column 0 is what the key gives without Shift. For 'A' it holds 'a', which differs, so
        // Shift is needed; for 'a' it matches and no Shift is pressed.
        return std::make_pair(xcb_keysym_t(c), xcb_key_symbols_get_keysym(m_symbols, code, 0) != c);
    }

    // Modifiers go down in the given order and come up in reverse, around one press of the key.
    // Each press needs its release here, or the modifier would stay held on the server and alter
    // the actions that follow.
    void keys(const QList<xcb_keysym_t>& modifiers, xcb_keysym_t sym)
    {
        for (xcb_keysym_t modifier : modifiers)
            key(modifier, true);
        key(sym, true);
        key(sym, false);
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
            key(*it, false);
        sync();
    }

    // Moves and buttons are only queued; the caller ends a group of them with sync(). The detail
    // of 0 makes the coordinates absolute rather than relative to the pointer.
    void move(int x, int y)
    {
        xcb_test_fake_input(connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(x), int16_t(y), 0);
    }
    // The event lands wherever the pointer is, so a move() has to come first. Buttons 1 and 3 are
    // left and right, 4 and 5 turn the wheel up and down, 6 and 7 sideways.
    void button(int button, bool down)
    {
        xcb_test_fake_input(connection(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(button),
                            XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }

    // The program's windows that show: those the window manager lists and its pop-ups.
    QList<AppWindow> windows(qint64 pid)
    {
        // Managed windows come first, pop-ups after them. The window manager does not list
        // override-redirect windows, so those are looked for among the root's direct children in a
        // second pass.
        QList<AppWindow> found;
        xcb_connection_t* c = connection();
        const auto add = [&](xcb_window_t window, bool popup) {
            // A window that states no process id yields -1 and is dropped here, as are the windows
            // of other clients.
            if (!viewable(window) || pidOf(window) != pid)
                return;
            // A managed window's own x and y are relative to its frame, so only the size is taken
            // from its geometry. The position comes from translating its corner to the root.
            xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
            xcb_translate_coordinates_reply_t* at =
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root(), 0, 0), nullptr);
            if (geometry && at) {
                // Clipping keeps later clicks on the screen: a 200 wide window at x 1200 of a 1280
                // wide screen is recorded as 80 wide.
                const QRect rect = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height)
                                       .intersected(QRect(0, 0, screen()->width_in_pixels, screen()->height_in_pixels));
                // A window that is off the screen or nearly so is left out. What remains is never
                // empty, which pointIn() relies on.
                if (rect.width() > 2 && rect.height() > 2)
                    found.append({window, rect, QString::fromStdString(title(window)), popup, isDialog(window)});
            }
            std::free(geometry);
            std::free(at);
        };
        for (xcb_window_t window : listed())
            add(window, false);
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root()), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_window_attributes_reply_t* attributes =
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
                // The window may have gone since the tree was read; the reply is then null and the
                // window is passed over.
                if (attributes && attributes->override_redirect)
                    add(children[i], true);
                std::free(attributes);
            }
            std::free(tree);
        }
        return found;
    }

    // A file dialog of the program's, shown or about to be.
    bool fileDialogUp(qint64 pid)
    {
        // Unlike windows(), this does not ask whether a window is viewable, so a dialog is noticed
        // even before it is mapped.
        for (xcb_window_t window : allWindows()) {
            if (pidOf(window) != pid)
                continue;
            const QString name = QString::fromStdString(title(window));
            for (const QString& start : fileDialogTitles) {
                // A prefix is enough, so a title such as "Open File" counts too. A false match
                // costs only an Escape instead of the planned action.
                if (name.startsWith(start))
                    return true;
            }
        }
        return false;
    }

    // The whole screen as a picture, to see where an episode went.
    bool saveScreen(const QString& path)
    {
        xcb_connection_t* c = connection();
        const uint16_t width = screen()->width_in_pixels;
        const uint16_t height = screen()->height_in_pixels;
        // The mask of all ones asks for every colour plane.
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), 0, 0, width, height, ~0u), nullptr);
        if (!reply)
            return false;
        bool saved = false;
        // The picture is read as 4 bytes a pixel, 4,096,000 bytes for 1280 by 800. A screen with a
        // smaller pixel format delivers less and is not saved, instead of being read past its end.
        if (xcb_get_image_data_length(reply) >= int(width) * height * 4) {
            // This QImage uses the reply's memory without copying it, so the reply may be freed
            // only after save().
            const QImage image(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32);
            saved = image.save(path);
        }
        std::free(reply);
        return saved;
    }

    // The clipboard holds `text` until another client takes it.
    void own(const QString& text)
    {
        // The bytes are in place before ownership is claimed, so the first request already gets
        // the new text.
        m_clip = text.toUtf8();
        xcb_set_selection_owner(connection(), m_owner, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(connection());
    }

    // Answers what others ask of the clipboard; called from every wait.
    void pump()
    {
        xcb_connection_t* c = connection();
        // Polling never blocks. Events other than selection requests are dropped, and each one has
        // to be freed.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit only marks events that another client sent, so it is masked off before
            // the type is compared.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            std::free(event);
        }
    }

private:
    // Gives -1 when the window has no such property or it is not one 32-bit number; that matches
    // no process id the app can have.
    qint64 pidOf(xcb_window_t window)
    {
        xcb_connection_t* c = connection();
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }
    // The property is a list of types in order of preference, so each entry is compared, up to the
    // 8 requested.
    bool isDialog(xcb_window_t window)
    {
        xcb_connection_t* c = connection();
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, m_type, XCB_ATOM_ATOM, 0, 8), nullptr);
        bool dialog = false;
        if (reply) {
            const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The length is in bytes and an atom takes 4 of them.
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                dialog = dialog || types[i] == m_dialogType;
        }
        std::free(reply);
        return dialog;
    }
    // Empty when no window manager has set the property. The 4096 counts 32-bit units, so that
    // many windows fit.
    QList<xcb_window_t> listed()
    {
        xcb_connection_t* c = connection();
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root(), m_clients, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        QList<xcb_window_t> windows;
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            windows = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return windows;
    }
    // Every window two levels down from the root (a managed window sits in its frame), mapped or not.
    QList<xcb_window_t> allWindows()
    {
        QList<xcb_window_t> windows;
        xcb_connection_t* c = connection();
        // A parent that is already gone gives no tree and therefore an empty list, not an error.
        const auto children = [&](xcb_window_t parent) {
            QList<xcb_window_t> list;
            if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr)) {
                const xcb_window_t* ids = xcb_query_tree_children(tree);
                list = QList<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree));
                std::free(tree);
            }
            return list;
        };
        for (xcb_window_t top : children(root())) {
            windows << top;
            windows << children(top);
        }
        return windows;
    }
    // Each request is answered with a notify event, also when it is refused, because the asking
    // client waits for one. The property has to be written before the event goes out, since the
    // event tells the client to read it.
    void answer(const xcb_selection_request_event_t& request)
    {
        xcb_connection_t* c = connection();
        // Older clients may leave the property out; by convention the target's name then serves as
        // the property.
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        // The server states its limit in units of 4 bytes. The 64 leaves room for the request's
        // own header, as the whole text must fit into a single request.
        const uint32_t room = xcb_get_maximum_request_length(c) * 4 - 64;
        // Clients usually ask for this list first and then request one of the formats in it, so a
        // format added to the branch below belongs here too.
        if (request.target == m_targets) {
            const xcb_atom_t targets[] = {m_targets, m_utf8, XCB_ATOM_STRING, m_text, m_plain, m_plainOnly};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                sizeof targets / sizeof *targets, targets);
        } else if ((request.target == m_utf8 || request.target == XCB_ATOM_STRING || request.target == m_text
                    || request.target == m_plain || request.target == m_plainOnly)
                   && uint32_t(m_clip.size()) < room) {
            // Format 8 means plain bytes; each of the text targets gets the same UTF-8 bytes.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                request.target == XCB_ATOM_STRING ? xcb_atom_t(XCB_ATOM_STRING) : request.target, 8,
                                uint32_t(m_clip.size()), m_clip.constData());
        } else {
            // No property in the answer tells the client that the conversion was refused. Unknown
            // formats and texts too long for one request end here.
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        // Time, selection and target are handed back unchanged so that the client can match the
        // answer to its request.
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        // With an empty event mask the event goes to the client that created the requesting
        // window.
        xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(c);
    }

    xcb_key_symbols_t* m_symbols = nullptr;
    xcb_atom_t m_pid = 0, m_clients = 0, m_type = 0, m_dialogType = 0;
    xcb_atom_t m_clipboard = 0, m_targets = 0, m_utf8 = 0, m_text = 0, m_plain = 0, m_plainOnly = 0;
    xcb_window_t m_owner = 0;
    // UTF-8, kept until the next own(), because the app may ask for it at any later time and more
    // than once.
    QByteArray m_clip;
};

// Just enough of a StatusNotifierWatcher for the app's tray item to register.
class Watcher : public QDBusVirtualObject {
public:
    // Bus names of registered tray items in order of arrival. The last one is the newest, which is
    // the one tray actions call.
    QStringList items;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem") && message.arguments().size() == 1) {
            const QString service = message.arguments().at(0).toString();
            // An item may register with an object path instead of a bus name.
            // "/StatusNotifierItem", for example, is no address, so the sender's name on the bus
            // is stored instead.
            items << (service.startsWith(QLatin1Char('/')) ? message.service() : service);
        }
        // Whatever was called gets an empty reply, so no caller is left waiting for a timeout.
        connection.send(message.createReply());
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Keys by name, as the action lines spell them.

std::optional<xcb_keysym_t> keySym(const QString& name)
{
    // The Chooser's key tables and perform() meet here: a name that the Chooser writes but this
    // table lacks would be skipped without a message. The plus key is spelled out because '+'
    // separates the parts of a chord.
    static const QHash<QString, xcb_keysym_t> named{
        {QStringLiteral("ctrl"), XK_Control_L}, {QStringLiteral("shift"), XK_Shift_L}, {QStringLiteral("alt"), XK_Alt_L},
        {QStringLiteral("super"), XK_Super_L}, {QStringLiteral("Return"), XK_Return}, {QStringLiteral("BackSpace"), XK_BackSpace},
        {QStringLiteral("Delete"), XK_Delete}, {QStringLiteral("Tab"), XK_Tab}, {QStringLiteral("Escape"), XK_Escape},
        {QStringLiteral("Home"), XK_Home}, {QStringLiteral("End"), XK_End}, {QStringLiteral("Left"), XK_Left},
        {QStringLiteral("Right"), XK_Right}, {QStringLiteral("Up"), XK_Up}, {QStringLiteral("Down"), XK_Down},
        {QStringLiteral("Page_Up"), XK_Page_Up}, {QStringLiteral("Page_Down"), XK_Page_Down},
        {QStringLiteral("space"), XK_space}, {QStringLiteral("F1"), XK_F1}, {QStringLiteral("F2"), XK_F2},
        {QStringLiteral("comma"), XK_comma}, {QStringLiteral("slash"), XK_slash}, {QStringLiteral("minus"), XK_minus},
        {QStringLiteral("equal"), XK_equal}, {QStringLiteral("plus"), XK_plus}, {QStringLiteral("Menu"), XK_Menu}};
    if (const auto it = named.constFind(name); it != named.cend())
        return *it;
    // Letters are lowered, so "ctrl+N" presses the same keys as "ctrl+n"; Shift has to be named on
    // its own.
    if (name.size() == 1 && name.at(0).unicode() > 0x20 && name.at(0).unicode() < 0x7f)
        return xcb_keysym_t(name.at(0).toLower().unicode());
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The weighted choice of the next actions, from the windows that show now.

class Chooser {
public:
    // Gets the episode's seed. What a seed leads to also depends on the windows that show at each
    // choice, which is why the chosen lines are recorded as well.
    explicit Chooser(quint64 seed) : m_rng(seed) {}

    // Returns one to three complete action lines, with their coordinates already fixed, so that
    // performing them needs none of the Chooser's state. drive() runs them one at a time and
    // probes the app after each.
    QStringList next(const QList<AppWindow>& windows, xcb_window_t focused, bool trayUp)
    {
        if (windows.isEmpty()) {
            // Nothing shows (hidden, or closed): bring something back.
            switch (m_rng.below(trayUp ? 4 : 3)) {
            // This and the next case rely on the hot keys that setUp() writes to the app's
            // settings. The tray case can be drawn only when an item has registered.
            case 0: return {QStringLiteral("key ctrl+alt+k")};
            case 1: return {QStringLiteral("key ctrl+alt+c")};
            case 2: return {QStringLiteral("link dorvane://note")};
            default: return {QStringLiteral("tray activate %1 10").arg(m_rng.between(300, 1200))};
            }
        }
        // The limits below are cumulative, in thousandths: typing takes 26%, editing keys 21%,
        // clicks 16% and so on. Without a tray item the rolls 940 to 959 fall through to the
        // capture hot key, whose share grows from 1.5% to 3.5%.
        const int roll = m_rng.below(1000);
        if (roll < 260)
            return {QStringLiteral("type ") + typed()};
        if (roll < 470)
            return {editingKey()};
        if (roll < 580)
            return {chord()};
        if (roll < 740)
            return {click(windows, focused)};
        if (roll < 830)
            return {wheel(windows, focused)};
        if (roll < 860)
            return {drag(windows, focused)};
        if (roll < 890) {
            static const QStringList shapes{QStringLiteral("words"), QStringLiteral("lines"), QStringLiteral("line"),
                                            QStringLiteral("markdown")};
            // In 60% of pastes the size is small, in 30% (75 of the remaining 40) up to 30000, and
            // in 10% up to 250000.
            const int size = m_rng.chance(60) ? m_rng.between(1, 300)
                : m_rng.chance(75)            ? m_rng.between(1000, 30000)
                                              : m_rng.between(100000, 250000);
            // The recorded line carries only shape, size and seed, so even a huge paste takes one
            // short line. The paste is a line of its own, run after the clipboard has been taken.
            return {QStringLiteral("clip %1 %2 %3").arg(m_rng.pick(shapes)).arg(size).arg(m_rng.next() % 100000),
                    QStringLiteral("key ctrl+v")};
        }
        if (roll < 940)
            return palette();
        if (roll < 960 && trayUp)
            return {QStringLiteral("tray %1 %2 10").arg(m_rng.chance(70) ? QStringLiteral("activate") : QStringLiteral("menu"))
                        .arg(m_rng.between(300, 1200))};
        if (roll < 975)
            return {QStringLiteral("key ctrl+alt+c")};
        // Links are the rarest action, 3 in 1000; each starts a second process of the app and
        // waits for its end.
        if (roll < 978) {
            static const QStringList links{QStringLiteral("dorvane://note"), QStringLiteral("dorvane://capture"),
                                           QStringLiteral("dorvane://menubar"), QStringLiteral("dorvane://settings"),
                                           QStringLiteral("dorvane://new?text=tide%20tomorrow%209am")};
            return {QStringLiteral("link ") + m_rng.pick(links)};
        }
        // The remaining rolls only move the pointer, anywhere on a 1280 by 800 screen.
        return {QStringLiteral("move %1 %2").arg(m_rng.below(1280)).arg(m_rng.below(800))};
    }

private:
    // Builds one to three parts, each either a fragment or up to ten random letters and spaces. No
    // part contains '|', so typed text can never form the " #| " mark at which perform() cuts a
    // line; new fragments have to keep to that.
    QString typed()
    {
        // All are printable ASCII, because typeable() refuses anything else.
        static const QStringList fragments{QStringLiteral("# "), QStringLiteral("## "), QStringLiteral("- "),
            QStringLiteral("* "), QStringLiteral("[] "), QStringLiteral("[ ] "), QStringLiteral("> "), QStringLiteral("1. "),
            QStringLiteral("```"), QStringLiteral("---"), QStringLiteral("/"), QStringLiteral("/todo"), QStringLiteral("[["),
            QStringLiteral("]]"), QStringLiteral("@"), QStringLiteral("#tag "), QStringLiteral("tomorrow 9am"),
            QStringLiteral(" !!"), QStringLiteral(" ~25m"), QStringLiteral("http://example.invalid/a "),
            QStringLiteral("**"), QStringLiteral("_"), QStringLiteral("`"), QStringLiteral("(("), QStringLiteral("::")};
        QString text;
        const int parts = m_rng.between(1, 3);
        for (int i = 0; i < parts; ++i) {
            if (m_rng.chance(30)) {
                text += m_rng.pick(fragments);
            } else {
                const int length = m_rng.between(1, 10);
                for (int k = 0; k < length; ++k)
                    text += m_rng.chance(12) ? QChar(u' ') : QChar(char16_t(m_rng.chance(85) ? 'a' + m_rng.below(26) : 'A' + m_rng.below(26)));
            }
        }
        return text;
    }

    // The weights add up to 130, so Return and BackSpace are each drawn 22 times in 130, about
    // 17%.
    QString editingKey()
    {
        static const QList<std::pair<QString, int>> keys{{QStringLiteral("Return"), 22}, {QStringLiteral("BackSpace"), 22},
            {QStringLiteral("Delete"), 6}, {QStringLiteral("Tab"), 7}, {QStringLiteral("shift+Tab"), 4},
            {QStringLiteral("Escape"), 6}, {QStringLiteral("Home"), 7}, {QStringLiteral("End"), 5},
            {QStringLiteral("Left"), 5}, {QStringLiteral("Right"), 5}, {QStringLiteral("Up"), 8}, {QStringLiteral("Down"), 8},
            {QStringLiteral("Page_Up"), 3}, {QStringLiteral("Page_Down"), 3}, {QStringLiteral("shift+Up"), 2},
            {QStringLiteral("shift+Down"), 2}, {QStringLiteral("shift+Home"), 2}, {QStringLiteral("shift+End"), 2},
            {QStringLiteral("ctrl+BackSpace"), 1}, {QStringLiteral("space"), 4}, {QStringLiteral("shift+Return"), 3},
            {QStringLiteral("alt+Up"), 1}, {QStringLiteral("alt+Down"), 1}, {QStringLiteral("Menu"), 1}};
        return QStringLiteral("key ") + weighted(keys);
    }

    // Chords come from a weighted table like the editing keys; part names must be known to
    // keySym().
    QString chord()
    {
        // Every app and block shortcut but Quit; Hide and Close rarely.
        static const QList<std::pair<QString, int>> chords{{QStringLiteral("ctrl+z"), 8}, {QStringLiteral("ctrl+shift+z"), 5},
            {QStringLiteral("ctrl+b"), 3}, {QStringLiteral("ctrl+i"), 3}, {QStringLiteral("ctrl+u"), 2},
            {QStringLiteral("ctrl+a"), 5}, {QStringLiteral("ctrl+c"), 4}, {QStringLiteral("ctrl+x"), 3},
            {QStringLiteral("ctrl+v"), 5}, {QStringLiteral("ctrl+alt+shift+v"), 1}, {QStringLiteral("ctrl+n"), 5},
            {QStringLiteral("ctrl+shift+n"), 3}, {QStringLiteral("ctrl+shift+l"), 2}, {QStringLiteral("ctrl+shift+d"), 2},
            {QStringLiteral("ctrl+alt+n"), 1}, {QStringLiteral("ctrl+k"), 4}, {QStringLiteral("ctrl+f"), 2},
            {QStringLiteral("ctrl+d"), 2}, {QStringLiteral("ctrl+r"), 2}, {QStringLiteral("ctrl+p"), 2},
            {QStringLiteral("ctrl+o"), 3}, {QStringLiteral("ctrl+slash"), 1}, {QStringLiteral("ctrl+comma"), 1},
            {QStringLiteral("ctrl+alt+s"), 2}, {QStringLiteral("ctrl+alt+h"), 1}, {QStringLiteral("ctrl+h"), 1},
            {QStringLiteral("ctrl+w"), 1}, {QStringLiteral("ctrl+m"), 1}, {QStringLiteral("ctrl+minus"), 2},
            {QStringLiteral("ctrl+equal"), 2}, {QStringLiteral("ctrl+0"), 1}, {QStringLiteral("ctrl+1"), 1},
            {QStringLiteral("ctrl+BackSpace"), 1}, {QStringLiteral("ctrl+Return"), 2}, {QStringLiteral("shift+Return"), 1},
            {QStringLiteral("ctrl+alt+k"), 2}, {QStringLiteral("ctrl+Home"), 1}, {QStringLiteral("ctrl+End"), 1},
            {QStringLiteral("ctrl+Up"), 1}, {QStringLiteral("ctrl+Down"), 1}, {QStringLiteral("ctrl+Left"), 1},
            {QStringLiteral("ctrl+Right"), 1}, {QStringLiteral("F2"), 1}};
        // The weights add up to 94 and chords are 11% of the actions, so a chord of weight 1 comes
        // up about once in 850 actions while a window shows.
        return QStringLiteral("key ") + weighted(chords);
    }

    // The palette and one of its commands, typed as a user would.
    QStringList palette()
    {
        static const QStringList commands{QStringLiteral("Canvas"), QStringLiteral("New Note"), QStringLiteral("New Sticky"),
            QStringLiteral("New Pad"), QStringLiteral("New Checklist"), QStringLiteral("New Day Plan"),
            QStringLiteral("New Sketch"), QStringLiteral("Notes"), QStringLiteral("Quick Capture"), QStringLiteral("Settings"),
            QStringLiteral("Tidy Up Stickies"), QStringLiteral("Toggle Appearance"), QStringLiteral("Show Sidebar"),
            QStringLiteral("Evening Sweep"), QStringLiteral("Pin to Desktop"), QStringLiteral("Add Reminder"),
            QStringLiteral("Hide All Stickies"), QStringLiteral("Version History"), QStringLiteral("Save Layout as Set"),
            QStringLiteral("Shortcuts"), QStringLiteral("Lock Note"), QStringLiteral("Presentation Mode")};
        // The first is the system-wide hot key from the settings setUp() writes; the second is a
        // plain shortcut that only a focused window can receive.
        QStringList lines{m_rng.chance(60) ? QStringLiteral("key ctrl+alt+k") : QStringLiteral("key ctrl+k")};
        lines << QStringLiteral("type ") + m_rng.pick(commands);
        // The other 15% leave the typed command standing, so the next actions meet whatever is
        // open at that point.
        if (m_rng.chance(85))
            lines << QStringLiteral("key Return");
        return lines;
    }

    // The list must not be empty; next() has dealt with that case. The result refers into the
    // caller's list.
    const AppWindow& target(const QList<AppWindow>& windows, xcb_window_t focused)
    {
        // An open menu or pop-up list takes most clicks, as a user's next click would; then the window in front.
        QList<int> popups;
        // Stays -1 when the focus is on none of the listed windows; the front window is then not
        // preferred.
        int front = -1;
        for (int i = 0; i < windows.size(); ++i) {
            if (windows.at(i).popup && windows.at(i).rect.width() > 40)
                popups << i;
            if (windows.at(i).id == focused)
                front = i;
        }
        // With a pop-up open, 70% go to a pop-up, 16.5% (55% of the rest) to the front window and
        // 13.5% to any window. With none open no number is drawn here, and the front window gets
        // its 55% directly.
        if (!popups.isEmpty() && m_rng.chance(70))
            return windows.at(m_rng.pick(popups));
        if (front >= 0 && m_rng.chance(55))
            return windows.at(front);
        // May pick the front window or a pop-up again, so their real shares are a little higher
        // than the percentages above.
        return windows.at(m_rng.below(int(windows.size())));
    }

    QPoint pointIn(const QRect& rect)
    {
        // Headers and sidebars hold most controls: a good share of points fall near the top and left.
        int x = rect.left() + m_rng.below(rect.width());
        // Both coordinates are first drawn over the whole window; at most one of them is then
        // drawn again.
        int y = rect.top() + m_rng.below(rect.height());
        // A quarter of the points land in the top 64 pixels, and 15% of the others, about 11% of
        // all, in the left 240. The minimum keeps the point inside smaller windows: a pop-up 40
        // high uses below(40).
        if (m_rng.chance(25))
            y = rect.top() + m_rng.below(std::min(rect.height(), 64));
        else if (m_rng.chance(15))
            x = rect.left() + m_rng.below(std::min(rect.width(), 240));
        return {x, y};
    }

    // A remark for whoever reads the actions; perform() cuts it off before it reads the line.
    QString note(const AppWindow& window) { return QStringLiteral(" #| ") + window.title.left(40); }

    QString click(const QList<AppWindow>& windows, xcb_window_t focused)
    {
        const AppWindow& window = target(windows, focused);
        const QPoint at = pointIn(window.rect);
        // Right clicks are 12%.
        const int button = m_rng.chance(12) ? 3 : 1;
        // Only left clicks repeat: of those, 12% are double and 3% triple.
        const int count = button == 1 && m_rng.chance(15) ? (m_rng.chance(80) ? 2 : 3) : 1;
        const QString modifier = m_rng.chance(6) ? (m_rng.chance(50) ? QStringLiteral(" shift") : QStringLiteral(" ctrl")) : QString();
        // The fields are x, y, button, count and an optional modifier. perform() reads them by
        // position, so the order here and there has to stay the same.
        return QStringLiteral("click %1 %2 %3 %4%5").arg(at.x()).arg(at.y()).arg(button).arg(count).arg(modifier) + note(window);
    }

    QString wheel(const QList<AppWindow>& windows, xcb_window_t focused)
    {
        const AppWindow& window = target(windows, focused);
        const QPoint at = pointIn(window.rect);
        // The wheel turns up in 45% of cases, down in about 47% and sideways in about 8%, where 6
        // + below(2) picks the direction.
        const int button = m_rng.chance(45) ? 4 : m_rng.chance(85) ? 5 : 6 + m_rng.below(2);
        const QString modifier = m_rng.chance(10) ? QStringLiteral(" ctrl") : QString();
        // The same field order as a click, with the number of notches in place of the click count.
        return QStringLiteral("wheel %1 %2 %3 %4%5").arg(at.x()).arg(at.y()).arg(button).arg(m_rng.between(1, 12)).arg(modifier)
            + note(window);
    }

    QString drag(const QList<AppWindow>& windows, xcb_window_t focused)
    {
        const AppWindow& window = target(windows, focused);
        const QPoint from = pointIn(window.rect);
        // In 30% of the drags the end may be anywhere on the screen, so things are also dropped on
        // other windows or outside them all.
        const QPoint to = m_rng.chance(70) ? pointIn(window.rect) : QPoint(m_rng.below(1280), m_rng.below(800));
        return QStringLiteral("drag %1 %2 %3 %4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()) + note(window);
    }

    QString weighted(const QList<std::pair<QString, int>>& table)
    {
        int total = 0;
        for (const auto& entry : table)
            total += entry.second;
        // The roll is reduced by each weight until it turns negative. With the editing keys, a
        // roll of 30 becomes 8 after Return (22) and -14 after BackSpace (22), so BackSpace is
        // chosen.
        int roll = m_rng.below(total);
        for (const auto& entry : table) {
            if ((roll -= entry.second) < 0)
                return entry.first;
        }
        // Not reached with positive weights, since the roll is below their sum.
        return table.last().first;
    }

    // All choices share this one sequence, so an added or removed draw changes every later choice
    // of a seed.
    Rng m_rng;
};

// ---------------------------------------------------------------------------------------------
// One episode.

struct Outcome {
    // Turned to false once, by the first failure, and never back.
    bool passed = true;
    QString reason;
    QString details;
    QStringList actions; // every action line, in order
    QString file;        // where they are kept
    int done = 0;        // actions run
    qint64 ms = 0;
    // The slowest answer after an action: wall and main-thread CPU time, and the action.
    qint64 slowestMs = 0;
    qint64 slowestCpuMs = 0;
    QString slowestAfter;
    // Stays -1 unless the app quit cleanly at the end; slowest() then leaves the quit out.
    qint64 quitMs = -1;

    // A tail for the line about a clean run, empty when neither an answer nor a quit was timed.
    QString slowest() const
    {
        QString text = slowestAfter.isEmpty() ? QString()
            : QStringLiteral("; slowest answer %1 s (%2 s of CPU) after \"%3\"")
                  .arg(slowestMs / 1000.0, 0, 'f', 1).arg(slowestCpuMs / 1000.0, 0, 'f', 1).arg(slowestAfter.left(60));
        if (quitMs >= 0)
            text += QStringLiteral("; quit in %1 s").arg(quitMs / 1000.0, 0, 'f', 1);
        return text;
    }
};

// Returns an excerpt of up to 12000 characters around the first mark that occurs, or an empty
// string, which callers take as "no report". The marks are tried in list order, not by their place
// in the log.
QString findSanitizerReport(const QString& log)
{
    static const QStringList marks{QStringLiteral("ERROR: AddressSanitizer"), QStringLiteral("ERROR: LeakSanitizer"),
                                   QStringLiteral("runtime error:"), QStringLiteral("SUMMARY: UndefinedBehaviorSanitizer"),
                                   QStringLiteral("AddressSanitizer:DEADLYSIGNAL")};
    for (const QString& mark : marks) {
        const qsizetype at = log.indexOf(mark);
        if (at >= 0) {
            // Starts at a line break at least 200 characters before the mark, to show what led up
            // to it: for a mark at 500 the search runs back from 300. Near the beginning of the
            // log the start is held at 0.
            const qsizetype from = log.lastIndexOf(u'\n', std::max<qsizetype>(0, at - 200));
            return log.mid(std::max<qsizetype>(0, from), 12000);
        }
    }
    return {};
}

// The CPU time a process's main thread (or all its threads) has used, in milliseconds, or -1.
qint64 cpuMs(qint64 pid, bool allThreads = false)
{
    // On Linux the main thread's id equals the process id, hence the same number twice in the
    // path. Once the process is gone the file cannot be opened, and callers have to expect the -1.
    QFile stat(allThreads ? QStringLiteral("/proc/%1/stat").arg(pid) : QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The program's name stands in parentheses and may itself contain spaces or a ')', so the
    // fields are counted from after the last one. Index 0 is then the process state, and indexes
    // 11 and 12 are user and system time.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2500 ms.
    return (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
}

// The machine's load over the last minute.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // The first number in the file is the one-minute average. Where it cannot be read the result
    // is 0, and checkApp() then never puts a slow quit down to the machine.
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

// The main thread's stack of a stalled app, when gdb is there: one line a frame, without arguments.
QString mainThreadStack(qint64 pid)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        return QStringLiteral("(no gdb for the main thread's stack)");
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    // gdb attaches, selects the main thread, prints up to 150 frames and leaves, without reading
    // the user's init files. The app stands still meanwhile, so probe() subtracts that time.
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-nx"),
                                      QStringLiteral("-ex"), QStringLiteral("thread 1"), QStringLiteral("-ex"), QStringLiteral("bt 150")});
    if (!gdb.waitForFinished(120000)) {
        gdb.kill();
        gdb.waitForFinished();
    }
    // Captures frame number, function and place. "#3  0x00007f12 in poll () from /lib/libc.so.6"
    // gives "3", "poll" and "/lib/libc.so.6" and is listed as "#3 poll /lib/libc.so.6".
    static const QRegularExpression frame(QStringLiteral(R"(^#(\d+)\s+(?:0x[0-9a-f]+ in )?(.*?)(?: \(.*\))?(?: (at|from) (\S+))?$)"));
    QStringList frames;
    for (const QString& line : QString::fromLocal8Bit(gdb.readAll()).split(u'\n')) {
        if (!line.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch match = frame.match(line);
        if (!match.hasMatch()) {
            frames << line;
            continue;
        }
        QString function = match.captured(2);
        // Cuts the parameter types that C++ names carry. A name that begins with a parenthesis,
        // such as one in an anonymous namespace, is left whole, because cutting at 0 would empty
        // it.
        if (const qsizetype paren = function.indexOf(u'('); paren > 0)
            function.truncate(paren);
        const QString number = QStringLiteral("#") + match.captured(1);
        // The space after the number keeps "#1" from matching "#10".
        if (!frames.isEmpty() && frames.constLast().startsWith(number + u' '))
            continue; // "thread 1" printed the innermost frame once already
        frames << number + u' ' + function + (match.captured(4).isEmpty() ? QString() : u' ' + match.captured(4));
    }
    return frames.join(u'\n');
}

// Owns one complete desktop and is meant for a single run(): setUp() starts the parts in the order
// they depend on each other, drive() acts and probes, finish() quits the app and judges the exit.
// It works on one thread, so anything that waits has to go through waitFor(), or clipboard and bus
// requests stay unanswered.
class Episode {
public:
    // With a non-empty replay its lines drive the episode; the count and the Chooser are then not
    // consulted.
    Episode(quint64 seed, int actions, QStringList replay, QString outDir, int shots = 0)
        : m_seed(seed), m_count(actions), m_replay(std::move(replay)), m_outDir(std::move(outDir)), m_shots(shots), m_chooser(seed)
    {
    }

    ~Episode()
    {
        // finish() does the same, but does not run when setUp() fails. The watcher must be off the
        // bus before it is destroyed as a member.
        m_connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

    Outcome run()
    {
        QElapsedTimer clock;
        clock.start();
        if (!setUp()) {
            m_outcome.passed = false;
            // Parts of setUp() store their own reason without calling fail(), so it is kept when
            // there is one.
            m_outcome.reason = m_outcome.reason.isEmpty() ? QStringLiteral("the desk did not come up") : m_outcome.reason;
        } else {
            drive();
            finish();
        }
        m_outcome.ms = clock.elapsed();
        return m_outcome;
    }

private:
    void fail(const QString& reason, const QString& details = {})
    {
        // Only the first failure is kept; what goes wrong afterwards is usually its consequence.
        if (!m_outcome.passed)
            return;
        m_outcome.passed = false;
        m_outcome.reason = reason;
        m_outcome.details = details;
    }

    // Pumps the clipboard, the bus and the harness's events until `done` or the bound.
    template <typename F> bool waitFor(F done, int bound)
    {
        // The condition is tested at least once, even with a bound of 0. With a condition that is
        // never true this serves as a sleep that keeps answering others.
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // A paste in the app waits for this program to deliver the text; without the pump, the
            // wait for the app's answer would itself hold the app up.
            m_desk->pump();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done())
                return true;
            if (clock.elapsed() > bound)
                return false;
            QThread::msleep(5);
        }
    }

    QString appLog()
    {
        // The process hands out each piece of output only once, so it is collected here. That way
        // a line stays findable in later searches.
        m_log += QString::fromUtf8(m_app.readAll());
        return m_log;
    }

    bool setUp()
    {
        if (m_server.start().isEmpty()) {
            m_outcome.reason = QStringLiteral("Xvfb did not start");
            return false;
        }
        // Everything below, this program's own clients included, talks to the private display only.
        qputenv("DISPLAY", m_server.name.toLocal8Bit());
        // The inherited authority file belongs to the user's own display, not to the private one.
        qunsetenv("XAUTHORITY");
        // The desk takes no display name, so it is created only after DISPLAY points to the
        // private server.
        m_desk = std::make_unique<Desk>();
        m_bus = std::make_unique<PrivateSessionBus>();
        if (!m_desk->ok() || !m_bus->running() || !m_home.isValid()) {
            m_outcome.reason = QStringLiteral("no display, bus or home");
            return false;
        }
        m_connection = m_bus->connect(QStringLiteral("random-input"));
        // The object comes before the service name, so whoever sees the name finds something
        // behind it. Both are in place before the app starts and looks for a tray.
        m_connection.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher);
        m_connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));

        // Hot keys for capture and the palette; no window manager key or menu that could start a program.
        const QString config = m_home.config();
        // writeFile() does not create directories and reports nothing, so the path has to exist
        // first.
        QDir().mkpath(config + QStringLiteral("/dorvane"));
        // The two hot keys are the ones the Chooser's lines press as ctrl+alt+c and ctrl+alt+k; a
        // change here needs the same change there.
        writeFile(config + QStringLiteral("/dorvane/dorvane.conf"),
                  "[General]\nhotkeysUserChosenV2=true\n\n[hotKeys]\ncapture=Ctrl+Alt+C\npalette=Ctrl+Alt+K\n");
        // A new window gets the focus, and a click focuses and raises the window under it, so
        // typed input follows the clicks. Dragging a title bar moves its window.
        writeFile(m_home.path() + QStringLiteral("/openbox.xml"), R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse>
    <context name="Frame"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Titlebar"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind></context>
  </mouse>
  <menu></menu>
</openbox_config>
)");
        // Openers the app may call (a link's browser, a file's viewer) do nothing.
        const QString stubs = m_home.path() + QStringLiteral("/bin");
        // The directory goes to the front of PATH below, so the stubs are found before any
        // installed program of the same name.
        QDir().mkpath(stubs);
        for (const char* name : {"xdg-open", "gio", "gvfs-open", "kde-open", "kde-open5", "kfmclient", "gnome-open",
                                 "x-www-browser", "www-browser", "sensible-browser", "firefox", "chromium", "google-chrome",
                                 "xdg-email", "exo-open", "mimeopen", "see", "run-mailcap"}) {
            const QString path = stubs + u'/' + QLatin1String(name);
            writeFile(path, "#!/bin/sh\nexit 0\n");
            // A newly written file is not executable, and a PATH search would pass over it and
            // find the real program.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // One environment for openbox, the app, its relaunches and the link launches, so they all
        // meet on the same display, bus and home.
        m_environment = m_home.environment;
        m_environment.insert(QStringLiteral("DISPLAY"), m_server.name);
        m_environment.remove(QStringLiteral("XAUTHORITY"));
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address);
        m_environment.insert(QStringLiteral("PATH"), stubs + u':' + m_environment.value(QStringLiteral("PATH")));
        // The command "true" ends successfully without doing anything.
        m_environment.insert(QStringLiteral("BROWSER"), QStringLiteral("true"));
        m_environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), m_home.path());
        m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Otherwise the programs could register with the session manager of the desktop this test
        // is started from.
        m_environment.remove(QStringLiteral("SESSION_MANAGER"));
        // The options a sanitized test run gives, when this is run by hand.
        if (!m_environment.contains(QStringLiteral("ASAN_OPTIONS")))
            m_environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1"));
        if (!m_environment.contains(QStringLiteral("UBSAN_OPTIONS")))
            m_environment.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1:halt_on_error=1"));
        if (!m_environment.contains(QStringLiteral("LSAN_OPTIONS")))
            m_environment.insert(QStringLiteral("LSAN_OPTIONS"),
                                 QStringLiteral("suppressions=%1/../sanitizers/lsan.supp").arg(QStringLiteral(DORVANE_FIXTURES)));

        QProcessEnvironment wmEnvironment = m_environment;
        m_openbox.setProcessEnvironment(wmEnvironment);
        m_openbox.setProcessChannelMode(QProcess::MergedChannels);
        PrivateSessionBus::dieWithTest(m_openbox);
        bool wmUp = false;
        // Up to three tries. A QProcess cannot start again while its program still runs, so a
        // failed try is killed and waited for first.
        for (int attempt = 0; attempt < 3 && !wmUp; ++attempt) {
            m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                                                        m_home.path() + QStringLiteral("/openbox.xml")});
            // A started process may not be managing windows yet; the app must not open its first
            // window before it does, because windows() depends on the window manager's list.
            wmUp = m_openbox.waitForStarted(20000) && RealDesk::WindowManager::takesWindows(PrivateDisplay::startBound / 3);
            if (!wmUp) {
                m_openbox.kill();
                m_openbox.waitForFinished(5000);
            }
        }
        if (!wmUp) {
            m_outcome.reason = QStringLiteral("openbox did not start");
            return false;
        }
        return launch();
    }

    // Used for the first start and again after each clean quit. The home directory stays, so a
    // relaunch finds the data the earlier run left.
    bool launch()
    {
        // An earlier run's "launched in" line would otherwise end the wait below at once.
        m_log.clear();
        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::MergedChannels);
        PrivateSessionBus::dieWithTest(m_app);
        m_app.start(QStringLiteral(DORVANE_EXECUTABLE), {});
        if (!m_app.waitForStarted(30000)) {
            m_outcome.reason = QStringLiteral("dorvane did not start");
            return false;
        }
        // Changes with every launch; the window search and the CPU readings depend on it.
        m_pid = m_app.processId();
        // Also ends when the process does, so a crash at startup is reported at once and not after
        // the whole bound.
        const bool up = waitFor([&] { return appLog().contains(QStringLiteral("launched in")) || m_app.state() != QProcess::Running; },
                                launchBound);
        if (!up || m_app.state() != QProcess::Running) {
            fail(QStringLiteral("dorvane did not launch"), appLog().right(20000));
            return false;
        }
        // Its intents answer, and the tray item registered (when it does at all).
        if (!probe(launchBound))
            return false;
        // The result is ignored on purpose: without a tray item the wait runs out after 20 s and
        // the Chooser leaves tray actions away.
        waitFor([&] { return !m_watcher.items.isEmpty(); }, 20000);
        return true;
    }

    // One round trip that the app's main thread answers; false (and the episode failed) when it
    // stalls, hangs, crashed or reported.
    bool probe(int hang = hangMs)
    {
        // What the call returns is not looked at; it matters only that a reply comes.
        QDBusMessage call = QDBusMessage::createMethodCall(busName, intentsPath, intentsInterface,
                                                           QStringLiteral("SuggestedDesktopSets"));
        // Runs across all attempts, while the clock inside the loop starts anew with each call.
        QElapsedTimer total;
        total.start();
        for (;;) {
            // The bus timeout is 10 s longer than the bound, so an error reply from the timeout
            // cannot come before the verdict here.
            QDBusPendingCall pending = m_connection.asyncCall(call, hang + 10000);
            const qint64 cpuFrom = cpuMs(m_pid);
            QElapsedTimer clock;
            clock.start();
            bool stalled = false;
            waitFor([&] {
                if (pending.isFinished() || m_app.state() != QProcess::Running)
                    return true;
                // Both times must reach 5 s. An app that got 1 s of CPU in 20 s is only starved
                // and is waited for until the longer bound. Without a first CPU reading this test
                // is left out.
                if (clock.elapsed() >= stallMs && cpuFrom >= 0 && cpuMs(m_pid) - cpuFrom >= stallMs)
                    return stalled = true;
                return total.elapsed() > hang;
            },
                    hang + 5000);
            // A crash or a sanitizer report comes first, because it explains the missing answer
            // better than "no answer" would.
            if (!checkApp())
                return false;
            if (m_app.state() != QProcess::Running)
                return true; // quit cleanly: the caller starts it again
            if (stalled || !pending.isFinished()) {
                const qint64 stalledAt = clock.elapsed();
                QElapsedTimer reading;
                reading.start();
                // Taken while the thread is still stuck; after the answer the stack would show
                // nothing useful.
                const QString stack = mainThreadStack(m_pid);
                const qint64 paused = reading.elapsed();
                // How long it took in the end tells a slow step from a hang.
                QString after = QStringLiteral("no answer within %1 s").arg(hang / 1000);
                // Waits out what is left of the bound, with the time under gdb given back. Stalled
                // at 5 s and read for 3 s, the clock shows 8, and 60 - 8 + 3 leaves 55 s. It is a
                // failure either way; only the wording changes.
                if (waitFor([&] { return pending.isFinished() || m_app.state() != QProcess::Running; },
                            std::max(0, int(hang - clock.elapsed() + paused)))
                    && pending.isFinished())
                    after = QStringLiteral("answered after %1 s (less the stack's reading)").arg((clock.elapsed() - paused) / 1000.0, 0, 'f', 1);
                fail(stalled ? QStringLiteral("the main thread stalled: %1 s of its CPU time in %2 s without answering; %3")
                                   .arg(stallMs / 1000).arg(stalledAt / 1000).arg(after)
                             : QStringLiteral("the main thread answered nothing for %1 s").arg(hang / 1000),
                     QStringLiteral("main thread:\n") + stack);
                return false;
            }
            const QDBusMessage reply = pending.reply();
            if (reply.type() == QDBusMessage::ReplyMessage) {
                // The first launch's probe comes before any action and is not counted. After a
                // relaunch the time is booked on the "relaunch" line.
                if (clock.elapsed() > m_outcome.slowestMs && !m_outcome.actions.isEmpty()) {
                    m_outcome.slowestMs = clock.elapsed();
                    m_outcome.slowestCpuMs = cpuMs(m_pid) - cpuFrom;
                    m_outcome.slowestAfter = m_outcome.actions.constLast();
                }
                return true;
            }
            // Not on the bus yet while it launches: ask again.
            if (total.elapsed() > hang) {
                fail(QStringLiteral("the intents call failed: ") + reply.errorMessage());
                return false;
            }
            // While the name is not on the bus, the error reply comes back at once; the pause
            // keeps this from becoming a busy loop.
            waitFor([] { return false; }, 200);
        }
    }

    // Whether the app is still fine: running without a report, or gone cleanly (a quit from its
    // menu, which is started again).
    bool checkApp()
    {
        // Looked for before the exit code, since a sanitizer also ends the process with an error
        // and the report says more than the code.
        const QString report = findSanitizerReport(appLog());
        if (!report.isEmpty()) {
            // The mark can show up before the report is complete. The process gets up to a minute
            // to finish writing, and the log is then read again for the details.
            if (m_app.state() != QProcess::NotRunning)
                m_app.waitForFinished(60000);
            fail(QStringLiteral("sanitizer report"), findSanitizerReport(appLog()));
            return false;
        }
        if (m_app.state() == QProcess::Running)
            return true;
        m_app.waitForFinished(10000);
        // Collects what was written up to the exit before the log is quoted below.
        appLog();
        if (m_app.exitStatus() != QProcess::NormalExit || m_app.exitCode() != 0) {
            QString reason = QStringLiteral("dorvane exited with %1").arg(m_app.exitCode());
            // After a crash, QProcess on Unix gives the signal's number as the exit code.
            if (m_app.exitStatus() == QProcess::CrashExit) {
                // Its quit ends by the quitting signal itself once it outlasts the app's own bound
                // (30 s of wall time). On a machine loaded past its cores, a quit that had little
                // of the CPU is the machine's, not the app's: said, not failed.
                if (m_quitting && m_app.exitCode() == SIGTERM) {
                    const QString how = QStringLiteral("dorvane's quit outlasted its own bound and ended by SIGTERM after %1 s, "
                                                       "%2 s of CPU time (all its threads), at load %3")
                                            .arg(m_quitClock.elapsed() / 1000.0, 0, 'f', 1)
                                            .arg(m_quitCpu / 1000.0, 0, 'f', 1)
                                            .arg(loadAverage(), 0, 'f', 1);
                    // Both conditions are needed: under 5 s of CPU time for the quit, and a load
                    // above the number of cores, for example 6 on a machine with 4. In any other
                    // case the late quit is a failure.
                    if (m_quitCpu < 5000 && loadAverage() > QThread::idealThreadCount()) {
                        std::printf("note: %s\n%s\n", qUtf8Printable(how), qUtf8Printable(m_quitStack));
                        return true;
                    }
                    reason = how + u'\n' + m_quitStack;
                } else {
                    reason = QStringLiteral("dorvane crashed (signal %1)").arg(m_app.exitCode());
                }
            }
            fail(reason, appLog().right(20000));
            return false;
        }
        return true;
    }

    // Called before the action is performed, so the line that brings the app down is already in
    // the file.
    void record(const QString& line)
    {
        m_outcome.actions << line;
        // The file is opened with the first action, so an episode that fails during setup leaves
        // none and its path stays empty.
        if (!m_file.isOpen()) {
            QDir().mkpath(m_outDir);
            m_file.setFileName(QStringLiteral("%1/seed-%2.actions").arg(m_outDir).arg(m_seed));
            m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // runCampaign() reads the seed back from this line in a replay, so its wording and the
            // prefix tested there must match.
            m_file.write(QStringLiteral("# dorvane random input, seed %1\n").arg(m_seed).toUtf8());
            m_outcome.file = QFileInfo(m_file).absoluteFilePath();
        }
        m_file.write(line.toUtf8() + '\n');
        // Written through after each line, so the file is complete up to the last action even if
        // this program is killed.
        m_file.flush();
    }

    void drive()
    {
        QStringList queue;
        int replayAt = 0;
        while (m_outcome.passed) {
            QString line;
            // Recorded lines run as they are, without a look for file dialogs; the Escapes that
            // were needed are among them.
            if (!m_replay.isEmpty()) {
                if (replayAt >= m_replay.size())
                    break;
                line = m_replay.at(replayAt++);
            } else {
                // A started sequence is finished first, so the count can be exceeded by two: with
                // 220, a palette sequence begun as action 220 ends with action 222.
                if (m_outcome.done >= m_count && queue.isEmpty())
                    break;
                // Asked before each action, also in the middle of a sequence, because any step of
                // it may have opened the dialog.
                if (m_desk->fileDialogUp(m_pid)) {
                    // Nothing may type a path into a file dialog.
                    queue.clear();
                    line = QStringLiteral("key Escape #| file dialog");
                } else {
                    if (queue.isEmpty()) {
                        // Windows are read only when new actions are chosen, so the positions are
                        // as fresh as possible. The later lines of a sequence are keys and text,
                        // which need none.
                        const QList<AppWindow> windows = m_desk->windows(m_pid);
                        m_sawWindows = m_sawWindows || !windows.isEmpty();
                        queue = m_chooser.next(windows, m_desk->focus(), !m_watcher.items.isEmpty());
                    }
                    line = queue.takeFirst();
                }
            }
            record(line);
            perform(line);
            ++m_outcome.done;
            if (m_shots > 0 && m_outcome.done % m_shots == 0)
                m_desk->saveScreen(QStringLiteral("%1/seed-%2-%3.png").arg(m_outDir).arg(m_seed).arg(m_outcome.done, 4, 10, QLatin1Char('0')));
            // A probe after each action ties a failure to the line recorded last.
            if (!probe())
                break;
            if (m_app.state() != QProcess::Running) {
                // Quit from a menu: the same profile again.
                record(QStringLiteral("relaunch"));
                // In a replay the app is already running again when the recorded "relaunch" line
                // is reached, and that line then does nothing.
                if (!launch())
                    break;
            }
        }
    }

    void perform(QString line)
    {
        if (const qsizetype note = line.indexOf(QStringLiteral(" #| ")); note >= 0)
            line.truncate(note);
        const QString verb = line.section(u' ', 0, 0);
        // Keeps spaces at the start and end, which matter for "type"; the split arguments drop
        // empty parts.
        const QString rest = line.section(u' ', 1);
        const QStringList args = rest.split(u' ', Qt::SkipEmptyParts);
        // A missing or unreadable field counts as 0.
        const auto number = [&](int i) { return i < args.size() ? args.at(i).toInt() : 0; };
        // Names that are not keys are passed over.
        const auto modifiers = [&](int from) {
            QList<xcb_keysym_t> held;
            for (int i = from; i < args.size(); ++i) {
                if (const std::optional<xcb_keysym_t> sym = keySym(args.at(i)))
                    held << *sym;
            }
            return held;
        };
        if (verb == QLatin1String("key")) {
            // "ctrl+alt+k" splits into ctrl and alt, which are held, and k, which is pressed.
            QStringList parts = rest.trimmed().split(u'+');
            const QString last = parts.takeLast();
            QList<xcb_keysym_t> held;
            for (const QString& part : parts) {
                if (const std::optional<xcb_keysym_t> sym = keySym(part))
                    held << *sym;
            }
            if (const std::optional<xcb_keysym_t> sym = keySym(last))
                m_desk->keys(held, *sym);
        } else if (verb == QLatin1String("type")) {
            for (const QChar c : rest) {
                // Characters that the layout cannot type are left out; the others go as separate
                // key presses.
                if (const auto typeable = m_desk->typeable(c.unicode())) {
                    m_desk->keys(typeable->second ? QList<xcb_keysym_t>{XK_Shift_L} : QList<xcb_keysym_t>{}, typeable->first);
                    // Typing can take a while, and the app may ask for the clipboard in between.
                    m_desk->pump();
                }
            }
        } else if (verb == QLatin1String("click")) {
            const QList<xcb_keysym_t> held = modifiers(4);
            for (xcb_keysym_t sym : held)
                m_desk->key(sym, true);
            m_desk->move(number(0), number(1));
            // A line without a count still clicks once. Repeated clicks follow each other without
            // a pause, so they count as a double or triple click.
            for (int i = 0; i < std::max(1, number(3)); ++i) {
                m_desk->button(number(2), true);
                m_desk->button(number(2), false);
            }
            for (xcb_keysym_t sym : held)
                m_desk->key(sym, false);
            m_desk->sync();
        } else if (verb == QLatin1String("wheel")) {
            const QList<xcb_keysym_t> held = modifiers(4);
            for (xcb_keysym_t sym : held)
                m_desk->key(sym, true);
            m_desk->move(number(0), number(1));
            // One press and release is one notch of the wheel.
            for (int i = 0; i < number(3); ++i) {
                m_desk->button(number(2), true);
                m_desk->button(number(2), false);
            }
            for (xcb_keysym_t sym : held)
                m_desk->key(sym, false);
            m_desk->sync();
        } else if (verb == QLatin1String("drag")) {
            const QPoint from(number(0), number(1));
            const QPoint to(number(2), number(3));
            m_desk->move(from.x(), from.y());
            m_desk->button(1, true);
            // The press has to reach the server before the pointer leaves the starting point.
            m_desk->sync();
            // Eight steps about 15 ms apart, since a single jump may not be taken for a drag. From
            // x 100 to 180 the pointer passes 110, 120 and so on, and the last step is exactly the
            // end point.
            for (int step = 1; step <= 8; ++step) {
                const QPoint at = from + (to - from) * step / 8;
                m_desk->move(at.x(), at.y());
                m_desk->sync();
                waitFor([] { return false; }, 15);
            }
            m_desk->button(1, false);
            m_desk->sync();
        } else if (verb == QLatin1String("move")) {
            m_desk->move(number(0), number(1));
            m_desk->sync();
        } else if (verb == QLatin1String("clip")) {
            // Only takes the clipboard; the paste is a key line of its own.
            m_desk->own(clipText(args.value(0), number(1), args.value(2).toULongLong()));
        } else if (verb == QLatin1String("tray")) {
            // On a replay the tray item may be missing, and the line then does nothing.
            if (!m_watcher.items.isEmpty()) {
                const QString method = args.value(0) == QLatin1String("menu") ? QStringLiteral("ContextMenu") : QStringLiteral("Activate");
                QDBusMessage call = QDBusMessage::createMethodCall(m_watcher.items.constLast(), QStringLiteral("/StatusNotifierItem"),
                                                                   QStringLiteral("org.kde.StatusNotifierItem"), method);
                call.setArguments({number(1), number(2)});
                // The reply is not waited for; the probe that follows shows whether the app copes
                // with the call.
                m_connection.asyncCall(call, 10000);
            }
        } else if (verb == QLatin1String("link")) {
            // A second launch hands the link to the running copy and leaves.
            QProcess again;
            again.setProcessEnvironment(m_environment);
            again.setProcessChannelMode(QProcess::MergedChannels);
            again.start(QStringLiteral(DORVANE_EXECUTABLE), {rest.trimmed()});
            // Waits in waitFor() because the second process may need this program's bus or
            // clipboard answers, and the running app may too.
            waitFor([&] { return again.state() == QProcess::NotRunning; }, launchBound);
            const QString output = QString::fromUtf8(again.readAll());
            // Still running after the whole bound: it is killed, as a running QProcess must not be
            // left to its destructor here.
            if (again.state() != QProcess::NotRunning) {
                again.kill();
                again.waitForFinished();
                fail(QStringLiteral("a second launch with a link did not end"), output);
            } else if (!findSanitizerReport(output).isEmpty() || again.exitStatus() != QProcess::NormalExit) {
                // A crash or a sanitizer report in the second process fails the episode; a
                // non-zero exit code alone does not.
                fail(QStringLiteral("a second launch with a link failed"), output.right(20000));
            }
        } else if (verb == QLatin1String("relaunch")) {
            // Replayed: the app quit here before.
            if (m_app.state() != QProcess::Running)
                launch();
        }
    }

    void finish()
    {
        if (m_app.state() == QProcess::Running) {
            // Set before the signal goes out, so that checkApp() can tell this quit from an
            // unexpected SIGTERM.
            m_quitting = true;
            m_quitClock.start();
            // Counts all threads, as saving and cleaning up need not happen on the main one.
            m_quitCpuFrom = cpuMs(m_pid, true);
            m_quitCpu = 0;
            m_app.terminate();
            // CPU time can be read only while the process exists, so each turn takes a new sample
            // and the last valid one stays.
            if (!waitFor([&] {
                    // The quit's own CPU time, read up to its end; what it waits on, when it is long.
                    if (const qint64 cpu = cpuMs(m_pid, true); cpu >= 0 && m_quitCpuFrom >= 0)
                        m_quitCpu = cpu - m_quitCpuFrom;
                    // Taken once, 6 s into the quit, for a quit that later outlasts the app's own
                    // bound; by then the process is gone and can no longer be asked.
                    if (m_quitClock.elapsed() > 6000 && m_quitStack.isEmpty() && m_app.state() == QProcess::Running)
                        m_quitStack = QStringLiteral("main thread %1 s into the quit:\n").arg(m_quitClock.elapsed() / 1000)
                            + mainThreadStack(m_pid);
                    return m_app.state() == QProcess::NotRunning;
                }, 90000)) {
                const QString stack = mainThreadStack(m_pid);
                m_app.kill();
                m_app.waitForFinished(10000);
                fail(QStringLiteral("dorvane did not quit within 90 s"), stack + u'\n' + appLog().right(8000));
            }
        }
        // Leaks are reported only at exit, so the log has to be checked once more after the quit.
        // The time is stored for a clean end alone.
        if (m_outcome.passed && checkApp() && m_quitClock.isValid())
            m_outcome.quitMs = m_quitClock.elapsed();
        // A run that never saw a window of the app drove nothing: the test is broken, not the app.
        if (m_outcome.passed && m_replay.isEmpty() && !m_sawWindows)
            fail(QStringLiteral("no window of the app was ever found on the display"));
        m_file.close();
        m_connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        if (m_openbox.state() != QProcess::NotRunning) {
            m_openbox.terminate();
            if (!m_openbox.waitForFinished(5000)) {
                m_openbox.kill();
                m_openbox.waitForFinished(5000);
            }
        }
    }

    // Writes up to the first zero byte and says nothing when the file cannot be opened, so the
    // directory must exist beforehand.
    static void writeFile(const QString& path, const char* text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }

    quint64 m_seed;
    int m_count;
    // Not empty only in a replay; this is the switch between the two modes in drive().
    QStringList m_replay;
    QString m_outDir;
    int m_shots;
    Chooser m_chooser;
    Outcome m_outcome;
    QFile m_file;

    // Members are destroyed from the last to the first, so the app and openbox go before the bus,
    // the desk and the display they use. Keep this order when adding members.
    PrivateDisplay::Server m_server;
    std::unique_ptr<Desk> m_desk;
    std::unique_ptr<PrivateSessionBus> m_bus;
    QDBusConnection m_connection{QString()};
    Watcher m_watcher;
    RealDesk::Home m_home;
    QProcessEnvironment m_environment;
    QProcess m_openbox;
    QProcess m_app;
    qint64 m_pid = 0;
    bool m_quitting = false;
    // Stays -1 when it could not be read, and no CPU time is then counted for the quit.
    qint64 m_quitCpuFrom = -1;
    qint64 m_quitCpu = 0;
    QString m_quitStack;
    QElapsedTimer m_quitClock;
    // Set when windows() first finds something; finish() fails a random run in which it never
    // does.
    bool m_sawWindows = false;
    QString m_log;
};

// ---------------------------------------------------------------------------------------------
// Runs and reports.

struct Campaign {
    QList<quint64> seeds;     // run these, in order
    quint64 firstSeed = 0;    // or, with minutes, seeds from here on
    // Compared only between episodes, so the last one may run past it.
    double minutes = 0;
    int actions = fixedActions;
    QString replayFile;
    QString outDir = QDir::current().filePath(QStringLiteral("random-input"));
    bool keep = false; // the actions of clean episodes too
    int shots = 0;     // a picture of the screen every so many actions
};

QString self()
{
    return QCoreApplication::applicationFilePath();
}

void report(const Outcome& outcome, quint64 seed, int actions)
{
    std::printf("FAILED seed %llu after %d actions (%.0f s): %s\n", static_cast<unsigned long long>(seed), outcome.done,
                outcome.ms / 1000.0, qUtf8Printable(outcome.reason));
    if (!outcome.details.isEmpty())
        std::printf("%s\n", qUtf8Printable(outcome.details));
    std::printf("actions (seed %llu):\n", static_cast<unsigned long long>(seed));
    for (int i = 0; i < outcome.actions.size(); ++i)
        std::printf("  %4d %s\n", i + 1, qUtf8Printable(outcome.actions.at(i)));
    // A replay repeats the exact actions. The seed alone makes the choices again, and these may
    // differ if windows come up differently.
    std::printf("replay these actions: %s --replay=%s\n", qUtf8Printable(self()), qUtf8Printable(outcome.file));
    std::printf("or the seed again:    %s --seeds=%llu --actions=%d\n\n", qUtf8Printable(self()),
                static_cast<unsigned long long>(seed), actions);
    std::fflush(stdout);
}

// Every episode the campaign asks for; the failed ones' seeds.
QList<quint64> runCampaign(const Campaign& campaign, int* episodes = nullptr)
{
    QList<quint64> failed;
    QElapsedTimer clock;
    clock.start();
    int ran = 0;
    qint64 actions = 0;
    // A replay takes precedence over seeds and minutes.
    if (!campaign.replayFile.isEmpty()) {
        QFile file(campaign.replayFile);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("cannot read %s\n", qUtf8Printable(campaign.replayFile));
            // The list must not be empty here, as callers take an empty one for success; the 0
            // stands for no real seed.
            return {0};
        }
        QStringList lines;
        quint64 seed = 0;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            // The first line gives the seed. Other lines that begin with '#' are skipped, so an
            // action can be left out by putting one in front of it.
            if (line.startsWith(QStringLiteral("# dorvane random input, seed ")))
                seed = line.section(u' ', -1).toULongLong();
            else if (!line.startsWith(u'#'))
                lines << line;
        }
        // The replay is recorded too, in a directory of its own, so it does not overwrite the file
        // it was read from.
        Episode episode(seed, int(lines.size()), lines, campaign.outDir + QStringLiteral("/replay"), campaign.shots);
        const Outcome outcome = episode.run();
        if (outcome.passed) {
            std::printf("replay of %lld actions ran clean (%.0f s%s)\n", static_cast<long long>(lines.size()), outcome.ms / 1000.0,
                        qUtf8Printable(outcome.slowest()));
            return {};
        }
        report(outcome, seed, int(lines.size()));
        return {seed};
    }
    for (quint64 index = 0;; ++index) {
        quint64 seed;
        if (!campaign.seeds.isEmpty()) {
            if (index >= quint64(campaign.seeds.size()))
                break;
            seed = campaign.seeds.at(int(index));
        } else {
            // With minutes at 0 the loop ends before its first episode.
            if (clock.elapsed() >= campaign.minutes * 60000)
                break;
            seed = campaign.firstSeed + index;
        }
        std::printf("episode: seed %llu, %d actions\n", static_cast<unsigned long long>(seed), campaign.actions);
        std::fflush(stdout);
        // A new object for each seed means a new display, bus and home, so nothing carries over
        // from one episode to the next.
        Episode episode(seed, campaign.actions, {}, campaign.outDir, campaign.shots);
        const Outcome outcome = episode.run();
        ++ran;
        actions += outcome.done;
        if (outcome.passed) {
            std::printf("episode: seed %llu ran clean, %d actions in %.0f s%s\n", static_cast<unsigned long long>(seed),
                        outcome.done, outcome.ms / 1000.0, qUtf8Printable(outcome.slowest()));
            // The recorded lines of a clean run are deleted unless --keep was given; a failed
            // run's file stays for its replay.
            if (!campaign.keep)
                QFile::remove(outcome.file);
        } else {
            failed << seed;
            report(outcome, seed, campaign.actions);
        }
        std::fflush(stdout);
    }
    std::printf("random input: %d episodes, %lld actions, %.1f minutes, %lld failed%s\n", ran, static_cast<long long>(actions),
                clock.elapsed() / 60000.0, static_cast<long long>(failed.size()), failed.isEmpty() ? "" : ":");
    for (quint64 seed : failed)
        std::printf("  seed %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    if (episodes)
        *episodes = ran;
    return failed;
}

TEST(RandomInput, theFixedSeedsRunClean)
{
    // The sanitized build's CTest entry sets it: reports are what this looks for.
    if (!qEnvironmentVariableIsSet("DORVANE_RANDOM_INPUT"))
        GTEST_SKIP() << "runs in the sanitized build (./test --sanitize) or by hand; see docs/random-input.md";
    if (const QString missing = RealDesk::missingTools({QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("dbus-daemon")});
        !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Campaign campaign;
    campaign.seeds = fixedSeeds;
    const QList<quint64> failed = runCampaign(campaign);
    EXPECT_TRUE(failed.isEmpty()) << "seeds that failed: " << failed.size() << " (their actions and replays above)";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Campaign campaign;
    // Set by --seeds, --minutes and --replay. Without one of them the program acts as an ordinary
    // GoogleTest binary.
    bool own = false;
    for (const QString& argument : app.arguments().mid(1)) {
        // Everything after the first '=', so a path may contain further ones.
        const QString value = argument.section(u'=', 1);
        if (argument.startsWith(QLatin1String("--seeds="))) {
            for (const QString& part : value.split(u',', Qt::SkipEmptyParts)) {
                // "3-6" gives 3, 4, 5 and 6; both ends belong to the range, and a range that runs
                // backwards gives nothing.
                if (part.contains(u'-')) {
                    for (quint64 s = part.section(u'-', 0, 0).toULongLong(); s <= part.section(u'-', 1).toULongLong(); ++s)
                        campaign.seeds << s;
                } else {
                    campaign.seeds << part.toULongLong();
                }
            }
            own = true;
        } else if (argument.startsWith(QLatin1String("--minutes="))) {
            campaign.minutes = value.toDouble();
            // Longer episodes than in the fixed run; the second pass below lets --actions win over
            // this.
            campaign.actions = 600;
            own = true;
        } else if (argument.startsWith(QLatin1String("--first-seed="))) {
            campaign.firstSeed = value.toULongLong();
        } else if (argument.startsWith(QLatin1String("--actions="))) {
            campaign.actions = value.toInt();
        } else if (argument.startsWith(QLatin1String("--replay="))) {
            campaign.replayFile = value;
            own = true;
        } else if (argument.startsWith(QLatin1String("--shots="))) {
            campaign.shots = value.toInt();
        } else if (argument == QLatin1String("--keep")) {
            campaign.keep = true;
        } else if (argument.startsWith(QLatin1String("--out="))) {
            campaign.outDir = value;
        }
    }
    // Options can come in any order. Without this pass, --actions=100 followed by --minutes=5
    // would end up with 600.
    for (const QString& argument : app.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--actions=")))
            campaign.actions = argument.section(u'=', 1).toInt();
    }
    if (!own) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    // A --first-seed of 0 counts as not given.
    if (campaign.seeds.isEmpty() && campaign.replayFile.isEmpty() && campaign.firstSeed == 0) {
        // New seeds each run: from the clock, printed so a finding names its own.
        campaign.firstSeed = quint64(QDateTime::currentMSecsSinceEpoch() % 1000000000) * 1000;
        // Multiplying by 1000 puts runs started in different milliseconds at least 1000 seeds
        // apart: 1234 starts at 1234000 and 1235 at 1235000.
        std::printf("random input: seeds from %llu\n", static_cast<unsigned long long>(campaign.firstSeed));
    }
    // The exit status is 0 only when no episode failed, so scripts can rely on it.
    return runCampaign(campaign).isEmpty() ? 0 : 1;
}
