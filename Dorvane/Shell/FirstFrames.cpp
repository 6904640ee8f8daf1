#include "Shell/FirstFrames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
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
        watches().append(this);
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
    // Every watch waiting, in the order they were made: the works waiting for the same frames run in
    // that order (event filters are called last installed first).
    static QList<QPointer<FirstFramesWatch>>& watches()
    {
        static QList<QPointer<FirstFramesWatch>> list;
        return list;
    }

    void seen(QObject* window)
    {
        if (!m_waiting.remove(window) || !m_waiting.isEmpty())
            return;
        // The last window's paint answers this very expose: the work comes after it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &FirstFramesWatch::finishReady, Qt::QueuedConnection);
    }

    static void finishReady()
    {
        watches().removeIf([](const QPointer<FirstFramesWatch>& watch) { return !watch; });
        const QList<QPointer<FirstFramesWatch>> waiting = watches();
        for (const QPointer<FirstFramesWatch>& watch : waiting) {
            if (watch && watch->m_waiting.isEmpty())
                watch->finish();
        }
    }

    void finish()
    {
        if (!m_work)
            return;
        watches().removeAll(this);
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
