#pragma once

#include <QUuid>

// The locked notes the user has unlocked by authenticating while the app runs.
class NoteLockService {
public:
    virtual ~NoteLockService() = default;
    virtual bool isUnlocked(const QUuid& noteID) const = 0;
};
