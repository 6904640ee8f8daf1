#pragma once

#include "AlertEngine.h"

class AppModel;

// The tray items and their popover.
class StatusItemService {
public:
    virtual ~StatusItemService() = default;
    // Makes the tray items and wires their actions; once, at launch.
    virtual void install(AppModel& model) = 0;
    // Opens the popover under the app's main tray item.
    virtual void showPopover() = 0;
    // After every alert tick; the item changes its text only when the value differs from the last.
    virtual void updateNext(const AlertEngine::NextUp& next) = 0;
};
