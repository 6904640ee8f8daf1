#pragma once

#include "OwnerAuth.h"

#include <QList>
#include <QStringList>

// Holds every request until the test answers it, oldest first.
class FakeOwnerAuth : public OwnerAuth {
public:
    QStringList reasons;
    QList<std::function<void(Outcome)>> pending;
    // Whether the account could be proved at all.
    bool available = true;

    bool canAuthenticate() const override { return available; }

    void authenticate(const QString& reason, std::function<void(Outcome)> done) override
    {
        reasons << reason;
        pending << std::move(done);
    }

    // False when nothing waits for an answer.
    bool answer(Outcome outcome)
    {
        if (pending.isEmpty())
            return false;
        pending.takeFirst()(outcome);
        return true;
    }
};
