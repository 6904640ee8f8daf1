#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// One wake-up a minute, on the wall clock's whole minute, shared by every text that shows
// minutes (the stickies' reminder chips, a plan's time left): two hundred footers wake the app
// once, not two hundred times. It runs only while something is connected to `minute`.
class MinuteTick : public QObject {
    Q_OBJECT
public:
    static MinuteTick& shared();

    // Connects `callback` for as long as `receiver` lives, or until the connection is broken.
    QMetaObject::Connection join(QObject* receiver, std::function<void()> callback);

    // Milliseconds from `now` to the next whole minute (a whole minute from a whole minute).
    static int delay(const QDateTime& now);

Q_SIGNALS:
    void minute();

private:
    MinuteTick();
    void fire();
    void arm();

    QTimer m_timer;
};
