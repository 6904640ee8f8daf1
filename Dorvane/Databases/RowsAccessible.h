#pragma once

// The table and the board draw their rows themselves; assistive technology still sees each
// control of a row (and each card) as an element of its own, with its label, its place on
// screen and a press that does what a click does. Elements are made only when asked for.
namespace RowsAccessibility {

// Installs the factory once; the surfaces call it when they are made.
void install();

} // namespace RowsAccessibility
