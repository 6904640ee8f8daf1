#include "XcbWindowSystem.h"

#include "Compositing.h"

#include "XcbSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <QtMath>

#include <xcb/shape.h>
#include <xcb/xcb_ewmh.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t allDesktops = 0xFFFFFFFF;

struct WindowState {
    std::optional<WindowSystem::Level> level;
    bool desk = false;
    std::optional<QRegion> input;
    QSize size;         // last known native size, to notice resizes
    int levelRepairs = 0; // consecutive requests to restore a level someone removed
    xcb_window_t id = XCB_WINDOW_NONE; // the native window, as last seen
    bool managed = false; // the manager holds it, as last read
    xcb_window_t frame = XCB_WINDOW_NONE; // the manager's frame around it, from its re-parenting
    // The native input shape last set on the window itself, so an unchanged one is not sent again.
    std::optional<std::optional<QRegion>> shaped;
};

// Qt's global coordinates are logical; X11 works in device pixels.
qreal scaleAt(const QPoint& globalPoint)
{
    const QScreen* screen = QGuiApplication::screenAt(globalPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QRect toNative(const QRect& rect, qreal scale)
{
    return QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale).toAlignedRect();
}

// Back to Qt's coordinates with the scale of the screen the rectangle's centre lies on.
QRect fromNative(const QRect& native)
{
    qreal scale = 1.0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (toNative(screen->geometry(), screen->devicePixelRatio()).contains(native.center())) {
            scale = screen->devicePixelRatio();
            break;
        }
    }
    return QRectF(native.x() / scale, native.y() / scale, native.width() / scale, native.height() / scale).toAlignedRect();
}

} // namespace

struct XcbWindowSystem::Private {
    xcb_connection_t* c = nullptr;
    int screenNumber = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_ewmh_connection_t ewmh{};
    bool shape = false;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t blurRegion = XCB_ATOM_NONE;
    xcb_atom_t shadowSwitch = XCB_ATOM_NONE;
    QHash<QWindow*, WindowState> windows;
    QHash<xcb_window_t, QWindow*> byId;
    xcb_window_t lastActive = XCB_WINDOW_NONE;

    // Answers the server owes for many windows are asked together once per turn of the event
    // loop, so a desk of many windows costs one round trip where it would cost one per window.
    QTimer batch;
    QSet<QWindow*> levelChecks; // WM_STATE or _NET_WM_STATE changed: is the level still there
    QSet<QWindow*> frameShapes; // the frame needs the input shape again
    bool clientListChanged = false;

    // A connection of its own that hears every top-level window come, go and move (the root's
    // substructure): on Qt's connection those events would reach Qt's own handling of the root.
    xcb_connection_t* watch = nullptr;
    QSocketNotifier* watchNotifier = nullptr;
    QTimer watchBatch;

    ~Private()
    {
        delete watchNotifier;
        if (watch)
            xcb_disconnect(watch);
        if (c)
            xcb_ewmh_connection_wipe(&ewmh);
    }

    void schedule() { batch.start(); }

    void noteId(QWindow* window)
    {
        WindowState& state = windows[window];
        const auto id = window->handle() ? xcb_window_t(window->winId()) : xcb_window_t(XCB_WINDOW_NONE);
        if (id == state.id)
            return;
        if (state.id != XCB_WINDOW_NONE && byId.value(state.id) == window)
            byId.remove(state.id);
        // A new native window: nothing of the old one's state holds for it.
        state.id = id;
        state.managed = false;
        state.frame = XCB_WINDOW_NONE;
        state.shaped.reset();
        state.size = {};
        if (id != XCB_WINDOW_NONE)
            byId.insert(id, window);
    }

