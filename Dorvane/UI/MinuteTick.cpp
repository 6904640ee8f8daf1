#include "UI/MinuteTick.h"

#include "Store/Clock.h"

#include <QMetaMethod>

MinuteTick& MinuteTick::shared()
{
    static MinuteTick* tick = new MinuteTick;
    return *tick;
}

MinuteTick::MinuteTick()
{
    // A coarse timer may wake before the minute and show the old one for another minute.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MinuteTick::fire);
}

QMetaObject::Connection MinuteTick::join(QObject* receiver, std::function<void()> callback)
{
    const QMetaObject::Connection connection = connect(this, &MinuteTick::minute, receiver, std::move(callback));
    if (!m_timer.isActive())
        arm();
    return connection;
}

int MinuteTick::delay(const QDateTime& now)
{
    const qint64 ms = now.toMSecsSinceEpoch();
    return int(60'000 - ((ms % 60'000) + 60'000) % 60'000);
}

void MinuteTick::arm()
{
    m_timer.start(delay(Clock::now()));
}

void MinuteTick::fire()
{
    // Receivers that went away leave it; the last one to go lets it sleep after one more minute.
    if (!isSignalConnected(QMetaMethod::fromSignal(&MinuteTick::minute)))
        return;
    Q_EMIT minute();
    arm();
}
