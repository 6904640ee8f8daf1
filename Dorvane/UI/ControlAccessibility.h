#pragma once

// Accessibility interfaces for the shared controls whose value, selection or hiding Qt's own
// widget interfaces cannot express.
namespace ControlAccessibility {

// Installs the factory once; controls call it when they are made.
void install();

} // namespace ControlAccessibility