    // Before mapping the hints go into the window's own properties, which the manager reads once.
    // The manager dropped what was there when the window was last withdrawn, and Qt adds its own
    // states after these as it maps the window, so the list is written whole, without reading it.
    void writeProperties(xcb_window_t window, const WindowState& state)
    {
        QList<quint32> atoms;
        if (state.level && *state.level != Level::Normal)
            atoms.append(*state.level == Level::Floating ? ewmh._NET_WM_STATE_ABOVE : ewmh._NET_WM_STATE_BELOW);
        if (state.desk) {
            atoms << ewmh._NET_WM_STATE_STICKY << ewmh._NET_WM_STATE_SKIP_TASKBAR << ewmh._NET_WM_STATE_SKIP_PAGER;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 32, 1,
                                &allDesktops);
            withoutCompositorShadow(window);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.constData());
    }

    // A desk window draws its own shadow inside its clear margin: a compositor's shadow would be a
    // dark box around that margin. Compositors read the switch on the outermost window, the
    // manager's frame, so it goes on both.
    void withoutCompositorShadow(xcb_window_t window)
    {
        static const quint32 off = 0;
        if (shadowSwitch != XCB_ATOM_NONE)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, shadowSwitch, XCB_ATOM_CARDINAL, 32, 1, &off);
    }

    // Once mapped the window manager owns those properties; changes go to it as client messages.
    void requestFromManager(xcb_window_t window, const WindowState& state)
    {
        const auto source = XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL;
        auto request = [&](xcb_ewmh_wm_state_action_t action, xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE) {
            xcb_ewmh_request_change_wm_state(&ewmh, screenNumber, window, action, first, second, source);
        };
        if (state.level) {
            switch (*state.level) {
            // Add before removing, so the wanted state is never missing in between.
            case Level::Floating:
                request(XCB_EWMH_WM_STATE_ADD, ewmh._NET_WM_STATE_ABOVE);
                request(XCB_EWMH_WM_STATE_REMOVE, ewmh._NET_WM_STATE_BELOW);
                break;
            case Level::Desktop:
                request(XCB_EWMH_WM_STATE_ADD, ewmh._NET_WM_STATE_BELOW);
                request(XCB_EWMH_WM_STATE_REMOVE, ewmh._NET_WM_STATE_ABOVE);
                break;
            case Level::Normal:
                request(XCB_EWMH_WM_STATE_REMOVE, ewmh._NET_WM_STATE_ABOVE, ewmh._NET_WM_STATE_BELOW);
                break;
            }
        }
        if (state.desk) {
            request(XCB_EWMH_WM_STATE_ADD, ewmh._NET_WM_STATE_STICKY);
            request(XCB_EWMH_WM_STATE_ADD, ewmh._NET_WM_STATE_SKIP_TASKBAR, ewmh._NET_WM_STATE_SKIP_PAGER);
            xcb_ewmh_request_change_wm_desktop(&ewmh, screenNumber, window, allDesktops, source);
        }
    }

    // Whether the manager holds the window (ICCCM WM_STATE Normal or Iconic), from an asked WM_STATE.
    bool readManaged(xcb_get_property_cookie_t cookie) const
    {
        const QList<quint32> value = Xcb::property32(c, cookie, wmState);
        return !value.isEmpty() && (value.first() == 1 || value.first() == 3);
    }

    // A change on a shown window asks the manager (or, not yet taken in, still writes the
    // properties); a hidden one gets its hints when it is shown. Whether the manager holds it is
    // asked here, once per change: changes on live windows are rare, unlike windows coming up.
    void applyHints(QWindow* window)
    {
        if (!window->handle() || !window->isVisible())
            return; // applied when the window is shown
        noteId(window);
        WindowState& state = windows[window];
        state.managed = readManaged(Xcb::askProperty(c, state.id, wmState, wmState));
        if (state.managed)
            requestFromManager(state.id, state);
        else
            writeProperties(state.id, state);
        xcb_flush(c);
    }

    // About to be mapped: the properties, without asking anything. Qt maps the window and waits
    // for the server right after, which sends these along; a flush of their own would only wake
    // the server once more per window.
    void applyHintsBeforeMapping(QWindow* window)
    {
        if (!window->handle())
            return;
        noteId(window);
        WindowState& state = windows[window];
        state.managed = false;
        writeProperties(state.id, state);
    }

    // Qt made the window again while showing it and has asked for the new one to be mapped: the
    // manager may or may not have read its properties yet. It reads the properties if not; the
    // requests reach it after the map request, so it holds the window by then.
    void applyHintsAfterRemaking(QWindow* window)
    {
        noteId(window);
        const WindowState& state = windows[window];
        writeProperties(state.id, state);
        requestFromManager(state.id, state);
        xcb_flush(c);
    }

    static QList<xcb_rectangle_t> rectangles(const QRegion& region)
    {
        QList<xcb_rectangle_t> rects;
        for (const QRect& rect : region)
            rects.append({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
        return rects;
    }

    void setInputShape(xcb_window_t window, const std::optional<QRegion>& region)
    {
        if (!region) {
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_PIXMAP_NONE);
            return;
        }
        const QList<xcb_rectangle_t> rects = rectangles(*region);
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             uint32_t(rects.size()), rects.constData());
    }

    // The input shape on the window at once where it changed, and on the manager's frame with the
    // next batch.
    void applyInput(QWindow* window)
    {
        if (!window->handle() || !shape)
            return;
        noteId(window);
        WindowState& state = windows[window];
        std::optional<QRegion> native;
        if (state.input) {
            const qreal scale = window->devicePixelRatio();
            native.emplace();
            for (const QRect& rect : *state.input)
                *native += toNative(rect, scale);
        }
        // A fresh native window takes clicks everywhere: asking for that is nothing to send.
        if (state.shaped ? *state.shaped == native : !native)
            return;
        state.shaped = native;
        setInputShape(state.id, native);
        // A hidden window's shape goes out with the requests that show it.
        if (window->isVisible())
            xcb_flush(c);
        if (state.frame != XCB_WINDOW_NONE) {
            frameShapes.insert(window);
            schedule();
        }
    }

    // A reparenting manager that copies the client's input shape to its frame late or never
    // (openbox 3.6 misses a shape set before it took the window in) would still catch the
    // margin's clicks: shape the frames alike, keeping any decorations around the clients
    // clickable. All the frames' geometry is asked first and read after, in one round trip.
    void shapeFrames(const QList<QWindow*>& pending)
    {
        struct Ask {
            xcb_window_t client, frame;
            std::optional<QRegion> region;
            xcb_translate_coordinates_cookie_t position;
            xcb_get_geometry_cookie_t clientGeometry, frameGeometry;
        };
        QList<Ask> asks;
        for (QWindow* window : pending) {
            const WindowState& state = windows[window];
            if (state.frame == XCB_WINDOW_NONE || !state.shaped)
                continue;
            if (!*state.shaped) {
                setInputShape(state.frame, std::nullopt);
                continue;
            }
            asks.append({state.id, state.frame, *state.shaped, xcb_translate_coordinates(c, state.id, state.frame, 0, 0),
                         xcb_get_geometry(c, state.id), xcb_get_geometry(c, state.frame)});
        }
        for (const Ask& ask : std::as_const(asks)) {
            Xcb::Reply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(c, ask.position, nullptr));
            Xcb::Reply<xcb_get_geometry_reply_t> clientGeometry(xcb_get_geometry_reply(c, ask.clientGeometry, nullptr));
            Xcb::Reply<xcb_get_geometry_reply_t> frameGeometry(xcb_get_geometry_reply(c, ask.frameGeometry, nullptr));
            if (!position || !clientGeometry || !frameGeometry)
                continue;
            const QPoint offset(position->dst_x, position->dst_y);
            const QRect inFrame(offset, QSize(clientGeometry->width, clientGeometry->height));
            setInputShape(ask.frame, (QRegion(0, 0, frameGeometry->width, frameGeometry->height) - inFrame)
                                         + ask.region->translated(offset));
        }
    }

    // Whether the manager holds each window and still keeps its level; something (Qt itself,
    // whenever its window flags change) may have told it to drop the level.
    void checkLevels(const QList<QWindow*>& levels)
    {
        struct Ask {
            QWindow* window;
            xcb_get_property_cookie_t managed, atoms;
        };
        QList<Ask> asks;
        for (QWindow* window : levels) {
            const WindowState& state = windows[window];
            if (state.level && *state.level != Level::Normal)
                asks.append({window, Xcb::askProperty(c, state.id, wmState, wmState),
                             Xcb::askProperty(c, state.id, ewmh._NET_WM_STATE, XCB_ATOM_ATOM)});
        }
        for (const Ask& ask : std::as_const(asks)) {
            WindowState& state = windows[ask.window];
            state.managed = readManaged(ask.managed);
            const QList<quint32> atoms = Xcb::property32(c, ask.atoms, XCB_ATOM_ATOM);
            if (!state.managed)
                continue;
            const xcb_atom_t wanted =
                *state.level == Level::Floating ? ewmh._NET_WM_STATE_ABOVE : ewmh._NET_WM_STATE_BELOW;
            if (atoms.contains(wanted)) {
                state.levelRepairs = 0;
                continue;
            }
            // Bounded, in case the manager refuses the level outright.
            if (state.levelRepairs++ >= 3)
                continue;
            WindowState levelOnly;
            levelOnly.level = state.level;
            requestFromManager(state.id, levelOnly);
        }
    }

    // Everything asked for since the last turn, in one go.
    void runBatch(XcbWindowSystem& system)
    {
        // Windows gone meanwhile are dropped from every list.
        const auto live = [&](QSet<QWindow*>& set) {
            QList<QWindow*> list;
            for (QWindow* window : std::as_const(set)) {
                if (windows.contains(window) && windows[window].id != XCB_WINDOW_NONE)
                    list.append(window);
            }
            set.clear();
            return list;
        };
        const QList<QWindow*> levels = live(levelChecks);
        const QList<QWindow*> frames = live(frameShapes);
        if (!levels.isEmpty())
            checkLevels(levels);
        if (!frames.isEmpty())
            shapeFrames(frames);
        if (clientListChanged) {
            clientListChanged = false;
            const QList<quint32> clients = Xcb::property32(c, root, ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW);
            system.keepOnly(QList<WId>(clients.begin(), clients.end()));
        }
        xcb_flush(c);
    }

    QWindow* tracked(xcb_window_t id) const { return byId.value(id); }

    WindowInfo describe(xcb_window_t window) const
    {
        return describe(window, Xcb::property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING));
    }

    static WindowInfo describe(xcb_window_t window, const QByteArray& wmClass)
    {
        WindowInfo info;
        info.id = window;
        // WM_CLASS is "instance\0class\0"; the class names the application.
        const QList<QByteArray> parts = wmClass.split('\0');
        if (parts.size() >= 2 && !parts.at(1).isEmpty())
            info.application = QString::fromLocal8Bit(parts.at(1));
        else if (!parts.isEmpty())
            info.application = QString::fromLocal8Bit(parts.at(0));
        if (!parts.isEmpty())
            info.instance = QString::fromLocal8Bit(parts.at(0));
        for (QWindow* own : QGuiApplication::allWindows()) {
            if (own->handle() && own->winId() == window)
                info.ownWindow = true;
        }
        return info;
    }

    xcb_window_t active() const
    {
        const QList<quint32> active = Xcb::property32(c, root, ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW);
        return active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : active.first();
    }

    QList<xcb_window_t> bottomToTop() const
    {
        QList<quint32> windows = Xcb::property32(c, root, ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW);
        if (!windows.isEmpty())
            return windows;
        // No window manager: the root's children are the top-level windows, bottom first.
        Xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            windows = QList<quint32>(children, children + xcb_query_tree_children_length(tree.get()));
        }
        return windows;
    }

    // The shaped part of a window that takes clicks, in its own coordinates; absent when unshaped.
    std::optional<QRegion> shapeOf(xcb_window_t window) const
    {
        if (!shape)
            return std::nullopt;
        auto region = [&](xcb_shape_kind_t kind) {
            Xcb::Reply<xcb_shape_get_rectangles_reply_t> reply(
                xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr));
            QRegion result;
            if (!reply)
                return result;
            const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
                result += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
            return result;
        };
        return region(XCB_SHAPE_SK_BOUNDING) & region(XCB_SHAPE_SK_INPUT);
    }
};

