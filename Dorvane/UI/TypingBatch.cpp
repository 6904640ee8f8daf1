#include "UI/TypingBatch.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::vector<TypingBatch*>& batches()
{
    static std::vector<TypingBatch*> all;
    return all;
}

} // namespace

TypingBatch::TypingBatch(QTextEdit& view, int fromCharacters) : QObject(&view), m_view(view), m_from(fromCharacters)
{
    batches().push_back(this);
}

TypingBatch::~TypingBatch()
{
    std::erase(batches(), this);
}

void TypingBatch::flushAll()
{
    // A flush may make or end other views and their batches: each is looked up again.
    for (size_t i = 0; i < batches().size(); ++i)
        batches()[i]->flush();
}

bool TypingBatch::joins(const QKeyEvent& key) const
{
    if (m_view.isReadOnly() || !m_view.hasFocus())
        return false;
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Only letters, digits and spaces: any other character may mean something to the view.
    const QString text = key.text();
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u' '; }))
        return false;
    return m_view.textCursor().block().length() >= m_from;
}

bool TypingBatch::take(QKeyEvent* key)
{
    if (m_flushing || !key || key->type() != QEvent::KeyPress || !joins(*key))
        return false;
    if (m_waiting.isEmpty()) {
        watchApp(true);
        QMetaObject::invokeMethod(this, &TypingBatch::flush, Qt::QueuedConnection);
    }
    m_waiting += key->text();
    key->accept();
    return true;
}

void TypingBatch::flush()
{
    if (m_waiting.isEmpty() || m_flushing)
        return;
    watchApp(false);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, std::exchange(m_waiting, {}));
    m_flushing = true;
    const QPointer<TypingBatch> self(this);
    QCoreApplication::sendEvent(&m_view, &typed);
    if (self)
        m_flushing = false;
}

void TypingBatch::watchApp(bool on)
{
    if (on == m_watching || !QCoreApplication::instance())
        return;
    m_watching = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TypingBatch::eventFilter(QObject* watched, QEvent* event)
{
    if (m_waiting.isEmpty() || m_flushing)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        // A key that joins goes on to the view; any other comes after what waits.
        if (joins(*static_cast<QKeyEvent*>(event)))
            return false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::FocusOut:
    case QEvent::FocusIn:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::DeferredDelete:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::Quit:
        break;
    default:
        return false;
    }
    // What the typing sets off may end what the event was for: then the event goes with it.
    const QPointer<QObject> receiver(watched);
    flush();
    return !receiver;
}
