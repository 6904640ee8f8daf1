#pragma once

#include "CheckItem.h"

#include <QDateTime>
#include <QList>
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
    // A sticky straight from the clipboard's text, whether or not the panel shows.
    virtual void pasteStickyFromClipboard() {}
};

// Where a captured plan line ("today: 9 standup, 10 review") goes: the items join that day's plan.
class PlanCaptureService {
public:
    virtual ~PlanCaptureService() = default;
    virtual void addPlanItems(const QDateTime& day, const QList<CheckItem>& items) = 0;
};
