#pragma once

#include <QObject>

// Tells when the computer is about to sleep or the session's screen locks, so whatever was opened
// for the person at the computer is hidden again.
class SessionWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False where neither a sleep nor a screen-lock signal can be heard.
    virtual bool available() const = 0;

Q_SIGNALS:
    // About to sleep, or the screen locked.
    void sessionLocking();
};