XcbWindowSystem::XcbWindowSystem(QObject* parent) : WindowSystem(parent), d(std::make_unique<Private>())
{
    xcb_connection_t* c = Xcb::qtConnection();
    if (!c)
        return;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c, &d->ewmh);
    if (!xcb_ewmh_init_atoms_replies(&d->ewmh, cookies, nullptr))
        return;
    d->c = c;
    d->screenNumber = qBound(0, Xcb::defaultScreenNumber(), d->ewmh.nb_screens - 1);
    d->root = d->ewmh.screens[d->screenNumber]->root;
    d->wmState = Xcb::internAtom(c, "WM_STATE");
    d->blurRegion = Xcb::internAtom(c, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    d->shadowSwitch = Xcb::internAtom(c, "_COMPTON_SHADOW");
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    d->shape = shape && shape->present;

    // Watch the root's properties for activation; Qt selects them too, so only add to its mask.
    Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, d->root), nullptr));
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, d->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
    d->batch.setSingleShot(true);
    d->batch.setInterval(0);
    connect(&d->batch, &QTimer::timeout, this, [this] { d->runBatch(*this); });

    if (const xcb_window_t active = d->active()) {
        d->lastActive = active;
        noteActivated(d->describe(active));
    }
}

XcbWindowSystem::~XcbWindowSystem()
{
    if (d->c && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XcbWindowSystem::available() const
{
    return d->c != nullptr;
}

void XcbWindowSystem::track(QWindow* window)
{
    if (d->windows.contains(window)) {
        d->noteId(window);
        return;
    }
    d->windows.insert(window, {});
    d->noteId(window);
    // The level is ours alone: Qt adds its own above/below hints at every show and re-creates the
    // native window on the next show once they change, which would lose the hints set here. A
    // window made to stay on top or at the bottom keeps that as its level until it is given one.
    const Qt::WindowFlags levelHints = Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint;
    if (const Qt::WindowFlags flags = window->flags(); flags & levelHints) {
        d->windows[window].level = (flags & Qt::WindowStaysOnTopHint) ? Level::Floating : Level::Desktop;
        window->setFlags(flags & ~levelHints);
    }
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] {
        if (const auto it = d->windows.constFind(window); it != d->windows.cend() && d->byId.value(it->id) == window)
            d->byId.remove(it->id);
        d->windows.remove(window);
        d->levelChecks.remove(window);
        d->frameShapes.remove(window);
    });
}

