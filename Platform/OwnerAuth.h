#pragma once

#include <QString>

#include <functional>

// Proves that the person at the computer owns the account the app runs as, before a locked note
// opens or loses its lock.
class OwnerAuth {
public:
    enum class Outcome : int {
        confirmed = 0,
        // Cancelled, or the proof was wrong.
        declined = 1,
        // Nothing here can check the owner (no account, no authentication service).
        unavailable = 2,
    };

    virtual ~OwnerAuth() = default;
    // Whether this account can be proved at all: false for one whose password is locked or absent
    // (root and kiosk accounts often are), where no answer could ever be right.
    virtual bool canAuthenticate() const = 0;
    // Asks once, showing the reason ("open “Plans”"); `done` runs later on the main thread,
    // exactly once. A request while another is open is declined.
    virtual void authenticate(const QString& reason, std::function<void(Outcome)> done) = 0;
};
