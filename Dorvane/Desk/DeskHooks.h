#pragma once

#include <functional>

class QMenu;
class QWidget;
class Sticky;

// What the desk windows ask of parts of the app that live elsewhere: the quick-capture panel, the
// sticky's reminder menu and the desktop widgets. Whoever owns the real thing sets
// its entry at launch; an unset entry does nothing.
struct DeskHooks {
    // The quick-capture panel with no text filled in.
    std::function<void()> showCapture;
    // The sticky's "Remind" menu, built anew each time; the caller shows and then deletes it.
    std::function<QMenu*(Sticky&, QWidget* parent)> reminderMenu;
    // Moves the desktop widget windows back onto a screen after the screens changed.
    std::function<void()> keepWidgetsOnScreen;

    static DeskHooks& shared();
};
