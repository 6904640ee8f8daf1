/*
 * An event filter on the whole application turns raw input into camera changes and gesture flags
 * on the canvas state. An event is matched by type and window, and scroll and pinch also by
 * whether the pointer is over the visible canvas. For those two, a static function computes a new
 * camera from the current one and setCamera stores it. The canvas and the state are held by
 * guarded pointers, which are tested before use because either may be gone.
 */
#include "Canvas/CanvasEvents.h"

#include "Canvas/CanvasState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace {

// Space typed here is text, not the pan key.
bool editsText(const QWidget* widget)
{
    // The attribute catches custom editors that take an input method, the casts the standard ones
    // even when it is off. No focus widget counts as no text editing.
    return widget
        && (widget->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<const QLineEdit*>(widget)
            || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget));
}

} // namespace

CanvasEvents::CanvasEvents(QWidget& canvas, CanvasState& state)
    : QObject(&canvas)
    , m_canvas(&canvas)
    , m_state(&state)
{
    qApp->installEventFilter(this);
}

CanvasEvents::~CanvasEvents()
{
    qApp->removeEventFilter(this);
}

CanvasCamera CanvasEvents::scrolled(const CanvasCamera& camera, QPointF p, QPointF delta, bool zoom)
{
    // The exponential makes opposite scrolls cancel: 10 points zoom by e^0.1, about 1.105, and -10
    // points bring the old zoom back.
    if (zoom)
        return camera.zoomedBy(std::exp(delta.y() * 0.01), p);
    return camera.panned(QSizeF(delta.x(), delta.y()));
}

CanvasCamera CanvasEvents::magnified(const CanvasCamera& camera, QPointF p, double magnification)
{
    return camera.zoomedBy(1 + magnification, p);
}

bool CanvasEvents::inCanvasWindow(QObject* receiver) const
{
    // A window object sees the event before its widgets do; the widgets' turn is enough.
    if (!m_canvas || !m_state || !receiver->isWidgetType())
        return false;
    return static_cast<QWidget*>(receiver)->window() == m_canvas->window();
}

std::optional<QPointF> CanvasEvents::pointOverCanvas(QPointF global) const
{
    const QPointF p = m_canvas->mapFromGlobal(global);
    // Only the geometry is tested, so a point over a child widget lying on the canvas still
    // counts.
    if (!m_canvas->isVisible() || !QRectF(m_canvas->rect()).contains(p))
        return std::nullopt;
    return p;
}

bool CanvasEvents::eventFilter(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The second press of a quick pair arrives as a double click instead of a press, so both
        // types are handled.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && inCanvasWindow(receiver))
            m_state->cancelGestures();
        return false;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && inCanvasWindow(receiver)
            && !editsText(m_canvas->window()->focusWidget()))
            m_state->spaceDown = true;
        return false;
    }
    case QEvent::KeyRelease: {
        // X11 repeats a held key as release and press pairs: only the real release lets go.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Text focus is not checked here: it may have moved into a field while space was held, and
        // the flag must still clear.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && inCanvasWindow(receiver))
            m_state->spaceDown = false;
        return false;
    }
    case QEvent::WindowDeactivate:
        // Child widgets are sent this event as well; matching the window itself handles it once.
        if (m_canvas && m_state && receiver == m_canvas->window())
            m_state->cancelGestures();
        return false;
    case QEvent::Wheel: {
        // This also establishes that the canvas and the state exist, which pointOverCanvas and the
        // lines below rely on.
        if (!inCanvasWindow(receiver))
            return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const auto p = pointOverCanvas(wheel->globalPosition());
        if (!p)
            return false;
        // Touchpads report points; wheels report eighths of a degree, 120 to a notch.
        const QPointF delta = wheel->pixelDelta().isNull()
            ? QPointF(wheel->angleDelta()) / 120.0 * wheelNotchPoints
            : QPointF(wheel->pixelDelta());
        m_state->setCamera(scrolled(m_state->camera(), *p, delta, wheel->modifiers() & Qt::ControlModifier));
        // Accepted too: an event that is consumed but not accepted is offered to the parents again.
        event->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture || !inCanvasWindow(receiver))
            return false;
        const auto p = pointOverCanvas(gesture->globalPosition());
        if (!p)
            return false;
        m_state->setCamera(magnified(m_state->camera(), *p, gesture->value()));
        event->accept();
        return true;
    }
    default:
        return false;
    }
}
