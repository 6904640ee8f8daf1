#include "UI/FloatingPanel.h"

#include "Log.h"
#include "Model/AppModel.h"
#include "Model/ConfirmDeleteOps.h"
#include "Model/StickyOps.h"
#include "Store/Sticky.h"
#include "UI/AboveDesk.h"
#include "UI/AccessibilityOptions.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "UI/StickyMenus.h"
#include "UI/Theme.h"
#include "WindowSystem.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QBasicTimer>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

namespace {

WindowSystem* g_windowSystem = nullptr;
// Asked once and again at each desk sync; none until first needed.
std::optional<bool> g_compositing;

constexpr int frameAnimationMs = 450;
// X11's LockMask in a key event's native state.
constexpr quint32 lockMask = 0x2;

// Qt makes and keeps an accessible interface for every widget it shows or names, even while no
// assistive technology listens; across a desk of windows that adds up. Let go once a window is
// first up, they are made again, from the widgets' own names and roles, whenever one is asked for.
// Only once: Qt keeps a small link for each one let go, so a window shown again keeps its own.
void releaseIdleAccessibility(QWidget& window)
{
    if (QAccessible::isActive())
        return;
    // Only shown widgets: showing made theirs, and asking for a hidden one's might make one.
    const auto release = [](QWidget* widget) {
        if (!widget->isVisible())
            return;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    };
    release(&window);
    for (QWidget* child : window.findChildren<QWidget*>())
        release(child);
}

// Whether the process could open two more descriptors now. A new drawing buffer's shared memory
// comes from the X server as a descriptor; with none free, that reply never arrives and the app
// stops for good.
bool descriptorsToSpare()
{
    int spare[2] = {-1, -1};
    for (int& fd : spare)
        fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const bool free = spare[0] >= 0 && spare[1] >= 0;
    for (const int fd : spare) {
        if (fd >= 0)
            ::close(fd);
    }
    return free;
}

// A desk window's drawing buffer is only needed again when part of the window is uncovered or
// drawn anew; the window's pixels stay on screen meanwhile. Once a window has drawn nothing and
// been uncovered nowhere for a while, its buffer (and the X server's pixmap behind it) is let go;
// the next expose or update draws the window whole into a new one. Not while windows are still
// being made (a desk coming up): the server is busy enough taking them in. Making a buffer takes a
// descriptor on the way: while the process has none to spare, a buffer is kept, and a window whose
// buffer was let go waits to draw until descriptors are back.
class IdleBuffer : public QObject {
public:
    explicit IdleBuffer(QWidget& window)
        : QObject(&window), m_window(window), m_watched(window.windowHandle())
    {
        window.installEventFilter(this);
        m_watched->installEventFilter(this);
        lastWindowMade().start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool draws = (type == QEvent::Expose && watched == m_watched)
            || (type == QEvent::UpdateRequest && watched == &m_window);
        if (draws && released() && !descriptorsToSpare()) {
            if (!m_waitingToDraw.isActive())
                m_waitingToDraw.start(retryMs, this);
            return true;
        }
        if (type == QEvent::Expose && watched == m_watched) {
            // Nothing left to copy from: the expose draws the window whole.
            if (released())
                m_window.update();
            m_timer.start(idleMs, Qt::CoarseTimer, this);
        } else if (type == QEvent::UpdateRequest && watched == &m_window) {
            m_timer.start(idleMs, Qt::CoarseTimer, this);
        }
        return false;
    }

    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == m_waitingToDraw.timerId()) {
            if (!descriptorsToSpare())
                return;
            m_waitingToDraw.stop();
            // The update request held back above is sent anew: Qt sends one only until it is seen.
            m_window.update();
            QCoreApplication::postEvent(&m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
            return;
        }
        if (event->timerId() != m_timer.timerId())
            return QObject::timerEvent(event);
        m_timer.stop();
        if (const qint64 made = lastWindowMade().elapsed(); made < idleMs) {
            m_timer.start(int(idleMs - made), Qt::CoarseTimer, this);
            return;
        }
        QBackingStore* store = m_window.backingStore();
        QWindow* native = m_window.windowHandle();
        // The window being typed in keeps its buffer: each key draws only a little of it.
        if (!store || !native || !m_window.isVisible() || m_window.isActiveWindow() || released())
            return;
        // Qt may have made the native window anew: its exposes must be seen before letting go.
        if (native != m_watched) {
            m_watched = native;
            native->installEventFilter(this);
        }
        if (!descriptorsToSpare()) {
            m_timer.start(idleMs, Qt::CoarseTimer, this);
            return;
        }
        store->resize(QSize(1, 1));
    }

private:
    static constexpr int idleMs = 2000;
    // How often a window that waits to draw looks for descriptors again.
    static constexpr int retryMs = 200;