void XcbWindowSystem::setDeskWindow(QWindow* window)
{
    if (!window || !d->c)
        return;
    track(window);
    d->windows[window].desk = true;
    d->applyHints(window);
}

void XcbWindowSystem::setLevel(QWindow* window, Level level)
{
    if (!window || !d->c)
        return;
    track(window);
    WindowState& state = d->windows[window];
    if (state.level == level)
        return;
    state.level = level;
    state.levelRepairs = 0;
    d->applyHints(window);
}

void XcbWindowSystem::setInputRegion(QWindow* window, const std::optional<QRegion>& region)
{
    if (!window || !d->c)
        return;
    track(window);
    d->windows[window].input = region;
    d->applyInput(window);
}

bool XcbWindowSystem::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !d->windows.contains(window))
        return false;
    // Qt sends Show just before it maps the window; the manager dropped the hints when it was hidden.
    if (event->type() == QEvent::Show) {
        d->applyHintsBeforeMapping(window);
        // Again once Qt has mapped it, should Qt have replaced the native window while showing it.
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWindow>(window), id = d->windows[window].id] {
                if (window && window->handle() && d->windows.contains(window) && xcb_window_t(window->winId()) != id) {
                    d->applyHintsAfterRemaking(window);
                    d->applyInput(window);
                }
            },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::PlatformSurface
               && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                      == QPlatformSurfaceEvent::SurfaceCreated) {
        // A re-created native window starts without the shape.
        d->noteId(window);
        d->applyInput(window);
    }
    return false;
}

