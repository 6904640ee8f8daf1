#pragma once

#include <QString>

// The app's registration to start when the user logs in. Changes are synchronous; a refused
// change reports why in the service's own words and leaves the registration as it was.
class LoginItem {
public:
    enum class Status {
        notRegistered,
        enabled,
        // Registered, but the desktop waits for the user to approve it.
        requiresApproval,
    };

    virtual ~LoginItem() = default;
    virtual Status status() const = 0;
    // False with `error` set when the registration could not be made.
    virtual bool registerApp(QString* error) = 0;
    // False with `error` set when the registration could not be removed; none is no failure.
    virtual bool unregisterApp(QString* error) = 0;
};
