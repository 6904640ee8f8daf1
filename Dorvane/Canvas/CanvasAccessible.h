#pragma once

// The canvas paints its cards; assistive technology still sees each card as an element of its
// own: "Note: <title>" or "Sticky: <title>", selected while it is, with the actions "Open",
// "Select" or "Deselect", and "Hide from Canvas". Elements are made only when asked for.
namespace CanvasAccessibility {

inline const char* const openAction = "Open";
inline const char* const selectAction = "Select";
inline const char* const deselectAction = "Deselect";
inline const char* const hideAction = "Hide from Canvas";

// Installs the factory once; the canvas calls it when it is made.
void install();

} // namespace CanvasAccessibility
