/*
 * Runs a frameless tool window that is shown and hidden repeatedly. Showing it installs an event
 * filter on the whole application and hiding it takes the filter off; in between, the filter
 * follows the input method's state and turns a plain Escape inside the panel into onCancel. Losing
 * activation is reported through onResign. Neither path hides the panel here, so that is left to
 * the owner, through orderOut.
 */
#include "KeyPanel.h"

#include "FloatingPanel.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWindow>

KeyPanel::KeyPanel(const QSize& contentSize, Level level, bool allWorkspaces, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
    , m_level(level)
    , m_allWorkspaces(allWorkspaces)
{
    // The content draws its own surface; the window behind it is clear where a compositor runs.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Keeps this window out of the count by which Qt quits after the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(contentSize);
    // Made now, so the first show only positions and maps it.
    if (m_allWorkspaces)
        FloatingPanel::makeOnTopDeskWindow(*this, FloatingPanel::windowSystem());
    else
        winId();
}

KeyPanel::~KeyPanel()
{
    // The filter is still installed if the panel is destroyed while showing; the application
    // object may already be gone by then.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyPanel::isPlainEscape(const QKeyEvent& event)
{
    constexpr Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return event.key() == Qt::Key_Escape && !(event.modifiers() & held);
}

void KeyPanel::setContent(QWidget* content)
{
    // Without this check, setting the same widget again would delete it and then use it.
    if (m_content == content)
        return;
    // The old content is deleted at once, so this must not be called from one of its own event
    // handlers. Null just empties the panel.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        // Changing the parent hides a widget, so it has to be shown again.
        content->show();
    }
}

void KeyPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

void KeyPanel::makeKeyAndOrderFront()
{
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void KeyPanel::orderOut()
{
    hide();
}

void KeyPanel::cancel()
{
    if (onCancel)
        onCancel();
}

bool KeyPanel::isMine(QObject* object) const
{
    // A menu or dialog opened from the panel is its own window, so its keys do not count as the
    // panel's.
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->window() == this;
}

bool KeyPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Escape and the input method's state are read before any view of the panel sees them,
        // only while the panel shows.
        if (!m_filtering) {
            QCoreApplication::instance()->installEventFilter(this);
            m_filtering = true;
        }
        break;
    case QEvent::Hide:
        if (m_filtering) {
            QCoreApplication::instance()->removeEventFilter(this);
            m_filtering = false;
        }
        // A composition cut short by hiding would otherwise leave the flag set and block Escape at
        // the next show.
        m_composing = false;
        break;
    case QEvent::WindowDeactivate: {
        // The base class goes first, since onResign may hide the panel; only the saved result is
        // used afterwards.
        const bool handled = QWidget::event(event);
        if (onResign)
            onResign();
        return handled;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool KeyPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod:
        // An empty preedit string means the composition was committed or dropped.
        if (isMine(watched))
            m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isPlainEscape(*key) || m_composing || !isMine(watched))
            break;
        // Claimed at the override so no shortcut takes it, then run on the press itself.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        cancel();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