bool XcbWindowSystem::compositing() const
{
    return d->c && Compositing::active();
}

bool XcbWindowSystem::shadowsEveryWindow() const
{
    return d->c && Compositing::shadowsEveryWindow();
}

bool XcbWindowSystem::blursBehind() const
{
    if (!d->c || d->blurRegion == XCB_ATOM_NONE)
        return false;
    // A compositor that blurs announces it with the property on the root window.
    Xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        d->c, xcb_get_property(d->c, 0, d->root, d->blurRegion, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

void XcbWindowSystem::setBlurRegion(QWindow* window, const std::optional<QRegion>& region)
{
    if (!window || !d->c || d->blurRegion == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window->winId());
    // An empty list would blur the whole window.
    if (!region || region->isEmpty()) {
        xcb_delete_property(d->c, id, d->blurRegion);
    } else {
        const qreal scale = window->devicePixelRatio();
        QList<quint32> values;
        for (const QRect& rect : *region) {
            const QRect native = toNative(rect, scale);
            values << quint32(native.x()) << quint32(native.y()) << quint32(native.width()) << quint32(native.height());
        }
        xcb_change_property(d->c, XCB_PROP_MODE_REPLACE, id, d->blurRegion, XCB_ATOM_CARDINAL, 32,
                            uint32_t(values.size()), values.constData());
    }
    xcb_flush(d->c);
}

std::optional<WId> XcbWindowSystem::windowBelow(const QPoint& globalPoint, WId below) const
{
    if (!d->c)
        return std::nullopt;
    xcb_connection_t* c = d->c;
    const qreal scale = scaleAt(globalPoint);
    const QPoint point(qFloor(globalPoint.x() * scale), qFloor(globalPoint.y() * scale));
    const QList<xcb_window_t> ids = d->bottomToTop();

    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_property_cookie_t extents;
    };
    QList<Cookies> cookies;
    cookies.reserve(ids.size());
    for (xcb_window_t id : ids) {
        cookies.append({xcb_get_window_attributes(c, id), xcb_get_geometry(c, id),
                        xcb_translate_coordinates(c, id, d->root, 0, 0), xcb_ewmh_get_frame_extents(&d->ewmh, id)});
    }

    QList<StackedWindow> stack;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookies[i].attributes, nullptr));
        Xcb::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, cookies[i].geometry, nullptr));
        Xcb::Reply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(c, cookies[i].position, nullptr));
        xcb_ewmh_get_extents_reply_t extents{};
        const bool framed = xcb_ewmh_get_frame_extents_reply(&d->ewmh, cookies[i].extents, &extents, nullptr);
        // Closed meanwhile, minimised or on another workspace: not in the way.
        if (!attributes || !geometry || !position || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        const QRect client(position->dst_x, position->dst_y, geometry->width, geometry->height);
        StackedWindow window;
        window.id = ids[i];
        window.frame = framed ? client.adjusted(-int(extents.left), -int(extents.top), int(extents.right),
                                                int(extents.bottom))
                              : client;
        if (window.frame.contains(point)) {
            if (const std::optional<QRegion> shaped = d->shapeOf(ids[i]))
                window.clickable = (QRegion(window.frame) - client) + shaped->translated(client.topLeft());
        }
        stack.append(window);
    }
    return topmostAt(stack, point, below);
}

