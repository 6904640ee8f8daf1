/*
 * Routes single-letter key presses to the handler that started last. A filter on the application
 * sees a key press, modeForKey turns it into a mode, and deliver checks focus and pointer before
 * it calls the active handler's callback. The active handler, the filter and the replaceable
 * window lookup are shared by all handlers, and the filter is there only from a start until the
 * active handler stops.
 */
#include "UI/InkKeys.h"

#include "UI/FloatingPanel.h"
#include "WindowSystem.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

InkKeys* g_active = nullptr;
QObject* g_monitor = nullptr;
std::function<QWidget*()> g_windowAtPointer;

QWidget* windowAtPointer()
{
    if (g_windowAtPointer)
        return g_windowAtPointer();
    const QPoint at = QCursor::pos();
    if (WindowSystem* system = FloatingPanel::windowSystem()) {
        // Other applications' windows count: a key never reaches a sketch hidden under one.
        const std::optional<WId> top = system->windowBelow(at, 0);
        // With no window, or one of another application, at the point the result is null, which
        // deliver never matches with its window.
        if (!top)
            return nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // internalWinId only reads the native id, where winId would create a native window for
            // a widget without one.
            if (widget->isVisible() && widget->internalWinId() == *top)
                return widget;
        }
        return nullptr;
    }
    return QApplication::topLevelAt(at);
}

} // namespace

class InkKeys::Monitor : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        QWidget* window = receiver->window();
        // The first widget a key reaches is the focus widget, or the window without one; keys
        // passed on to parents are not looked at again.
        QWidget* first = window->focusWidget() ? window->focusWidget() : window;
        if (receiver != first)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<InkTool::Mode> mode = modeForKey(key->key(), key->modifiers(), key->text());
        // True swallows the key, so it is returned only when a callback ran; otherwise the key
        // goes on to its widget.
        return mode && InkKeys::deliver(window, *mode);
    }
};

InkKeys::~InkKeys()
{
    stop();
}

// A second start replaces the callback and makes this handler the active one; the filter is
// installed only if there is none yet.
void InkKeys::start(SetMode setMode)
{
    m_setMode = std::move(setMode);
    g_active = this;
    if (!g_monitor && qApp) {
        g_monitor = new Monitor(qApp);
        qApp->installEventFilter(g_monitor);
    }
}

void InkKeys::stop()
{
    m_setMode = {};
    // A handler that is no longer active drops only its own callback, so a late stop does not
    // disturb the one that took over.
    if (g_active != this)
        return;
    g_active = nullptr;
    if (g_monitor) {
        if (qApp)
            qApp->removeEventFilter(g_monitor);
        delete g_monitor;
        g_monitor = nullptr;
    }
}

InkKeys* InkKeys::active()
{
    return g_active;
}

bool InkKeys::monitorInstalled()
{
    return g_monitor != nullptr;
}

std::optional<InkTool::Mode> InkKeys::modeForKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // The keypad flag is no modifier of the user's; Caps Lock never shows here.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    QString typed = text.toLower();
    // The typed text decides, so the keyboard layout is respected. Only an event without text
    // falls back to the key code: Key_E is 4 past Key_A, which gives "e".
    if (typed.isEmpty() && key >= Qt::Key_A && key <= Qt::Key_Z)
        typed = QChar(u'a' + (key - Qt::Key_A));
    if (typed == QLatin1String("e"))
        return InkTool::Mode::eraser;
    if (typed == QLatin1String("p"))
        return InkTool::Mode::pen;
    return std::nullopt;
}

bool InkKeys::isTextInput(const QWidget* widget)
{
    if (!widget)
        return false;
    // The input method attribute also catches text editors that derive from none of these classes.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || widget->testAttribute(Qt::WA_InputMethodEnabled);
}

void InkKeys::setWindowAtPointer(std::function<QWidget*()> lookup)
{
    g_windowAtPointer = std::move(lookup);
}

bool InkKeys::deliver(QWidget* window, InkTool::Mode mode)
{
    if (!g_active || !g_active->m_setMode || !window)
        return false;
    if (isTextInput(window->focusWidget()))
        return false;
    if (windowAtPointer() != window)
        return false;
    // The callback may stop this handler; keep it alive for the call.
    const SetMode setMode = g_active->m_setMode;
    setMode(mode);
    return true;
}
