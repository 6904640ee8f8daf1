#include "Shell/FirstFrames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

class FirstFramesWatch : public QObject {
public:
    FirstFramesWatch(QObject* context, const QList<QWindow*>& waiting, std::function<void()> work, int boundMs)
        : QObject(context), m_work(std::move(work))
    {
        // A window that goes before its first expose is waited for no longer.
        for (QWindow* window : waiting) {
            m_waiting.insert(window);
            connect(window, &QObject::destroyed, this, [this](QObject* gone) { seen(gone); });
        }
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(boundMs, this, &FirstFramesWatch::finish);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType())
            seen(watched);
        return false;
    }

private:
    void seen(QObject* window)
    {
        if (!m_waiting.remove(window) || !m_waiting.isEmpty())
            return;
        // The last window's paint answers this very expose: the work comes after it.
        QMetaObject::invokeMethod(this, &FirstFramesWatch::finish, Qt::QueuedConnection);
    }

    void finish()
    {
        if (!m_work)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        const std::function<void()> work = std::exchange(m_work, nullptr);
        deleteLater();
        work();
    }

    QSet<QObject*> m_waiting;
    std::function<void()> m_work;
};

} // namespace

void afterFirstFrames(QObject* context, std::function<void()> work, int boundMs)
{
    QList<QWindow*> waiting;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && !window->isExposed())
            waiting.append(window);
    }
    if (waiting.isEmpty() || !QCoreApplication::instance()) {
        work();
        return;
    }
    new FirstFramesWatch(context, waiting, std::move(work), boundMs);
}