std::optional<WindowSystem::WindowInfo> XcbWindowSystem::activeWindow() const
{
    if (!d->c)
        return std::nullopt;
    const xcb_window_t active = d->active();
    if (active == XCB_WINDOW_NONE)
        return std::nullopt;
    return d->describe(active);
}

QList<WindowSystem::WindowInfo> XcbWindowSystem::applicationWindows() const
{
    if (!d->c)
        return {};
    xcb_connection_t* c = d->c;
    const xcb_ewmh_connection_t& ewmh = d->ewmh;
    const QList<quint32> clients = Xcb::property32(c, d->root, ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW);
    // Every window's properties asked at once, then read: one round trip for the whole desk.
    struct Asked {
        xcb_window_t window;
        xcb_get_property_cookie_t type, state, wmClass;
    };
    std::vector<Asked> asked;
    asked.reserve(size_t(clients.size()));
    for (const quint32 window : clients) {
        asked.push_back({window, Xcb::askProperty(c, window, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM),
                         Xcb::askProperty(c, window, ewmh._NET_WM_STATE, XCB_ATOM_ATOM),
                         Xcb::askProperty(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)});
    }
    QList<WindowInfo> windows;
    for (const Asked& window : asked) {
        const QList<quint32> types = Xcb::property32(c, window.type, XCB_ATOM_ATOM);
        const QList<quint32> states = Xcb::property32(c, window.state, XCB_ATOM_ATOM);
        const QByteArray wmClass = Xcb::property(c, window.wmClass, XCB_ATOM_STRING);
        // A window without a type is a normal one.
        if (!types.isEmpty() && !types.contains(ewmh._NET_WM_WINDOW_TYPE_NORMAL))
            continue;
        if (states.contains(ewmh._NET_WM_STATE_SKIP_TASKBAR))
            continue;
        windows.append(Private::describe(window.window, wmClass));
    }
    return windows;
}

