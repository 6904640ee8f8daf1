#pragma once

#include "HotKeys.h"

#include <QSet>

// Hot keys without a system: grabs succeed unless the test marks a combination as taken by
// another program, and the test presses and releases keys itself.
class FakeHotKeys : public HotKeys {
public:
    using HotKeys::HotKeys;

    bool isAvailable = true;
    QSet<QKeyCombination> takenElsewhere;
    QSet<QKeyCombination> grabbed;

    bool available() const override { return isAvailable; }

    // A key going down and coming up as the system would report it: only grabbed keys arrive.
    void press(QKeyCombination keys)
    {
        if (grabbed.contains(keys))
            keyEvent(keys, true);
    }
    void release(QKeyCombination keys)
    {
        if (grabbed.contains(keys))
            keyEvent(keys, false);
    }
    void tap(QKeyCombination keys)
    {
        press(keys);
        release(keys);
    }

protected:
    bool grab(QKeyCombination keys) override
    {
        if (!isAvailable || takenElsewhere.contains(keys))
            return false;
        grabbed.insert(keys);
        return true;
    }
    void ungrab(QKeyCombination keys) override { grabbed.remove(keys); }
};