    static QElapsedTimer& lastWindowMade()
    {
        static QElapsedTimer clock;
        return clock;
    }

    bool released() const
    {
        const QBackingStore* store = m_window.backingStore();
        return store && store->size() == QSize(1, 1) && m_window.size() != QSize(1, 1);
    }

    QWidget& m_window;
    QPointer<QWindow> m_watched;
    QBasicTimer m_timer;
    QBasicTimer m_waitingToDraw;
};

// The text a focused text view holds; none when the widget is not a text view.
std::optional<bool> textViewIsEmpty(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->document()->isEmpty();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->document()->isEmpty();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().isEmpty();
    return std::nullopt;
}

Sticky* stickyOf(const FloatingPanel& panel)
{
    AppModel* model = panel.objectModel();
    const std::optional<QUuid> id = model ? panel.objectID() : std::nullopt;
    return id ? model->sticky(id) : nullptr;
}

enum class StickyKey { none, duplicate, remind, remove, menu };

// Ctrl and nothing else (Caps Lock and the keypad flag count as something else); the desktop's
// context-menu keys, the Menu key and Shift+F10, open the sticky's menu.
StickyKey stickyKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier))
        return StickyKey::menu;
    if (event->modifiers() != Qt::ControlModifier || capsLockOn(event))
        return StickyKey::none;
    switch (event->key()) {
    case Qt::Key_D:
        return StickyKey::duplicate;
    case Qt::Key_R:
        return StickyKey::remind;
    case Qt::Key_Backspace:
        return StickyKey::remove;
    default:
        return StickyKey::none;
    }
}

WindowSystem::Level systemLevel(FloatingPanel::Level level)
{
    return level == FloatingPanel::Level::floating ? WindowSystem::Level::Floating : WindowSystem::Level::Desktop;
}

} // namespace

// Sees the keys of every floating window before its focused view does, as the window itself would.
class PanelKeyFilter : public QObject {
public:
    static void install()
    {
        static PanelKeyFilter* filter = nullptr;
        if (filter || !qApp)
            return;
        filter = new PanelKeyFilter(qApp);
        qApp->installEventFilter(filter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* panel = widget ? qobject_cast<FloatingPanel*>(widget->window()) : nullptr;
        if (!panel)
            return false;
        // A key travels up from the focused view; act on its first stop only.
        QWidget* first = panel->focusWidget() ? panel->focusWidget() : panel;
        if (widget != first)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::ShortcutOverride) {
            // Claiming the key keeps menu shortcuts from taking it before the window does.
            if (panel->wantsKeyEquivalent(key)) {
                key->accept();
                return true;
            }
            return false;
        }
        panel->noteKeyPress(key);
        return panel->performKeyEquivalent(key);
    }

private:
    using QObject::QObject;
};

PanelNotices& PanelNotices::shared()
{
    static PanelNotices notices;
    return notices;
}

bool capsLockOn(const QKeyEvent* event)
{
    return event->nativeModifiers() & lockMask;
}

std::optional<FloatingPanel::Level> FloatingPanel::levelFromRaw(int raw)
{
    switch (raw) {
    case int(Level::desktop):
        return Level::desktop;
    case int(Level::floating):
        return Level::floating;
    default:
        return std::nullopt;
    }
}

void FloatingPanel::setWindowSystem(WindowSystem* windows)
{
    g_windowSystem = windows;
    g_compositing.reset();
}

WindowSystem* FloatingPanel::windowSystem()
{
    return g_windowSystem && g_windowSystem->available() ? g_windowSystem : nullptr;
}