QList<QRect> XcbWindowSystem::deskWindowFrames(const QString& application) const
{
    if (!d->c)
        return {};
    xcb_connection_t* c = d->c;
    const xcb_ewmh_connection_t& ewmh = d->ewmh;
    const QList<xcb_window_t> ids = d->bottomToTop();
    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_property_cookie_t state, wmClass;
    };
    std::vector<Asked> asked;
    asked.reserve(size_t(ids.size()));
    for (const xcb_window_t id : ids) {
        asked.push_back({xcb_get_window_attributes(c, id), xcb_get_geometry(c, id), xcb_translate_coordinates(c, id, d->root, 0, 0),
                         Xcb::askProperty(c, id, ewmh._NET_WM_STATE, XCB_ATOM_ATOM),
                         Xcb::askProperty(c, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)});
    }
    QList<QRect> frames;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, asked[i].attributes, nullptr));
        Xcb::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, asked[i].geometry, nullptr));
        Xcb::Reply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(c, asked[i].position, nullptr));
        const QList<quint32> states = Xcb::property32(c, asked[i].state, XCB_ATOM_ATOM);
        const WindowInfo info = Private::describe(ids[i], Xcb::property(c, asked[i].wmClass, XCB_ATOM_STRING));
        if (!attributes || !geometry || !position || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || info.application != application || !states.contains(ewmh._NET_WM_STATE_SKIP_TASKBAR))
            continue;
        const QRect native(position->dst_x, position->dst_y, geometry->width, geometry->height);
        frames.append(fromNative(native));
    }
    return frames;
}

bool XcbWindowSystem::activate(WId window)
{
    if (!d->c || window == 0)
        return false;
    Xcb::Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        d->c, xcb_get_window_attributes(d->c, xcb_window_t(window)), nullptr));
    if (!attributes)
        return false;
    xcb_ewmh_request_change_active_window(&d->ewmh, d->screenNumber, xcb_window_t(window),
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, d->active());
    xcb_flush(d->c);
    return true;
}

bool XcbWindowSystem::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7F;

    if (type == XCB_REPARENT_NOTIFY) {
        // A new frame from the manager needs the input shape too.
        const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
        if (QWindow* window = d->tracked(reparent->window)) {
            WindowState& state = d->windows[window];
            state.frame = reparent->parent == d->root ? xcb_window_t(XCB_WINDOW_NONE) : reparent->parent;
            if (state.desk && state.frame != XCB_WINDOW_NONE) {
                d->withoutCompositorShadow(state.frame);
                xcb_flush(d->c);
            }
            if (state.frame != XCB_WINDOW_NONE && state.input) {
                d->frameShapes.insert(window);
                d->schedule();
            }
        }
        return false;
    }
    if (type == XCB_CONFIGURE_NOTIFY && !(event->response_type & 0x80)) {
        // The manager resets its frame's shape when the frame changes size.
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
        QWindow* window = d->tracked(configure->window);
        if (!window)
            return false;
        WindowState& state = d->windows[window];
        const QSize size(configure->width, configure->height);
        if (size != state.size) {
            state.size = size;
            if (state.input && state.frame != XCB_WINDOW_NONE) {
                d->frameShapes.insert(window);
                d->schedule();
            }
        }
        return false;
    }
    if (type != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->window != d->root) {
        QWindow* window = nullptr;
        if (notify->atom == d->wmState || notify->atom == d->ewmh._NET_WM_STATE)
            window = d->tracked(notify->window);
        // Taken in or changed, it may have lost the level on the way.
        if (window) {
            d->levelChecks.insert(window);
            d->schedule();
        }
        return false;
    }
    if (notify->atom == d->ewmh._NET_ACTIVE_WINDOW) {
        const xcb_window_t active = d->active();
        if (active == d->lastActive)
            return false;
        d->lastActive = active;
        if (active == XCB_WINDOW_NONE)
            noteNoActiveWindow();
        else
            noteActivated(d->describe(active));
    } else if (notify->atom == d->ewmh._NET_CLIENT_LIST) {
        d->clientListChanged = true;
        d->schedule();
    } else if (notify->atom == d->ewmh._NET_CLIENT_LIST_STACKING) {
        Q_EMIT stackingChanged();
    }
    return false;
}

