#pragma once

#include <QString>

#include <optional>

// The quick-capture panel, one per process.
class CapturePanelService {
public:
    virtual ~CapturePanelService() = default;
    // Makes the panel's window, hidden; once, at launch.
    virtual void install() = 0;
    // Shows the panel on the screen under the pointer with its field focused, holding the text when given.
    virtual void show(const std::optional<QString>& prefill) = 0;
    // Hides the panel when it shows; otherwise shows it empty.
    virtual void toggle() = 0;
};
