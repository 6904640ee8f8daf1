#include "Notes/TypeAhead.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

TypeAhead::TypeAhead(QAbstractItemView* view) : QObject(view), m_view(view)
{
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // Told after the view's own focus-in: the keyboard came from a control that was just hidden.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == m_view && old && !old->isVisible())
            m_allowed = false;
    });
}

bool TypeAhead::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Back from another window or a menu, it keeps what it was.
        if (watched == m_view && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_allowed = reason != Qt::OtherFocusReason;
        break;
    }
    case QEvent::MouseButtonPress:
        m_allowed = true;
        break;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            m_allowed = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
