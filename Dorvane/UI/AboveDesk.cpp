#include "UI/AboveDesk.h"

#include "UI/FloatingPanel.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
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
        // Once mapped: a window manager gives the keyboard only to a mapped window.
        QTimer::singleShot(0, widget, [widget] {
            widget->raise();
            widget->activateWindow();
        });
        return false;
    }
};

} // namespace

namespace AboveDesk {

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
