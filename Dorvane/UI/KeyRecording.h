#pragma once

class QWidget;

// A control that records a key combination wants the keys themselves: while one has the
// keyboard, the app's own shortcuts (menu keys, Quit, New Sticky) stand aside.
namespace KeyRecording {

void setRecording(QWidget* control, bool recording);
// Whether the keyboard goes to a control that is recording now: the one holding the keyboard,
// else `focus` (the widget the keys are for).
bool active(const QWidget* focus);

} // namespace KeyRecording
