#pragma once

// Accessibility interfaces for the shared controls whose value, selection or hiding Qt's own
// widget interfaces cannot express.
class QAbstractButton;

namespace ControlAccessibility {

// Installs the factory once; controls call it when they are made.
void install();

// A checkable button that stands for one choice of a set (a colour dot): read out as selected
// while checked, never as a check box.
void markAsChoice(QAbstractButton* button);

} // namespace ControlAccessibility
