#pragma once

#include "SystemNotifier.h"

#include <QList>
#include <QStringList>

// Answers at once from what the test set; records categories, requests and removals, and lets a
// test press a button.
class FakeSystemNotifier : public SystemNotifier {
public:
    using SystemNotifier::SystemNotifier;

    Authorization status = Authorization::notDetermined;
    // The user's answer to a request; a granted request makes the status authorised, a refused one denied.
    bool grants = true;
    QList<Delivered> delivered;
    // Identifiers whose addition fails.
    QStringList refused;

    int statusReads = 0;
    int requests = 0;
    QList<QStringList> removals;
    QList<Category> categories;
    int categoryRegistrations = 0;
    // In the order added; a request with the identifier of an earlier one takes its place.
    QList<Request> pending;
    int pendingRemovals = 0;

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
    void setCategories(const QList<Category>& all) override
    {
        ++categoryRegistrations;
        categories = all;
    }
    void add(const Request& request, std::function<void(bool)> done) override
    {
        if (refused.contains(request.identifier)) {
            done(false);
            return;
        }
        pending.removeIf([&](const Request& r) { return r.identifier == request.identifier; });
        pending << request;
        done(true);
    }
    void removeAllPending() override
    {
        ++pendingRemovals;
        pending.clear();
    }
    void deliveredNotifications(std::function<void(QList<Delivered>)> done) override { done(delivered); }
    void removeDelivered(const QStringList& identifiers) override
    {
        removals << identifiers;
        delivered.removeIf([&](const Delivered& d) { return identifiers.contains(d.identifier); });
    }

    // The user answers the notification of `request`.
    void press(const QString& action, const Request& request) { Q_EMIT responded(action, request.userInfo); }
    // The request with that identifier, if pending.
    const Request* find(const QString& identifier) const
    {
        for (const Request& request : pending) {
            if (request.identifier == identifier)
                return &request;
        }
        return nullptr;
    }
};
