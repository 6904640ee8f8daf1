#pragma once

// The synthesised chime the alert centre plays when something fires.
class Chime {
public:
    virtual ~Chime() = default;
    // One to three chimes in a row; nothing while the user has the chime switched off.
    virtual void playChime(int count) = 0;
};
