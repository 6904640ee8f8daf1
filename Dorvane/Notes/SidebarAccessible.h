#pragma once

// The sidebar's list as assistive technology sees it: one element per row on show, in the order
// they show, with the row's label, its selection and a press that does what a click does; a
// folder row also offers the named action "Rename", which opens its name field. The list's real
// children (the Folders "+", the tag chips, a name field) follow the rows.
namespace SidebarAccessibility {

// Registers the factory once; the sidebar calls it before its list is first asked for.
void install();

// The name of a folder row's rename action.
inline constexpr const char* renameAction = "Rename";

} // namespace SidebarAccessibility