void FloatingPanel::makeOnTopDeskWindow(QWidget& panel, WindowSystem* windows)
{
    if (windows && !windows->available())
        windows = nullptr;
    if (windows)
        panel.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    panel.winId();
    if (!windows)
        return;
    windows->setDeskWindow(panel.windowHandle());
    windows->setLevel(panel.windowHandle(), WindowSystem::Level::Floating);
}

FloatingPanel::FloatingPanel(const QRect& contentRect, bool mayBeOpaque, QSize minimumSize)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_ui(std::make_unique<PanelUI>())
{
    if (!g_compositing)
        refreshCompositing();
    // Chosen once: the native window's visual cannot change after it is made.
    if (mayBeOpaque && !*g_compositing)
        m_clearMargin = 0;
    else
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(windowFrame(contentRect, m_clearMargin));
    // Set before the native window exists, Qt writes the size hints with it instead of again.
    if (!minimumSize.isEmpty()) {
        const int unused = 2 * (inset - m_clearMargin);
        setMinimumSize(minimumSize - QSize(unused, unused));
    }
    PanelKeyFilter::install();
    // The hints must be on the native window before it is first mapped.
    winId();
    if (WindowSystem* windows = windowSystem())
        windows->setDeskWindow(windowHandle());
    new IdleBuffer(*this);
}

FloatingPanel::~FloatingPanel()
{
    // A focused view gives up the keyboard (a pad's name field commits its name) while the
    // window's state it reads is still there; QWidget's own teardown would move the focus later.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void FloatingPanel::setContent(QWidget* content)
{
    delete m_container;
    m_container = new HoverContainer(*m_ui, content, this);
    m_container->watch(windowHandle());
    m_container->show();
    m_container->setFocus();
    fit();
}

void FloatingPanel::place(const QRect& frame)
{
    setGeometry(frame);
    // A hidden window gets its resize event only when shown; the container must follow now.
    fit();
}

void FloatingPanel::fit()
{
    if (!m_container)
        return;
    if (m_container->geometry() != rect())
        m_container->setGeometry(rect());
    updateShape();
}

QRect FloatingPanel::windowFrame(const QRect& contentRect, int margin)
{
    return contentRect.adjusted(-margin, -margin, margin, margin);
}

QRect FloatingPanel::contentFrame() const
{
    // Also right while a peel widens the margin.
    const int margin = m_clearMargin + (m_container ? m_container->extra() : 0);
    return geometry().adjusted(margin, margin, -margin, -margin);
}

void FloatingPanel::setContentFrame(const QRect& rect, bool animated)
{
    const QRect frame = windowFrame(rect, m_clearMargin);
    if (m_frameAnimation && m_frameAnimation->state() == QAbstractAnimation::Running) {
        if (m_frameAnimation->endValue().toRect() == frame)
            return;
        m_frameAnimation->stop();
    }
    if (!animated || AccessibilityOptions::shared().reduceMotion() || !isVisible()) {
        place(frame);
        return;
    }
    if (!m_frameAnimation) {
        m_frameAnimation = new QVariantAnimation(this);
        m_frameAnimation->setDuration(frameAnimationMs);
        m_frameAnimation->setEasingCurve(Theme::timingCurve(0.2, 0.8, 0.2, 1.0));
        connect(m_frameAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { place(value.toRect()); });
    }
    m_frameAnimation->setStartValue(geometry());
    m_frameAnimation->setEndValue(frame);
    m_frameAnimation->start();
}

void FloatingPanel::stopFrameAnimation()
{
    if (m_frameAnimation)
        m_frameAnimation->stop();
}

void FloatingPanel::dismissPanel()
{
    if (m_container)
        m_container->setFocus(Qt::OtherFocusReason);
    // The window that had the keyboard before: another application's goes back to it; when this
    // application had it, one of its ordinary windows takes it.
    if (WindowSystem* windows = windowSystem()) {
        const QList<WindowSystem::WindowInfo> history = windows->activationHistory();
        for (const WindowSystem::WindowInfo& info : history) {
            if (info.ownWindow) {
                QWidget* own = QWidget::find(info.id);
                if (qobject_cast<FloatingPanel*>(own))
                    continue;
                if (own && own->isVisible()) {
                    own->raise();
                    own->activateWindow();
                    return;
                }
                break;
            }
            if (windows->activate(info.id))
                return;
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<FloatingPanel*>(window))
            continue;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        window->raise();
        window->activateWindow();
        return;
    }
    // Nothing to hand it to: the panel keeps no focused view, which is as close as X11 comes to
    // deactivating an application.
}

void FloatingPanel::setExtraMargin(int extra, int delayMs, std::function<void()> completion)
{
    if (!m_container) {
        if (completion)
            completion();
        return;
    }
    // The frame without any margin still pending from an earlier call, so that the last restore
    // cannot leave the window widened.
    const int pending = m_container->extra();
    const QRect frame = geometry().adjusted(pending, pending, -pending, -pending);
    m_container->setExtra(extra);
    place(frame.adjusted(-extra, -extra, extra, extra));
    QTimer::singleShot(delayMs, Qt::PreciseTimer, qApp,
        [panel = QPointer<FloatingPanel>(this), container = QPointer<HoverContainer>(m_container), frame,
            completion = std::move(completion)] {
            if (container)
                container->setExtra(0);
            if (panel)
                panel->place(frame);
            if (completion)
                completion();
        });
}

void FloatingPanel::setHeldMargin(int extra)
{
    if (!m_container || m_container->extra() == extra)
        return;
    stopFrameAnimation();
    const int current = m_container->extra();
    const QRect frame = geometry().adjusted(current, current, -current, -current);
    m_container->setExtra(extra);
    place(frame.adjusted(-extra, -extra, extra, extra));
}

void FloatingPanel::setLevel(Level level)
{
    if (m_levelApplied && level == m_level)
        return;
    m_level = level;
    applyLevel();
}

void FloatingPanel::applyLevel()
{
    m_levelApplied = true;
    if (WindowSystem* windows = windowSystem()) {
        windows->setLevel(windowHandle(), systemLevel(m_level));
        return;
    }
    // Without the helper, Qt's own hints; set on the native window so the widget is not re-created.
    if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowStaysOnTopHint, m_level == Level::floating);
        window->setFlag(Qt::WindowStaysOnBottomHint, m_level == Level::desktop);
    }
}

