#pragma once
// Registers the windows that core and the main window's own part supply (users, positions, school
// information, options) and makes MdiMain the main window that a sign-in opens. The composition
// root calls it and then registers the windows of the other parts of the program.
namespace ShellWindows {
void registerAll();
} // namespace ShellWindows