QList<QRect> XcbWindowSystem::notificationFrames() const
{
    if (!d->c)
        return {};
    xcb_connection_t* c = d->c;
    const xcb_atom_t notification = Xcb::internAtom(c, "_NET_WM_WINDOW_TYPE_NOTIFICATION");
    QSet<xcb_window_t> own;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle())
            own.insert(xcb_window_t(window->winId()));
    }
    // A banner is a child of the root (drawn by its server without a frame) or the client inside a
    // frame of the window manager.
    const auto children = [c](xcb_window_t parent) {
        QList<xcb_window_t> found;
        Xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
        if (tree) {
            const xcb_window_t* ids = xcb_query_tree_children(tree.get());
            found = QList<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree.get()));
        }
        return found;
    };
    struct Asked {
        xcb_window_t top;
        xcb_window_t window;
        xcb_get_property_cookie_t type;
    };
    std::vector<Asked> asked;
    QList<xcb_window_t> tops;
    {
        const QList<xcb_window_t> topLevel = children(d->root);
        std::vector<xcb_get_window_attributes_cookie_t> states;
        states.reserve(size_t(topLevel.size()));
        for (const xcb_window_t id : topLevel)
            states.push_back(xcb_get_window_attributes(c, id));
        for (qsizetype i = 0; i < topLevel.size(); ++i) {
            Xcb::Reply<xcb_get_window_attributes_reply_t> state(xcb_get_window_attributes_reply(c, states[size_t(i)], nullptr));
            if (state && state->map_state == XCB_MAP_STATE_VIEWABLE && !own.contains(topLevel[i]))
                tops << topLevel[i];
        }
    }
    for (const xcb_window_t top : std::as_const(tops)) {
        asked.push_back({top, top, Xcb::askProperty(c, top, d->ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM)});
        for (const xcb_window_t inner : children(top)) {
            if (!own.contains(inner))
                asked.push_back({top, inner, Xcb::askProperty(c, inner, d->ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM)});
        }
    }
    QList<xcb_window_t> banners;
    for (Asked& one : asked) {
        if (Xcb::property32(c, one.type, XCB_ATOM_ATOM).contains(notification) && !banners.contains(one.top))
            banners << one.top;
    }
    QList<QRect> frames;
    for (const xcb_window_t top : std::as_const(banners)) {
        Xcb::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
        if (!geometry)
            continue;
        const QRect native(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width);
        frames.append(fromNative(native));
    }
    return frames;
}

void XcbWindowSystem::watchNotifications()
{
    if (!d->c || d->watch)
        return;
    xcb_connection_t* watch = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(watch)) {
        xcb_disconnect(watch);
        return;
    }
    d->watch = watch;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watch, d->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(watch);
    // A burst of changes (a banner sliding in) is told once.
    d->watchBatch.setSingleShot(true);
    d->watchBatch.setInterval(50);
    connect(&d->watchBatch, &QTimer::timeout, this, &WindowSystem::notificationsChanged);
    d->watchNotifier = new QSocketNotifier(xcb_get_file_descriptor(watch), QSocketNotifier::Read);
    connect(d->watchNotifier, &QSocketNotifier::activated, this, [this] {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(d->watch)) {
            switch (event->response_type & 0x7F) {
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_CONFIGURE_NOTIFY:
            case XCB_DESTROY_NOTIFY:
                changed = true;
                break;
            default:
                break;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(d->watch))
            d->watchNotifier->setEnabled(false);
        if (changed && !d->watchBatch.isActive())
            d->watchBatch.start();
    });
}

void XcbWindowSystem::restackBelow(WId window, WId sibling)
{
    if (!d->c)
        return;
    xcb_ewmh_request_restack_window(&d->ewmh, d->screenNumber, xcb_window_t(window), xcb_window_t(sibling),
                                    XCB_STACK_MODE_BELOW);
    xcb_flush(d->c);
}

QList<WId> XcbWindowSystem::stackingOrder() const
{
    if (!d->c)
        return {};
    const QList<quint32> ids = Xcb::property32(d->c, d->root, d->ewmh._NET_CLIENT_LIST_STACKING, XCB_ATOM_WINDOW);
    return QList<WId>(ids.cbegin(), ids.cend());
}
