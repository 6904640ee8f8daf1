#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Work asked for any number of times during one turn of the event loop and done once, on the next.
class NextTurn {
public:
    NextTurn(QObject* owner, std::function<void()> work) : m_owner(owner), m_work(std::move(work)) {}

    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, m_owner, [this] {
            if (m_pending)
                run();
        });
    }
    // Done now instead: the request waiting for the next turn is dropped.
    void run()
    {
        m_pending = false;
        m_work();
    }
    // A request that waits, for work done by other means in the meantime.
    void drop() { m_pending = false; }

private:
    QObject* m_owner;
    std::function<void()> m_work;
    bool m_pending = false;
};
