#pragma once

// What the desk's visibility switches ask of the parts that show beside the stickies: the
// desktop Today and Resurfaced panels, the tray item that shows presentation mode, and the
// watcher that turns presentation mode on for call apps. The model skips a call when unset.
class DeskChromeService {
public:
    virtual ~DeskChromeService() = default;
    // Shows or hides the desktop widget panels by the settings and the desk's flags, then places them.
    virtual void refreshWidgets() = 0;
    // Shows the presenting tray item while presentation mode is on.
    virtual void updatePresenting() = 0;
    // Forgets that the watcher turned presentation mode on by itself; every manual change does.
    virtual void clearAutoPresentation() = 0;
};
