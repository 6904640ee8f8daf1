#pragma once

#include <functional>

// What the desk windows ask of parts of the app that live elsewhere: the quick-capture panel and
// the desktop widgets. Whoever owns the real thing sets its entry at launch; an unset entry does
// nothing.
struct DeskHooks {
    // The quick-capture panel with no text filled in.
    std::function<void()> showCapture;
    // Moves the desktop widget windows back onto a screen after the screens changed.
    std::function<void()> keepWidgetsOnScreen;

    static DeskHooks& shared();
};
