#include "UI/AboveDesk.h"

#include "UI/FloatingPanel.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QSet>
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

// The questions that are not modal (the delete prompt), newest last.
QList<QPointer<QWidget>>& openQuestions()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

bool g_raisePending = false;

// The question the user must answer now: a modal window, else the newest open question.
QWidget* pendingQuestion()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    openQuestions().removeAll(nullptr);
    for (qsizetype i = openQuestions().size() - 1; i >= 0; --i) {
        QWidget* window = openQuestions().at(i);
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

// A window-modal sheet is raised by the window manager together with the window it belongs to,
// in that window's (ordinary) layer: instead, the desk windows above the sheet go just below it,
// in their order.
bool sinkDeskWindowsUnder(QWidget& sheet)
{
    WindowSystem* windows = FloatingPanel::windowSystem();
    if (!windows)
        return false;
    const QList<WId> order = windows->stackingOrder();
    const qsizetype at = order.indexOf(sheet.winId());
    if (at < 0)
        return false;
    QSet<WId> desk;
    const QWidgetList windowsOfApp = QApplication::topLevelWidgets();
    for (QWidget* window : windowsOfApp) {
        if (window->isVisible() && qobject_cast<FloatingPanel*>(window))
            desk.insert(window->winId());
    }
    for (qsizetype i = at + 1; i < order.size(); ++i) {
        if (desk.contains(order.at(i)))
            windows->restackBelow(order.at(i), sheet.winId());
    }
    return true;
}

void raiseKept()
{
    g_raisePending = false;
    kept().removeAll(nullptr);
    // Oldest first, so a question asked over the alert panel stays over it.
    for (const QPointer<QWidget>& window : std::as_const(kept())) {
        if (!window->isVisible())
            continue;
        const bool sheet = window->isModal() && window->parentWidget();
        if (!sheet || !sinkDeskWindowsUnder(*window))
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

// A visible kept window lies under a shown desk window: the window manager raised one of those
// itself (on a click) since the kept windows were last raised.
bool keptBuried(const WindowSystem& windows)
{
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& window : std::as_const(kept())) {
        if (window && window->isVisible())
            shown << window.data();
    }
    if (shown.isEmpty())
        return false;
    const QList<WId> order = windows.stackingOrder();
    QHash<WId, qsizetype> height;
    height.reserve(order.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        height.insert(order.at(i), i);
    qsizetype topDesk = -1;
    const QWidgetList windowsOfApp = QApplication::topLevelWidgets();
    for (QWidget* window : windowsOfApp) {
        if (window->isVisible() && qobject_cast<FloatingPanel*>(window))
            topDesk = std::max(topDesk, height.value(window->winId(), -1));
    }
    return std::any_of(shown.cbegin(), shown.cend(), [&](QWidget* window) {
        const qsizetype at = height.value(window->winId(), -1);
        return at >= 0 && at < topDesk;
    });
}

// Follows the window manager's stacking, so a desk window it raises (a click on a sticky) does
// not stay over the kept windows.
void watchStacking(WindowSystem* windows)
{
    static QPointer<WindowSystem> watched;
    if (!windows || watched == windows)
        return;
    watched = windows;
    QObject::connect(windows, &WindowSystem::stackingChanged, windows, [windows] {
        if (!g_raisePending && keptBuried(*windows))
            AboveDesk::deskWindowRaised();
    });
    // A click on a desk window while a question waits for its answer (a modal window, or the delete
    // prompt) gives the window manager's focus to that window: the question takes the keyboard back.
    QObject::connect(windows, &WindowSystem::activeWindowChanged, windows, [windows] {
        QWidget* question = pendingQuestion();
        const QList<WindowSystem::WindowInfo> history = windows->activationHistory();
        if (!question || !question->isVisible() || history.isEmpty() || !history.first().ownWindow
            || !kept().contains(question))
            return;
        const WindowSystem::WindowInfo* active = &history.first();
        const bool blocksAll = question->windowModality() == Qt::ApplicationModal || !question->parentWidget();
        if (!blocksAll || active->id == question->winId())
            return;
        const QWidgetList windowsOfApp = QApplication::topLevelWidgets();
        const bool deskWindow = std::any_of(windowsOfApp.cbegin(), windowsOfApp.cend(), [&](QWidget* window) {
            return qobject_cast<FloatingPanel*>(window) && window->internalWinId() == active->id;
        });
        if (deskWindow)
            raiseAndActivate(*question);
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
    openQuestions().removeAll(nullptr);
    if (!openQuestions().contains(&window))
        openQuestions().append(&window);
    window.show();
    raiseAndActivate(window);
}

void keep(QWidget& window, WindowSystem* windows)
{
    if (windows && !windows->available())
        windows = nullptr;
    window.winId();
    if (windows) {
        windows->setLevel(window.windowHandle(), WindowSystem::Level::Floating);
        watchStacking(windows);
    } else if (QWindow* handle = window.windowHandle())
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
