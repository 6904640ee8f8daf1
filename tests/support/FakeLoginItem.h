#pragma once

#include "LoginItem.h"

#include <optional>

// A login item in memory: changes succeed unless the test sets a refusal, which leaves the
// status as it was and reports the text.
class FakeLoginItem : public LoginItem {
public:
    Status current = Status::notRegistered;
    std::optional<QString> refusal;
    int registerCalls = 0;
    int unregisterCalls = 0;

    Status status() const override { return current; }
    bool registerApp(QString* error) override
    {
        ++registerCalls;
        return change(Status::enabled, error);
    }
    bool unregisterApp(QString* error) override
    {
        ++unregisterCalls;
        return change(Status::notRegistered, error);
    }

private:
    bool change(Status to, QString* error)
    {
        if (refusal) {
            if (error)
                *error = *refusal;
            return false;
        }
        current = to;
        return true;
    }
};
