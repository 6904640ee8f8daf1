#include "Shell/FirstFrames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

class FirstFramesWatch : public QObject {
public:
    FirstFramesWatch(QObject* context, QList<QPointer<QWindow>> waiting, std::function<void()> work, int boundMs)
        : QObject(context), m_waiting(std::move(waiting)), m_work(std::move(work))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(boundMs, this, &FirstFramesWatch::finish);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType() && !m_finishing) {
            m_waiting.removeIf([watched](const QPointer<QWindow>& window) {
                return !window || window == watched || !window->isVisible();
            });
            // The last window's paint answers this very expose: the work comes after it.
            if (m_waiting.isEmpty()) {
                m_finishing = true;
                QMetaObject::invokeMethod(this, &FirstFramesWatch::finish, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    void finish()
    {
        if (!m_work)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        const std::function<void()> work = std::exchange(m_work, nullptr);
        deleteLater();
        work();
    }

    QList<QPointer<QWindow>> m_waiting;
    std::function<void()> m_work;
    bool m_finishing = false;
};

} // namespace

void afterFirstFrames(QObject* context, std::function<void()> work, int boundMs)
{
    QList<QPointer<QWindow>> waiting;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && !window->isExposed())
            waiting.append(window);
    }
    if (waiting.isEmpty() || !QCoreApplication::instance()) {
        work();
        return;
    }
    new FirstFramesWatch(context, std::move(waiting), std::move(work), boundMs);
}
