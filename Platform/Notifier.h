#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The desktop's notification service as the alert centre uses it: whether notifications may be
// shown, and the notifications already delivered. Answers arrive through callbacks on the main
// thread, possibly later; a callback is never called twice.
class Notifier : public QObject {
    Q_OBJECT
public:
    enum class Authorization {
        notDetermined, // never asked, or the service cannot be reached
        denied,
        authorized,
        provisional,
        ephemeral,
    };

    // A notification on the screen or in the desktop's list.
    struct Delivered {
        QString identifier; // the request's identifier
        QString thread;     // the thread it belongs to (a sticky's UUID text)
        bool operator==(const Delivered&) const = default;
    };

    using QObject::QObject;

    virtual void authorizationStatus(std::function<void(Authorization)> done) = 0;
    // Asks the user for alerts, sounds and badges; `granted` false also when the request failed.
    virtual void requestAuthorization(std::function<void(bool granted)> done) = 0;
    virtual void deliveredNotifications(std::function<void(QList<Delivered>)> done) = 0;
    virtual void removeDelivered(const QStringList& identifiers) = 0;
};