void FloatingPanel::orderFrontRegardless()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible()) {
        show();
        if (!m_shownBefore)
            releaseIdleAccessibility(*this);
        m_shownBefore = true;
    }
    raise();
    AboveDesk::deskWindowRaised();
    Q_EMIT orderedFront();
}

void FloatingPanel::orderOut()
{
    hide();
}

void FloatingPanel::makeKeyAndOrderFront()
{
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (!isVisible())
        show();
    raise();
    activateWindow();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    AboveDesk::deskWindowRaised();
    Q_EMIT orderedFront();
}

void FloatingPanel::setAccessibilityLabel(const QString& label)
{
    setAccessibleName(label);
    // Window lists and tools name the window by its title.
    setWindowTitle(label);
}

QRegion FloatingPanel::paperRegion() const
{
    const QRect paper = m_container ? m_container->contentArea() : rect();
    if (m_paperRadius <= 0)
        return QRegion(paper);
    return QRegion(Theme::continuousRoundedRect(QRectF(paper), m_paperRadius).toFillPolygon().toPolygon());
}

void FloatingPanel::setPaperRadius(qreal radius)
{
    m_paperRadius = radius;
    updateShape();
}

void FloatingPanel::refreshCompositing()
{
    WindowSystem* windows = windowSystem();
    // A compositor that would shadow the whole window, clear margin and all, gets windows cut to
    // their paper, as where none runs; its shadow then falls around the paper.
    g_compositing = !windows || (windows->compositing() && !windows->shadowsEveryWindow());
}

