#include "UI/AboveDesk.h"

#include "UI/FloatingPanel.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

QList<QPointer<QWidget>>& kept()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

bool g_raisePending = false;

void raiseKept()
{
    g_raisePending = false;
    kept().removeAll(nullptr);
    // Oldest first, so a question asked over the alert panel stays over it.
    for (const QPointer<QWidget>& window : std::as_const(kept())) {
        if (window->isVisible())
            window->raise();
    }
}

// The desk's window system where it works; none off X11.
WindowSystem* deskWindows()
{
    WindowSystem* windows = FloatingPanel::windowSystem();
    return windows && windows->available() ? windows : nullptr;
}

// Raises the window over the desk and asks for the keyboard; once more when it is mapped, as a
// window manager gives the keyboard only to a mapped window.
void raiseAndActivate(QWidget& window)
{
    window.raise();
    window.activateWindow();
    QTimer::singleShot(0, &window, [target = &window] {
        target->raise();
        target->activateWindow();
    });
}

// Keeps each modal window above the desk as it is shown, and gives it the keyboard.
class ModalWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !widget->isModal() || widget->windowType() == Qt::Popup)
            return false;
        if (!kept().contains(widget))
            AboveDesk::keep(*widget, FloatingPanel::windowSystem());
        raiseAndActivate(*widget);
        return false;
    }
};

// On the floating level while its window is active, on the normal one otherwise.
class FrontWhileActive : public QObject {
public:
    using QObject::QObject;

    static void setFloating(QWidget& window, bool floating)
    {
        if (WindowSystem* windows = deskWindows())
            windows->setLevel(window.windowHandle(), floating ? WindowSystem::Level::Floating : WindowSystem::Level::Normal);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
            auto* window = static_cast<QWidget*>(watched);
            const bool active = event->type() == QEvent::WindowActivate;
            setFloating(*window, active);
            if (active)
                window->raise();
        }
        return false;
    }
};

} // namespace

namespace AboveDesk {

void bringToFront(QWidget& window)
{
    window.winId();
    static const char* const watched = "dorvaneFrontWhileActive";
    if (!window.property(watched).toBool()) {
        window.installEventFilter(new FrontWhileActive(&window));
        window.setProperty(watched, true);
    }
    // On the floating level before it maps, so it comes up above the stickies rather than under them.
    FrontWhileActive::setFloating(window, true);
    window.show();
    raiseAndActivate(window);
}

void showQuestion(QWidget& window)
{
    keep(window, FloatingPanel::windowSystem());
    window.show();
    raiseAndActivate(window);
}

void keep(QWidget& window, WindowSystem* windows)
{
    if (windows && !windows->available())
        windows = nullptr;
    window.winId();
    if (windows)
        windows->setLevel(window.windowHandle(), WindowSystem::Level::Floating);
    else if (QWindow* handle = window.windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, true);
    kept().removeAll(nullptr);
    kept().append(&window);
}

void deskWindowRaised()
{
    if (g_raisePending || kept().isEmpty())
        return;
    g_raisePending = true;
    QTimer::singleShot(0, qApp, raiseKept);
}

void keepModalWindows(QApplication& app)
{
    app.installEventFilter(new ModalWatcher(&app));
}

} // namespace AboveDesk
