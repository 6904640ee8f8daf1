#pragma once

#include "Notifier.h"

#include <QList>
#include <QStringList>

// Answers at once from what the test set; records requests and removals.
class FakeNotifier : public Notifier {
public:
    using Notifier::Notifier;

    Authorization status = Authorization::notDetermined;
    // The user's answer to a request; a granted request makes the status authorised, a refused one denied.
    bool grants = true;
    QList<Delivered> delivered;

    int statusReads = 0;
    int requests = 0;
    QList<QStringList> removals;

    void authorizationStatus(std::function<void(Authorization)> done) override
    {
        ++statusReads;
        done(status);
    }
    void requestAuthorization(std::function<void(bool)> done) override
    {
        ++requests;
        status = grants ? Authorization::authorized : Authorization::denied;
        done(grants);
    }
    void deliveredNotifications(std::function<void(QList<Delivered>)> done) override { done(delivered); }
    void removeDelivered(const QStringList& identifiers) override
    {
        removals << identifiers;
        delivered.removeIf([&](const Delivered& d) { return identifiers.contains(d.identifier); });
    }
};