void FloatingPanel::updateShape()
{
    WindowSystem* windows = windowSystem();
    if (!windows || !m_container)
        return;
    // As WindowSystem::setPaperShape, without asking the server about the compositor at every
    // resize step of a grip drag.
    if (!g_compositing)
        refreshCompositing();
    // An opaque window stays cut to its paper even once a compositor runs.
    const bool masked = isOpaque() || !*g_compositing;
    // Each new shape makes the server work out again what every window around shows: only a
    // changed one is sent.
    const QRegion mask = masked ? paperRegion() : QRegion();
    if (windowHandle()->mask() != mask)
        windowHandle()->setMask(mask);
    m_masked = masked;
    // A window whose clickable part covers it whole needs no input shape.
    const QRect clickable = m_container->clickableArea();
    windows->setInputRegion(windowHandle(), clickable.contains(rect()) ? std::nullopt : std::optional(QRegion(clickable)));
}

bool FloatingPanel::event(QEvent* event)
{
    // Losing the keyboard leaves no text view focused, so typing elsewhere never lands here.
    if (event->type() == QEvent::WindowDeactivate && m_container)
        m_container->setFocus(Qt::ActiveWindowFocusReason);
    if (event->type() == QEvent::WindowActivate)
        Q_EMIT activated();
    return QWidget::event(event);
}

void FloatingPanel::closeEvent(QCloseEvent* event)
{
    // Its owner takes the window away when what it shows leaves the desk; the window manager's
    // close (the only spontaneous one) is refused. The app's own closing of every window as it
    // quits goes through, or quitting would stop here.
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    qCInfo(logApp, "desk: a window stays on the desk; it has no close button");
}

void FloatingPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Kept out of task bars, a minimised desk window would have no way back. The next turn, so
    // the window manager has finished iconifying it first.
    QTimer::singleShot(0, this, [this] {
        if (!isMinimized())
            return;
        orderFrontRegardless();
        qCInfo(logApp, "desk: a minimised window comes back; it has no minimise button");
    });
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void FloatingPanel::noteKeyPress(QKeyEvent* event)
{
    constexpr Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->key() != Qt::Key_Backspace || event->isAutoRepeat() || (event->modifiers() & held))
        return;
    if (textViewIsEmpty(focusWidget()) != true)
        return;
    if (const std::optional<QUuid> id = objectID())
        Q_EMIT PanelNotices::shared().emptyRowBackspace(*id);
}

void FloatingPanel::openStickyMenuFromKeyboard(Sticky& sticky)
{
    // At the caret when a text view has the keyboard, else at the paper's top-left corner.
    QPoint at = contentFrame().topLeft() + QPoint(12, 12);
    if (QWidget* focus = focusWidget()) {
        const QRect caret = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (caret.isValid() && focus->rect().contains(caret.bottomLeft()))
            at = focus->mapToGlobal(caret.bottomLeft());
    }
    QMenu* menu = stickyContextMenu(*objectModel(), sticky, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
    // The first item is marked, so the arrows and Return work at once, as with any keyboard menu.
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().constFirst());
}

bool FloatingPanel::wantsKeyEquivalent(QKeyEvent* event) const
{
    return stickyKey(event) != StickyKey::none && stickyOf(*this);
}

bool FloatingPanel::performKeyEquivalent(QKeyEvent* event)
{
    const StickyKey key = stickyKey(event);
    if (key == StickyKey::none)
        return false;
    Sticky* sticky = stickyOf(*this);
    if (!sticky)
        return false;
    AppModel& model = *objectModel();
    switch (key) {
    case StickyKey::duplicate:
        model.stickyOps().duplicate(*sticky);
        break;
    case StickyKey::remind:
        if (DeskService* desk = model.desk())
            desk->showReminderMenu(sticky->uuid());
        break;
    case StickyKey::remove:
        if (m_container)
            m_container->setFocus(Qt::OtherFocusReason);
        model.confirmDeleteOps().confirmDeleteSticky(*sticky);
        break;
    case StickyKey::menu:
        openStickyMenuFromKeyboard(*sticky);
        break;
    case StickyKey::none:
        break;
    }
    return true;
}

void FloatingPanel::keyPressEvent(QKeyEvent* event)
{
    // Reached only when no view inside took the key.
    if (event->key() == Qt::Key_Escape) {
        dismissPanel();
        return;
    }
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier && !capsLockOn(event)
        && !textViewIsEmpty(focusWidget())) {
        if (Sticky* sticky = stickyOf(*this)) {
            objectModel()->confirmDeleteOps().confirmDeleteSticky(*sticky);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
