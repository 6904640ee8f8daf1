#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// The desktop's notification service as the alert centre uses it: whether notifications may be
// shown, the categories of buttons, the requests waiting for their time, the notifications already
// delivered and the user's answers to them. Requests are held by the app and shown at their time
// while it runs. Answers arrive through callbacks on the main thread, possibly later; a callback is
// never called twice. Nothing here waits for the service.
class SystemNotifier : public QObject {
    Q_OBJECT
public:
    enum class Authorization {
        notDetermined, // never asked, or the service cannot be reached
        denied,
        authorized,
        provisional,
        ephemeral,
    };

    // A button of a notification; `identifier` comes back in `responded`.
    struct Action {
        QString identifier;
        QString title;
        bool destructive = false;
        bool operator==(const Action&) const = default;
    };

    // The buttons a notification of that category offers, in order. `withoutButtons` is added to
    // the body where the service shows no buttons, to say where the same answers can be given.
    struct Category {
        QString identifier;
        QList<Action> actions;
        QString withoutButtons;
        bool operator==(const Category&) const = default;
    };

    // A notification to show at `at` (whole seconds). A request with the identifier of a pending
    // or delivered one replaces it.
    struct Request {
        QString identifier;
        QString title;
        QString subtitle;
        QString thread;   // groups the notifications of one sticky (its UUID text)
        QString category; // a registered category's identifier
        bool sound = false;
        QVariantMap userInfo; // handed back with the user's answer
        QDateTime at;
        bool operator==(const Request&) const = default;
    };

    // A notification on the screen or in the desktop's list.
    struct Delivered {
        QString identifier; // the request's identifier
        QString thread;     // the thread it belongs to (a sticky's UUID text)
        bool operator==(const Delivered&) const = default;
    };

    // The action identifier of a click on the notification itself.
    static QString clickAction() { return QStringLiteral("default"); }

    using QObject::QObject;

    virtual void authorizationStatus(std::function<void(Authorization)> done) = 0;
    // Asks the user for alerts, sounds and badges; `granted` false also when the request failed.
    virtual void requestAuthorization(std::function<void(bool granted)> done) = 0;
    // Replaces the whole set of categories.
    virtual void setCategories(const QList<Category>& categories) = 0;
    // `added` is false when the request was not taken.
    virtual void add(const Request& request, std::function<void(bool added)> done) = 0;
    // Forgets every request that has not been shown yet.
    virtual void removeAllPending() = 0;
    virtual void deliveredNotifications(std::function<void(QList<Delivered>)> done) = 0;
    virtual void removeDelivered(const QStringList& identifiers) = 0;

Q_SIGNALS:
    // The user pressed a button of a delivered notification, or clicked it (`clickAction`).
    void responded(const QString& action, const QVariantMap& userInfo);
    // The service came or went: the answer of `authorizationStatus` may differ now.
    void authorizationChanged();
};
